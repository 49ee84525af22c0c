// The redraws commands ask for, kept until the list loop presents them after the command.
#include "view/redraw.h"

#include <algorithm>

#include "core/settings.h"
#include "core/task.h"
#include "screen/input.h"
#include "view/hooks.h"
#include "view/listparts.h"
#include "view/listview.h"
#include "core/listviewstate.h"

namespace view {

namespace {

struct RedrawRequest {
    bool titleLine = false;
    bool headings = false;
    bool list = false;  // the rows as laid out, from the task on the first list row
};

RedrawRequest pending;

using namespace parts;

// The rows were laid out when the list was asked for; they are drawn from the task on the first
// list row, named again on the way, as a command may have changed the list since.
void drawList() {
    if (taskList.count <= 0) return;
    const int first = std::clamp<int>(viewState.rowTask[listTop()], 1, taskList.count);
    Task* task = core::taskAt(first);
    if (task == nullptr) return;
    if (runState.diagramShown) layoutDiagram();
    clearListRows();
    screen::mousePointer(2);
    walkRows(task, first, drawRow);
    screen::mousePointer(1);
}

}  // namespace

void requestListFrom(int n) {
    if (taskList.count <= 0) return;
    n = std::clamp<int>(n, 1, taskList.count);
    requestListFrom(core::taskAt(n), n);
}

void requestListFrom(Task* task, int n) {
    if (task == nullptr || taskList.count <= 0) return;
    raiseLevelFor(task);
    clearStatusLine();
    placeCursor(walkRows(task, n, nullptr));
    pending.list = true;
}

void requestShowFrom(int n) {
    taskList.current = int16_t(n);
    viewState.cursorRow = viewState.firstListRow;
    requestListFrom(n);
}

void requestHeadings() {
    pending.headings = true;
}

void requestTitleLine() {
    pending.titleLine = true;
}

void presentRedraws() {
    const RedrawRequest asked = pending;
    pending = RedrawRequest{};
    if (asked.titleLine) drawTitleLine();
    if (asked.headings) drawHeadings();
    if (asked.list) drawList();
}

void resetRedraws() {
    pending = RedrawRequest{};
}

}  // namespace view
