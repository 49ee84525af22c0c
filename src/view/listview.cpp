// The list loop's steps of the task list view: editing the fields of the current task,
// acting on the codes that move between tasks, and the way up to the menu bar.
#include "view/listview.h"

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listparts.h"
#include "view/redraw.h"

namespace view {

namespace {

MenuHooks menuHooks;

// Codes that a command hands back for the list to act on before any field is edited: moves
// between tasks, and a mouse press that a menu saw outside its box.
bool movesBetweenTasks(Command code) {
    switch (code) {
        case CMD_UP:
        case CMD_DOWN:
        case CMD_PAGE_UP:
        case CMD_PAGE_DOWN:
        case CMD_FIRST:
        case CMD_LAST:
        case CMD_MOUSE_CLICK:
        case CMD_MOUSE_DOUBLE:
        case CMD_MOUSE_DOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace parts {

int column = 0;
bool keepCursorCol = false;

Command runMenuBar() {
    return menuHooks.runMenuBar ? menuHooks.runMenuBar() : CMD_DONE;
}
Command runMenuBarByMouse(int col) {
    return menuHooks.runMenuBarByMouse ? menuHooks.runMenuBarByMouse(col) : CMD_DONE;
}
void setMarkItemsEnabled(bool anyMarked) {
    if (menuHooks.setMarkItemsEnabled) menuHooks.setMarkItemsEnabled(anyMarked);
}
void drawTitleLine() {
    if (menuHooks.drawTitleLine) menuHooks.drawTitleLine();
}

}  // namespace parts

using namespace parts;

void setLevelsItem() {
    if (menuHooks.setLevelsItem) menuHooks.setLevelsItem();
}

void startListColumn() {
    const int description = fieldSlot(FID_DESCRIPTION);
    column = description < shownOrZero() ? description : 1;
    keepCursorCol = false;
    endDrag();
    if (onList(viewState.cursorRow) && viewState.rowTask[viewState.cursorRow] == 0) {
        viewState.rowTask[viewState.cursorRow] = taskList.current;
    }
}

Command editFields(Command code) {
    drawRow(viewState.cursorRow, core::taskAt(taskList.current));
    if (movesBetweenTasks(code)) return code;
    do {
        code = editCell(code);
    } while (code == CMD_ENTER || moveByte(code) <= CMD_RIGHT_OUT);
    return code;
}

Command navigate(Command code) {
    for (;;) {
        switch (code) {
            case CMD_UP:
                moveUp();
                return CMD_START;
            case CMD_DOWN:
                return moveDown() ? CMD_START : CMD_DONE;
            case CMD_PAGE_UP:
                pageUp();
                return CMD_START;
            case CMD_PAGE_DOWN:
                pageDown(false);
                return CMD_START;
            case CMD_LAST:
                pageDown(true);
                return CMD_START;
            case CMD_FIRST:
                firstPage();
                return CMD_START;
            case CMD_MOUSE_CLICK:
            case CMD_MOUSE_DOUBLE:
            case CMD_MOUSE_DOWN:
                return mouseCommand(code);
            case CMD_MENU_BAR:
                // The menu bar draws the title line again as it closes.
                code = runMenuBar();
                // The bar closed by the Alt key again opens nothing more.
                if (code == CMD_MENU_BAR) return CMD_DONE;
                // A press outside the bar is a press on the list.
                if (code != CMD_MOUSE_DOWN) return code;
                break;
            default:
                return code;
        }
    }
}

void setMenuHooks(const MenuHooks& hooks) {
    menuHooks = hooks;
}

void resetListView() {
    viewState = ListViewState{};
    resetRedraws();
    column = 0;
    keepCursorCol = false;
}

}  // namespace view
