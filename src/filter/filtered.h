// The tasks filtered out of the list: a second chain of records, linked through the tasks' own
// next and prev, so that every task is in exactly one of the two lists; and the commands that
// fill it, empty it, find matching tasks and delete the filtered ones.
#pragma once

#include "app/commands.h"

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

}  // namespace filter
