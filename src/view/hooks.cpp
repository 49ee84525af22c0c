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
    // Rows drawn before tell the task's place in the list; the walk along the list is the last
    // resort.
    int index = diagram::knownIndex(task, row);
    if (index < 0) {
        const int number = row >= 0 && row < maxScreenRows ? settings.rowTask[row] : 0;
        const bool named = number > 0 && number <= taskList.count && core::taskAt(number) == task;
        index = (named ? number : core::indexOf(task)) - 1;
    }
    diagram::drawRowBar(task, row, index);
}

void drawDiagramScale() {
    diagram::drawTimeScale();
}

}  // namespace view
