// The task detail dialog " Complete Task Information ": every field of one task in one form,
// edited on a working copy that Accept writes back.
#pragma once

#include "vocabulary/commands.h"

struct Task;

namespace view {

// Runs the dialog on the task; returns the dialog's result (27 when cancelled, 0 when there was
// no memory for the working copy).
Command zoomTask(Task* task);
// CMD_ZOOM: the dialog on the current task; Page Up and Page Down keep the changes and open it
// again on the task before or after.
Command zoomCommand(Command code);
// True while the dialog is open: the roll-up then leaves the list's rows alone.
bool detailOpen();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetDetail();

}  // namespace view
