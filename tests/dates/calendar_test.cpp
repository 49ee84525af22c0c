// Screen tests of the pop-up calendar: where it opens, the month grid with its marks and
// highlight, the keys, the buttons with their captions, Accept's order check and the mouse.
#include "dates/calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/app.h"
#include "core/settings.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"

namespace {

// With the cursor in the upper half the calendar opens below: T = 14, L = 22.
constexpr int monthRow = 12, firstWeek = 14, buttonRow = 21;
constexpr int left = 22;
constexpr uint8_t helpAttr = 0x1E;

const CalendarFrame listFrame = {"Start", "Due", "Done", left, 3, 3};

struct Dates {
    Date start, due, done;
};

struct Outcome {
    bool finished;
    Command result;
    Dates dates;
    ScreenDump screen;
};

Outcome pop(const std::string& script, Dates dates, int active,
            const CalendarFrame& frame = listFrame) {
    settings = Settings{};
    dates::setToday(Date{3, 15, 126});
    startHeadless(script);
    app::installHooks();
    screen::videoStartUp();
    screen::mouseInit(screen::screenInfo);
    screen::doubleClick(MouseState{-1, -1, 0});
    dates::resetCalendar();
    Outcome o{false, 0, dates, {}};
    o.finished = runUntilIdle([&] {
        o.result =
            dates::popCalendar(o.dates.start, o.dates.due, o.dates.done, active, "Report", frame);
    });
    o.screen = currentScreen();
    return o;
}

// A run that the test leaves with the calendar open, to read it.
Outcome popLeavingOpen(const std::string& script, Dates dates, int active,
                       const CalendarFrame& frame = listFrame) {
    [[maybe_unused]] LeftOpen leftOpen;
    return pop(script, dates, active, frame);
}

int dayCol(int weekday) {
    return left + 4 * weekday;
}

bool highlighted(const ScreenDump& s, int row, int col) {
    const uint8_t inverse = screen::reverseAttr(helpAttr);
    return s.attr(row, col) == inverse && s.attr(row, col + 1) == inverse;
}

bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

TEST(Calendar, DrawsTheMonthWithItsMarksAndButtons) {
    // 1 January 1995 is a Sunday; the 28th a Saturday on the fourth row.
    const Date start{1, 3, 95}, due{1, 28, 95}, done{1, 10, 95};
    Outcome o = popLeavingOpen("", {start, due, done}, CALENDAR_START);
    ASSERT_FALSE(o.finished);
    const ScreenDump& s = o.screen;
    // The start is bracketed on its left, the due date on its right, the done date ticked.
    EXPECT_EQ(s.picture(11, 20, 12, 31), picture(R"(
┌─────────────────────────────┐
│           January        95 │
│  S   M   T   W  Th   F   S  │
│  1   2 [ 3   4   5   6   7  │
│  8   9  10 √11  12  13  14  │
│ 15  16  17  18  19  20  21  │
│ 22  23  24  25  26  27  28] │
│ 29  30  31                  │
│                             │
├─────────────────────────────┤
│ Start   Due    Accept Done  │
└─────────────────────────────┘)"));
    // h the help colour, i its inverse: the weekday heading, the cursor (on the 28th), the active
    // button and the other buttons' hot letters.
    const ScreenDump::Legend legend = {{'h', helpAttr}, {'i', screen::reverseAttr(helpAttr)}};
    EXPECT_EQ(s.attrPicture(11, 20, 12, 31, legend), picture(R"(
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hiiiiiiiiiiiiiiiiiiiiiiiiiiiiih
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhiihhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
hiiiiiiihhihhhhhhihhhhhhhhihhhh
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh)"));
    EXPECT_EQ(s.row(1).substr(0, 24), "This date is for: Report");
}

// Each case runs in a process of its own: a calendar left open keeps its menu's place.
struct PlaceCase {
    const char* name;
    int cursorRow;
    int frameLeft;
    int top;   // the window's top row
    int side;  // its left column
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class CalendarPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CalendarPlace, OpensInTheHalfOfTheScreenWithoutTheCursor) {
    const PlaceCase& c = GetParam();
    const CalendarFrame frame = {"Start", "Due", "Done", c.frameLeft, c.cursorRow, 3};
    Outcome o = popLeavingOpen("", {{}, {1, 28, 95}, {}}, CALENDAR_START, frame);
    EXPECT_EQ(uint8_t(o.screen.row(c.top)[c.side]), 0xDA);
    EXPECT_EQ(uint8_t(o.screen.row(c.top + 11)[c.side + 30]), 0xD9);
}

// clang-format off
//  name                  cursor  wanted L  top  side
INSTANTIATE_TEST_SUITE_P(Cursor, CalendarPlace, ::testing::Values(
    PlaceCase{"OnTheFirstRow",     3,  22,  11,  20},
    PlaceCase{"AboveTheMiddle",   11,  22,  11,  20},
    PlaceCase{"OnTheMiddle",      12,  22,   2,  20},
    PlaceCase{"BelowTheMiddle",   20,  22,   2,  20},
    PlaceCase{"NoRoomBesideDue",   3,  60,  11,  42}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct KeyCase {
    const char* name;
    const char* script;
    Date from;
    const char* month;  // the month shown afterwards
    int row, weekday;   // where the highlight is
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class CalendarKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CalendarKeys, MoveTheCurrentDay) {
    const KeyCase& c = GetParam();
    Outcome o = popLeavingOpen(c.script, {{}, c.from, {}}, CALENDAR_START);
    EXPECT_NE(o.screen.row(monthRow).substr(left, 28).find(c.month), std::string::npos)
        << o.screen.row(monthRow);
    EXPECT_TRUE(highlighted(o.screen, c.row, dayCol(c.weekday)));
}

// clang-format off
//  name                              script         from            month       row             weekday
INSTANTIATE_TEST_SUITE_P(Keys, CalendarKeys, ::testing::Values(
    KeyCase{"DownFrom28January",      "Down",        { 1, 28, 95},   "February", firstWeek,      6},   // the 4th
    KeyCase{"UpFrom28January",        "Up",          { 1, 28, 95},   "January",  firstWeek + 2,  6},   // the 21st
    KeyCase{"RightFrom31January",     "Right",       { 1, 31, 95},   "February", firstWeek,      3},   // the 1st
    KeyCase{"LeftFromNewYear",        "Left",        { 1,  1, 95},   "December", firstWeek + 4,  6},   // 31 December 1994
    KeyCase{"PgUpFrom15March",        "PgUp",        { 3, 15, 95},   "February", firstWeek + 2,  0},   // the 12th
    KeyCase{"PgDnFrom15March",        "PgDn",        { 3, 15, 95},   "April",    firstWeek + 2,  6},   // the 15th
    KeyCase{"PastTheLastYearShown",   "Right Right", {12, 31, 179},  "January",  firstWeek,      5}),  // 2 January of today's year
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Calendar, StartThenDueThenAcceptSetsBothDates) {
    // With no dates the calendar opens at today, 15 March 2026, a Sunday.
    Outcome open = popLeavingOpen("\"s\" Right Right \"d\"", {}, CALENDAR_START);
    EXPECT_EQ(open.dates.start, (Date{3, 15, 126}));
    EXPECT_EQ(open.dates.due, (Date{3, 17, 126}));
    EXPECT_EQ(open.screen.row(firstWeek + 2).substr(left - 1, 13), "[15  16  17] ");
    // Accept is the button waiting to be pressed.
    EXPECT_EQ(open.screen.attr(buttonRow, left + 15), screen::reverseAttr(helpAttr));

    Outcome done = pop("\"s\" Right Right \"d\" Enter", {}, CALENDAR_START);
    ASSERT_TRUE(done.finished);
    EXPECT_EQ(done.result, CMD_ACCEPT);
    EXPECT_EQ(done.dates.start, (Date{3, 15, 126}));
    EXPECT_EQ(done.dates.due, (Date{3, 17, 126}));
    // The calendar gives back the screen and the edit line.
    EXPECT_FALSE(holds(done.screen, "March"));
    EXPECT_FALSE(holds(done.screen, "This date is for"));
}

TEST(Calendar, TheDoneButtonSetsTheDoneDate) {
    Outcome o = popLeavingOpen("Left \"n\"", {{1, 3, 95}, {1, 28, 95}, {}}, CALENDAR_START);
    EXPECT_EQ(o.dates.done, (Date{1, 27, 95}));
    EXPECT_EQ(uint8_t(o.screen.row(firstWeek + 3)[dayCol(5) + 3]), 0xFB);
}

TEST(Calendar, AcceptRefusesAStartAfterTheDueDate) {
    const Dates dates{{}, {3, 10, 126}, {}};
    Outcome o = popLeavingOpen("Right Right \"s\" Enter", dates, CALENDAR_START);
    EXPECT_FALSE(o.finished);
    EXPECT_TRUE(holds(o.screen, "Due date is before Start"));

    // The message closed, Start is active again at the start date.
    Outcome again = popLeavingOpen("Right Right \"s\" Enter wait:1 Space", dates, CALENDAR_START);
    EXPECT_FALSE(again.finished);
    EXPECT_FALSE(holds(again.screen, "is before"));
    EXPECT_EQ(again.screen.attr(buttonRow, left), screen::reverseAttr(helpAttr));

    const CalendarFrame renamed = {"Begin", "Deadline", "Finished", left, 3, 3};
    Outcome named = popLeavingOpen("Right Right \"b\" Enter", dates, CALENDAR_START, renamed);
    EXPECT_TRUE(holds(named.screen, "Deadli date is before Begin"));
    EXPECT_EQ(named.screen.row(buttonRow).substr(left, 28), "Begin   Deadli Accept Finish");
}

TEST(Calendar, AFilterRangeIsNotCheckedForOrder) {
    const CalendarFrame filter = {"First", "Second", "Done", left, 3, 3};
    Outcome o = pop("Right Right \"f\" Enter", {{}, {3, 10, 126}, {}}, CALENDAR_START, filter);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_ACCEPT);
    EXPECT_EQ(o.dates.start, (Date{3, 12, 126}));
}

TEST(Calendar, EscUndoesEveryButton) {
    const Dates before{{1, 3, 95}, {1, 28, 95}, {}};
    Outcome o = pop("Left \"s\" Right \"d\" \"n\" Esc", before, CALENDAR_START);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
    EXPECT_EQ(o.dates.start, before.start);
    EXPECT_EQ(o.dates.due, before.due);
    EXPECT_EQ(o.dates.done, before.done);
}

// A command key whose code ends a dialog ends the calendar with it, for the caller to run; the
// dates the buttons set stay. Codes without that mark are passed over.
TEST(Calendar, ACommandThatEndsADialogEndsTheCalendarWithItsCode) {
    Outcome saved = pop("Left \"s\" F8", {{}, {1, 28, 95}, {}}, CALENDAR_START);
    ASSERT_TRUE(saved.finished);
    EXPECT_EQ(saved.result, CMD_SAVE);
    EXPECT_EQ(saved.dates.start, (Date{1, 27, 95}));

    Outcome stays = popLeavingOpen("S-F1 Left \"s\"", {{}, {1, 28, 95}, {}}, CALENDAR_START);
    EXPECT_FALSE(stays.finished);
    EXPECT_EQ(stays.dates.start, (Date{1, 27, 95}));
}

TEST(Calendar, AClickPicksADayAndADoubleClickEndsTheCalendar) {
    // January 1995: the 11th is a Wednesday on the second row.
    const Dates dates{{}, {1, 28, 95}, {}};
    Outcome clicked = popLeavingOpen("click:15,34 \"s\"", dates, CALENDAR_START);
    EXPECT_EQ(clicked.dates.start, (Date{1, 11, 95}));
    // The column before a day's number belongs to its cell; the gap after it does not.
    Outcome before = popLeavingOpen("click:15,33 \"s\"", dates, CALENDAR_START);
    EXPECT_EQ(before.dates.start, (Date{1, 11, 95}));
    Outcome gap = popLeavingOpen("click:15,36 \"s\"", dates, CALENDAR_START);
    EXPECT_EQ(gap.dates.start, (Date{1, 28, 95}));

    Outcome twice = pop("dclick:15,34", dates, CALENDAR_START);
    ASSERT_TRUE(twice.finished);
    EXPECT_EQ(twice.result, CMD_MOUSE_DOUBLE);

    Outcome outside = pop("\"s\" click:5,5", dates, CALENDAR_START);
    ASSERT_TRUE(outside.finished);
    EXPECT_EQ(outside.result, CMD_DONE);
    EXPECT_EQ(outside.dates.start, Date{});
}

TEST(CalendarStart, OpensAtTheOtherDateOrTheLastPickedOrTheDefaultDueDay) {
    settings = Settings{};
    dates::setToday(Date{3, 15, 126});
    settings.defaultDueDays = 7;
    dates::resetCalendar();
    struct Case {
        Date start, due;
        int active;
        Date opens;
    };
    // clang-format off
    //      start           due              active           opens at
    const Case cases[] = {
        { {},             {1, 28, 95},     CALENDAR_START,  {1, 28, 95} },
        { {2, 2, 95},     {1, 28, 95},     CALENDAR_DUE,    {2, 2, 95} },
        { {},             {2, 30, 95},     CALENDAR_START,  {3, 22, 126} },   // no such day
        { {},             {1, 28, 185},    CALENDAR_START,  {3, 22, 126} },   // beyond 2079
        { {2, 2, 95},     {},              CALENDAR_START,  {3, 22, 126} },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(dates::calendarStart(c.start, c.due, c.active), c.opens)
            << c.start.month << "/" << c.start.day << " " << c.due.month << "/" << c.due.day;
}

TEST(CalendarStart, RemembersTheDayLastPicked) {
    Outcome o = pop("Right \"s\" Esc", {{}, {1, 28, 95}, {}}, CALENDAR_START);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(dates::calendarStart(Date{}, Date{}, CALENDAR_START), (Date{1, 29, 95}));
}

}  // namespace
