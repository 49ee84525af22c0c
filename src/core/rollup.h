// The roll-up: masters sum their sub-tasks' times, take their earliest start and latest due date,
// mark the sub-task due last as being on the critical path and pass their A-B-C priority down;
// and the done mark given to a master together with its group.
#pragma once

#include "core/task.h"

namespace core {

// Told about each task whose row shows something new after a roll-up (a master's times or dates,
// a sub-task's critical-path number, a pushed-down priority, a done mark). Null: tell nothing,
// the caller redraws the whole list itself.
using TaskRedraw = void (*)(Task* task);

// Recomputes a master from its direct sub-tasks, recomputing first every sub-task that is a master
// itself. Returns the task after the master's group (null at the end of the list or for a null
// master).
Task* rollUp(Task* master, TaskRedraw redraw);
// Every task of the master's group takes the master's A-B-C priority.
void pushDownPriority(Task* master, TaskRedraw redraw);
// CMD_CALCULATE without the redraw: every outermost master passes its priority down and is
// recomputed, and so every master below it.
void calculateAll();

// Ctrl+D on a task: a done task becomes undone and loses its done date; otherwise it becomes done,
// dated today unless it has a done date. True when it became done and has sub-tasks, so that the
// caller offers to mark them done too.
bool toggleDone(Task* task);
// Every task of the group becomes done, dated today unless it has a done date.
void markGroupDone(Task* master, TaskRedraw redraw);

}  // namespace core
