// The pop-up calendar as the list and the detail dialog open it: its place beside the Due
// column, its buttons captioned with the column headings, and CMD_CALENDAR from the list.
#pragma once

#include "dates/calendar.h"
#include "vocabulary/commands.h"

namespace view {

// The calendar's frame over the list: the headings of the Start, Due and Done date columns as
// captions, the column after the Due column as its place, and the list's cursor row.
CalendarFrame calendarFrame();
// CMD_CALENDAR in the list: the calendar on the current task's dates, for the date of the
// column under the text cursor.
Command calendarCommand(Command code);

}  // namespace view
