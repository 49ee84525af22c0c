// Screen tests of the title line, the menu bar, the pull-downs and the menu routine's keys, Alt
// key and mouse, and the key map.
#include "app/app.h"
#include "app/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"
#include "vocabulary/contexts.h"
#include "vocabulary/dates.h"

namespace {

// These are text-mode attribute bytes, with the background in the high four bits and the
// foreground in the low four. 0x70 is therefore black on light grey, and 0x07 swaps the two for
// the highlighted item and the hot letters.
constexpr uint8_t menuColour = 0x70;
constexpr uint8_t inverse = 0x07;
// Grey keeps the background of 0x70 and changes only the foreground, so a greyed item differs from
// a plain one in its letters alone. The blanks between its label and its key label stay in the
// menu colour.
constexpr uint8_t grey = 0x78;

// Fixture that gives every run a freshly drawn screen and a scripted keyboard and mouse. A run
// either ends with a command or is still inside the menu when the script has nothing left. The
// tests use the second outcome on purpose, to look at an open menu on the screen.
class Menus : public ::testing::Test {
  protected:
    // Keep video start-up ahead of mouseInit, which takes screen::screenInfo, and both ahead of
    // the drawing. Calling start() again replaces the script and redraws the screen, but the tests
    // rely on it leaving alone what menus:: setters changed: they switch items on or off first and
    // then open the menu through here.
    void start(const std::string& script) {
        startHeadless(script);
        app::installHooks();
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        // A fixed day keeps the title line the same on whatever day the tests run; it appears
        // there as 5-27.
        dates::setToday(Date{5, 27, 126});
        // Each row between the title line and the status row is filled with one letter, 'a' plus
        // the row number modulo 26, so row 2 is all 'c' and row 12 all 'm'. A test can then tell
        // from a single cell whether the background under a closed box was put back.
        for (int row = 1; row < screen::lastRow; ++row) {
            std::string text(80, char('a' + row % 26));
            screen::putText(row, 0, settings.colours.normal, text.c_str());
        }
        // The status row gets known text, so that a menu's help line replacing it, and the old
        // text coming back afterwards, can both be seen.
        screen::putField("Status text", 80, screen::lastRow, 0, settings.colours.editLine);
        // The title line is drawn last because the loop above leaves row 0 empty; the menu bar
        // works on this row.
        menus::drawTitleLine();
    }

    // Runs a pull-down on the script; false when it was still open as the script ran out.
    bool pullDown(Command code, const std::string& script, Command& result) {
        // result is assigned only when runPullDown returns. After a false return it still holds
        // what the caller had in it, so it says nothing about the menu that was left open.
        start(script);
        return runUntilIdle([&] { result = menus::runPullDown(code); });
    }

    // The same as pullDown() for the menu bar: true with the chosen command in result, false when
    // the bar was still waiting as the script ended.
    bool bar(const std::string& script, Command& result) {
        start(script);
        return runUntilIdle([&] { result = menus::runMenuBar(); });
    }

    // Each case's script, run on its pull-down, ends it with the command expected.
    template <class Cases>
    void expectPullDownResults(const Cases& cases) {
        // The case type needs members called menu, script and expected. The menu is restarted for
        // every case, so neither the highlight nor unread keys carry over from the one before.
        for (const auto& c : cases) {
            Command result = 0;
            // A fatal assertion returns from this helper only, so a menu left open skips the
            // remaining cases, while a wrong command is reported and the loop goes on. Such
            // assertions need a function returning void, which is why this one gives back no
            // result.
            ASSERT_TRUE(pullDown(c.menu, c.script, result)) << c.script;
            EXPECT_EQ(result, c.expected) << std::hex << c.menu << " " << c.script;
        }
    }

    // Each script, run on the menu bar, ends it with its command.
    template <class Cases>
    void expectBarResults(const Cases& cases) {
        // The cases here are pairs rather than structs, since the bar needs no menu code. Binding
        // by position means the script must come first and the command second.
        for (const auto& [script, expected] : cases) {
            Command result = 0;
            ASSERT_TRUE(bar(script, result)) << script;
            EXPECT_EQ(result, expected) << script;
        }
    }
};

// With no menu open the titles show no hot letters: apart from the product name the whole row is
// in the menu colour. The name with its two blanks takes columns 32 to 40, which is the run of
// nine t's in the picture.
TEST_F(Menus, TitleLineShowsTitlesProductAndTodayWithoutTheYear) {
    start("");
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.row(0),
              " File    View    Tasks  Print    QUILLON       5-27  Sort/Filter  Options  Help ");
    // m menu colour, t the product's own colour.
    EXPECT_EQ(screen.attrPicture(0, 0, 1, 80, {{'m', menuColour}, {'t', 0x4E}}),
              picture("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmtttttttttmmmmmmm"
                      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"));
}

// Each pull-down as it opens: its box, title, items and labels, the first item highlighted across
// the inside of the box, the hot letters, and the greyed items. Attributes: m menu colour,
// i inverse, g grey.
struct PullDownPicture {
    // The code passed to runPullDown to open this menu.
    Command code;
    // Screen position of the box's upper left corner, counted from 0. Row 0 is the title line, so
    // every box starts at row 1.
    int top, left;
    const char* text;
    // One letter for each cell of the text picture, in the same rows and columns. The two pictures
    // of a menu must have equal size, because the size of the area read from the screen is taken
    // from this one.
    const char* attrs;
};

// The order matters: the tests pick entries by index, with File at 0 and Help at 6. The first item
// is drawn inverse right across, so its hot letter cannot be seen in these pictures. The grey
// items are those shown while no task is marked and none is filtered out.
const PullDownPicture pullDownPictures[] = {
    {CMD_MENU_FILE, 1, 0, R"(
┌──────────── File ─────────────┐
│ New List                      │
│                               │
│ Get file               ^F8    │
│ Save As                ShftF8 │
│ Save                   F8     │
│                               │
│ Retrieve Archived      ^F10   │
│                               │
├───────────────────────────────┤
│ Exit                          │
└───────────────────────────────┘)",
     R"(
mmmmmmmmmmmmmiiiiiimmmmmmmmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiiiiiiim
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_VIEW, 1, 1, R"(
┌────────────── View ───────────────┐
│ Zoom into this task        F2     │
│                                   │
│ Diagram timeline           ^F2    │
│                                   │
│ Calculate times from sub's F6     │
│                                   │
│ Pop-up calendar            ^F1    │
└───────────────────────────────────┘)",
     R"(
mmmmmmmmmmmmmmmiiiiiimmmmmmmmmmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiim
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_TASKS, 1, 4, R"(
┌───────────────── Tasks ──────────────────┐
│ Insert another task UNDER this    ^↓     │
│ Insert task ABOVE this one        ^Ins   │
│ Add subordinate to this task      ^A     │
│                                          │
│ Select & Mark                     F7     │
│ Unmark tasks                      ShftF7 │
│                                          │
│ Delete task                       ^Del   │
│                                          │
│ Copy marked to cursor position    ShftF5 │
│ Move marked to cursor position    ^F5    │
│                                          │
│ Make subordinate                  AlSft→ │
│ Promote this task                 AlSft← │
│                                          │
│ Display master tasks only         F5     │
└──────────────────────────────────────────┘)",
     R"(
mmmmmmmmmmmmmmmmmmiiiiiiimmmmmmmmmmmmmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiim
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmggggggggggggmmmmmmmmmmmmmmmmmmmmmmggggggmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmggggggggggggggggggggggggggggggmmmmggggggmm
mmggggggggggggggggggggggggggggggmmmmgggmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_PRINT, 1, 8, R"(
┌──────────────── Print ────────────────┐
│ Print All tasks with sub's     F3     │
│ Print Levels as displayed             │
│ Print Selected Tasks                  │
│                                       │
│ Set Printer Options            ^F3    │
│ Install Printer                       │
└───────────────────────────────────────┘)",
     R"(
