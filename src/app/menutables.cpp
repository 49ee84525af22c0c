// The menu bar, the seven pull-downs and the key map as static tables, and the menu items that
// follow the program's state (marks, filtered tasks, the diagram, the shown levels).
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/menus.h"
#include "core/keys.h"
#include "core/settings.h"
#include "help/contexts.h"

namespace {

// Key labels: six blanks where a key is left blank; the arrow labels use characters 25 to 27.
constexpr const char* blank = "      ";
constexpr const char* ctrlDown = "^\x19";
// A hex escape takes in every hex digit after it, so the arrow's code has to stay last in its
// literal. Five letters and the arrow make six characters, the width of `blank`.
constexpr const char* altShiftRight = "AlSft\x1A";
constexpr const char* altShiftLeft = "AlSft\x1B";

// The starting table and setDiagramItem share these constants, so switching the diagram off brings
// back exactly the wording the program began with.
constexpr const char* diagramName = "Diagram timeline";
constexpr const char* diagramHelp = "Display diagram of tasks on a timeline.";
constexpr const char* restoreName = "Restore maximum text";
constexpr const char* restoreHelp = "Restore maximum text, remove timeline graphics.";
// The item shows one of these two names while its hot position stays 5. Both begin with "Display",
// so the position falls on the "l" either way; a new wording has to keep that in mind.
constexpr const char* mastersOnlyName = "Display master tasks only";
constexpr const char* allSubsName = "Display all sub-tasks";

// clang-format off
//   row col hot code                   on key            help                                                                            name
MenuItem barItems[] = {
    {0,  1,  1,  CMD_MENU_FILE,         1, nullptr,       "Get, save options.",                                                           "File"},
    {0,  9,  1,  CMD_MENU_VIEW,         1, nullptr,       "Choose view options, zoom, diagram, calendar, exit.",                          "View"},
    {0,  17, 1,  CMD_MENU_TASKS,        1, nullptr,       "Select, Insert, Delete, Copy, Move, Make subordinte task functions.",          "Tasks"},
    {0,  24, 1,  CMD_MENU_PRINT,        1, nullptr,       "Print all, masters only, selected, set options.",                              "Print"},
    {0,  53, 1,  CMD_MENU_SORT,         1, nullptr,       "Sort, set sort order, filter, archieve.",                                      "Sort/Filter"},
    {0,  66, 1,  CMD_MENU_OPTIONS,      1, nullptr,       "Set defaults, adjust colors.",                                                 "Options"},
    {0,  75, 1,  CMD_MENU_HELP,         1, nullptr,       "Display more detailed help.",                                                  "Help"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// The key column is only a label: the key itself is bound in keyMap, and a change to one needs the
// same change in the other. The hot column counts letters from 1, so 6 in "Save As" is the "A" and
// 2 in "Exit" is the "x". Skipped row numbers leave gaps between groups.
MenuItem fileItems[] = {
    {2,  2,  1,  CMD_NEW_LIST,          1, blank,         "Clears current list, resets defaults.",                                        "New List"},
    {4,  2,  1,  CMD_GET_FILE,          1, "^F8",         "Retrieve tasks stored earlier.",                                               "Get file"},
    {5,  2,  6,  CMD_SAVE_AS,           1, "ShftF8",      "Save the current session with a new name.",                                    "Save As"},
    {6,  2,  1,  CMD_SAVE,              1, "F8",          "Save the current session as the name last used.",                              "Save"},
    {8,  2,  1,  CMD_RETRIEVE_ARCHIVE,  1, "^F10",        "Retrieve archived tasks, add to end of current list.",                         "Retrieve Archived"},
    {11, 2,  2,  CMD_EXIT,              1, nullptr,       "Quit this session and exit to DOS.",                                           "Exit"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// The diagram row's name and help line are replaced while the program runs, so the table cannot be
// const. Its code stays the same, and setDiagramItem finds the row by it.
MenuItem viewItems[] = {
    {2,  3,  1,  CMD_ZOOM,              1, "F2",          "Display and edit all fields of the current task.",                             "Zoom into this task"},
    {4,  3,  1,  CMD_DIAGRAM,           1, "^F2",         diagramHelp,                                                                    diagramName},
    {6,  3,  11, CMD_CALCULATE,         1, "F6",          "Adjusts master task times and subordinate ABC priorities to be consistent.",   "Calculate times from sub's"},
    {8,  3,  10, CMD_CALENDAR,          1, "^F1",         "Use pop-up calendar to set dates.",                                            "Pop-up calendar"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// The three items that start with 0 need marked tasks, and setMarkItemsEnabled switches them
// together. The labels for Ctrl+Down, ^A and the Alt+Shift arrows have no row in keyMap, so
// commandForKey does not give their codes.
MenuItem taskItems[] = {
    {2,  6,  9,  CMD_INSERT_UNDER,      1, ctrlDown,      "Add a task AFTER the current task, at same level as the next one.",            "Insert another task UNDER this"},
    {3,  6,  1,  CMD_INSERT_ABOVE,      1, "^Ins",        "Insert a task before the current task.",                                       "Insert task ABOVE this one"},
    {4,  6,  1,  CMD_ADD_SUB,           1, "^A",          "Insert a new subordinate under this task.",                                    "Add subordinate to this task"},
    {6,  6,  10, CMD_MARK,              1, "F7",          "Select or de-select this task (under the cursor).",                            "Select & Mark"},
    {7,  6,  1,  CMD_UNMARK_ALL,        0, "ShftF7",      "Clear all selections, unmarks all tasks.",                                     "Unmark tasks"},
    {9,  6,  1,  CMD_DELETE,            1, "^Del",        "Delete this task (under the cursor).",                                         "Delete task"},
    {11, 6,  1,  CMD_COPY_MARKED,       0, "ShftF5",      "Copy the selected task(s) to the current task, overwriting it.",               "Copy marked to cursor position"},
    {12, 6,  3,  CMD_MOVE_MARKED,       0, "^F5",         "Move the selected task(s) and insert them before the current task.",           "Move marked to cursor position"},
    {14, 6,  6,  CMD_MAKE_SUB,          1, altShiftRight, "Make selected task(s) subordinate to this, OR this sub. to the one before.",   "Make subordinate"},
    {15, 6,  1,  CMD_PROMOTE,           1, altShiftLeft,  "Promote this task one level, move out of group of subordinates if necessary.", "Promote this task"},
    {17, 6,  5,  CMD_TOGGLE_LEVELS,     1, "F5",          "Toggles limited & full display.  Use General options for other levels.",       mastersOnlyName},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// The F3 label has no row in keyMap either, because commandForKey treats that key apart from the
// others.
MenuItem printItems[] = {
    {2,  10, 7,  CMD_PRINT_ALL,         1, "F3",          "Print all tasks with subordinate.",                                            "Print All tasks with sub's"},
    {3,  10, 7,  CMD_PRINT_LEVELS,      1, nullptr,       "Print tasks up to the current display level.",                                 "Print Levels as displayed"},
    {4,  10, 7,  CMD_PRINT_MARKED,      1, nullptr,       "Print selected tasks only.",                                                   "Print Selected Tasks"},
    {6,  10, 13, CMD_PAGE_OPTIONS,      1, "^F3",         "Set print options, such as margins.",                                          "Set Printer Options"},
    {7,  10, 1,  CMD_INSTALL_PRINTER,   1, nullptr,       "Intall printer by setting control codes for underlining, bold, etc.",          "Install Printer"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// Filter Off, Delete Filtered and Archive Filtered start greyed, as no task is filtered out at the
// start; setFilterItemsEnabled switches them together.
MenuItem sortItems[] = {
    {2,  42, 2,  CMD_FIND,              1, "^F9",         "Find a phrase or set of characters.",                                          "Find"},
    {4,  42, 1,  CMD_SORT,              1, "F9",          "Sort the tasks.",                                                              "Sort"},
    {5,  42, 7,  CMD_SORT_ORDER,        1, blank,         "Set sort order.",                                                              "Sort Order"},
    {7,  42, 1,  CMD_FILTER,            1, "F4",          "Filter tasks, display only those matching filter.",                            "Filter"},
    {8,  42, 8,  CMD_FILTER_OFF,        0, "ShftF4",      "Display previously filtered tasks.",                                           "Filter Off"},
    {10, 42, 8,  CMD_FILTER_MARKED,     1, "^F7",         "Add selected tasks to filtered list.",                                         "Filter Marked"},
    {12, 42, 1,  CMD_DELETE_FILTERED,   0, blank,         "Delete tasks currently filtered out.",                                         "Delete Filtered"},
    {14, 42, 1,  CMD_ARCHIVE,           0, "F10",         "Save the tasks currently filtered in a file of your choice.",                  "Archive Filtered"},
    {16, 42, 12, CMD_FILTER_LOGIC,      1, "^F4",         "Set filter mask.",                                                             "Set Filter Logic"},
    {17, 42, 8,  CMD_SAVE_LOGIC,        1, blank,         "Save filter logic settings in a file you specify.",                            "Save Logic"},
    {18, 42, 1,  CMD_LOAD_LOGIC,        1, blank,         "Retrieve filter logic from previously saved file.",                            "Retrieve Logic"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

// Change Field Names shows no key although keyMap binds CMD_RENAME to Alt+Backspace.
MenuItem optionItems[] = {
    {2,  50, 1,  CMD_REARRANGE,         1, "^O",          "Rearrange field display order.",                                               "Rearrange Fields"},
    {3,  50, 14, CMD_RENAME,            1, nullptr,       "Change column headings.",                                                      "Change Field Names"},
    {5,  50, 1,  CMD_COLOURS,           1, nullptr,       "Set display colors.",                                                          "Set Colors"},
    {7,  50, 1,  CMD_GENERAL_OPTIONS,   1, nullptr,       "Set general options, such as number of header lines.",                         "General Options"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

MenuItem helpItems[] = {
    {2,  63, 1,  CMD_HELP,              1, "    F1",      "Display Help from context.",                                                   "Help"},
    {3,  63, 6,  CMD_HELP_INDEX,        1, nullptr,       "Select Help from index of help topics.",                                       "Help Index"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
};

//        top left bottom right items        open
Menu bar         = {0, 0,  0,  79, barItems,    0};
// Item positions are screen cells, not offsets into the box, and must be kept in step with it by
// hand. In each pull-down the items stand at left + 2, from row top + 1 to bottom - 1: here column
// 2 and rows 2 to 11 inside rows 1 to 12. An item added on row 12 would need bottom 13.
Menu fileMenu    = {1, 0,  12, 31, fileItems,   0};
Menu viewMenu    = {1, 1,  9,  36, viewItems,   0};
Menu tasksMenu   = {1, 4,  18, 46, taskItems,   0};
Menu printMenu   = {1, 8,  8,  47, printItems,  0};
Menu sortMenu    = {1, 40, 19, 66, sortItems,   0};
Menu optionsMenu = {1, 48, 8,  76, optionItems, 0};
Menu helpMenu    = {1, 61, 4,  76, helpItems,   0};

// The pull-downs in the order of the bar, each with the title on its border and the help
// context it pushes while open (0: none).
//  code               menu          title           help
const menus::PullDown pullDownTable[] = {
    {CMD_MENU_FILE,    &fileMenu,    " File ",        help::HELP_FILE_MENU},
    {CMD_MENU_VIEW,    &viewMenu,    " View ",        help::HELP_VIEW_MENU},
    {CMD_MENU_TASKS,   &tasksMenu,   " Tasks ",       help::HELP_TASKS_MENU},
    {CMD_MENU_PRINT,   &printMenu,   " Print ",       help::HELP_PRINT},
    {CMD_MENU_SORT,    &sortMenu,    " Sort/Filter ", help::HELP_SORT_MENU},
    {CMD_MENU_OPTIONS, &optionsMenu, " Options ",     help::HELP_OPTIONS_MENU},
    {CMD_MENU_HELP,    &helpMenu,    " Help ",        0},
    {0,                nullptr,      nullptr,         0},
};

// The extended keys that give a command wherever a field is edited. F3 is not here: it prints
// at once. Ctrl+F7 gives what the "Filter Marked" item shows as its key. Shift+Tab is not here
// either: every screen reads it as the way back (the previous column, item or heading), and
// Rearrange Fields has Ctrl+O.
//  char scan            code
const KeyBinding<Command> keyMap[] = {
    {0,   SCAN_BACKSPACE, CMD_RENAME},            // Alt+Backspace
    {0,   SCAN_F1,        CMD_HELP},
    {0,   SCAN_F2,        CMD_ZOOM},
    {0,   SCAN_F4,        CMD_FILTER},
    {0,   SCAN_F5,        CMD_TOGGLE_LEVELS},
    {0,   SCAN_F6,        CMD_CALCULATE},
    {0,   SCAN_F7,        CMD_MARK},
    {0,   SCAN_F8,        CMD_SAVE},
    {0,   SCAN_F9,        CMD_SORT},
    {0,   SCAN_F10,       CMD_ARCHIVE},
    {0,   SCAN_SHIFT_F1,  CMD_CHOICES},
    {0,   SCAN_SHIFT_F4,  CMD_FILTER_OFF},
    {0,   SCAN_SHIFT_F5,  CMD_COPY_MARKED},
    {0,   SCAN_SHIFT_F7,  CMD_UNMARK_ALL},
    {0,   SCAN_SHIFT_F8,  CMD_SAVE_AS},
    {0,   SCAN_CTRL_F1,   CMD_CALENDAR},
    {0,   SCAN_CTRL_F2,   CMD_DIAGRAM},
    {0,   SCAN_CTRL_F3,   CMD_PAGE_OPTIONS},
    {0,   SCAN_CTRL_F4,   CMD_FILTER_LOGIC},
    {0,   SCAN_CTRL_F5,   CMD_MOVE_MARKED},
    {0,   SCAN_CTRL_F7,   CMD_FILTER_MARKED},
    {0,   SCAN_CTRL_F8,   CMD_GET_FILE},
    {0,   SCAN_CTRL_F9,   CMD_FIND},
    {0,   SCAN_CTRL_F10,  CMD_RETRIEVE_ARCHIVE},
    {0,   SCAN_CTRL_INS,  CMD_INSERT_ABOVE},
    {0,   SCAN_CTRL_DEL,  CMD_DELETE},
    {0,   0,              0},
};
// clang-format on

menus::PrintAllHook printAllHook = nullptr;

// The item tables as the program starts (the items' names, help lines and greying change as it
// runs), for resetMenus.
struct KeptTable {
    // Points at the live table, which resetMenus writes back into; nothing is owned here.
    MenuItem* items;
    // Copies the rows but not their texts: the name and help pointers lead to string literals,
    // which last as long as the program.
    std::vector<MenuItem> start;
};

// Counts the rows up to the null name and copies one more, so the ending row is kept too:
// helpItems has 2 items and gives 3 rows.
KeptTable keep(MenuItem* items) {
    size_t count = 0;
    while (items[count].name != nullptr)
        ++count;
    return {items, std::vector<MenuItem>(items, items + count + 1)};
}

// The copies are made during static initialisation. Within one source file that follows the order
// of definition, so this has to stay below the item tables. A table not listed here would keep its
// changes through resetMenus.
const KeptTable keptTables[] = {keep(barItems),    keep(fileItems),  keep(viewItems),
                                keep(taskItems),   keep(printItems), keep(sortItems),
                                keep(optionItems), keep(helpItems)};
// Includes the bar as well as the pull-downs, since each Menu has its own open flag to clear.
Menu* const allMenus[] = {&bar,       &fileMenu, &viewMenu,    &tasksMenu,
                          &printMenu, &sortMenu, &optionsMenu, &helpMenu};

// Gives the first item with the code, or null when the menu has none. enableItem accepts a null,
// while setDiagramItem and setLevelsItem use the result directly and so rely on their rows staying
// in viewItems and taskItems.
MenuItem* findItem(Menu& menu, Command code) {
    for (MenuItem* item = menu.items; item->name != nullptr; ++item) {
        if (item->code == code) return item;
    }
    return nullptr;
}

void enableItem(Menu& menu, Command code, bool on) {
    if (MenuItem* item = findItem(menu, code)) item->enabled = on ? 1 : 0;
}

}  // namespace

namespace menus {

Menu& menuBar() {
    return bar;
}

const PullDown* pullDowns() {
    return pullDownTable;
}

Command commandForKey(uint8_t scan) {
    // Handled ahead of the table because the hook does the printing right here, in the middle of
    // the key look-up, and its result is passed on as the command.
    if (scan == SCAN_F3) return printAllHook ? printAllHook() : CMD_PRINT_ALL;
    // Every row of keyMap has character 0, the mark of an extended key, so the scan code alone
    // decides.
    return lookUpKey(keyMap, 0, scan);
}

// A null hook is allowed and brings back the plain CMD_PRINT_ALL for F3.
void setPrintAllHook(PrintAllHook hook) {
    printAllHook = hook;
}

// Changes only what the menu offers: commandForKey does not look at the enabled flags, so Shift+F7
// still gives CMD_UNMARK_ALL while its item is greyed.
void setMarkItemsEnabled(bool anyMarked) {
    enableItem(tasksMenu, CMD_UNMARK_ALL, anyMarked);
    enableItem(tasksMenu, CMD_COPY_MARKED, anyMarked);
    enableItem(tasksMenu, CMD_MOVE_MARKED, anyMarked);
}

// To be called whenever the filtered list becomes empty or stops being so; newListCommand, for
// one, passes false straight after clearing it.
void setFilterItemsEnabled(bool anyFiltered) {
    enableItem(sortMenu, CMD_FILTER_OFF, anyFiltered);
    enableItem(sortMenu, CMD_DELETE_FILTERED, anyFiltered);
    enableItem(sortMenu, CMD_ARCHIVE, anyFiltered);
}

// The item names what choosing it will do, not the present state: with the diagram shown it offers
// to restore the text. The code CMD_DIAGRAM serves both directions.
void setDiagramItem(bool shown) {
    MenuItem* item = findItem(viewMenu, CMD_DIAGRAM);
    item->name = shown ? restoreName : diagramName;
    item->help = shown ? restoreHelp : diagramHelp;
}

// Any level above 1 shows some sub-tasks, so the item then offers master tasks only; at level 1 it
// offers all of them. Code that sets displayLevel in another way has to call this afterwards.
void setLevelsItem() {
    findItem(tasksMenu, CMD_TOGGLE_LEVELS)->name =
        settings.displayLevel > 1 ? mastersOnlyName : allSubsName;
}

// Changes the number and the menu item but not the list itself. toggleLevelsCommand notes the old
// level beforehand and hands it to options::applyDisplayLevel afterwards.
void toggleLevels() {
    // A level in between is not remembered: 3 goes to 1, and the next call gives 10.
    settings.displayLevel = settings.displayLevel < 2 ? 10 : 1;
    setLevelsItem();
}

// settings.displayLevel is left alone, while the levels item goes back to the name that fits a
// level above 1. With another level in the settings, setLevelsItem has to follow.
void resetMenus() {
    // Written back in place, because the Menu structures hold pointers to these very arrays.
    for (const KeptTable& table : keptTables)
        std::copy(table.start.begin(), table.start.end(), table.items);
    // A run can end while a menu is still open, and a menu that counts as open answers 0 instead
    // of opening again.
    for (Menu* menu : allMenus)
        menu->open = 0;
    // The next run has to install its print routine again; until then F3 goes through the
    // dispatcher.
    printAllHook = nullptr;
}

}  // namespace menus
