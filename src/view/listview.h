// The task list view: rows built from tasks, drawing and scrolling the list, moving between
// tasks and columns by key and mouse, and editing every field in place.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"

struct Task;

namespace view {

// What the list view asks of the menu bar above it; the program installs it at start-up. Until
// then the bar opens nothing and the menu items stay as they are.
struct MenuHooks {
    Command (*runMenuBar)() = nullptr;
    Command (*runMenuBarByMouse)(int col) = nullptr;
    void (*drawTitleLine)() = nullptr;
    void (*setMarkItemsEnabled)(bool anyMarked) = nullptr;
    void (*setLevelsItem)() = nullptr;
};
void setMenuHooks(const MenuHooks& hooks);
// The levels item of the Tasks menu, through those hooks.
void setLevelsItem();

// The longest row the list builds: a row shifted by its indentation is cut here.
constexpr int rowLength = 132;

// Builds a task's row as the list shows it, as wide as the columns' right edge, and a NUL, into
// a line of at least rowLength + 1 bytes.
void formatRow(char* line, const Task* task);

// What a row needs of the layout, worked out once for a run of rows built while the layout
// stays as it is (a printout): the right edge and, for each shown slot with room, its field,
// start column and width, and whether a date column shows the year.
struct RowPlan {
    struct Cell {
        int16_t field;
        int16_t start;
        int16_t width;
        bool withYear;
    };
    int edge = 0;
    int cellCount = 0;
    Cell cells[16];
};
RowPlan planRows();
// formatRow with the layout taken from a plan; returns the row's length (its right edge).
int formatRow(char* line, const Task* task, const RowPlan& plan);
void drawRow(int row, Task* task);
void drawHeadings();
// Redraws the list with task n on the first list row; a hidden task n raises the display level.
void redrawFrom(int n);
// The same with the task itself handed over, by a caller that holds it and its number n: finding
// a task by its number is a walk through the list, which a command redrawing the list again and
// again would otherwise pay each time.
void redrawFrom(Task* task, int n);
// Redraws the list after the display level changed: from the task on the first list row, or the
// nearest task above it that the level shows; the cursor stays on its task or that task's master.
void redrawAtLevel();
// Brings task n, just inserted, onto the screen and returns its row.
int showTask(int n);

// The list's rows and cursor, for the modules that show the list afresh.
// The screen row that shows task n, -1 when none does.
int rowOf(int n);
void setCursorRow(int row);
// Forgets what every row shows; the cursor goes to the first list row, which shows task
// firstTask (0: none yet).
void resetRows(int firstTask);
// Task n becomes the current task, drawn on the first list row with the cursor on it.
void showFrom(int n);
// After the screen's rows changed: rows past the list's end show nothing, and a cursor left
// there goes to the first list row.
void fitRows();
// After the headings changed to one or two lines: the list starts below them and the cursor
// keeps its place on the list, within the screen.
void setHeadingLines(int lines);

// The list loop's steps. editFields draws the cursor's row, then edits the field under the
// cursor and keeps going while the code moves between columns; navigate acts on the codes that move
// between tasks, page, use the mouse or open the menu bar, and returns the code for the dispatcher.
void startListColumn();
Command editFields(Command code);
Command navigate(Command code);
void endDrag();
// Marks or unmarks task n, redrawing its row; the menu items that act on marks follow.
void toggleMark(int n);

// A description or Assigned to text while it is edited in place: typed, not yet in the task.
struct TextBeingEdited {
    Task* task;
    bool description;  // else Assigned to
    const char* text;
};
// The edit open now, or null; what a recovery file written meanwhile holds for that field.
const TextBeingEdited* textBeingEdited();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetListView();

}  // namespace view