mmmmmmmmmmmmmmmmmiiiiiiimmmmmmmmmmmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiim
mmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmimmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_SORT, 1, 40, R"(
┌────── Sort/Filter ───────┐
│ Find              ^F9    │
│                          │
│ Sort              F9     │
│ Sort Order               │
│                          │
│ Filter            F4     │
│ Filter Off        ShftF4 │
│                          │
│ Filter Marked     ^F7    │
│                          │
│ Delete Filtered          │
│                          │
│ Archive Filtered  F10    │
│                          │
│ Set Filter Logic  ^F4    │
│ Save Logic               │
│ Retrieve Logic           │
└──────────────────────────┘)",
     R"(
mmmmmmmiiiiiiiiiiiiimmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiim
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmimmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmm
mmggggggggggmmmmmmmmggggggmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmimmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmgggggggggggggggmmmggggggmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmggggggggggggggggmmgggmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmimmmmmmmmmmmmmm
mmmmmmmmmimmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_OPTIONS, 1, 48, R"(
┌───────── Options ──────────┐
│ Rearrange Fields    ^O     │
│ Change Field Names         │
│                            │
│ Set Colors                 │
│                            │
│ General Options            │
└────────────────────────────┘)",
     R"(
mmmmmmmmmmiiiiiiiiimmmmmmmmmmm
miiiiiiiiiiiiiiiiiiiiiiiiiiiim
mmmmmmmmmmmmmmmimmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
mmimmmmmmmmmmmmmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm)"},
    {CMD_MENU_HELP, 1, 61, R"(
┌──── Help ─────┐
│ Help       F1 │
│ Help Index    │
└───────────────┘)",
     R"(
mmmmmiiiiiimmmmmm
miiiiiiiiiiiiiiim
mmmmmmmimmmmmmmmm
mmmmmmmmmmmmmmmmm)"},
};

// Compares both pictures with the screen at the place the entry names. The failed expectations
// carry the menu's code through the trace, which matters because several tests share this helper.
void expectPullDown(const ScreenDump& screen, const PullDownPicture& view) {
    SCOPED_TRACE(view.code);
    const Picture attrs = picture(view.attrs);
    // The size comes from the attribute picture because it is plain ASCII, one byte per cell,
    // while the frame characters and arrows in the text picture may take several bytes. Lines are
    // separated by line breaks, with none after the last, hence the added 1: File has 11 breaks
    // and so 12 rows.
    const int height = int(std::count(attrs.text.begin(), attrs.text.end(), '\n')) + 1;
    // The first line's length is the width, 33 for File. This relies on picture() having dropped
    // the line break that opens the raw string; were it kept, the width would come out as 0.
    const int width = int(attrs.text.find('\n'));
    EXPECT_EQ(screen.picture(view.top, view.left, height, width), picture(view.text));
    EXPECT_EQ(screen.attrPicture(view.top, view.left, height, width,
                                 {{'m', menuColour}, {'i', inverse}, {'g', grey}}),
              attrs);
}

// The parameter is an index into pullDownPictures, so a failing test's number points to the table
// entry.
class PullDownDrawing : public Menus, public ::testing::WithParamInterface<int> {};

TEST_P(PullDownDrawing, ShowsItemsLabelsGreyItemsSeparatorsAndTitle) {
    const PullDownPicture& view = pullDownPictures[GetParam()];
    Command result = 0;
    // With an empty script the menu draws itself and then finds no input, so false is the expected
    // outcome and the screen still shows the open box.
    ASSERT_FALSE(pullDown(view.code, "", result));
    expectPullDown(currentScreen(), view);
}

// Range leaves out its end, so this runs indexes 0 to 6. An entry added to pullDownPictures is not
// drawn by this suite until the 7 is raised with it.
INSTANTIATE_TEST_SUITE_P(AllSeven, PullDownDrawing, ::testing::Range(0, 7));

