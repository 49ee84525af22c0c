// The tasks filtered out of the list: a second chain of records, linked through the tasks' own
// next and prev, so that every task is in exactly one of the two lists. The chain is data that
// the task file keeps as well, so it sits with the task list, below the filter commands.
#pragma once

#include <unordered_map>

struct Task;

namespace filter {

// The number of tasks held out of the list.
int filteredCount();
// The first task held out, or null when none is.
Task* filteredFirst();
// Hands over a whole chain (its last task has no next), replacing what was held; the task file
// uses it when it reads the filtered tasks back. The old chain is not freed. Find starts at the
// top again.
void setFilteredFirst(Task* first);
// The last task held out, or null.
Task* filteredLast();
// Frees every task held out, with its texts; the chain becomes empty.
void releaseFiltered();
// For a list started afresh: the filtered tasks are freed with the rest of the old list, and
// Find starts at the top.
void clearFiltered();

// Where a group was taken out of the list: the task it followed (null at the head) and its master.
// They are compared with the tasks of the list before they are used, never followed blindly, as
// either may have been deleted since.
struct TakenFrom {
    Task* before = nullptr;
    Task* master = nullptr;
};

// The chain itself, for the filter commands that take tasks out and put them back.
struct FilteredChain {
    Task* first = nullptr;
    Task* last = nullptr;
    int count = 0;
    // The task the last successful Find stopped at. It is only compared with the tasks of the
    // list, never followed, so a task deleted or taken out since cannot be reached through it.
    const Task* findPosition = nullptr;
    // The places of the groups taken out in this run, by their first task; a chain read from a
    // file has none. The file keeps no places.
    std::unordered_map<const Task*, TakenFrom> places;
};
extern FilteredChain filteredChain;

}  // namespace filter
