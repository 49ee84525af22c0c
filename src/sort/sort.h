// Sorting the task list: the sort priorities of the keys, the comparison of two tasks by one key
// (which the filter shares), and the sort that keeps every master together with its sub-tasks.
#pragma once

#include <cstdint>

#include "view/layout.h"
#include "vocabulary/commands.h"

struct Task;

namespace sort {

// The keys a sort can use: FieldIds FID_ABC to FID_DONE.
constexpr int sortKeyCount = 13;

// The priority of each key, indexed by FieldId: 0 takes no part, 1 is the first key, and so on.
int16_t* sortPriority();
// The priorities the program starts with: Assigned to, ABC, Priority, Due, Remaining.
void resetSortPriority();

// Negative when a sorts before b by this key, zero when they are equal for it, positive after.
// Texts compare without regard to letter case over the shorter length, so a text that begins the
// other equals it. Keys outside the sort keys compare equal.
int compareByKey(int key, const Task& a, const Task& b);

struct SortedRun {
    Task* first = nullptr;
    Task* last = nullptr;
    bool done = false;  // false when memory ran short: the run is as it was
};

// Sorts the run of n tasks from first in place. The first task of the result takes over the old
// first task's prev and the last gets no next; the caller links the two ends.
SortedRun sortTaskList(Task* first, int n);

// Sorts the whole task list; "Out of memory.  Unable to perform sort." leaves it as it was.
// Gives false in that case. The list is not redrawn.
bool sortWholeList();

// The "Sort" command: sorts the list and shows it from task 1.
Command sortCommand(Command code);
// The "Sort Order" command: the "Set Sort Priority" dialog, then a sort when it is accepted.
Command setSortOrder(Command code);

// After the priority of key was set to value (already stored): the edited key takes that place
// in the order and the others close up or make room, so that the priorities in use are 1 to m
// without gaps. A value past the others' count puts the key last; 0 or less takes it out.
void renumberPriorities(int16_t priority[sortKeyCount], int key);

}  // namespace sort
