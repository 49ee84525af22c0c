// The menu routine that runs every menu: the menu bar and its pull-downs, and the answer rows of
// prompts. The menus themselves are static tables kept by those who open them.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"

struct MenuItem {
    int16_t row, col;      // screen position of the item text
    uint8_t hotIndex;      // 1-based index of the hot letter in name
    Command code;          // returned when the item is chosen
    uint8_t enabled;       // 0: grey, cannot be chosen by Enter, Alt+letter or mouse
    const char* keyLabel;  // key shown at the right of the box, or null
    const char* help;      // help line on the status row, or null
    const char* name;      // null in the row that ends the table
};

struct Menu {
    int16_t top, left, bottom, right;
    MenuItem* items;  // ends with a row whose name is null
    uint8_t open;     // set while on screen; an open menu is not opened again
};

// Menu modes.
constexpr int MENU_PULLDOWN = 0, MENU_ARROWS = 1, MENU_BAR = 2, MENU_ARROWS_FLAGGED = 3;

namespace dialog {

// The items before the end row.
int menuItemCount(const Menu& menu);

// selected is the 1-based item highlighted first; title null for none.
Command runMenu(Menu& menu, int selected, int mode, uint8_t colour, const char* title);
// The same, reporting the item highlighted last in `selected`. pressCol, when not negative, is
// the column of a left button press on the menu's row that opened it.
Command runMenuAt(Menu& menu, int& selected, int mode, uint8_t colour, const char* title,
                  int pressCol);

// The key map that gives other extended keys their commands in menus and in the field editor;
// the program installs it at start-up. Until then such keys give 0.
using KeyMap = Command (*)(uint8_t scan);
void setKeyMap(KeyMap map);
Command commandForKey(uint8_t scan);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetOpenMenus();

}  // namespace dialog
