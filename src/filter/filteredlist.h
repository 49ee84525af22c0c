// The tasks filtered out of the list: a second chain of records, linked through the tasks' own
// next and prev, so that every task is in exactly one of the two lists. The chain is data that
// the task file keeps as well, so it sits with the task list, below the filter commands.
#pragma once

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

// The chain itself, for the filter commands that take tasks out and put them back.
struct FilteredChain {
    Task* first = nullptr;
    Task* last = nullptr;
    int count = 0;
    // The task the last successful Find stopped at. It is only compared with the tasks of the
    // list, never followed, so a task deleted or taken out since cannot be reached through it.
    const Task* findPosition = nullptr;
};
extern FilteredChain filteredChain;

}  // namespace filter
