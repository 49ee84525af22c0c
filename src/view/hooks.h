// The places where the list view hands over to the roll-up of masters and to the timeline
// diagram. Those modules sit above the view and install their routines at start-up; until one
// is installed its hand-over does nothing.
#pragma once

struct Task;

namespace view {

struct ListHooks {
    void (*rollUpFrom)(Task* master) = nullptr;
    void (*passDownAbc)(Task* master) = nullptr;
    void (*layoutDiagram)() = nullptr;
    void (*redrawDiagram)() = nullptr;
    void (*redrawDiagramBars)() = nullptr;
    void (*drawDiagramRow)(int row, Task* task) = nullptr;
    void (*drawDiagramScale)() = nullptr;
};
// Installs the routines given; null members leave the one installed before in place.
void setListHooks(const ListHooks& hooks);

// Recomputes a master from its sub-tasks after one of their times or dates changed.
void rollUpFrom(Task* master);
// Gives every task in a master's group the master's A-B-C priority.
void passDownAbc(Task* master);
// Lays the diagram out for the tasks about to be drawn, before a full redraw of the list.
void layoutDiagram();
// Draws the whole diagram again, after a scroll or a change of dates or times.
void redrawDiagram();
// Draws the bars again after a scroll, laying the diagram out again only when something it is
// laid out from changed.
void redrawDiagramBars();
// Draws a task's timeline bar on its row, struck through when the task is done.
void drawDiagramRow(int row, Task* task);
// Draws the diagram's scale above its column, beside the headings.
void drawDiagramScale();

}  // namespace view