// Two steps down from Zoom on row 2 pass the empty rows and land on Diagram on row 4 and then
// Calculate on row 6. The highlight is checked at column 2, the first cell inside the frame,
// because the View box has its left edge at column 1.
TEST_F(Menus, StatusRowShowsTheHighlightedItemsHelpLine) {
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_VIEW, "Down Down", result));
    const ScreenDump screen = currentScreen();
    const std::string help =
        "Adjusts master task times and subordinate ABC priorities to be consistent.";
    EXPECT_EQ(screen.row(24).substr(0, help.size()), help);
    EXPECT_EQ(screen.attr(24, 0), settings.colours.editLine);
    EXPECT_EQ(screen.attr(6, 2), inverse);
}

// An item's command together with the help line the status row shows while that item is
// highlighted. The texts must match the program's letter for letter, spelling included.
struct ItemChoice {
    Command code;
    const char* help;
};

// The items must stand in the order in which the highlight reaches them, since the test gets to an
// item by counting steps from the first one. Empty rows and separators are not listed, because the
// highlight does not stop on them.
struct MenuChoices {
    Command menu;  // 0: the bar
    std::vector<ItemChoice> items;
};

// clang-format off
const MenuChoices menuChoices[] = {
    {0, {
        {CMD_MENU_FILE,        "Get, save options."},
        {CMD_MENU_VIEW,        "Choose view options, zoom, diagram, calendar, exit."},
        {CMD_MENU_TASKS,       "Select, Insert, Delete, Copy, Move, Make subordinte task functions."},
        {CMD_MENU_PRINT,       "Print all, masters only, selected, set options."},
        {CMD_MENU_SORT,        "Sort, set sort order, filter, archieve."},
        {CMD_MENU_OPTIONS,     "Set defaults, adjust colors."},
        {CMD_MENU_HELP,        "Display more detailed help."}}},
    {CMD_MENU_FILE, {
        {CMD_NEW_LIST,         "Clears current list, resets defaults."},
        {CMD_GET_FILE,         "Retrieve tasks stored earlier."},
        {CMD_SAVE_AS,          "Save the current session with a new name."},
        {CMD_SAVE,             "Save the current session as the name last used."},
        {CMD_RETRIEVE_ARCHIVE, "Retrieve archived tasks, add to end of current list."},
        {CMD_EXIT,             "Quit this session and exit to DOS."}}},
    {CMD_MENU_VIEW, {
        {CMD_ZOOM,             "Display and edit all fields of the current task."},
        {CMD_DIAGRAM,          "Display diagram of tasks on a timeline."},
        {CMD_CALCULATE,        "Adjusts master task times and subordinate ABC priorities to be consistent."},
        {CMD_CALENDAR,         "Use pop-up calendar to set dates."}}},
    {CMD_MENU_TASKS, {
        {CMD_INSERT_UNDER,     "Add a task AFTER the current task, at same level as the next one."},
        {CMD_INSERT_ABOVE,     "Insert a task before the current task."},
        {CMD_ADD_SUB,          "Insert a new subordinate under this task."},
        {CMD_MARK,             "Select or de-select this task (under the cursor)."},
        {CMD_UNMARK_ALL,       "Clear all selections, unmarks all tasks."},
        {CMD_DELETE,           "Delete this task (under the cursor)."},
        {CMD_COPY_MARKED,      "Copy the selected task(s) to the current task, overwriting it."},
        {CMD_MOVE_MARKED,      "Move the selected task(s) and insert them before the current task."},
        {CMD_MAKE_SUB,         "Make selected task(s) subordinate to this, OR this sub. to the one before."},
        {CMD_PROMOTE,          "Promote this task one level, move out of group of subordinates if necessary."},
        {CMD_TOGGLE_LEVELS,    "Toggles limited & full display.  Use General options for other levels."}}},
    {CMD_MENU_PRINT, {
        {CMD_PRINT_ALL,        "Print all tasks with subordinate."},
        {CMD_PRINT_LEVELS,     "Print tasks up to the current display level."},
        {CMD_PRINT_MARKED,     "Print selected tasks only."},
        {CMD_PAGE_OPTIONS,     "Set print options, such as margins."},
        {CMD_INSTALL_PRINTER,  "Intall printer by setting control codes for underlining, bold, etc."}}},
    {CMD_MENU_SORT, {
        {CMD_FIND,             "Find a phrase or set of characters."},
        {CMD_SORT,             "Sort the tasks."},
        {CMD_SORT_ORDER,       "Set sort order."},
        {CMD_FILTER,           "Filter tasks, display only those matching filter."},
        {CMD_FILTER_OFF,       "Display previously filtered tasks."},
        {CMD_FILTER_MARKED,    "Add selected tasks to filtered list."},
        {CMD_DELETE_FILTERED,  "Delete tasks currently filtered out."},
        {CMD_ARCHIVE,          "Save the tasks currently filtered in a file of your choice."},
        {CMD_FILTER_LOGIC,     "Set filter mask."},
        {CMD_SAVE_LOGIC,       "Save filter logic settings in a file you specify."},
        {CMD_LOAD_LOGIC,       "Retrieve filter logic from previously saved file."}}},
    {CMD_MENU_OPTIONS, {
        {CMD_REARRANGE,        "Rearrange field display order."},
        {CMD_RENAME,           "Change column headings."},
        {CMD_COLOURS,          "Set display colors."},
        {CMD_GENERAL_OPTIONS,  "Set general options, such as number of header lines."}}},
    {CMD_MENU_HELP, {
        {CMD_HELP,             "Display Help from context."},
        {CMD_HELP_INDEX,       "Select Help from index of help topics."}}},
};
// clang-format on

// (menu, item) for every item of the bar and of the pull-downs.
std::vector<std::pair<int, int>> everyItem() {
    // Making a separate test of each item lets one wrong help line fail alone. The pairs are
    // indexes into menuChoices and its items: 7 titles on the bar and 43 pull-down items make 50
    // tests.
    std::vector<std::pair<int, int>> result;
    for (int m = 0; m < int(std::size(menuChoices)); ++m) {
        for (int i = 0; i < int(menuChoices[m].items.size()); ++i)
            result.emplace_back(m, i);
    }
    return result;
}

