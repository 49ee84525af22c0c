// The check that a task's completed time does not exceed its allowed time, with the dialog that
// lets the user say which of the two to revise.
#pragma once

#include "core/task.h"
#include "vocabulary/commands.h"

namespace view {

// Which time was just edited.
constexpr int TIME_ALLOW = 0;
constexpr int TIME_COMPLETED = 1;

// Runs after Allow or Completed of the task was changed. When completed exceeds allow, the
// " Complete greater than Allow " dialog offers to make one equal to the other, the edited one
// first. Returns 27 when the user cancelled (both times are left as they are), otherwise 0.
Command checkCompletedVsAllow(Task& task, int which);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetTimeCheck();

}  // namespace view
