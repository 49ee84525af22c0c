// The places where the list view hands over to the timeline diagram. The diagram sits above the
// view and installs its routines at start-up; until one is installed its hand-over does nothing.
#pragma once

struct Task;

namespace view {

struct ListHooks {
    void (*layoutDiagram)() = nullptr;
    void (*redrawDiagram)() = nullptr;
    void (*redrawDiagramBars)() = nullptr;
    void (*drawDiagramRow)(int row, Task* task) = nullptr;
    void (*drawDiagramScale)() = nullptr;
};
// Installs the routines given; null members leave the one installed before in place.
void setListHooks(const ListHooks& hooks);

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
