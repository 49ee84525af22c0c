// The commands of the list that change the outline or recompute it: inserting, marking,
// deleting, making subordinate, promoting, copying and moving tasks, Calculate and the done mark
// of a group. Each asks its questions, redraws what changed and returns the next command.
#pragma once

#include "vocabulary/commands.h"

struct Task;

namespace view {

Command insertAbove(Command code);
Command insertUnder(Command code);
Command addSubtask(Command code);
Command markCommand(Command code);
Command unmarkAll(Command code);
Command deleteCommand(Command code);
Command makeSubordinateCommand(Command code);
Command promote(Command code);
Command copyMarked(Command code);
Command moveMarked(Command code);
Command calculateAll(Command code);
Command toggleDoneWithSubtasks(Command code);

// After an edit of a sub-task's times or dates: its master is recomputed and its row redrawn (the
// diagram, when it is shown).
void rollUpWithRedraw(Task* master);
// After an edit of a master's A-B-C priority: its group takes it, and the rows follow.
void pushDownWithRedraw(Task* master);
// "Auto" or "Manul" on the status row.
void drawCalcIndicator();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetOutlineCommands();

}  // namespace view
