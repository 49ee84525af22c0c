// What the parts of the list view share: its geometry, the column being edited, the row
// helpers, and the way to the menu bar. For the files of the list view only.
#pragma once

#include <cstdint>

#include "screen/input.h"
#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

struct Task;

namespace view::parts {

constexpr char checkMark = char(251);

// The column being edited, and whether the last move came from the mouse (the cursor then
// stays where it is).
extern int column;
extern bool keepCursorCol;

// Geometry of the list: the screen rows it takes and the right edge of its columns.
int listTop();
int listBottom();
int listRows();
bool onList(int row);
// The right edge of the columns, W, kept within the line buffer.
int rowEdge();
// Where the row leaves the screen: a layout from a file may be wider than the screen.
int screenEdge();
// A deeper task's whole row moves right, but never so far that the row leaves the line buffer.
int indentOf(const Task* task);
bool shownAtLevel(const Task* task);
int shownOrZero();

// Rows (rows.cpp).
// The text of one field as its column shows it; returns its length.
int cellText(char* out, const Task* task, int field, int width);
// The colour of a task's row: marked, done or plain.
uint8_t rowColour(const Task* task);
// The date a date column shows on a task, null for the other columns; withYear tells whether
// the column shows the year.
Date* columnDate(Task* task, int field, bool& withYear);
// Scrolling the list area by one line: direction 6 up, 7 down.
void scrollList(int top, int direction, int opened = 0);
void setMark(Task* task, int n, bool on);
// The parts of a redraw of the list: the list's rows cleared; the status line cleared with its
// indicators; the display level raised to show a task; the rows named (and, with draw, drawn)
// from task n on the first list row down, giving the row of the current task or -1; the cursor
// put on that row, or on the first list row and its task when the current task is not shown.
void clearListRows();
void clearStatusLine();
void raiseLevelFor(const Task* task);
int walkRows(Task* task, int n, void (*draw)(int row, Task* task));
void placeCursor(int currentRow);
bool anyMarked();

// Columns (movement.cpp).
int columnDirection(Command code);
// Chooses the column the code leads to on this task; false when none of the shown columns can
// be edited on it.
bool chooseColumn(Command code, const Task* task);
// How many columns of the field show.
int visibleWidth(int slot, int start);
// The last shown slot that starts at or left of a screen column on a task's row.
int slotUnder(int col, const Task* task);
void moveUp();
bool moveDown();
void pageUp();
void pageDown(bool toEnd);
void firstPage();

// Editing in place (editing.cpp): edits the field under the cursor; returns the code that
// ended the edit.
Command editCell(Command code);

// The mouse (mouse.cpp): acts on a mouse code the editor returned.
Command mouseCommand(Command code);

// The menu bar above the list, through the hooks the program installed (listview.cpp).
Command runMenuBar();
Command runMenuBarByMouse(int col);
void setMarkItemsEnabled(bool anyMarked);
// The title line, drawn when a command asked for it (view/redraw.h).
void drawTitleLine();

}  // namespace view::parts