// The parameter is a pair from everyItem(): first chooses the menu, second the item within it.
class MenuItemChoice : public Menus, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Runs the menu twice with the same steps, once with Enter to get the command and once without it
// to read the help line. For the pair (3, 2), the third item of Tasks, the steps are " Down Down"
// and the command is CMD_ADD_SUB.
TEST_P(MenuItemChoice, ShowsItsHelpLineAndGivesItsCode) {
    const MenuChoices& menu = menuChoices[GetParam().first];
    const int index = GetParam().second;
    const ItemChoice& item = menu.items[size_t(index)];
    // With the changing items on, each step of the highlight lands on the next item.
    menus::setMarkItemsEnabled(true);
    // Both switches must be on before the steps are counted. With the filter items grey, for
    // instance, four steps down in Sort/Filter would pass Filter Off and stop on Filter Marked,
    // one item too far.
    menus::setFilterItemsEnabled(true);
    // The bar opens with View highlighted, so Home brings it to File before the steps to the right
    // are counted. A pull-down already starts on its first item.
    std::string steps = menu.menu == 0 ? "Home" : "";
    for (int k = 0; k < index; ++k)
        steps += menu.menu == 0 ? " Right" : " Down";
    // One lambda serves both runs and both kinds of menu; a menu code of 0 stands for the bar,
    // which has its own routine.
    auto run = [&](Command& result) {
        result = menu.menu == 0 ? menus::runMenuBar() : menus::runPullDown(menu.menu);
    };
    Command result = 0;
    start(steps + " Enter");
    ASSERT_TRUE(runUntilIdle([&] { run(result); }));
    EXPECT_EQ(result, item.code) << std::hex << result;
    // Left open as the script runs out, the menu shows the item's help line.
    start(steps);
    ASSERT_FALSE(runUntilIdle([&] { run(result); }));
    std::string help = item.help;
    // Padding to the full 80 columns makes the comparison cover the rest of the row too, so
    // remains of the earlier status text or of a longer help line would fail the test.
    help.resize(80, ' ');
    EXPECT_EQ(currentScreen().row(24), help);
}

INSTANTIATE_TEST_SUITE_P(BarAndPullDowns, MenuItemChoice, ::testing::ValuesIn(everyItem()));

// The script is started once and holds one Esc for each of the four menus. A menu that took more
// than its own Esc would leave a later one without input, and that one's assertion would fail.
TEST_F(Menus, ClosingAMenuGivesBackTheScreenAndTheStatusRow) {
    start("Esc Esc Esc Esc");
    // Taken before any menu opens; each closed menu is compared with this same picture, so damage
    // left by one menu also shows up in the checks of those after it.
    const ScreenDump shown = currentScreen();
    // CMD_MENU_BAR is only a marker in this list, telling the lambda to run the bar instead of a
    // pull-down.
    for (Command code : {CMD_MENU_FILE, CMD_MENU_SORT, CMD_MENU_HELP, CMD_MENU_BAR}) {
        Command result = 0;
        ASSERT_TRUE(runUntilIdle([&] {
            result = code == CMD_MENU_BAR ? menus::runMenuBar() : menus::runPullDown(code);
        }));
        EXPECT_EQ(result, CMD_DONE);
        const ScreenDump after = currentScreen();
        // Text and attributes are compared separately: a menu could put the letters back and still
        // leave its colours behind.
        EXPECT_EQ(after.text(), shown.text()) << std::hex << code;
        EXPECT_EQ(after.attrs, shown.attrs) << std::hex << code;
    }
}

// Shared by the keyboard and the mouse tests. The member names are the ones expectPullDownResults
// reads.
struct KeyCase {
    Command menu;
    const char* script;
    Command expected;
};

// The cases count on the mark and filter items being grey. In Tasks, four steps down go through
// Insert ABOVE, Add subordinate and Select & Mark, pass the grey Unmark and end on Delete. In
// Sort/Filter they pass Filter Off and end on Filter Marked. Where a case ends in Enter, the
// command shows where the highlight was.
TEST_F(Menus, PullDownKeysChooseMoveAndLeave) {
    // clang-format off
    const KeyCase cases[] = {
        // Hot letters, in either case, and by Alt; the first matching item wins.
        {CMD_MENU_FILE,  "x",                      CMD_EXIT},
        {CMD_MENU_FILE,  "X",                      CMD_EXIT},
        {CMD_MENU_FILE,  "M-x",                    CMD_EXIT},
        {CMD_MENU_TASKS, "I",                      CMD_INSERT_ABOVE},
        {CMD_MENU_TASKS, "M-a",                    CMD_ADD_SUB},
        // Alt+I has no hot letter to match: the menu stays as it was.
        {CMD_MENU_TASKS, "M-i Enter",              CMD_INSERT_UNDER},
        // Grey items give nothing, whichever way they are chosen.
        {CMD_MENU_TASKS, "u",                      CMD_DONE},
        {CMD_MENU_TASKS, "M-u",                    CMD_DONE},
        {CMD_MENU_SORT,  "M-d",                    CMD_DONE},
        // The highlight passes over grey items and wraps.
        {CMD_MENU_TASKS, "Down Down Down Down Enter", CMD_DELETE},
        {CMD_MENU_SORT,  "Down Down Down Down Enter", CMD_FILTER_MARKED},
        {CMD_MENU_FILE,  "Up Enter",               CMD_EXIT},
        {CMD_MENU_FILE,  "Tab Tab Enter",          CMD_SAVE_AS},
        {CMD_MENU_FILE,  "S-Tab Enter",            CMD_EXIT},
        {CMD_MENU_FILE,  "End Home Down Enter",    CMD_GET_FILE},
        {CMD_MENU_FILE,  "C-End Enter",            CMD_EXIT},
        // Sideways to the neighbours, wrapping at both ends of the bar.
        {CMD_MENU_FILE,  "Left Enter",             CMD_HELP},
        {CMD_MENU_FILE,  "BSpace Enter",           CMD_HELP},
        {CMD_MENU_FILE,  "Right Enter",            CMD_ZOOM},
        {CMD_MENU_HELP,  "Right Enter",            CMD_NEW_LIST},
        {CMD_MENU_OPTIONS, "Right Right Enter",    CMD_NEW_LIST},
        // Codes that end the menu and go to the list.
        {CMD_MENU_FILE,  "PgUp",                   CMD_PAGE_UP},
        {CMD_MENU_FILE,  "PgDn",                   CMD_PAGE_DOWN},
        {CMD_MENU_FILE,  "C-KP-",                  CMD_CTRL_MINUS},
        {CMD_MENU_FILE,  "C-KP+",                  CMD_CTRL_PLUS},
        {CMD_MENU_FILE,  "C-Left",                 withEnd(CMD_LEFT_OUT)},
        {CMD_MENU_FILE,  "C-Right",                withEnd(CMD_RIGHT_OUT)},
        {CMD_MENU_FILE,  "F8",                     CMD_SAVE},
        {CMD_MENU_FILE,  "C-F9",                   CMD_FIND},
        // A key without a command leaves the menu open rather than ending the program.
        {CMD_MENU_FILE,  "M-F1 C-Down Enter",      CMD_NEW_LIST},
        {CMD_MENU_FILE,  "Esc",                    CMD_DONE},
        {CMD_MENU_FILE,  "M-Esc",                  CMD_DONE},
    };
    // clang-format on
    expectPullDownResults(cases);
}

