// The pop-up calendar: a month grid in a small window in which a task's start, due and done
// dates are marked and set with buttons.
#pragma once

#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

// What the calendar takes from the screen it opens over.
struct CalendarFrame {
    const char* startCaption;  // the buttons' captions: the headings of the date columns
    const char* dueCaption;    // (a range that is not a task's, such as "First" and "Second",
    const char* doneCaption;   // is not checked for order)
    int left;                  // the column the grid would like to start at
    int cursorRow;             // the row being worked on: the calendar opens in the other half
    int firstListRow;
};

// The buttons of the calendar, as popCalendar's active button.
constexpr int CALENDAR_START = 1;
constexpr int CALENDAR_DUE = 2;

namespace dates {

// The date the calendar opens at for the active button: the other date of the pair when it is
// a usable day, else the day last picked in a calendar, else today plus the default due days.
Date calendarStart(const Date& start, const Date& due, int active);

// Runs the calendar; the three dates are changed in place. Returns CMD_ACCEPT after Accept,
// CMD_DONE after Esc or a click outside the window (every date as it was at the call), CMD_MOUSE_DOUBLE
// after a double click in the window, or a command code that ended the buttons (bit
// CMD_END_FLAG set), for the caller to run next.
Command popCalendar(Date& start, Date& due, Date& done, int active, const char* caption,
                    const CalendarFrame& frame);

// Forgets the day last picked (a new run of the program, a test).
void resetCalendar();

}  // namespace dates
