// Moving through the list: between tasks by line and page, and between the columns of a row.
#include <algorithm>

#include "core/history.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listparts.h"
#include "view/listview.h"

namespace view::parts {

namespace {

// Steps back over `shown` tasks that the display level shows, stopping at the head.
int backShown(int n, int shown) {
    Task* task = core::taskAt(n);
    for (int passed = 0; passed < shown && task->prev != nullptr;) {
        task = task->prev;
        --n;
        if (shownAtLevel(task)) ++passed;
    }
    return n;
}

// The task that starts the last page: a screenful of shown tasks before the end of the list.
int lastPageStart() {
    Task* task = taskList.tail;
    int n = taskList.count;
    while (task->prev != nullptr && !shownAtLevel(task)) {
        task = task->prev;
        --n;
    }
    return backShown(n, listRows() - 1);
}

void cursorToLastFilledRow() {
    int row = listBottom();
    while (row > listTop() && viewState.rowTask[row] == 0)
        --row;
    viewState.cursorRow = int16_t(row);
    taskList.current = viewState.rowTask[row];
}

int stepSlot(int slot, int direction) {
    const int shown = shownOrZero();
    slot += direction;
    if (slot < 0) return shown - 1;
    if (slot >= shown) return 0;
    return slot;
}

// Columns that cannot be typed into.
bool passedOver(int slot, const Task* task) {
    switch (fieldAtSlot(slot)) {
        case FID_CREATED:
        case FID_HASSUB:
        case FID_DIAGRAM:
            return true;
        case FID_CRITPATH:
            return task->master == nullptr;
        default:
            return false;
    }
}

// Chooses the column the code leads to on this task; false when none of the shown columns can

}  // namespace

void moveUp() {
    int n = taskList.current;
    if (n <= 1) return;
    Task* task = core::taskAt(n);
    const int oldLevel = task->level;
    do {
        task = task->prev;
        --n;
    } while (task != nullptr && !shownAtLevel(task));
    if (task == nullptr) return;
    taskList.current = int16_t(n);
    // The text cursor keeps its place in the column unless the row's indentation changed.
    if (task->level != oldLevel) viewState.cursorCol = int16_t(slotStart(column) + indentOf(task));
    if (viewState.cursorRow > listTop()) {
        --viewState.cursorRow;
    } else {
        scrollList(listTop(), 7, n);
        drawRow(listTop(), task);
    }
    viewState.rowTask[viewState.cursorRow] = int16_t(n);
}

// False when the list is at its end and no task could be added (the task list said why).
bool moveDown() {
    int n = taskList.current;
    Task* task = core::taskAt(n);
    do {
        task = task->next;
        ++n;
    } while (task != nullptr && !shownAtLevel(task));
    if (task == nullptr) {
        const core::Step step("add");
        if (!core::appendTask()) return false;
        task = taskList.tail;
        core::initTask(task);
        n = taskList.count;
    }
    taskList.current = int16_t(n);
    if (viewState.cursorRow < listBottom()) {
        ++viewState.cursorRow;
        viewState.rowTask[viewState.cursorRow] = int16_t(n);
        drawRow(viewState.cursorRow, task);
    } else {
        scrollList(listTop(), 6);
        viewState.rowTask[listBottom()] = int16_t(n);
        drawRow(listBottom(), task);
    }
    return true;
}

void pageUp() {
    int first = viewState.rowTask[listTop()];
    if (first == 0) first = taskList.current;
    taskList.current = int16_t(backShown(first, listRows() - 1));
    redrawFrom(taskList.current);
    viewState.cursorRow = int16_t(listTop());
}

// Page down moves on by at most the rows on the screen; the last page shows the end of the
// list. Both count shown tasks, so that a list showing masters only pages as evenly as a full one.
void pageDown(bool toEnd) {
    int target = lastPageStart();
    int lastOnScreen = viewState.rowTask[listBottom()];
    if (!toEnd && lastOnScreen != 0) target = std::min(target, lastOnScreen);
    redrawFrom(target);
    cursorToLastFilledRow();
}

void firstPage() {
    taskList.current = 1;
    redrawFrom(1);
    viewState.cursorRow = int16_t(listTop());
}

int columnDirection(Command code) {
    if (code == CMD_PREV_FIELD || moveByte(code) == CMD_LEFT_OUT) return -1;
    if (code == CMD_NEXT_FIELD || code == CMD_ENTER || moveByte(code) == CMD_RIGHT_OUT) return 1;
    return 0;
}

// be edited on it.
bool chooseColumn(Command code, const Task* task) {
    const int shown = shownOrZero();
    if (shown == 0) return false;
    const int direction = columnDirection(code);
    const int travel = direction == 0 ? 1 : direction;
    const int indent = indentOf(task);
    int slot = std::clamp(column, 0, shown - 1);
    if (direction != 0) slot = stepSlot(slot, direction);
    for (int tries = 0; tries <= 2 * shown; ++tries) {
        if (passedOver(slot, task)) {
            slot = stepSlot(slot, travel);
        } else if (slotStart(slot) + indent >= screenEdge() || slotStart(slot) < 0) {
            // Columns pushed off the screen by the indentation are left for the next one.
            slot = slot + 1 < shown ? slot + 1 : std::min(1, shown - 1);
        } else {
            column = slot;
            return true;
        }
    }
    return false;
}

// How many columns of the field show: its slot, cut at the right edge and, with the diagram
// on screen, where the diagram begins.
int visibleWidth(int slot, int start) {
    int width = std::min(slotWidth(slot), screenEdge() - start);
    const int diagramSlot = fieldSlot(FID_DIAGRAM);
    if (runState.diagramShown && diagramSlot < shownOrZero()) {
        const int diagramStart = slotStart(diagramSlot);
        if (start < diagramStart) width = std::min(width, diagramStart - start);
    }
    return std::max(width, 0);
}

// The last shown slot that starts at or left of a screen column on a task's row.
int slotUnder(int col, const Task* task) {
    const int indent = indentOf(task);
    int found = 0;
    for (int slot = 0; slot < shownOrZero(); ++slot) {
        if (slotStart(slot) + indent <= col) found = slot;
    }
    return found;
}

}  // namespace view::parts
