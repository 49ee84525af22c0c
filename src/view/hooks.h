// The places where the list view hands over to the roll-up of masters and to the timeline
// diagram. Each is a plain function that the module doing the work calls into once it exists;
// until then they do nothing.
#pragma once

struct Task;

namespace view {

// Recomputes a master from its sub-tasks after one of their times or dates changed.
void rollUpFrom(Task* master);
// Gives every task in a master's group the master's A-B-C priority.
void passDownAbc(Task* master);
// Lays the diagram out for the tasks about to be drawn, before a full redraw of the list.
void layoutDiagram();
// Draws the whole diagram again, after a scroll or a change of dates or times.
void redrawDiagram();
// Draws a task's timeline bar on its row, struck through when the task is done.
void drawDiagramRow(int row, Task* task);
// Draws the diagram's scale above its column, beside the headings.
void drawDiagramScale();

}  // namespace view
