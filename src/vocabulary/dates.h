// Dates: the stored value, validity, stepping by days, serial day numbers, weekdays and the
// text form in which dates are shown.
#pragma once

#include <cstdint>

// Month, day and year (years since 1900, so 2026 is 126); all three 0 means no date.
struct Date {
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t year = 0;
    bool empty() const { return month == 0 && day == 0 && year == 0; }
    bool operator==(const Date&) const = default;
};

// Serial day count: 1 January 1980 is 1, every day after it one more, so any two days compare
// and subtract correctly. It is never stored in a file; 32 bits keep the years up to 2079 and
// beyond positive (16 bits would wrap in September 2069).
using DayNumber = int32_t;

namespace dates {

// Days of each month in a common year, indexed by month; entry 0 is 0.
extern const uint16_t monthDays[13];
// Indexed by month (entry 0 unused): 30 * (month - 1) + monthStart[month] is the number of days
// before that month in a common year.
extern const int8_t monthStart[13];

// Leap year of a stored year, by the full calendar rule on year + 1900.
bool isLeapYear(unsigned year);
// Days of a month in a given stored year (29 for February of a leap year); 0 for no month.
int monthLength(unsigned month, unsigned year);

// Stored years 1 to 79 come from files that kept the year as two digits and stand for 2001 to
// 2079; year 0 is no year.
uint16_t normaliseStoredYear(uint16_t year);
void normaliseStoredDate(Date& date);
// The stored year for a typed year of `digits` digits: 1 or 2 digits yy are 19yy for 80-99 and
// 20yy for 00-79; four digits 1980-2079 are taken as they are; three digits keep their last two
// when those are above 70. No digits give 0 (no year); anything else gives -1 (not a year).
int yearFromEntry(int value, int digits);

// Today's date, read once at start-up; until then no date.
const Date& today();
void setToday(const Date& date);

// 1 when the date is not a calendar day (day 0, a day past its month, a month outside 1-12).
int dateInvalid(const Date& date);
// Move the date n days later (any n >= 0) or earlier. A date without a real month is left alone.
void addDays(Date& date, int n);
void subtractDays(Date& date, int n);
// The day number; an empty date, or one whose year is below 80, counts in the current year,
// and a date without a day gives the day before 1 January of its year.
DayNumber toDayNumber(const Date& date);
// 0 to 6, 0 = Sunday, of a complete date; 0 for a date without a real month.
int dayOfWeek(const Date& date);
// Writes "mm-dd-yy" (blank-padded month and day, the year as its last two digits). Without the
// year only positions 0-4 are written (and 5 when the day is empty), so that a date can be
// written straight into a row; the buffer is not terminated.
void formatDate(char out[8], const Date& date, bool withYear);

}  // namespace dates
