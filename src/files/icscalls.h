// The iCalendar calls the ics import makes. They live in the calendar library, which alone links
// libical; quillon-calendar (and every test program) installs them at start-up, so that the
// common program loads none of the calendar's libraries. The export needs none of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/icalendar.h"

namespace files {

struct IcsCalls {
    bool (*parse)(std::string_view text, ParsedCalendar& out, std::string& error) = nullptr;
    bool (*outline)(const std::vector<Todo>& todos, bool breakLoops,
                    std::vector<OutlinePlace>& order, std::string& error) = nullptr;
    void (*apply)(const Todo& todo, Task& task, int& missing) = nullptr;
};

void setIcsCalls(const IcsCalls& calls);
// Every call is null until they are installed.
const IcsCalls& icsCalls();

}  // namespace files
