// The list view's hand-over points to the roll-up and the diagram; the roll-up ones do nothing
// until that module is part of the program.
#include "view/hooks.h"

#include "core/settings.h"
#include "core/task.h"
#include "diagram/diagram.h"

namespace view {

void rollUpFrom(Task*) {}
void passDownAbc(Task*) {}

void layoutDiagram() {
    diagram::layoutDiagram();
}

void redrawDiagram() {
    diagram::redrawDiagram();
}

void drawDiagramRow(int row, Task* task) {
    // The row table names the task each row shows; a row not yet entered is looked up.
    int number = row >= 0 && row < maxScreenRows ? settings.rowTask[row] : 0;
    if (number <= 0 || number > taskList.count || core::taskAt(number) != task)
        number = core::indexOf(task);
    diagram::drawRowBar(task, row, number - 1);
}

void drawDiagramScale() {
    diagram::drawTimeScale();
}

}  // namespace view
