// Dates: the stored value, validity, stepping by days, serial day numbers, weekdays and the
// text form in which dates are shown.
#pragma once

#include <cstdint>

// Month, day and year (years since 1900); all three 0 means no date.
struct Date {
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t year = 0;
    bool empty() const { return month == 0 && day == 0 && year == 0; }
    bool operator==(const Date&) const = default;
};

// Serial day count: 1 January 1980 is 1.
using DayNumber = int16_t;

namespace dates {

int dateInvalid(const Date& date);
void addDays(Date& date, int n);
void subtractDays(Date& date, int n);
DayNumber toDayNumber(const Date& date);
int dayOfWeek(const Date& date);
void formatDate(char out[8], const Date& date, bool withYear);
void drawDate(int row, int col, const Date& date, bool withYear, uint8_t attr, int width);

}  // namespace dates
