// The task list view: rows built from tasks, drawing and scrolling the list, moving between
// tasks and columns by key and mouse, and editing every field in place.
#pragma once

#include "app/commands.h"

struct Task;

namespace view {

void drawRow(int row, Task* task);
void drawHeadings();
void redrawFrom(int n);
int showTask(int n);

// The list loop's steps. editFields edits the field under the cursor and keeps going while the
// code moves between columns; navigate acts on the codes that move between tasks, page, use the
// mouse or open the menu bar, and returns the code for the dispatcher.
void startListColumn();
Command editFields(Command code);
Command navigate(Command code);
void endDrag();

}  // namespace view
