// Date rules checked against worked examples and, day by day, against the standard calendar.
#include "vocabulary/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/settings.h"

namespace {

using namespace std::chrono;

// Builds a Date from a full calendar year, which Date stores as years since 1900: 1995 becomes 95,
// 2000 becomes 100 and 2079 becomes 179. Tests that need a missing year or an old two-digit one
// write Date{month, day, year} directly, as this helper would shift the year.
Date storedDate(int calendarYear, unsigned month, unsigned day) {
    return Date{uint16_t(month), uint16_t(day), uint16_t(calendarYear - 1900)};
}

// Turns a day of the standard calendar into the stored form, so that expected dates come from
// std::chrono and not from the rules under test.
Date fromChrono(sys_days days) {
    year_month_day ymd{days};
    return storedDate(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
}

// Shows which of the eight characters formatDate wrote: those it left alone still hold the fill.
// The buffer has no room for a closing zero, so formatDate must not write one, and the string is
// built with an explicit length.
std::string formatted(const Date& date, bool withYear, char fill = '#') {
    char buffer[8];
    std::fill(buffer, buffer + 8, fill);
    dates::formatDate(buffer, date, withYear);
    return std::string(buffer, 8);
}

// The date rules keep this day until it is set again, also from one test to the next, so a test
// whose result depends on the current year sets it first.
void setToday(int calendarYear, unsigned month, unsigned day) {
    dates::setToday(storedDate(calendarYear, month, day));
}

// Covers the leap year rule at its turning points, days and months of zero, and a month past
// December. The result is compared as a number, so a bad date must give exactly 1.
TEST(DateInvalid, CalendarDaysAndNonDays) {
    struct Case {
        Date date;
        int invalid;
    };
    // clang-format off
    //      date                           invalid
    const Case cases[] = {
        { storedDate(1996,  2, 29),        0 },
        { storedDate(1995,  2, 29),        1 },
        { storedDate(2000,  2, 29),        0 },   // divisible by 400
        { storedDate(2100,  2, 29),        1 },   // divisible by 100 only
        { storedDate(2024,  2, 29),        0 },
        { storedDate(1995,  4, 31),        1 },
        { storedDate(1995,  4, 30),        0 },
        { storedDate(1995, 12, 31),        0 },
        { storedDate(1995,  5,  0),        1 },
        { Date{},                          1 },
        { storedDate(1995,  0,  5),        1 },
        { storedDate(1995, 13,  5),        1 },   // no such month: never read past the table
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(dates::dateInvalid(c.date), c.invalid)
            << c.date.month << "/" << c.date.day << "/" << c.date.year;
    }
}

// The steps cross month ends, year ends and 29 February in both directions. For example, 1 January
// 1995 plus 35 uses 31 days to reach 1 February and 4 more to reach the 5th. A negative count
// turns the direction round: adding -1 to 1 March 1996 gives 29 February, just as subtracting 1
// does.
TEST(StepDays, StepOverMonthAndYearEndsEitherWay) {
    setToday(2026, 6, 15);
    struct Case {
        Date from;
        char step;  // '+' adds n days, '-' subtracts them
        int n;
        Date to;
    };
    // clang-format off
    //      from                             n      to
    const Case cases[] = {
        { storedDate(1995,  1, 31),  '+',     1,     storedDate(1995,  2,  1) },
        { storedDate(1995, 12, 31),  '+',     1,     storedDate(1996,  1,  1) },
        { storedDate(1996,  2, 28),  '+',     1,     storedDate(1996,  2, 29) },
        { storedDate(1995,  1,  1),  '+',    35,     storedDate(1995,  2,  5) },
        { storedDate(1999, 12, 31),  '+',     1,     storedDate(2000,  1,  1) },
        { storedDate(2000,  2, 28),  '+',     1,     storedDate(2000,  2, 29) },
        { storedDate(2100,  2, 28),  '+',     1,     storedDate(2100,  3,  1) },
        // Past December the year goes on by one, whatever today is.
        { storedDate(2070, 12, 31),  '+',     1,     storedDate(2071,  1,  1) },
        { storedDate(1980,  1,  1),  '+', 36524,     storedDate(2079, 12, 31) },
        { storedDate(1995,  3, 15),  '+',     0,     storedDate(1995,  3, 15) },
        { storedDate(1996,  3,  1),  '+',    -1,     storedDate(1996,  2, 29) },
        { storedDate(1996,  3,  1),  '-',     1,     storedDate(1996,  2, 29) },
        { storedDate(1996,  1,  1),  '-',     1,     storedDate(1995, 12, 31) },
        { storedDate(1995,  3, 15),  '-',    31,     storedDate(1995,  2, 12) },
        { storedDate(2000,  3,  1),  '-',     1,     storedDate(2000,  2, 29) },
        { storedDate(2000,  1,  1),  '-',     1,     storedDate(1999, 12, 31) },
        { storedDate(1995,  3, 31),  '-',    31,     storedDate(1995,  2, 28) },
        { storedDate(1995,  3, 15),  '-',     0,     storedDate(1995,  3, 15) },
        // Longer than a month: the step goes on month by month.
        { storedDate(2079, 12, 31),  '-', 36524,     storedDate(1980,  1,  1) },
        { storedDate(1996,  2, 29),  '-',    -1,     storedDate(1996,  3,  1) },
    };
    // clang-format on
    for (const Case& c : cases) {
        // The step functions change the date they are given, so they work on a copy and the table
        // row stays whole for the message.
        Date date = c.from;
        if (c.step == '+') {
            dates::addDays(date, c.n);
        } else {
            dates::subtractDays(date, c.n);
        }
        EXPECT_EQ(date, c.to) << c.from.month << "/" << c.from.day << "/" << c.from.year << " "
                              << c.step << " " << c.n;
    }
}

// Months 0 and 13 have no length to count with, so a step in either direction must give back the
// same date and not carry into another month or year.
TEST(StepDays, LeavesDatesWithoutAMonthAlone) {
    for (Date date : {Date{}, Date{0, 5, 95}, Date{13, 5, 95}}) {
        Date later = date, earlier = date;
        dates::addDays(later, 3);
        dates::subtractDays(earlier, 3);
        EXPECT_EQ(later, date);
        EXPECT_EQ(earlier, date);
    }
}

// Numbers count from 1 January 1980 as day 1. 1 March 1980 is 31 + 29 + 1 = 61, and 1 January 1984
// is 366 + 3 * 365 + 1 = 1462. The last row is 100 * 365 days and 25 leap days, 36525.
TEST(ToDayNumber, WorkedExamples) {
    setToday(2026, 6, 15);
    struct Case {
        Date date;
        DayNumber number;
    };
    // clang-format off
    //      date                         number
    const Case cases[] = {
        { storedDate(1980,  1,  1),         1 },
        { storedDate(1980,  3,  1),        61 },
        { storedDate(1980, 12, 31),       366 },
        { storedDate(1981,  1,  1),       367 },   // the next day, not the same number
        { storedDate(1984,  1,  1),      1462 },
        { storedDate(1995,  1,  1),      5480 },
        { storedDate(2000,  3,  1),      7366 },
        { storedDate(2069, 12, 31),     32873 },   // past what 16 signed bits hold
        { storedDate(2079, 12, 31),     36525 },
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(dates::toDayNumber(c.date), c.number)
            << c.date.month << "/" << c.date.day << "/" << c.date.year;
    }
}

// A stored year below 80, zero included, is replaced by the current year for counting, so these
// results move with setToday.
TEST(ToDayNumber, DatesWithoutAYearCountInTheCurrentYear) {
    setToday(2026, 6, 15);
    DayNumber firstOfYear = dates::toDayNumber(storedDate(2026, 1, 1));
    // An empty date is the day before 1 January of this year, earlier than any date in it.
    EXPECT_EQ(dates::toDayNumber(Date{}), firstOfYear - 1);
    EXPECT_EQ(dates::toDayNumber(Date{7, 4, 76}), dates::toDayNumber(storedDate(2026, 7, 4)));
    // Without a day the month does not count either: July 1995 with day 0 gives the day before 1
    // January 1995, not the last day of June.
    EXPECT_EQ(dates::toDayNumber(Date{7, 0, 95}), dates::toDayNumber(storedDate(1995, 1, 1)) - 1);

    setToday(2028, 2, 1);  // a leap year: the year below 80 counts with its leap day
    // 1 March is day 61 of a leap year but day 60 of others. The leap day must come from 2028, the
    // year counted in, and not from the stored 75.
    EXPECT_EQ(dates::toDayNumber(Date{3, 1, 75}), dates::toDayNumber(storedDate(2028, 3, 1)));
}

TEST(DayOfWeek, WorkedExamples) {
    EXPECT_EQ(dates::dayOfWeek(storedDate(1995, 1, 1)), 0);   // Sunday
    EXPECT_EQ(dates::dayOfWeek(storedDate(1996, 2, 29)), 4);  // Thursday
    EXPECT_EQ(dates::dayOfWeek(storedDate(2000, 3, 1)), 3);   // Wednesday
    // The result is 0, the same as for a Sunday, so a caller cannot tell a bad month by the
    // weekday alone.
    EXPECT_EQ(dates::dayOfWeek(Date{13, 1, 95}), 0);          // no such month: no table read
}

// Every day that can be entered, 1 January 1980 to 31 December 2079, against std::chrono.
TEST(DateRules, AgreeWithTheCalendarOnEveryDay) {
    setToday(2026, 6, 15);
    const sys_days firstDay = sys_days{1980y / January / 1};
    const sys_days lastDay = sys_days{2079y / December / 31};
    int badDays = 0;
    // Stops after ten bad days, since one broken rule could otherwise report a failure for each of
    // the 36525 days.
    for (sys_days day = firstDay; day <= lastDay && badDays < 10; day += days{1}) {
        const year_month_day ymd{day};
        const Date date = fromChrono(day);
        // Collects every rule that fails for this day, so that one day gives one message naming
        // them all.
        std::string wrong;

        if (dates::dateInvalid(date) != 0) wrong += " invalid;";
        // The difference is 0 on the first day while day numbers start at 1, hence the added 1.
        if (dates::toDayNumber(date) != (day - firstDay).count() + 1) wrong += " day number;";
        // c_encoding counts from Sunday as 0 to Saturday as 6, the same numbering dayOfWeek uses.
        if (dates::dayOfWeek(date) != int(weekday{day}.c_encoding())) wrong += " weekday;";

        Date next = date;
        dates::addDays(next, 1);
        // On the last day the expected date is 1 January 2080, stored as 180: stepping goes on
        // past the years that can be entered. On the first day the step back below likewise
        // expects 31 December 1979, stored as 79.
        if (next != fromChrono(day + days{1})) wrong += " next day;";
        Date previous = date;
        dates::subtractDays(previous, 1);
        if (previous != fromChrono(day - days{1})) wrong += " previous day;";

        Date pastEnd = date;
        // The calendar's length of the month plus one, for example 30 for February 1996 and 29 for
        // February 1995. With the check of the day itself, this pins each month's length from both
        // sides.
        pastEnd.day = uint16_t(unsigned((ymd.year() / ymd.month() / last).day()) + 1);
        if (dates::dateInvalid(pastEnd) != 1) wrong += " day past the month's end;";

        char expected[16];
        // Month and day are padded with a blank but the year with a zero, so 1 January 2000 reads
        // " 1- 1-00".
        std::snprintf(expected, sizeof expected, "%2u-%2u-%02u", unsigned(ymd.month()),
                      unsigned(ymd.day()), unsigned(int(ymd.year()) % 100));
        if (formatted(date, true) != expected) wrong += " text " + formatted(date, true) + ";";

        if (!wrong.empty()) {
            ADD_FAILURE() << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-"
                          << unsigned(ymd.day()) << ":" << wrong;
            ++badDays;
        }
    }
}

// Tries steps around the lengths of months, years and a four-year cycle, and one of many years,
// from start days 97 apart. As 97 is no multiple of a month or a week, the starts fall on varied
// days.
TEST(DateRules, StepsOfAnySizeAgreeWithTheCalendar) {
    const sys_days firstDay = sys_days{1980y / January / 1};
    const sys_days lastDay = sys_days{2079y / December / 31};
    const int steps[] = {0, 1, 27, 28, 29, 30, 31, 59, 365, 366, 1461, 10000};
    for (sys_days day = firstDay; day <= lastDay; day += days{97}) {
        for (int n : steps) {
            // Steps that would leave the hundred years are passed over, here and in the backward
            // half, so near either end only the shorter ones are tried.
            if (day + days{n} <= lastDay) {
                Date date = fromChrono(day);
                dates::addDays(date, n);
                EXPECT_EQ(date, fromChrono(day + days{n}));
            }
            if (day - days{n} >= firstDay) {
                Date date = fromChrono(day);
                dates::subtractDays(date, n);
                EXPECT_EQ(date, fromChrono(day - days{n}));
            }
        }
    }
}

// A missing part becomes blanks of its own width. A missing month or year takes its dash with it,
// as in "   25-95" and "12-25   ", while a missing day keeps both dashes. Without the year a real
// date writes five characters, but an empty one blanks six.
TEST(FormatDate, FixedTextForms) {
    struct Case {
        Date date;
        bool withYear;
        const char* text;  // '#' marks what formatDate leaves as it was
    };
    // clang-format off
    //      date                             year   text
    const Case cases[] = {
        { storedDate(1995,  3,  5),          true,  " 3- 5-95" },
        { storedDate(1995, 12, 25),          true,  "12-25-95" },
        { storedDate(1995,  3,  5),          false, " 3- 5###" },
        { storedDate(1995, 12, 25),          false, "12-25###" },
        { storedDate(2027,  1,  5),          true,  " 1- 5-27" },
        { storedDate(2001,  5, 27),          true,  " 5-27-01" },
        { storedDate(2000, 10, 10),          true,  "10-10-00" },
        { Date{},                            true,  "        " },
        { Date{},                            false, "      ##" },
        { Date{12, 25, 0},                   true,  "12-25   " },
        { Date{12, 0, 95},                   true,  "12-  -95" },
        { Date{0, 25, 95},                   true,  "   25-95" },
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.date, c.withYear), c.text)
            << c.date.month << "/" << c.date.day << "/" << c.date.year;
    }
}

