// Screen tests of typing dates in place: the sub-fields, what is filled from today, stepping
// with Ctrl+keypad plus and minus, and the messages for bad months, days and years.
#include "dates/dateentry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/app.h"
#include "core/settings.h"
#include "screen/drawdate.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"
#include "vocabulary/contexts.h"

namespace {

// Screen position of the field's first column, which the checks also use as a zero-based index
// into the text of a screen row.
constexpr int dateRow = 10, dateCol = 20;
constexpr uint8_t fieldAttr = 0x17;
// These count columns from dateCol in the eight-column layout " 4-10-95": month in 0 and 1, a
// separator in 2, day in 3 and 4, a separator in 5, year in 6 and 7. The narrower layouts are
// entered with the same offsets, although they place the day or the year elsewhere.
constexpr int monthAt = 0, dayAt = 3, yearAt = 6;  // cursor offsets of the sub-fields

// Years are stored as years since 1900, so 126 is 2026 and 95 is 1995. Most expected dates below
// depend on this day being the 15th of March.
const Date today = {3, 15, 126};  // 15 March 2026

// Text for failure messages only. The year is printed as stored, so 10 April 2005 reads 4/10/105.
std::string show(const Date& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

// If finished is false, the entry had not returned when the run went idle. The result is then
// still the initial 0 and says nothing, while the date holds whatever had been written to it so
// far.
struct Outcome {
    bool finished;
    Command result;
    Date date;
    ScreenDump screen;
};

// Draws the date in a field of the given width and types the script into it from the
// sub-field at `offset`.
Outcome enter(const std::string& script, Date date, int offset, bool withYear = true, int width = 8,
              Date now = today) {
    // Settings and today's date are global, so each run sets them again and does not depend on the
    // test before it.
    settings = Settings{};
    dates::setToday(now);
    startHeadless(script);
    app::installHooks();
    screen::videoStartUp();
    screen::mouseInit(screen::screenInfo);
    // Row, column, year flag, attribute and width must match those given to editDate below, so
    // that the entry works on a field laid out the same way.
    dates::drawDate(dateRow, dateCol, date, withYear, fieldAttr, width);
    // The sub-field to start in is chosen by the cursor column alone: offset 3 gives column 23,
    // which is the day.
    int16_t cursor = int16_t(dateCol + offset);
    Outcome o{false, 0, date, {}};
    o.finished = runUntilIdle([&] {
        // The entry edits o.date in place through the reference capture, so changes made before
        // the run goes idle can be read even if this call never returns.
        o.result = dates::editDate(o.date, dateRow, cursor, dateCol, withYear, fieldAttr, width);
    });
    // Read after the run, so it shows either the field as the finished entry left it or the entry
    // or message box that is still open.
    o.screen = currentScreen();
    return o;
}

// A run that ends with a message box or the entry still open, to read the screen.
Outcome enterLeavingOpen(const std::string& script, Date date, int offset, Date now = today) {
    // Must live until enter has returned, which is why it is a named local although nothing reads
    // it. The returned Outcome is built before it is destroyed.
    [[maybe_unused]] LeftOpen leftOpen;
    return enter(script, date, offset, true, 8, now);
}

// Finds only text that stands unbroken on the screen. A message that wraps inside its box has to
// be looked for line by line.
bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

struct TypedCase {
    // Also becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    Date from;
    int offset;
    // Tab after a typed month or day goes on to the next sub-field, and Tab where nothing was
    // typed ends the entry. That is why "10" typed in the day needs two Tabs. A cleared sub-field,
    // a year, or a step with the keypad needs one, and a fourth year digit ends the entry with no
    // Tab at all.
    const char* script;
    // An empty {} means that no date is left: clearing any one sub-field is expected to drop the
    // other two as well.
    Date to;
    Command result;
    // Given only where the result depends on another day. With 15 January 2026, a typed day 20
    // lies ahead of today and so falls in December 2025.
    Date now = today;
};

// GoogleTest calls this to print a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class DateEntryTyping : public ::testing::TestWithParam<TypedCase> {};

// A day typed into an empty date is taken as the latest such day not after today: on 15 March
// 2026, 10 and 15 stay in March but 20 becomes 20 February. Month 13 rolls over, so 12/10/126
// becomes 1/10/127, while 14 is refused. Steps with the keypad keep the date real: a month added
// to 31 January 2026 gives 28 February, and a year added to 29 February 1996 gives 28 February
// 1997.
TEST_P(DateEntryTyping, GivesACompleteOrEmptyDate) {
    const TypedCase& c = GetParam();
    Outcome o = enter(c.script, c.from, c.offset, true, 8, c.now);
    // Stops the case here if the entry is still open, since the result would then be the initial
    // 0.
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.date, c.to) << show(o.date);
    // The flag has to follow the net change, not the typing. In EscRestoresTheDate the month is
    // typed as 7 and accepted, then Esc brings back 4/10/95, so the flag must be false.
    EXPECT_EQ(runState.modified, c.to != c.from);
}

// clang-format off
//  name                          from             at       script                     to               result
INSTANTIATE_TEST_SUITE_P(Parts, DateEntryTyping, ::testing::Values(
    TypedCase{"DayAloneIsInThisMonth",      {},            dayAt,   "\"10\" Tab Tab",           {3, 10, 126},    CMD_NEXT_FIELD},
    TypedCase{"TodaysDayIsInThisMonth",     {},            dayAt,   "\"15\" Tab Tab",           {3, 15, 126},    CMD_NEXT_FIELD},
    TypedCase{"LaterDayIsInLastMonth",      {},            dayAt,   "\"20\" Tab Tab",           {2, 20, 126},    CMD_NEXT_FIELD},
    TypedCase{"LaterDayInJanuaryIsInDecemberOfLastYear",
                                            {},            dayAt,   "\"20\" Tab Tab",           {12, 20, 125},   CMD_NEXT_FIELD, {1, 15, 126}},
    TypedCase{"MonthAloneTakesTodaysDayAndYear",
                                            {},            monthAt, "\"5\" Tab Tab",            {5, 15, 126},    CMD_NEXT_FIELD},
    TypedCase{"YearAloneTakesTodaysMonthAndDay",
                                            {},            yearAt,  "\"95\" Tab",               {3, 15, 95},     CMD_NEXT_FIELD},
    TypedCase{"ClearingTheMonthEmptiesTheDate",
                                            {4, 10, 95},   monthAt, "Del Del Tab",              {},              CMD_NEXT_FIELD},
    TypedCase{"ClearingTheDayEmptiesTheDate",
                                            {4, 10, 95},   dayAt,   "Del Del Tab",              {},              CMD_NEXT_FIELD},
    TypedCase{"ClearingTheYearEmptiesTheDate",
                                            {4, 10, 95},   yearAt,  "Del Del Tab",              {},              CMD_NEXT_FIELD},
    TypedCase{"Month13IsJanuaryOfTheNextYear",
                                            {12, 10, 126}, monthAt, "Del Del \"13\" Tab Tab",   {1, 10, 127},    CMD_NEXT_FIELD},
    TypedCase{"Month13OnAnEmptyDateIsJanuaryOfTheNextYear",
                                            {},            monthAt, "\"13\" Tab Tab",           {1, 15, 127},    CMD_NEXT_FIELD},
    TypedCase{"ASeparatorOnAStoredMonthGoesOnToTheDay",
                                            {4, 10, 95},   monthAt, "\"-\" Del Del \"2\" Tab Tab", {4, 2, 95},     CMD_NEXT_FIELD},
    TypedCase{"TabInAnUntypedMonthLeavesTheDate",
                                            {4, 10, 95},   monthAt, "Tab",                      {4, 10, 95},     CMD_NEXT_FIELD},
    TypedCase{"Month14IsRefusedAndTypedAgain",
                                            {12, 10, 126}, monthAt, "Del Del \"14\" Tab wait:1 Space wait:1 Del Del Del \"4\" Tab Tab",
                                                                                                {4, 10, 126},    CMD_NEXT_FIELD},
    TypedCase{"February30IsRefusedAndTypedAgain",
                                            {2, 10, 127},  dayAt,   "Del Del \"30\" Tab wait:1 Space wait:1 Home Del Del \"28\" Tab Tab",
                                                                                                {2, 28, 127},    CMD_NEXT_FIELD},
    TypedCase{"February29OfALeapYear",      {2, 10, 96},   dayAt,   "Del Del \"29\" Tab Tab",   {2, 29, 96},     CMD_NEXT_FIELD},
    TypedCase{"ThreeDigitYearKeepsItsLastTwo",
                                            {4, 10, 126},  yearAt,  "Del Del \"195\" Tab",      {4, 10, 95},     CMD_NEXT_FIELD},
    TypedCase{"TwoDigitsBelow80AreAfter1999",
                                            {4, 10, 95},   yearAt,  "Del Del \"05\" Tab",       {4, 10, 105},    CMD_NEXT_FIELD},
    TypedCase{"FourDigitYearIsTakenAsItIs", {4, 10, 95},   yearAt,  "Del Del \"2005\"",         {4, 10, 105},    CMD_RIGHT_OUT},
    TypedCase{"RefusedYearIsOfferedAgainAsTyped",
                                            {4, 10, 95},   yearAt,  "Del Del \"200\" Tab wait:1 Space wait:1 End \"5\"",
                                                                                                {4, 10, 105},    CMD_RIGHT_OUT},
    TypedCase{"EscRestoresTheDate",         {4, 10, 95},   monthAt, "Del Del \"7\" Enter Del Del \"2\" Esc",
                                                                                                {4, 10, 95},     CMD_DONE},
    TypedCase{"EnterGoesOnFromMonthToDayToYear",
                                            {},            monthAt, "\"6\" Enter Del Del \"9\" Enter Del Del \"27\" Enter",
                                                                                                {6, 9, 127},     CMD_RIGHT_OUT},
    TypedCase{"LeftFromTheYearGoesBackToTheDay",
                                            {4, 10, 95},   yearAt,  "Left Del \"2\" Tab Tab",   {4, 12, 95},     CMD_NEXT_FIELD},
    TypedCase{"UnchangedYearOfAnotherCenturyStays",
                                            {4, 10, 185},  yearAt,  "Tab",                      {4, 10, 185},    CMD_NEXT_FIELD},
    TypedCase{"DayStepsPastTheEndOfTheYear",
                                            {12, 31, 126}, dayAt,   "C-KP+ Tab",                {1, 1, 127},     CMD_NEXT_FIELD},
    TypedCase{"DayStepsBackIntoALeapFebruary",
                                            {3, 1, 96},    dayAt,   "C-KP- Tab",                {2, 29, 96},     CMD_NEXT_FIELD},
    TypedCase{"DayStepsBackPastNewYear",    {1, 1, 126},   dayAt,   "C-KP- Tab",                {12, 31, 125},   CMD_NEXT_FIELD},
    TypedCase{"DayStepOnAnEmptyDateStartsFromToday",
                                            {},            dayAt,   "C-KP+ Tab",                {3, 16, 126},    CMD_NEXT_FIELD},
    TypedCase{"MonthStepsPastDecember",     {12, 15, 126}, monthAt, "C-KP+ Tab",                {1, 15, 127},    CMD_NEXT_FIELD},
    TypedCase{"MonthStepsBackPastJanuary",  {1, 15, 126},  monthAt, "C-KP- Tab",                {12, 15, 125},   CMD_NEXT_FIELD},
    TypedCase{"MonthStepKeepsTheDayInTheMonth",
                                            {1, 31, 126},  monthAt, "C-KP+ Tab",                {2, 28, 126},    CMD_NEXT_FIELD},
    TypedCase{"MonthPlusOnAnEmptyDateGivesToday",
                                            {},            monthAt, "C-KP+ Tab",                today,           CMD_NEXT_FIELD},
    TypedCase{"MonthMinusOnAnEmptyDateGivesToday",
                                            {},            monthAt, "C-KP- Tab",                today,           CMD_NEXT_FIELD},
    TypedCase{"YearStepsFromALeapDay",      {2, 29, 96},   yearAt,  "C-KP+ Tab",                {2, 28, 97},     CMD_NEXT_FIELD},
    TypedCase{"YearStepsStopAt2079",        {6, 1, 179},   yearAt,  "C-KP+ Tab",                {6, 1, 179},     CMD_NEXT_FIELD},
    TypedCase{"ShiftF1AsksForTheCalendar",  {4, 10, 95},   dayAt,   "S-F1",                     {4, 10, 95},     CMD_CALENDAR},
    TypedCase{"CtrlF1AsksForTheCalendar",   {4, 10, 95},   monthAt, "C-F1",                     {4, 10, 95},     CMD_CALENDAR},
    TypedCase{"CommandsEndTheEntryFromTheDay",
                                            {4, 10, 95},   dayAt,   "F2",                       {4, 10, 95},     CMD_ZOOM},
    TypedCase{"DownLeavesTheField",         {4, 10, 95},   dayAt,   "Down",                     {4, 10, 95},     CMD_DOWN}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct MessageCase {
    const char* name;
    Date from;
    int offset;
    const char* script;
    // Both parts are searched for separately. The day message names one more than the month's last
    // day: 29 for February 2027, 30 for February 1996 and 31 for April.
    const char* lines[2];  // the message as the box wraps it
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

class DateEntryMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(DateEntryMessages, ShowTheirText) {
    const MessageCase& c = GetParam();
    Outcome o = enterLeavingOpen(c.script, c.from, c.offset);
    // The message box waits for a key that the script does not supply, so the entry cannot have
    // returned.
    EXPECT_FALSE(o.finished);
    for (const char* line : c.lines)
        EXPECT_TRUE(holds(o.screen, line)) << line << "\n" << o.screen.text();
}

// clang-format off
//  name                          from            at       script                       message
INSTANTIATE_TEST_SUITE_P(BadInput, DateEntryMessages, ::testing::Values(
    MessageCase{"Month14",         {12, 10, 126}, monthAt, "Del Del \"14\" Tab",        {"Invalid month.  Please enter a number,", "1-12"}},
    MessageCase{"February30",      {2, 10, 127},  dayAt,   "Del Del \"30\" Tab",        {"Invalid Day.  Please enter a day less", "than 29"}},
    MessageCase{"February30OfALeapYear",
                                   {2, 10, 96},   dayAt,   "Del Del \"30\" Tab",        {"Invalid Day.  Please enter a day less", "than 30"}},
    MessageCase{"April31",         {4, 10, 95},   dayAt,   "Del Del \"31\" Tab",        {"Invalid Day.  Please enter a day less", "than 31"}},
    MessageCase{"Year200",         {4, 10, 95},   yearAt,  "Del Del \"200\" Tab",       {"Invalid Year.  Please enter a 2-digit", "year"}},
    MessageCase{"Year2080",        {4, 10, 95},   yearAt,  "Del Del \"2080\"",          {"Invalid Year.  Please enter a 2-digit", "year"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DateEntry, ARefusedYearLeavesTheDateAsItWasUntilItIsTypedRight) {
    // The box is closed; the entry stays on the year with the refused text in it.
    Outcome o = enterLeavingOpen("Del Del \"200\" Tab wait:1 Space", {4, 10, 95}, yearAt);
    EXPECT_FALSE(o.finished);
    // A refused year is not written to the date; 95 stays until a valid year is accepted.
    EXPECT_EQ(o.date, (Date{4, 10, 95}));
    // The year has two columns in the field, so only the first two characters of the refused "200"
    // fit there. The edit line on row 1 shows all three, starting one column after its label.
    EXPECT_EQ(o.screen.row(dateRow).substr(dateCol + yearAt, 2), "20");
    EXPECT_EQ(o.screen.row(1).substr(0, 5), "Year:");
    EXPECT_EQ(o.screen.row(1).substr(6, 3), "200");
}

TEST(DateEntry, EachSubFieldIsEditedWithItsLabelAndTheDateIsRedrawn) {
    struct Case {
        int offset;
        const char* label;
        const char* text;  // on the edit line
    };
    // clang-format off
    //      at       label      text
    const Case cases[] = {
        { monthAt,   "Month:",  " 4" },
        { dayAt,     "Day:",    "10" },
        { yearAt,    "Year:",   "05" },
    };
    // clang-format on
    for (const Case& c : cases) {
        // The empty script leaves the entry as it opens, before any key. Year 105 is used so that
        // the year's text must be padded to "05".
        Outcome o = enterLeavingOpen("", {4, 10, 105}, c.offset);
        const std::string label = c.label;
        EXPECT_EQ(o.screen.row(1).substr(0, label.size()), label);
        // The text starts one blank after the label, so its column varies: 7 after "Month:", 5
        // after "Day:" and 6 after "Year:".
        EXPECT_EQ(o.screen.row(1).substr(label.size() + 1, 2), c.text);
        // The sub-field being edited is highlighted, the rest of the date is not.
        EXPECT_NE(o.screen.attr(dateRow, dateCol + c.offset) & 0x7F, fieldAttr);
        // Column 2 is the separator between month and day. It belongs to no sub-field, so it must
        // keep the field's colour in all three cases.
        EXPECT_EQ(o.screen.attr(dateRow, dateCol + 2), fieldAttr);
        // Read while the entry is still open. In the test without the year, the entry has ended
        // and the value is 0 again.
        EXPECT_EQ(help::currentHelp(), 6);
    }
    // Day 10 is not after the 15th, so the month and year come from today and the field reads "
    // 3-10-26". The day's cell must also be back in the field's colour once the entry has ended.
    Outcome typed = enter("\"10\" Tab", {}, dayAt);
    EXPECT_EQ(typed.screen.row(dateRow).substr(dateCol, 8), " 3-10-26");
    EXPECT_EQ(typed.screen.attr(dateRow, dateCol + 3), fieldAttr);
}

// Enter on the day normally goes on to the year; here it has to end the entry with CMD_RIGHT_OUT
// and keep the stored year 95.
TEST(DateEntry, WithoutTheYearTheDayIsTheLastSubField) {
    Outcome o = enter("Del Del \"8\" Enter", {4, 10, 95}, dayAt, false, 5);
    EXPECT_EQ(o.result, CMD_RIGHT_OUT);
    EXPECT_EQ(o.date, (Date{4, 8, 95}));
    // Reads six columns of a five-column field: the blank at the end shows that no separator or
    // year was drawn past its edge.
    EXPECT_EQ(o.screen.row(dateRow).substr(dateCol, 6), " 4- 8 ");
    EXPECT_EQ(help::currentHelp(), 0);
}

TEST(DateEntry, WithoutTheYearShownAYearTypedAfterASeparatorIsTakenOnTheEditLine) {
    // Each typed separator accepts the number before it and moves on, even to the year that this
    // field does not show. The 27 is stored as 127.
    Outcome o = enter("\"3-15-27\" Enter", {}, monthAt, false, 5);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_RIGHT_OUT);
    EXPECT_EQ(o.date, (Date{3, 15, 127}));
    EXPECT_EQ(o.screen.row(dateRow).substr(dateCol, 6), " 3-15 ");
    // While it is typed, the year shows on the edit line only.
    [[maybe_unused]] LeftOpen leftOpen;
    Outcome typing = enter("\"3-15-2\"", {}, monthAt, false, 5);
    EXPECT_FALSE(typing.finished);
    // The blank after the 2 shows that only one digit has been typed and that no older text
    // remains behind it.
    EXPECT_EQ(typing.screen.row(1).substr(0, 8), "Year: 2 ");
    EXPECT_EQ(typing.screen.row(dateRow).substr(dateCol, 6), " 3-15 ");
}

TEST(DateEntry, ANarrowFieldEditsTheDayAtItsEndBehindASlash) {
    [[maybe_unused]] LeftOpen leftOpen;
    // With four columns there is no room for the month. Offset 3 is the field's last column and
    // still selects the day, which is drawn in columns 2 and 3 behind the slash.
    Outcome o = enter("", {4, 10, 95}, dayAt, false, 4);
    EXPECT_FALSE(o.finished);
    EXPECT_EQ(o.screen.row(dateRow).substr(dateCol + 1, 3), "/10");
    Outcome typed = enter("Del Del \"12\" Tab", {4, 10, 95}, dayAt, false, 4);
    // Only the day changes; the month, which the field does not show, and the year keep their
    // values.
    EXPECT_EQ(typed.date, (Date{4, 12, 95}));
    EXPECT_EQ(typed.result, CMD_NEXT_FIELD);
    // Six columns show the day in its place and the year at the end, behind its slash.
    Outcome year = enter("", {4, 10, 95}, yearAt, true, 6);
    // The year now takes columns 4 and 5. Offset 6 lies just past this six-column field and still
    // selects the year, so the offsets need no change for narrow layouts.
    EXPECT_EQ(year.screen.row(dateRow).substr(dateCol + 3, 3), "/95");
    Outcome typedYear = enter("Del Del \"05\" Tab", {4, 10, 95}, yearAt, true, 6);
    EXPECT_EQ(typedYear.date, (Date{4, 10, 105}));
}

TEST(DateEntry, AFieldNarrowerThanThreeColumnsCannotBeTypedIn) {
    [[maybe_unused]] LeftOpen leftOpen;
    // Calls enter directly because enterLeavingOpen fixes the width at 8.
    Outcome o = enter("", {4, 10, 95}, monthAt, true, 2);
    EXPECT_FALSE(o.finished);
    EXPECT_TRUE(holds(o.screen, "Not enough room to display date"));
    EXPECT_TRUE(holds(o.screen, "Use Ctrl F1 to update date."));
    // Space closes the message, and the entry then ends by itself with CMD_RIGHT_OUT and the date
    // untouched.
    Outcome closed = enter("Space", {4, 10, 95}, monthAt, true, 2);
    EXPECT_TRUE(closed.finished);
    EXPECT_EQ(closed.result, CMD_RIGHT_OUT);
    EXPECT_EQ(closed.date, (Date{4, 10, 95}));
}

// Two digits from 80 up are stored as they are and lower ones get 100 added, so 80 stays 80 and 79
// becomes 179. Four digits must lie in 1980 to 2079 and have 1900 taken off: 2079 gives 179, while
// 1979 and 2080 are refused. Of three digits the last two count, as in 195, but 200 is refused.
TEST(TypedYear, WindowsTwoDigitsAndTakesFourAsTheyAre) {
    struct Case {
        const char* text;
        // Two values are not years: -1 means the text is refused, and 0 means that no year was
        // typed, as with empty or blank text. Callers have to tell them apart, because one brings
        // up a message and the other empties the date.
        int year;
    };
    // clang-format off
    //      text      stored year
    const Case cases[] = {
        { "95",       95 },
        { "80",       80 },
        { "79",      179 },
        { "05",      105 },
        { " 5",      105 },
        { "195",      95 },
        { "200",      -1 },
        { "1980",     80 },
        { "2079",    179 },
        { "2080",     -1 },
        { "1979",     -1 },
        { " ",         0 },
        { "",          0 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(dates::typedYear(c.text), c.year) << '"' << c.text << '"';
}

}  // namespace