// Moving sideways closes one box and opens the next within the same runPullDown call, so the new
// menu is on the screen as the script ends. Entry 6 is Help, reached by wrapping from the left end
// of the bar.
TEST_F(Menus, LeftFromFileOpensHelp) {
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_FILE, "Left", result));
    expectPullDown(currentScreen(), pullDownPictures[6]);
    // The File box is gone: its corner shows the list again.
    EXPECT_EQ(currentScreen().row(12)[0], char('a' + 12));
}

// The wrap in the other direction. Row 2, column 62 lies just inside the Help box, whose left edge
// is column 61, and well to the right of the File box, so the list's letter there proves that Help
// was removed.
TEST_F(Menus, RightFromHelpOpensFile) {
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_HELP, "Right", result));
    expectPullDown(currentScreen(), pullDownPictures[0]);
    EXPECT_EQ(currentScreen().row(2)[62], char('a' + 2));
}

// The parameter is a pull-down's code and the help context expected on top while that menu is
// open.
class PullDownHelp : public Menus, public ::testing::WithParamInterface<std::pair<Command, int>> {};

// Context 5 is pushed first, standing for the list's own. The closed menu is tested before the
// open one because the second run leaves the menu open with its context still on top, and the 5
// could then no longer be read.
TEST_P(PullDownHelp, PushesItsContextWhileOpenAndPopsItAfter) {
    const auto [code, context] = GetParam();
    help::pushHelp(5);
    Command result = 0;
    ASSERT_TRUE(pullDown(code, "Esc", result));
    EXPECT_EQ(help::currentHelp(), 5);
    ASSERT_FALSE(pullDown(code, "", result));
    EXPECT_EQ(help::currentHelp(), context);
}

// The Help pull-down has no context of its own: the list's stays on top.
INSTANTIATE_TEST_SUITE_P(AllSeven, PullDownHelp,
                         ::testing::Values(std::pair<Command, int>{CMD_MENU_FILE, 9},
                                           std::pair<Command, int>{CMD_MENU_VIEW, 7},
                                           std::pair<Command, int>{CMD_MENU_TASKS, 8},
                                           std::pair<Command, int>{CMD_MENU_PRINT, 10},
                                           std::pair<Command, int>{CMD_MENU_SORT, 11},
                                           std::pair<Command, int>{CMD_MENU_OPTIONS, 12},
                                           std::pair<Command, int>{CMD_MENU_HELP, 5}));

