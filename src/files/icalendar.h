// Tasks as iCalendar to-dos (RFC 5545), read with libical and written with libical's bytes, so
// that folding, escaping and time zones follow the standard: the ics export, the ics import and
// the calendar server's copies of the tasks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/dates.h"

struct Task;

namespace files {

// What a VTODO says of a task, in the program's terms; texts in UTF-8.
struct Todo {
    std::string uid, parentUid, summary, contact;
    Date start, due, created, doneDate;
    bool done = false;
    int abc = 0;  // 0 none, 1 A, 2 B, 3 C
    float allow = 0, completed = 0;
    int number = 0, critPath = 0;
    bool hasOrder = false;
    int64_t order = 0;  // X-QUILLON-ORDER: the task's place in the list, for a server's copy
};

// A task's VTODO values; `uid` and `parentUid` are set by the caller.
Todo todoOf(const Task& task);
// The task takes the to-do's values (texts in code page 437, `missing` counts characters
// without an equivalent); its level, links and marks are left as they are.
void applyTodo(const Todo& todo, Task& task, int& missing);

// The to-dos in one VCALENDAR. `stamp` is the DTSTAMP of every to-do (YYYYMMDDTHHMMSSZ).
std::string calendarText(const std::vector<Todo>& todos, const std::string& stamp);

// A calendar another program wrote, with the to-do's values put in place of those its first
// VTODO had: what the program does not know of (a longer description, alarms, categories) is
// kept. The calendar of `todo` alone when `original` holds no VTODO.
std::string updatedCalendarText(const std::string& original, const Todo& todo,
                                const std::string& stamp);

// The VTODOs of an iCalendar text, in the file's order, and how many other components (events,
// journals and the like) were passed over. False with a message for a text that holds no
// calendar at all.
struct ParsedCalendar {
    std::vector<Todo> todos;
    int skipped = 0;
};
bool parseCalendar(std::string_view text, ParsedCalendar& out, std::string& error);

// The outline of to-dos that name their masters: each task at its place in `order` with its
// level, a master's tasks under it in the order given, a to-do whose master is not among them at
// the top level. A loop of masters is refused naming a task of it, unless `breakLoops`, which
// puts the task that closes the loop at the top level instead.
struct OutlinePlace {
    size_t todo;
    int level;
};
bool outlineOf(const std::vector<Todo>& todos, bool breakLoops, std::vector<OutlinePlace>& order,
               std::string& error);

// The stable identifier of each task in the iCalendar export, from its texts, its created date
// and its master's identifier, so that exporting the same plan again gives the same UIDs.
std::string taskUid(const Task& task, const std::string& masterUid, int repeat);

}  // namespace files
