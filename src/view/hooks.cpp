// The list view's hand-over points to the diagram, through the routines that it installs.
#include "view/hooks.h"

namespace view {

namespace {

// Every member starts null by constant initialization, so the hand-overs below can already be
// called before setListHooks runs.
ListHooks installed;

// F is deduced from both arguments, so a slot accepts only a routine of its own signature.
template <class F>
void keep(F& slot, F given) {
    if (given) slot = given;
}

}  // namespace

// Merges member by member, so several calls may each supply some routines; a filled slot can be
// replaced but not emptied again.
void setListHooks(const ListHooks& hooks) {
    keep(installed.layoutDiagram, hooks.layoutDiagram);
    keep(installed.redrawDiagram, hooks.redrawDiagram);
    keep(installed.redrawDiagramBars, hooks.redrawDiagramBars);
    keep(installed.drawDiagramRow, hooks.drawDiagramRow);
    keep(installed.drawDiagramScale, hooks.drawDiagramScale);
}

void layoutDiagram() {
    if (installed.layoutDiagram) installed.layoutDiagram();
}
void redrawDiagram() {
    if (installed.redrawDiagram) installed.redrawDiagram();
}
void redrawDiagramBars() {
    if (installed.redrawDiagramBars) installed.redrawDiagramBars();
}
void drawDiagramRow(int row, Task* task) {
    // The row and task pass through unchecked, so the installed routine must cope with whatever
    // the caller gives, a null task included.
    if (installed.drawDiagramRow) installed.drawDiagramRow(row, task);
}
void drawDiagramScale() {
    if (installed.drawDiagramScale) installed.drawDiagramScale();
}

}  // namespace view