// With both items grey there is no live item for Down to go to, so the search for the next one has
// to give up instead of going round for ever. Enter must then end the menu without giving the code
// of the item.
TEST_F(Menus, GreyItemGivesNothingOnEnter) {
    // The fifth value switches an item on (1) or greys it (0). The entry of zeros with a null text
    // ends the list, so it has to stay last.
    MenuItem items[] = {
        {2, 2, 1, CMD_SAVE, 0, nullptr, nullptr, "Save"},
        {3, 2, 1, CMD_EXIT, 0, nullptr, nullptr, "Exit"},
        {0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    };
    Menu greyMenu = {1, 0, 4, 20, items, 0};
    start("Down Enter");
    Command result = 0;
    ASSERT_TRUE(runUntilIdle(
        [&] { result = dialog::runMenu(greyMenu, 1, MENU_PULLDOWN, menuColour, " Grey "); }));
    EXPECT_EQ(result, CMD_DONE);
}

// Sets the flag by hand to imitate a menu that is already running. The two routines answer
// differently: runMenu gives 0, and runPullDown turns that into CMD_DONE, a plain end without a
// command. Both return at once, which is why they can be called outside runUntilIdle.
TEST_F(Menus, AnOpenMenuIsNotOpenedAgainAndNothingReachesTheList) {
    start("");
    // A reference, not a copy: the flag must be set in the very menu that runPullDown will look
    // at.
    Menu& file = *menus::pullDowns()[0].menu;
    file.open = 1;
    EXPECT_EQ(dialog::runMenu(file, 1, MENU_PULLDOWN, menuColour, " File "), 0);
    EXPECT_EQ(menus::runPullDown(CMD_MENU_FILE), CMD_DONE);
    // That menu is shared with the other tests, which could not open File while the flag stayed
    // set. The checks above are EXPECTs, so this line is reached even when one of them fails.
    file.open = 0;
}

// Enter shows where the highlight stands. From View, one step left is File and the next wraps to
// Help; End goes to Help, and Right from there wraps to File. Down and Up give the highlighted
// title's command straight away, and Ctrl+Right moves along the bar although it ends a pull-down.
TEST_F(Menus, MenuBarStartsOnViewAndMovesWithWrapAround) {
    // clang-format off
    const std::pair<const char*, Command> cases[] = {
        {"Enter",             CMD_MENU_VIEW},
        {"Down",              CMD_MENU_VIEW},
        {"Up",                CMD_MENU_VIEW},
        {"Left Enter",        CMD_MENU_FILE},
        {"Left Left Enter",   CMD_MENU_HELP},
        {"Right Right Enter", CMD_MENU_PRINT},
        {"BSpace Enter",      CMD_MENU_FILE},
        {"End Right Enter",   CMD_MENU_FILE},
        {"C-Right Enter",     CMD_MENU_TASKS},
        {"s",                 CMD_MENU_SORT},
        {"M-o",               CMD_MENU_OPTIONS},
        // In the bar these codes do not end the loop.
        {"C-KP- Enter",       CMD_MENU_VIEW},
        {"PgDn",              CMD_PAGE_DOWN},
        {"Esc",               CMD_DONE},
    };
    // clang-format on
    expectBarResults(cases);
}

// One step right from View highlights Tasks together with the blanks around it, columns 16 to 22.
// The single i's elsewhere are the first letters of the other titles, at columns 1, 9, 24, 53, 66
// and 75.
TEST_F(Menus, MenuBarHighlightsItsTitleWithHotLettersInverse) {
    Command result = 0;
    ASSERT_FALSE(bar("Right", result));
    const ScreenDump screen = currentScreen();
    // " Tasks " inverse, every other title's hot letter inverse; t the product's own colour.
    EXPECT_EQ(screen.attrPicture(0, 0, 1, 80, {{'m', menuColour}, {'i', inverse}, {'t', 0x4E}}),
              picture("mimmmmmmmimmmmmmiiiiiiimimmmmmmmtttttttttmmmmmmm"
                      "mmmmmimmmmmmmmmmmmimmmmmmmmimmmm"));
    EXPECT_EQ(screen.row(0).substr(32, 9), " QUILLON ");
    const std::string help = "Select, Insert, Delete, Copy, Move, Make subordinte task functions.";
    EXPECT_EQ(screen.row(24).substr(0, help.size()), help);
}

// Alt alone takes effect when it is let go, so the menu has to tell a new press from the end of
// the one that opened it. The cases cover a bar opened before the press, a bar opened during it,
// and an Alt that was used with a letter.
TEST_F(Menus, AltAloneClosesTheMenuButNotTheReleaseOfThePressThatOpenedIt) {
    Command result = 0;
    ASSERT_TRUE(bar("Alt", result));
    EXPECT_EQ(result, CMD_DONE);

    // The bar opened while Alt is still down, as the list opens it.
    for (const auto& [script, expected] :
         {std::pair<const char*, Command>{"Alt Enter", CMD_MENU_VIEW}, {"Alt Alt", CMD_DONE}}) {
        start(script);
        // Polling once lets the program see the first Alt go down before the bar runs; the
        // assertion after it makes sure that Alt really counts as held. "Alt Enter" must then
        // still find the bar open, and in "Alt Alt" the second press closes it.
        screen::keyWaiting();
        ASSERT_NE(screen::altState(), 0);
        ASSERT_TRUE(runUntilIdle([&] { result = menus::runMenuBar(); })) << script;
        EXPECT_EQ(result, expected) << script;
    }

    // Alt held with a letter is not Alt alone; a later Alt alone still closes the menu.
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "M-i Down Alt", result));
    EXPECT_EQ(result, CMD_DONE);
    ASSERT_FALSE(pullDown(CMD_MENU_TASKS, "M-i", result));
}

// Bar and pull-down run inside one runUntilIdle on one script, because the point is what the Alt
// of Alt+F leaves behind for the menu opened after it.
TEST_F(Menus, AltAloneAWhileAfterAnAltLetterClosesTheMenu) {
    // Alt+F opens File from the bar; Alt shows as held just after the key was read, and is
    // let go as the user waits, so the next Alt alone is a press of its own.
    start("M-f wait:0.5 Alt");
    Command chosen = 0, result = 0;
    ASSERT_TRUE(runUntilIdle([&] {
        chosen = menus::runMenuBar();
        result = menus::runPullDown(chosen);
    }));
    EXPECT_EQ(chosen, CMD_MENU_FILE);
    EXPECT_EQ(result, CMD_DONE);

    // The same after an Alt+letter that matched nothing inside the open menu.
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "M-i wait:0.5 Alt", result));
    EXPECT_EQ(result, CMD_DONE);
}

// In File, row 6 is Save, row 8 Retrieve Archived and row 11 Exit. A drag chooses the item last
// highlighted, even when the button is let go outside the box. Clicks on the frame or an empty row
// choose nothing and leave the highlight alone, as the keys after them show. A press outside gives
// CMD_MOUSE_DOWN. On the bar, column 36 is in the product name, which is no title.
TEST_F(Menus, MouseOpensTitlesAndChoosesItemsOnRelease) {
    // clang-format off
    const KeyCase cases[] = {
        {CMD_MENU_FILE,  "click:6,5",                          CMD_SAVE},
        {CMD_MENU_FILE,  "down:2,5 move:4,9 move:8,9 up:8,9",  CMD_RETRIEVE_ARCHIVE},
        {CMD_MENU_FILE,  "down:11,5 move:14,40 up:14,40",      CMD_EXIT},
        {CMD_MENU_TASKS, "click:7,8",                          CMD_DONE},
        {CMD_MENU_FILE,  "click:20,60",                        CMD_MOUSE_DOWN},
        {CMD_MENU_FILE,  "click:1,5 Enter",                    CMD_NEW_LIST},
        {CMD_MENU_FILE,  "click:3,5 Down Enter",               CMD_GET_FILE},
    };
    // clang-format on
    expectPullDownResults(cases);
    // clang-format off
    const std::pair<const char*, Command> barCases[] = {
        {"click:0,2",          CMD_MENU_FILE},
        {"click:0,60",         CMD_MENU_SORT},
        {"click:0,76",         CMD_MENU_HELP},
        {"click:0,36 Enter",   CMD_MENU_VIEW},
        {"click:5,5",          CMD_MOUSE_DOWN},
    };
    // clang-format on
    expectBarResults(barCases);
}

