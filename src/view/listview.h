// The task list view: rows built from tasks, drawing and scrolling the list, moving between
// tasks and columns by key and mouse, and editing every field in place.
#pragma once

#include "app/commands.h"

struct Task;

namespace view {

// The longest row the list builds: a row shifted by its indentation is cut here.
constexpr int rowLength = 132;

// Builds a task's row as the list shows it, as wide as the columns' right edge, and a NUL, into
// a line of at least rowLength + 1 bytes.
void formatRow(char* line, const Task* task);
void drawRow(int row, Task* task);
void drawHeadings();
// Redraws the list with task n on the first list row; a hidden task n raises the display level.
void redrawFrom(int n);
// Redraws the list after the display level changed: from the task on the first list row, or the
// nearest task above it that the level shows; the cursor stays on its task or that task's master.
void redrawAtLevel();
// Brings task n, just inserted, onto the screen and returns its row.
int showTask(int n);

// The list loop's steps. editFields edits the field under the cursor and keeps going while the
// code moves between columns; navigate acts on the codes that move between tasks, page, use the
// mouse or open the menu bar, and returns the code for the dispatcher.
void startListColumn();
Command editFields(Command code);
Command navigate(Command code);
void endDrag();
// Marks or unmarks task n, redrawing its row; the menu items that act on marks follow.
void toggleMark(int n);

}  // namespace view
