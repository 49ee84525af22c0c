// The mouse on the list: clicks choose a task and a column, a double click marks, and a press
// held over other tasks marks them; a press on the title line opens the menu bar.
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

namespace view {

namespace parts {

namespace {

int16_t dragAnchor = 0;  // task where the left button went down, 0 when none
int16_t dragRow = 0;     // row the button was last seen on during a drag
bool dragging = false;   // the button moved on to another task: tasks are being marked
bool dragStep = false;   // the marks of a drag are one step, open until the drag ends
int16_t dragCol = 0;     // column the button was last seen on during a drag

void mouseClick(const MouseState& mouse, bool isDouble) {
    keepCursorCol = true;
    if (!onList(mouse.row)) return;
    const int n = viewState.rowTask[mouse.row];
    if (n == 0) return;
    Task* task = core::taskAt(n);
    viewState.cursorRow = mouse.row;
    viewState.cursorCol = mouse.col;
    taskList.current = int16_t(n);
    column = slotUnder(mouse.col, task);
    if (isDouble) {
        const core::Step step("mark");
        toggleMark(n);
    }
}

void markPassed(int fromRow, int toRow) {
    const int step = toRow > fromRow ? 1 : -1;
    for (int row = fromRow + step; row != toRow + step; row += step) {
        const int n = viewState.rowTask[row];
        if (n == 0 || n == dragAnchor) continue;
        Task* task = core::taskAt(n);
        if (!task->marked()) setMark(task, n, true);
    }
    setMarkItemsEnabled(anyMarked());
}

// The button is held on a task's row: the cursor follows, and moving on to other tasks marks them.
void followMouse(const MouseState& mouse) {
    const int n = viewState.rowTask[mouse.row];
    if (dragAnchor == 0) {
        dragAnchor = int16_t(n);
    } else if (dragging || n != dragAnchor) {
        if (!dragging) {
            dragging = true;
            core::openStep("mark", true);
            dragStep = true;
            toggleMark(dragAnchor);
        }
        markPassed(dragRow, mouse.row);
    }
    dragRow = mouse.row;
    dragCol = mouse.col;
    viewState.cursorRow = mouse.row;
    viewState.cursorCol = mouse.col;
    taskList.current = int16_t(n);
    keepCursorCol = true;
}

// The bar worked by the mouse gives a command, or a press outside it that the list takes. The
// bar draws the title line again as it closes.
Command menuBarByMouse(int col) {
    Command chosen = runMenuBarByMouse(col);
    return chosen == CMD_MENU_BAR ? CMD_DONE : chosen;
}

Command mouseDown(MouseState mouse) {
    bool menuRun = false;
    for (;;) {
        if (mouse.row == 0) {
            // A press outside the menus comes back as a press again, to be handled here once.
            if (menuRun) break;
            menuRun = true;
            Command chosen = menuBarByMouse(mouse.col);
            if (chosen != CMD_MOUSE_DOWN) return chosen;
        } else if ((mouse.buttons & 1) == 0 || screen::keyWaiting()) {
            break;
        } else if (onList(mouse.row) && viewState.rowTask[mouse.row] != 0) {
            if (dragAnchor == 0 || mouse.row != dragRow || mouse.col != dragCol) {
                followMouse(mouse);
                return CMD_MOUSE_DOWN;
            }
            // Held where it was followed: only the next change of the mouse, or a key, is news.
            screen::waitMouseChange(mouse);
        } else {
            screen::idleWait();
        }
        screen::mouseRead(mouse);
    }
    keepCursorCol = true;
    return CMD_START;
}

// Reading where the mouse is can take the driver's next change with it, such as the release
// that follows a press; the state read decides, as the editor would have decided on it. A
// press on the title line stays a press: the menu bar takes a click there as its own.

}  // namespace

Command mouseCommand(Command code) {
    MouseState mouse;
    screen::mouseRead(mouse);
    if (code == CMD_MOUSE_DOWN && mouse.row != 0 && (mouse.buttons & 1) == 0) {
        code = screen::doubleClick(mouse) ? CMD_MOUSE_DOUBLE : CMD_MOUSE_CLICK;
    }
    if (code == CMD_MOUSE_DOWN) return mouseDown(mouse);
    mouseClick(mouse, code == CMD_MOUSE_DOUBLE);
    return CMD_START;
}

}  // namespace parts

void endDrag() {
    using namespace parts;
    if (dragStep) core::closeStep();
    dragStep = false;
    dragging = false;
    dragAnchor = 0;
    dragRow = 0;
    dragCol = 0;
}

}  // namespace view