// The single poll takes in only the press on Tasks, so the bar starts with the button already
// down. It must follow the move to column 25 and choose Print on the release, without asking for a
// new press.
TEST_F(Menus, ButtonHeldOnTheBarRowWorksTheBarAtOnce) {
    start("down:0,18 move:0,25 up:0,25");
    screen::keyWaiting();
    Command result = 0;
    ASSERT_TRUE(runUntilIdle([&] { result = menus::runMenuBar(); }));
    EXPECT_EQ(result, CMD_MENU_PRINT);
}

// With the click already used up, the bar can learn of it only from the column it is given.
// Without that it would start on View, so CMD_MENU_TASKS shows that column 18 was used.
TEST_F(Menus, ClickOnATitleSeenByTheListOpensThatTitle) {
    // The list has already taken both the press and the release of a quick click.
    start("click:0,18 Enter");
    // Two polls, one for the press and one for the release. The reads that follow empty the mouse
    // states in the same order, buttons 1 and then 0, and so confirm the starting point of the
    // test.
    screen::keyWaiting();
    screen::keyWaiting();
    MouseState mouse;
    screen::mouseRead(mouse);
    ASSERT_EQ(mouse.buttons, 1);
    screen::mouseRead(mouse);
    ASSERT_EQ(mouse.buttons, 0);
    Command result = 0;
    ASSERT_TRUE(runUntilIdle([&] { result = menus::runMenuBarByMouse(18); }));
    EXPECT_EQ(result, CMD_MENU_TASKS);
}

// Uses a row of three answers to compare the modes of runMenu. In MENU_BAR, Down chooses the
// highlighted answer. In MENU_ARROWS, Up and Down come back as codes while Right still moves. In
// MENU_ARROWS_FLAGGED the four plain arrows all end the menu, and Ctrl+Right is left for moving.
TEST_F(Menus, AnswerRowModesReportArrowsAsCodes) {
    MenuItem items[] = {
        {12, 24, 1, CMD_ANSWER_YES, 1, nullptr, nullptr, "Yes"},
        {12, 40, 1, CMD_ANSWER_NO, 1, nullptr, nullptr, "No"},
        {12, 59, 1, CMD_DONE, 1, nullptr, nullptr, "Cancel"},
        {0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    };
    // All three answers are on row 12, so this menu is a single row like the bar. Three Tabs go
    // round it once and come back to Yes.
    Menu answers = {12, 10, 12, 69, items, 0};
    // The mode varies here and not the menu, so the cases need a struct of their own instead of
    // KeyCase.
    struct ModeCase {
        int mode;
        const char* script;
        Command expected;
    };
    // clang-format off
    const ModeCase cases[] = {
        {MENU_BAR,            "Enter",             CMD_ANSWER_YES},
        {MENU_BAR,            "Right Enter",       CMD_ANSWER_NO},
        {MENU_BAR,            "Left Enter",        CMD_DONE},
        {MENU_BAR,            "Tab Tab Tab Enter", CMD_ANSWER_YES},
        {MENU_BAR,            "Down",              CMD_ANSWER_YES},
        {MENU_BAR,            "n",                 CMD_ANSWER_NO},
        {MENU_BAR,            "M-n",               CMD_ANSWER_NO},
        // Alt+Y has no entry in the Alt table.
        {MENU_BAR,            "M-y Right Enter",   CMD_ANSWER_NO},
        {MENU_ARROWS,         "Up",                CMD_UP},
        {MENU_ARROWS,         "Down",              CMD_DOWN},
        {MENU_ARROWS,         "Right Enter",       CMD_ANSWER_NO},
        {MENU_ARROWS_FLAGGED, "Up",                withEnd(CMD_UP)},
        {MENU_ARROWS_FLAGGED, "Down",              withEnd(CMD_DOWN)},
        {MENU_ARROWS_FLAGGED, "Left",              CMD_WORD_LEFT_OUT},
        {MENU_ARROWS_FLAGGED, "Right",             CMD_WORD_RIGHT_OUT},
        {MENU_ARROWS_FLAGGED, "C-Right Enter",     CMD_ANSWER_NO},
    };
    // clang-format on
    for (const ModeCase& c : cases) {
        // Every case opens the same menu again. The 1 passed to runMenu starts it on the first
        // answer, which is why a lone Enter gives CMD_ANSWER_YES.
        start(c.script);
        Command result = 0;
        ASSERT_TRUE(runUntilIdle([&] {
            result = dialog::runMenu(answers, 1, c.mode, settings.colours.messages, nullptr);
        })) << c.script;
        EXPECT_EQ(result, c.expected) << c.mode << " " << c.script;
    }
}

// Tries the three changing items of Tasks in three ways, by letter, by Alt and by mouse, since
// each has to respect the switch. Copy is on row 11, the row that is clicked.
TEST_F(Menus, MarkItemsFollowWhetherTasksAreMarked) {
    Command result = 0;
    menus::setMarkItemsEnabled(true);
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "u", result));
    EXPECT_EQ(result, CMD_UNMARK_ALL);
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "M-v", result));
    EXPECT_EQ(result, CMD_MOVE_MARKED);
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "click:11,10", result));
    EXPECT_EQ(result, CMD_COPY_MARKED);
    // The items must turn grey again as well, and the switch is left off for the tests that expect
    // them grey.
    menus::setMarkItemsEnabled(false);
    ASSERT_TRUE(pullDown(CMD_MENU_TASKS, "c", result));
    EXPECT_EQ(result, CMD_DONE);
}

