// The tasks filtered out of the list: a second chain of records, linked through the tasks' own
// next and prev, so that every task is in exactly one of the two lists.
#pragma once

struct Task;

namespace filter {

// The number of tasks held out of the list.
int filteredCount();
// The first task held out, or null when none is.
Task* filteredFirst();
// Hands over a whole chain (its last task has no next), replacing what was held; the task file
// uses it when it reads the filtered tasks back. The old chain is not freed.
void setFilteredFirst(Task* first);

}  // namespace filter
