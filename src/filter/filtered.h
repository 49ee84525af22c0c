// The tasks filtered out of the list: a second chain of records, linked through the tasks' own
// next and prev, so that every task is in exactly one of the two lists; and the commands that
// fill it, empty it, find matching tasks and delete the filtered ones.
#pragma once

#include "core/filteredlist.h"
#include "vocabulary/commands.h"

struct Task;

namespace filter {

// The menu items that follow the filtered tasks ("Filter Off", "Delete Filtered", "Archive
// Filtered") sit above this module; the program installs how they follow.
using FilteredItemsHook = void (*)(bool anyFiltered);
void setFilteredItemsHook(FilteredItemsHook hook);

// Moves a task and its sub-tasks from the task list to the end of the filtered tasks, adding the
// number moved to counter; the taken task becomes a top-level task. Gives the task that followed
// the group in the list. The list never becomes empty: a new task takes the place of the last.
Task* takeOut(Task* task, int& counter);
// Takes every task that matches the criteria out of the list; gives the number moved.
int applyFilter();
// Puts the filtered tasks back at the end of the list; gives the number returned. Nothing is
// returned when the list could not hold them all (the message says so).
int removeFilter();
// Takes every marked task out of the list, marked sub-tasks going with their master.
int filterMarked();
// The number of the next task, after the one the last Find stopped at, that matches the
// criteria; 0 when there is none, and the next Find starts at the top again.
int findNext();
// Filters first when no task is filtered out, then asks; gives the number of tasks deleted.
int deleteFiltered();

// The commands of the Sort/Filter menu.
Command filterCommand(Command code);
Command filterOffCommand(Command code);
Command filterMarkedCommand(Command code);
Command findCommand(Command code);
Command deleteFilteredCommand(Command code);

// Back to the state the program starts in, for a run that starts again in the same process.
// The task list is released first.
void resetFiltered();

}  // namespace filter
