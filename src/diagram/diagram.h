// The timeline diagram: in graphics-text mode, beside the narrower list of the diagram layout, a
// time scale in the heading rows and one bar per task row, from the start mark to the arrowhead
// at the due date, as thick as the task's share of the busiest remaining load.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

struct Task;

namespace diagram {

// Bits of scaleMode.
constexpr int SCALE_PIXELS_PER_DAY = 0x10;
constexpr int SCALE_DAYS_PER_PIXEL = 0x20;

// A joint from a master's bar down to the bar of one of its sub-tasks on the critical path.
struct CriticalLink {
    const Task* master;
    const Task* sub;
    int masterPos, subPos;  // 1-based positions in the list
    // Days from firstDay: master's start, sub's start, master's due, sub's due; -1 for no date.
    int masterStart, subStart, masterDue, subDue;
    int rows;  // shown tasks from the master down to the sub-task, the sub-task included
};

// The diagram's state as the last layout left it.
struct DiagramState {
    Date firstDate, lastDate;
    DayNumber firstDay = 0, lastDay = 0;
    int diagramX = 0;
    double dayScale = 1;
    int scaleMode = SCALE_PIXELS_PER_DAY;
    double busiest = 1;
};
const DiagramState& state();
// The bar thickness in pixels of the task at a list index (position - 1); 0 outside the list.
double thickness(int index);
int criticalLinkCount();
const CriticalLink& criticalLink(int i);

// The pixel x of a day number on the scale.
int dayX(DayNumber day);

// The View item follows the diagram; the menus sit above this module, so the program installs
// how at start-up. Until then it stays as it is.
struct DiagramMenuHooks {
    void (*setDiagramItem)(bool shown) = nullptr;
};
void setMenuHooks(const DiagramMenuHooks& hooks);

// CMD_DIAGRAM: into the diagram, or back to text when it is shown.
Command diagramCommand(Command code);
Command enterDiagram();
Command leaveDiagram();
// A retrieved task file brings its own layouts and says whether the diagram is shown: only the
// screen goes into or out of graphics mode here, before the file's list is drawn.
void screenForFile(bool shown);
// 0 after laying out, 1 when the diagram column is not shown, 27 after "Out of memory.".
int layoutDiagram();
// Draws a task's bar on its row; returns the pixel x of its due date or of the last point drawn.
int drawTaskBar(Task* task, int row, int index);
// A row of the list as the diagram shows it: the bar, and a done task struck through.
void drawRowBar(Task* task, int row, int index);
// A row of the list beside the diagram, for the list view: the task's place in the list is found
// from the rows drawn before, the row table or, as the last resort, a walk along the list.
void drawListRow(int row, Task* task);
// The list index of a task about to be drawn on a row, from the rows drawn before: the same task
// on that row, or a task a few places after the one drawn on the row above; -1 when not known.
int knownIndex(const Task* task, int row);
void redrawDiagram();
// The same after the rows scrolled: the layout is made again only when a task, the list, the
// level shown or the column changed since the last one, so the frame is the one redrawDiagram
// would give.
void redrawBars();
// 1 when the scale was drawn, 0 when not.
int drawTimeScale();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetDiagram();

}  // namespace diagram