// Only 1 to 79 are raised by 100; 0 keeps its meaning of no year, and 80 and above are already
// years since 1900. Values from 100 on stay as they are, so reading a date a second time does not
// shift it again.
TEST(StoredYears, OldTwoDigitYearsReadAsThisCentury) {
    struct Case {
        uint16_t stored;
        uint16_t read;
    };
    // clang-format off
    //      stored   read
    const Case cases[] = {
        {   0,        0 },   // no year
        {   1,      101 },
        {  26,      126 },
        {  79,      179 },
        {  80,       80 },
        {  99,       99 },
        { 100,      100 },
        { 126,      126 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(dates::normaliseStoredYear(c.stored), c.read);

    // 27 May with the old year 1 becomes 2001, with month and day untouched. The empty date after
    // it must stay empty and not turn into the year 2000.
    Date old{5, 27, 1};
    dates::normaliseStoredDate(old);
    EXPECT_EQ(old, storedDate(2001, 5, 27));
    Date empty{};
    dates::normaliseStoredDate(empty);
    EXPECT_TRUE(empty.empty());
}

// The count of digits decides what a value means: 0 with no digits is no year, but 0 typed as two
// digits is 2000, stored as 100. Two-digit entries from 80 up fall in the 1900s and lower ones in
// the 2000s, while four digits must lie in 1980 to 2079. Refusal is -1, which is why `stored` is a
// signed int here and not the unsigned type of Date's year.
TEST(YearFromEntry, TwoAndFourDigitYears) {
    struct Case {
        int value;
        int digits;
        int stored;
    };
    // clang-format off
    //      value  digits  stored
    const Case cases[] = {
        {    0,     0,       0 },   // nothing typed: no year
        {   95,     2,      95 },
        {   80,     2,      80 },
        {   79,     2,     179 },
        {    0,     2,     100 },
        {    5,     1,     105 },
        {   27,     2,     127 },
        { 1980,     4,      80 },
        { 1999,     4,      99 },
        { 2026,     4,     126 },
        { 2079,     4,     179 },
        { 1979,     4,      -1 },
        { 2080,     4,      -1 },
        {  195,     3,      95 },   // a slip of the finger before two digits
        {  200,     3,      -1 },
        {  100,     2,      -1 },
        {   12,     5,      -1 },
        {   -3,     2,      -1 },
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(dates::yearFromEntry(c.value, c.digits), c.stored)
            << c.value << " in " << c.digits << " digits";
    }
}

}  // namespace
