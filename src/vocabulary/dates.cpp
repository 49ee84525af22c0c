// Date rules: month lengths and leap years, stepping by days, day numbers, weekdays, the text
// form, and the reading of years typed by the user or stored as two digits.
#include "vocabulary/dates.h"

namespace dates {

// clang-format off
//                                 -    Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec
const uint16_t monthDays[13]   = { 0,   31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
const int8_t monthStart[13]    = { 0,    0,  1, -1,  0,  0,  1,  1,  2,  3,  3,  4,  4 };
// clang-format on

namespace {

constexpr int firstYear = 80;  // day numbers count from 1 January 1980

Date todaysDate;

bool realMonth(unsigned month) {
    return month >= 1 && month <= 12;
}

// Days from 1 January of year 1 to 1 January of the given calendar year.
int32_t daysBeforeCalendarYear(int32_t calendarYear) {
    int32_t a = calendarYear - 1;
    return 365 * a + a / 4 - a / 100 + a / 400;
}

// Days from 1 January 1980 to 1 January of a stored year: 0 for 1980.
int32_t daysBeforeYear(int32_t storedYear) {
    return daysBeforeCalendarYear(storedYear + 1900) - daysBeforeCalendarYear(firstYear + 1900);
}

// Days of the year before the given month; months past December count the whole year.
int32_t daysBeforeMonth(unsigned month, unsigned year) {
    int32_t days = 0;
    for (unsigned m = 1; m < month && m <= 12; ++m)
        days += monthDays[m];
    if (month > 2 && isLeapYear(year)) ++days;
    return days;
}

void putTwoDigits(char* out, unsigned value, char padding) {
    value %= 100;
    out[0] = value < 10 ? padding : char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

// Month by month; past December the year always goes on by one.
void stepForward(Date& date, int64_t n) {
    if (!realMonth(date.month)) return;
    int64_t day = date.day + n;
    for (int length; day > (length = monthLength(date.month, date.year));) {
        day -= length;
        if (date.month == 12) {
            date.month = 1;
            ++date.year;
        } else {
            ++date.month;
        }
    }
    date.day = uint16_t(day);
}

// A step that reaches the day itself lands in the month before, as often as needed.
void stepBack(Date& date, int64_t n) {
    if (!realMonth(date.month)) return;
    int64_t day = date.day;
    while (day <= n) {
        n -= day;
        if (date.month == 1) {
            date.month = 12;
            --date.year;
        } else {
            --date.month;
        }
        day = monthLength(date.month, date.year);
    }
    date.day = uint16_t(day - n);
}

}  // namespace

const Date& today() {
    return todaysDate;
}

void setToday(const Date& date) {
    todaysDate = date;
}

bool isLeapYear(unsigned year) {
    unsigned y = year + 1900;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int monthLength(unsigned month, unsigned year) {
    if (!realMonth(month)) return 0;
    return monthDays[month] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

uint16_t normaliseStoredYear(uint16_t year) {
    return year >= 1 && year < firstYear ? uint16_t(year + 100) : year;
}

void normaliseStoredDate(Date& date) {
    if (!date.empty()) date.year = normaliseStoredYear(date.year);
}

int yearFromEntry(int value, int digits) {
    if (digits == 0) return 0;
    if (value < 0) return -1;
    if (digits <= 2) {
        if (value > 99) return -1;
        return value >= firstYear ? value : value + 100;
    }
    if (digits == 3) {
        if (value > 999 || value % 100 <= 70) return -1;
        return yearFromEntry(value % 100, 2);
    }
    if (digits == 4 && value >= 1980 && value <= 2079) return value - 1900;
    return -1;
}

int dateInvalid(const Date& date) {
    if (date.day == 0) return 1;
    return date.day > monthLength(date.month, date.year) ? 1 : 0;
}

void addDays(Date& date, int n) {
    if (n < 0) {
        stepBack(date, -int64_t(n));
    } else {
        stepForward(date, n);
    }
}

void subtractDays(Date& date, int n) {
    if (n < 0) {
        stepForward(date, -int64_t(n));
    } else {
        stepBack(date, n);
    }
}

DayNumber toDayNumber(const Date& date) {
    unsigned year = date.year >= firstYear ? date.year : todaysDate.year;
    DayNumber base = daysBeforeYear(int32_t(year));
    if (date.day == 0) return base;
    return base + daysBeforeMonth(date.month, year) + date.day;
}

int dayOfWeek(const Date& date) {
    if (!realMonth(date.month)) return 0;
    int32_t a = int32_t(date.year) + 1900 - 1;
    int32_t n = 365 * a + a / 4 - a / 100 + a / 400 + 30 * (int32_t(date.month) - 1) +
                monthStart[date.month] + date.day;
    if (date.month > 2 && isLeapYear(date.year)) ++n;
    return int(n % 7);
}

void formatDate(char out[8], const Date& date, bool withYear) {
    if (date.month != 0) {
        putTwoDigits(out, date.month, ' ');
        out[2] = '-';
    } else {
        out[0] = out[1] = out[2] = ' ';
    }
    if (date.day != 0) {
        putTwoDigits(out + 3, date.day, ' ');
    } else {
        out[3] = out[4] = out[5] = ' ';
    }
    if (!withYear) return;
    if (date.year != 0) {
        out[5] = '-';
        putTwoDigits(out + 6, date.year, '0');
    } else {
        out[5] = out[6] = out[7] = ' ';
    }
}

}  // namespace dates
