// The menu bar, the seven pull-downs and the one table of keys (the labels the menus show and
// the key map) as static tables, and the menu items that follow the program's state (marks,
// filtered tasks, the diagram, the shown levels).
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/menus.h"
#include "core/settings.h"
#include "vocabulary/contexts.h"
#include "vocabulary/keys.h"

namespace {

// Key labels: six blanks where a key is left blank; the arrow labels use characters 25 to 27.
constexpr const char* blank = "      ";
// A hex escape takes in every hex digit that follows it, so the arrow stands last in these
// literals; a letter from A to F right after it would become part of the character's number.
constexpr const char* ctrlDown = "^\x19";
constexpr const char* altShiftRight = "AlSft\x1A";
constexpr const char* altShiftLeft = "AlSft\x1B";

// Two pairs of name and help line for one row of the View menu. setDiagramItem points the row at
// one pair or the other, and the table starts with the first, so the start state and
// setDiagramItem(false) agree.
constexpr const char* diagramName = "Diagram timeline";
constexpr const char* diagramHelp = "Display diagram of tasks on a timeline.";
constexpr const char* restoreName = "Restore maximum text";
constexpr const char* restoreHelp = "Restore maximum text, remove timeline graphics.";
// The two names of the CMD_TOGGLE_LEVELS item. Both begin with "Display", so the item's hot
// position 5 falls on the same letter, the l, whichever of them is shown.
constexpr const char* mastersOnlyName = "Display master tasks only";
constexpr const char* allSubsName = "Display all sub-tasks";

// Every key the menus name, with the label they show for it (null: none shown), and every
// extended key that gives a command wherever a field is edited: the key map. A row without a
// scan code is only named here: F3 prints at once, before the key map is asked; the field
// editor reads Ctrl+Down, Ctrl+A, Ctrl+O and the Alt+Shift arrows itself. Ctrl+F7 gives what
// the "Filter Marked" item shows as its key. Shift+Tab is not here: every screen reads it as
// the way back (the previous column, item or heading), and Rearrange Fields has Ctrl+O. F1 is
// shown at the right of the Help menu's narrow box.
struct BoundKey {
    uint8_t scan;  // 0: not in the key map
    Command code;
    // No label is longer than six characters, the width of `blank`. A null label still leaves the
    // key working through its scan code, but a menu item for that command cannot be marked
    // `bound`.
    const char* label;
};

// clang-format off
//  scan             code                   label
constexpr BoundKey boundKeys[] = {
    {SCAN_BACKSPACE, CMD_RENAME,            nullptr},  // Alt+Backspace
    {SCAN_F1,        CMD_HELP,              "    F1"},
    {SCAN_F2,        CMD_ZOOM,              "F2"},
    {0,              CMD_PRINT_ALL,         "F3"},
    {SCAN_F4,        CMD_FILTER,            "F4"},
    {SCAN_F5,        CMD_TOGGLE_LEVELS,     "F5"},
    {SCAN_F6,        CMD_CALCULATE,         "F6"},
    {SCAN_F7,        CMD_MARK,              "F7"},
    {SCAN_F8,        CMD_SAVE,              "F8"},
    {SCAN_F9,        CMD_SORT,              "F9"},
    {SCAN_F10,       CMD_ARCHIVE,           "F10"},
    {SCAN_SHIFT_F1,  CMD_CHOICES,           nullptr},
    {SCAN_SHIFT_F4,  CMD_FILTER_OFF,        "ShftF4"},
    {SCAN_SHIFT_F5,  CMD_COPY_MARKED,       "ShftF5"},
    {SCAN_SHIFT_F7,  CMD_UNMARK_ALL,        "ShftF7"},
    {SCAN_SHIFT_F8,  CMD_SAVE_AS,           "ShftF8"},
    {SCAN_CTRL_F1,   CMD_CALENDAR,          "^F1"},
    {SCAN_CTRL_F2,   CMD_DIAGRAM,           "^F2"},
    {SCAN_CTRL_F3,   CMD_PAGE_OPTIONS,      "^F3"},
    {SCAN_CTRL_F4,   CMD_FILTER_LOGIC,      "^F4"},
    {SCAN_CTRL_F5,   CMD_MOVE_MARKED,       "^F5"},
    {SCAN_CTRL_F7,   CMD_FILTER_MARKED,     "^F7"},
    {SCAN_CTRL_F8,   CMD_GET_FILE,          "^F8"},
    {SCAN_CTRL_F9,   CMD_FIND,              "^F9"},
    {SCAN_CTRL_F10,  CMD_RETRIEVE_ARCHIVE,  "^F10"},
    {SCAN_CTRL_INS,  CMD_INSERT_ABOVE,      "^Ins"},
    {SCAN_CTRL_DEL,  CMD_DELETE,            "^Del"},
    {0,              CMD_INSERT_UNDER,      ctrlDown},
    {0,              CMD_ADD_SUB,           "^A"},
    {0,              CMD_REARRANGE,         "^O"},
    {0,              CMD_MAKE_SUB,          altShiftRight},
    {0,              CMD_PROMOTE,           altShiftLeft},
};
// clang-format on

// The key column of a menu item that shows its command's key from the table above.
constexpr char bound[] = "bound";

// Told by its letters: pointers to different texts do not compare in a constant expression.
constexpr bool isBound(const char* label) {
    // The null test comes first because a string_view may not be built from a null pointer, and
    // many items, the end rows among them, have no key label.
    return label != nullptr && std::string_view(label) == bound;
}

// The item table with each `bound` key replaced by its command's label; a command the table
// gives no label stops the build, since the tables below are constinit.
template <size_t N>
constexpr std::array<MenuItem, N> withKeys(std::array<MenuItem, N> items) {
    // The items are a copy, changed in place and returned. Rows whose key is null or `blank` pass
    // through as written. A `bound` row is first set to null, so that a null left after the search
    // means no label was found: the Save item, for example, comes out with "F8", the label in the
    // row of CMD_SAVE.
    for (MenuItem& item : items) {
        if (!isBound(item.keyLabel)) continue;
        item.keyLabel = nullptr;
        for (const BoundKey& key : boundKeys) {
            // The match is by command, not by scan code, so rows with scan 0 give their labels
            // too; that is how Print All gets "F3". The search runs on to the end, so if a command
            // had two rows with labels, the later one would be shown.
            if (key.code == item.code && key.label != nullptr) item.keyLabel = key.label;
        }
        if (item.keyLabel == nullptr) throw "a menu item is marked bound but its key has no label";
    }
    return items;
}

// clang-format off
//   row col hot code                   on key            help                                                                            name
constinit auto barItems = withKeys(std::to_array<MenuItem>({
    {0,  1,  1,  CMD_MENU_FILE,         1, nullptr,       "Get, save options.",                                                           "File"},
    {0,  9,  1,  CMD_MENU_VIEW,         1, nullptr,       "Choose view options, zoom, diagram, calendar, exit.",                          "View"},
    {0,  17, 1,  CMD_MENU_TASKS,        1, nullptr,       "Select, Insert, Delete, Copy, Move, Make subordinte task functions.",          "Tasks"},
    {0,  24, 1,  CMD_MENU_PRINT,        1, nullptr,       "Print all, masters only, selected, set options.",                              "Print"},
    {0,  53, 1,  CMD_MENU_SORT,         1, nullptr,       "Sort, set sort order, filter, archieve.",                                      "Sort/Filter"},
    {0,  66, 1,  CMD_MENU_OPTIONS,      1, nullptr,       "Set defaults, adjust colors.",                                                 "Options"},
    {0,  75, 1,  CMD_MENU_HELP,         1, nullptr,       "Display more detailed help.",                                                  "Help"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// The hot column is a position in the name, counted from 1. It moves off the first letter where
// names in a menu begin alike: Save has 1, the S, and Save As has 6, the A. A renamed item needs
// its position counted again.
constinit auto fileItems = withKeys(std::to_array<MenuItem>({
    {2,  2,  1,  CMD_NEW_LIST,          1, blank,         "Clears current list, resets defaults.",                                        "New List"},
    {4,  2,  1,  CMD_GET_FILE,          1, bound,         "Retrieve tasks stored earlier.",                                               "Get file"},
    {5,  2,  6,  CMD_SAVE_AS,           1, bound,         "Save the current session with a new name.",                                    "Save As"},
    {6,  2,  1,  CMD_SAVE,              1, bound,         "Save the current session as the name last used.",                              "Save"},
    {8,  2,  1,  CMD_RETRIEVE_ARCHIVE,  1, bound,         "Retrieve archived tasks, add to end of current list.",                         "Retrieve Archived"},
    {11, 2,  2,  CMD_EXIT,              1, nullptr,       "Quit this session and exit to DOS.",                                           "Exit"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// The Diagram row takes its texts from the shared constants because they change while the program
// runs. Its command must stay in this table: setDiagramItem looks it up and uses the row without
// asking whether it was found.
constinit auto viewItems = withKeys(std::to_array<MenuItem>({
    {2,  3,  1,  CMD_ZOOM,              1, bound,         "Display and edit all fields of the current task.",                             "Zoom into this task"},
    {4,  3,  1,  CMD_DIAGRAM,           1, bound,         diagramHelp,                                                                    diagramName},
    {6,  3,  11, CMD_CALCULATE,         1, bound,         "Adjusts master task times and subordinate ABC priorities to be consistent.",   "Calculate times from sub's"},
    {8,  3,  10, CMD_CALENDAR,          1, bound,         "Use pop-up calendar to set dates.",                                            "Pop-up calendar"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// The three rows that start with 0 in the on column (Unmark, Copy marked, Move marked) are the
// ones setMarkItemsEnabled switches. A new item that needs marked tasks has to start with 0 here
// and be added there as well, or it stays as it is written here. The row of CMD_TOGGLE_LEVELS must
// remain, since setLevelsItem relies on finding it.
constinit auto taskItems = withKeys(std::to_array<MenuItem>({
    {2,  6,  9,  CMD_INSERT_UNDER,      1, bound,         "Add a task AFTER the current task, at same level as the next one.",            "Insert another task UNDER this"},
    {3,  6,  1,  CMD_INSERT_ABOVE,      1, bound,         "Insert a task before the current task.",                                       "Insert task ABOVE this one"},
    {4,  6,  1,  CMD_ADD_SUB,           1, bound,         "Insert a new subordinate under this task.",                                    "Add subordinate to this task"},
    {6,  6,  10, CMD_MARK,              1, bound,         "Select or de-select this task (under the cursor).",                            "Select & Mark"},
    {7,  6,  1,  CMD_UNMARK_ALL,        0, bound,         "Clear all selections, unmarks all tasks.",                                     "Unmark tasks"},
    {9,  6,  1,  CMD_DELETE,            1, bound,         "Delete this task (under the cursor).",                                         "Delete task"},
    {11, 6,  1,  CMD_COPY_MARKED,       0, bound,         "Copy the selected task(s) to the current task, overwriting it.",               "Copy marked to cursor position"},
    {12, 6,  3,  CMD_MOVE_MARKED,       0, bound,         "Move the selected task(s) and insert them before the current task.",           "Move marked to cursor position"},
    {14, 6,  6,  CMD_MAKE_SUB,          1, bound,         "Make selected task(s) subordinate to this, OR this sub. to the one before.",   "Make subordinate"},
    {15, 6,  1,  CMD_PROMOTE,           1, bound,         "Promote this task one level, move out of group of subordinates if necessary.", "Promote this task"},
    {17, 6,  5,  CMD_TOGGLE_LEVELS,     1, bound,         "Toggles limited & full display.  Use General options for other levels.",       mastersOnlyName},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// Three of these names begin with "Print", so their hot position is 7, the first letter of the
// second word: A, L and S. Set Printer Options uses 13, its O, since S is already taken by Print
// Selected Tasks.
constinit auto printItems = withKeys(std::to_array<MenuItem>({
    {2,  10, 7,  CMD_PRINT_ALL,         1, bound,         "Print all tasks with subordinate.",                                            "Print All tasks with sub's"},
    {3,  10, 7,  CMD_PRINT_LEVELS,      1, nullptr,       "Print tasks up to the current display level.",                                 "Print Levels as displayed"},
    {4,  10, 7,  CMD_PRINT_MARKED,      1, nullptr,       "Print selected tasks only.",                                                   "Print Selected Tasks"},
    {6,  10, 13, CMD_PAGE_OPTIONS,      1, bound,         "Set print options, such as margins.",                                          "Set Printer Options"},
    {7,  10, 1,  CMD_INSTALL_PRINTER,   1, nullptr,       "Intall printer by setting control codes for underlining, bold, etc.",          "Install Printer"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// Filter Off, Delete Filtered and Archive Filtered start with 0 in the on column and are switched
// together by setFilterItemsEnabled. `blank` is an ordinary string to withKeys, so the items that
// carry it keep six blanks instead of a null label.
constinit auto sortItems = withKeys(std::to_array<MenuItem>({
    {2,  42, 2,  CMD_FIND,              1, bound,         "Find a phrase or set of characters.",                                          "Find"},
    {4,  42, 1,  CMD_SORT,              1, bound,         "Sort the tasks.",                                                              "Sort"},
    {5,  42, 7,  CMD_SORT_ORDER,        1, blank,         "Set sort order.",                                                              "Sort Order"},
    {7,  42, 1,  CMD_FILTER,            1, bound,         "Filter tasks, display only those matching filter.",                            "Filter"},
    {8,  42, 8,  CMD_FILTER_OFF,        0, bound,         "Display previously filtered tasks.",                                           "Filter Off"},
    {10, 42, 8,  CMD_FILTER_MARKED,     1, bound,         "Add selected tasks to filtered list.",                                         "Filter Marked"},
    {12, 42, 1,  CMD_DELETE_FILTERED,   0, blank,         "Delete tasks currently filtered out.",                                         "Delete Filtered"},
    {14, 42, 1,  CMD_ARCHIVE,           0, bound,         "Save the tasks currently filtered in a file of your choice.",                  "Archive Filtered"},
    {16, 42, 12, CMD_FILTER_LOGIC,      1, bound,         "Set filter mask.",                                                             "Set Filter Logic"},
    {17, 42, 8,  CMD_SAVE_LOGIC,        1, blank,         "Save filter logic settings in a file you specify.",                            "Save Logic"},
    {18, 42, 1,  CMD_LOAD_LOGIC,        1, blank,         "Retrieve filter logic from previously saved file.",                            "Retrieve Logic"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

// Change Field Names keeps a null key although Alt+Backspace gives its command: that row of
// boundKeys has no label, and marking the item `bound` would stop the build.
constinit auto optionItems = withKeys(std::to_array<MenuItem>({
    {2,  50, 1,  CMD_REARRANGE,         1, bound,         "Rearrange field display order.",                                               "Rearrange Fields"},
    {3,  50, 14, CMD_RENAME,            1, nullptr,       "Change column headings.",                                                      "Change Field Names"},
    {5,  50, 1,  CMD_COLOURS,           1, nullptr,       "Set display colors.",                                                          "Set Colors"},
    {7,  50, 1,  CMD_GENERAL_OPTIONS,   1, nullptr,       "Set general options, such as number of header lines.",                         "General Options"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

constinit auto helpItems = withKeys(std::to_array<MenuItem>({
    {2,  63, 1,  CMD_HELP,              1, bound,         "Display Help from context.",                                                   "Help"},
    {3,  63, 6,  CMD_HELP_INDEX,        1, nullptr,       "Select Help from index of help topics.",                                       "Help Index"},
    {0,  0,  0,  0,                     0, nullptr,       nullptr,                                                                        nullptr},
}));

//        top left bottom right items        open
Menu bar         = {0, 0,  0,  79, barItems.data(),    0};
// Items hold screen positions, not offsets into the box, so a box that moves must take its items
// along. In each pull-down the items stand two columns right of the left edge, the first one row
// below the top and the last one row above the bottom: File spans rows 1 to 12 with items on rows
// 2 to 11. An item added at the end therefore needs a larger bottom too.
Menu fileMenu    = {1, 0,  12, 31, fileItems.data(),   0};
Menu viewMenu    = {1, 1,  9,  36, viewItems.data(),   0};
Menu tasksMenu   = {1, 4,  18, 46, taskItems.data(),   0};
Menu printMenu   = {1, 8,  8,  47, printItems.data(),  0};
Menu sortMenu    = {1, 40, 19, 66, sortItems.data(),   0};
Menu optionsMenu = {1, 48, 8,  76, optionItems.data(), 0};
Menu helpMenu    = {1, 61, 4,  76, helpItems.data(),   0};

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

// clang-format on

menus::PrintAllHook printAllHook = nullptr;

// The item tables as the program starts (the items' names, help lines and greying change as it
// runs), for resetMenus.
struct KeptTable {
    // Points at the live table that the menus read; `start` is a separate copy of its rows, the
    // end row included. The texts are only pointed to, and setDiagramItem and setLevelsItem swap
    // the pointers without writing to the texts, so copying the rows is enough to bring the old
    // names back.
    MenuItem* items;
    std::vector<MenuItem> start;
};

KeptTable keep(MenuItem* items) {
    size_t count = 0;
    while (items[count].name != nullptr)
        ++count;
    // One more than the count, to take in the end row with its null name: the Help table has two
    // items, so three rows are kept.
    return {items, std::vector<MenuItem>(items, items + count + 1)};
}

// Filled during static initialisation. The item tables are constinit and so already complete by
// then, whatever the order in which other objects are set up. A new item table must be listed
// here, or resetMenus leaves its changes in place.
const KeptTable keptTables[] = {keep(barItems.data()),    keep(fileItems.data()),
                                keep(viewItems.data()),   keep(taskItems.data()),
                                keep(printItems.data()),  keep(sortItems.data()),
                                keep(optionItems.data()), keep(helpItems.data())};
// resetMenus clears `open` through this list, so a new menu belongs here as well as in keptTables.
Menu* const allMenus[] = {&bar,       &fileMenu, &viewMenu,    &tasksMenu,
                          &printMenu, &sortMenu, &optionsMenu, &helpMenu};

// Searches one menu only and stops at the null name, so the end row, whose code is 0, is not given
// back even for code 0. The result is null when the menu lacks the command; otherwise it points
// into the live table, and what is written through it stays until the next change or resetMenus.
MenuItem* findItem(Menu& menu, Command code) {
    for (MenuItem* item = menu.items; item->name != nullptr; ++item) {
        if (item->code == code) return item;
    }
    return nullptr;
}

// A command the menu does not have is passed over silently, so a wrong menu and code pair shows no
// error: the item simply keeps its state.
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

// More than a lookup: with a hook installed, F3 prints during this call and the print's result is
// returned, so asking twice for the same key press would print twice. F3 is tested before the
// table because its row there has scan 0. A key that is not in the map gives 0.
Command commandForKey(uint8_t scan) {
    if (scan == SCAN_F3) return printAllHook ? printAllHook() : CMD_PRINT_ALL;
    for (const BoundKey& key : boundKeys) {
        // Without the test for 0, a scan of 0 would match the first row that has no scan code and
        // come back as CMD_PRINT_ALL.
        if (key.scan != 0 && key.scan == scan) return key.code;
    }
    return 0;
}

void setPrintAllHook(PrintAllHook hook) {
    printAllHook = hook;
}

void setMarkItemsEnabled(bool anyMarked) {
    enableItem(tasksMenu, CMD_UNMARK_ALL, anyMarked);
    enableItem(tasksMenu, CMD_COPY_MARKED, anyMarked);
    enableItem(tasksMenu, CMD_MOVE_MARKED, anyMarked);
}

// Both the filter module and the task file hooks are given this routine at start-up, so the items
// follow a filter command as well as a file that is read.
void setFilterItemsEnabled(bool anyFiltered) {
    enableItem(sortMenu, CMD_FILTER_OFF, anyFiltered);
    enableItem(sortMenu, CMD_DELETE_FILTERED, anyFiltered);
    enableItem(sortMenu, CMD_ARCHIVE, anyFiltered);
}

// Name and help line change together. The hot position stays 1, so the item's letter goes from the
// D of Diagram to the R of Restore.
void setDiagramItem(bool shown) {
    MenuItem* item = findItem(viewMenu, CMD_DIAGRAM);
    item->name = shown ? restoreName : diagramName;
    item->help = shown ? restoreHelp : diagramHelp;
}

// The name tells what the command would do next, not what is shown now: above level 1 it offers
// master tasks only, and at level 1 all sub-tasks. It has to be called again whenever
// settings.displayLevel changes by another way than toggleLevels.
void setLevelsItem() {
    findItem(tasksMenu, CMD_TOGGLE_LEVELS)->name =
        settings.displayLevel > 1 ? mastersOnlyName : allSubsName;
}

void toggleLevels() {
    // The level in use before is not remembered: from 3 the first call gives 1 and the second
    // gives 10, not 3. The item is set afterwards because its name is read from the new level.
    settings.displayLevel = settings.displayLevel < 2 ? 10 : 1;
    setLevelsItem();
}

void resetMenus() {
    // The rows are copied back into the same arrays, since the menus hold pointers to them. This
    // also undoes the greying and both changing names, whatever settings.displayLevel holds at
    // that moment.
    for (const KeptTable& table : keptTables)
        std::copy(table.start.begin(), table.start.end(), table.items);
    for (Menu* menu : allMenus)
        menu->open = 0;
    // F3 gives plain CMD_PRINT_ALL again until a hook is set; app::run does that through
    // installHooks before the list loop starts.
    printAllHook = nullptr;
}

}  // namespace menus
