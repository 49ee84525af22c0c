// The title line, the menu bar and its seven pull-down menus, and the key map from extended keys
// to commands. The menu routine that runs them is the dialog module's (dialog/menu.h).
#pragma once

#include <cstdint>

#include "dialog/menu.h"
#include "vocabulary/commands.h"

namespace menus {

void drawTitleLine();
Command commandForKey(uint8_t scan);

// The menu bar opened from the list (the Alt key alone): returns the chosen command.
Command runMenuBar();
// The bar opened by a left button press on the title line at col: the title under the pointer
// follows it until the release, which chooses it (a click already released counts at col).
Command runMenuBarByMouse(int col);
// A pull-down opened by its code (CMD_MENU_FILE ... CMD_MENU_HELP), moving sideways between
// pull-downs as the user asks; returns the chosen command (27 when none).
Command runPullDown(Command menuCode);

// F3 prints every task at once and gives the print's result; the print module installs the
// routine. Until then F3 gives CMD_PRINT_ALL for the dispatcher to carry out.
using PrintAllHook = Command (*)();
void setPrintAllHook(PrintAllHook hook);

// The menu tables: the bar, and the pull-downs in the order of the bar.
struct PullDown {
    Command code;  // the code that opens it (CMD_MENU_FILE ...)
    Menu* menu;
    const char* title;  // drawn on the top border
    int helpContext;    // pushed while it is open; 0 for none
};
Menu& menuBar();
const PullDown* pullDowns();  // ends with a null menu

// The items that follow the program's state.
void setMarkItemsEnabled(bool anyMarked);
void setFilterItemsEnabled(bool anyFiltered);
void setDiagramItem(bool shown);
void setLevelsItem();  // from settings.displayLevel
// CMD_TOGGLE_LEVELS: master tasks only, or all levels again; the Tasks item follows.
void toggleLevels();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetMenus();

}  // namespace menus
