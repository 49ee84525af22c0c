// The list view's hand-over points to the roll-up and the diagram; they do nothing until those
// modules are part of the program.
#include "view/hooks.h"

namespace view {

void rollUpFrom(Task*) {}
void passDownAbc(Task*) {}
void layoutDiagram() {}
void redrawDiagram() {}
void drawDiagramRow(int, Task*) {}
void drawDiagramScale() {}

}  // namespace view