// Checks both the command and the colours. Filter Off starts at column 42, and its hot letter O is
// 7 cells further on. Rows 12 and 14, Delete Filtered and Archive Filtered, are read at their
// second letter because the first one is the hot letter and would be inverse.
TEST_F(Menus, FilterItemsFollowWhetherTasksAreFilteredOut) {
    menus::setFilterItemsEnabled(true);
    Command result = 0;
    ASSERT_TRUE(pullDown(CMD_MENU_SORT, "M-a", result));
    EXPECT_EQ(result, CMD_ARCHIVE);
    ASSERT_FALSE(pullDown(CMD_MENU_SORT, "", result));
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.attr(8, 42 + 7), inverse);  // O of Filter Off
    EXPECT_EQ(screen.attr(12, 43), menuColour);
    EXPECT_EQ(screen.attr(14, 43), menuColour);
}

// Diagram is on row 4 with its text from column 3, after the frame at column 1 and a blank. One
// Down highlights it, so the status row must show the help line that goes with the new label.
TEST_F(Menus, DiagramItemReadsRestoreWhileTheDiagramIsShown) {
    menus::setDiagramItem(true);
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_VIEW, "Down", result));
    EXPECT_EQ(currentScreen().row(4).substr(3, 20), "Restore maximum text");
    const std::string help = "Restore maximum text, remove timeline graphics.";
    // The added blank checks that the text ends there and that nothing follows it directly.
    EXPECT_EQ(currentScreen().row(24).substr(0, help.size() + 1), help + " ");
}

// "Diagram timeline" has 16 letters and the other label 20, so the comparison takes in 22 cells:
// the end of the longer label would show up in the blanks.
TEST_F(Menus, DiagramItemReadsDiagramAgainWhenTheDiagramIsRemoved) {
    menus::setDiagramItem(true);
    menus::setDiagramItem(false);
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_VIEW, "Down", result));
    EXPECT_EQ(currentScreen().row(4).substr(3, 22), "Diagram timeline      ");
    const std::string help = "Display diagram of tasks on a timeline.";
    EXPECT_EQ(currentScreen().row(24).substr(0, help.size() + 1), help + " ");
}

// The item names what choosing it would do next, not the present state, so with only master tasks
// shown it offers all sub-tasks. It is on row 17 with its text from column 6, and the four blanks
// make up the length of the longer label.
TEST_F(Menus, ToggleLevelsShowsMastersOnlyAndNamesTheWayBack) {
    settings.displayLevel = 10;
    menus::toggleLevels();
    EXPECT_EQ(settings.displayLevel, 1);
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_TASKS, "", result));
    EXPECT_EQ(currentScreen().row(17).substr(6, 25), "Display all sub-tasks    ");
}

// Starts from 3 to show that the earlier level is not remembered: the first call goes to 1 and the
// second to 10, whatever was set before.
TEST_F(Menus, ToggleLevelsTwiceShowsAllLevelsAgain) {
    settings.displayLevel = 3;
    menus::toggleLevels();
    menus::toggleLevels();
    EXPECT_EQ(settings.displayLevel, 10);
    Command result = 0;
    ASSERT_FALSE(pullDown(CMD_MENU_TASKS, "", result));
    EXPECT_EQ(currentScreen().row(17).substr(6, 25), "Display master tasks only");
}

// The table also ties the keys to the labels in the pull-downs: F8, Shift+F8 and Ctrl+F8 have the
// scan codes 0x42, 0x5B and 0x65 and give Save, Save As and Get file, as the File menu says. A
// result of 0 means the key has no command. The scan code is cast to int in the failure message
// because a uint8_t would print as a character.
TEST(KeyMap, FunctionAndCommandKeysGiveTheirCommands) {
    // clang-format off
    const std::pair<uint8_t, Command> cases[] = {
        {0x0E, CMD_RENAME},        {0x3B, CMD_HELP},
        {0x3C, CMD_ZOOM},          {0x3E, CMD_FILTER},       {0x3F, CMD_TOGGLE_LEVELS},
        {0x40, CMD_CALCULATE},     {0x41, CMD_MARK},         {0x42, CMD_SAVE},
        {0x43, CMD_SORT},          {0x44, CMD_ARCHIVE},      {0x54, CMD_CHOICES},
        {0x57, CMD_FILTER_OFF},    {0x58, CMD_COPY_MARKED},  {0x5A, CMD_UNMARK_ALL},
        {0x5B, CMD_SAVE_AS},       {0x5E, CMD_CALENDAR},     {0x5F, CMD_DIAGRAM},
        {0x60, CMD_PAGE_OPTIONS},  {0x61, CMD_FILTER_LOGIC}, {0x62, CMD_MOVE_MARKED},
        {0x64, CMD_FILTER_MARKED}, {0x65, CMD_GET_FILE},     {0x66, CMD_FIND},
        {0x67, CMD_RETRIEVE_ARCHIVE}, {0x92, CMD_INSERT_ABOVE}, {0x93, CMD_DELETE},
        // Keys without a command; Shift+Tab (0x0F) is the way back wherever it is read.
        {0x0F, 0}, {0x17, 0}, {0x59, 0}, {0x63, 0}, {0x68, 0}, {0x85, 0}, {0x91, 0}, {0x00, 0},
    };
    // clang-format on
    for (const auto& [scan, code] : cases)
        EXPECT_EQ(menus::commandForKey(scan), code) << int(scan);
}

// With no routine installed the key gives an ordinary command. With one installed, commandForKey
// calls it on the spot and hands back its result, so merely looking up this key has an effect.
TEST(KeyMap, F3PrintsAtOnceThroughTheInstalledRoutine) {
    EXPECT_EQ(menus::commandForKey(0x3D), CMD_PRINT_ALL);
    // Static so that the lambda can count without capturing anything. Since it keeps its value
    // when the test is repeated in one process, it is set to 0 separately.
    static int printed;
    printed = 0;
    menus::setPrintAllHook([]() -> Command {
        ++printed;
        return CMD_DONE;
    });
    EXPECT_EQ(menus::commandForKey(0x3D), CMD_DONE);
    // Exactly one call, so a single lookup does not print twice.
    EXPECT_EQ(printed, 1);
    // The hook outlives the test, so it is taken out again; the first check above needs it to be
    // empty.
    menus::setPrintAllHook(nullptr);
}

}  // namespace
