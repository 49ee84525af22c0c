// Typing a date in place: the month, day and year sub-fields edited one at a time, missing parts
// filled from today, Ctrl+keypad plus and minus stepping, and the messages for bad input.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

namespace dates {

// Edits the date shown at row, col in a field of width columns (the year only when withYear).
// cursorCol picks the sub-field (its offset from col) and follows the cursor. Returns the code
// that ended the entry: a move out of the field (CMD_LEFT_OUT ... CMD_DOWN), CMD_DONE after Esc
// (the date as it was), CMD_CALENDAR when the user asked for the calendar, or any other command
// that ended the field editor. A date is left either complete and valid, or empty.
Command editDate(Date& date, int row, int16_t& cursorCol, int col, bool withYear, uint8_t attr,
                 int width);

// The stored year of a year sub-field's text ("95", "05", "2005", "195"); 0 for a blank text,
// -1 for a text that names no year from 1980 to 2079.
int typedYear(const char* text);

}  // namespace dates
