// Tasks as iCalendar to-dos written straight into the text, byte for byte as libical writes
// them: the ics export runs in the program itself and loads none of the calendar's libraries.
#pragma once

#include <string>
#include <string_view>

#include "files/export.h"
#include "files/icalendar.h"

namespace files {

extern const std::string_view icsCalendarBegin;
extern const std::string_view icsCalendarEnd;

// A calendar day as YYYYMMDD added to `out`; false, and nothing added, for any other date.
bool appendCompactDate(std::string& out, const Date& d);
// A stamp the writer takes as it is: YYYYMMDDTHHMMSSZ.
bool plainStamp(std::string_view stamp);
// The PERCENT-COMPLETE of a to-do: 100 when done, else its completed share of its allowed time.
int percentComplete(const Todo& t);
// The to-do's VTODO, with a plain `stamp` as its DTSTAMP.
void writeTodo(std::string& out, const Todo& t, std::string_view stamp);
// The same with the stamp already checked by plainStamp, as an export of many to-dos does once.
void writeTodo(std::string& out, const Todo& t, std::string_view stamp, bool stampIsPlain);

}  // namespace files
