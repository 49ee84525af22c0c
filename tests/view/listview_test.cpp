// Screen tests of the task list: how rows are drawn, moving and paging, editing each kind of
// field in place, and the mouse, read back from the headless screen.
#include "view/listview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/layout.h"
#include "vocabulary/contexts.h"
#include "vocabulary/dates.h"

namespace {

constexpr uint8_t normal = 0x17;     // the list's colour
constexpr uint8_t highlight = 0x71;  // the field being edited, and marked rows
constexpr int firstRow = 3;          // the first list row with one heading line

// Default columns.
constexpr int abcCol = 0, allowCol = 19, completedCol = 23, remainingCol = 27, priorityCol = 32,
              descriptionCol = 35, assignedCol = 59, createdCol = 73;

using Outline = outline::Row;

std::string cell(const ScreenDump& screen, int row, int col, int width) {
    return screen.row(row).substr(size_t(col), size_t(width));
}

bool screenHolds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

// Parameterised cases carry their own test names, which also stand for them in messages.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

template <class Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
    return out << c.name;
}

std::string shortDate(const Date& date) {
    char text[9] = {};
    dates::formatDate(text, date, false);
    return std::string(text, 5);
}

// Runs the program in this process: the list is set up as the test wants, then the key script
// is played into the list loop until it is used up.
class ListView : public ::testing::Test {
  protected:
    void start(const std::string& script) { startProgram(script); }

    // Replaces the start-up task with an outline; masters follow from the levels.
    void build(const std::vector<Outline>& outline) { showOutline(outline); }

    void numberedTasks(int count) {
        std::vector<Outline> outline;
        names_.clear();
        for (int i = 1; i <= count; ++i)
            names_.push_back("Task " + std::to_string(i));
        for (const std::string& name : names_)
            outline.push_back({1, name.c_str()});
        build(outline);
    }

    // Puts the cursor on task n, which must be on the screen.
    void cursorOn(int n) {
        taskList.current = int16_t(n);
        for (int row = firstRow; row < 24; ++row) {
            if (view::viewState.rowTask[row] == n) view::viewState.cursorRow = int16_t(row);
        }
    }

    // Shows a hidden field in place of another column.
    void showInstead(FieldId hidden, FieldId shown) {
        view::swapSlots(view::fieldSlot(hidden), view::fieldSlot(shown));
        view::drawHeadings();
        view::redrawFrom(1);
    }

    ScreenDump run() { return runListLoop(); }
    // For scripts that end while a message or dialog is open, to be read on the screen.
    ScreenDump runLeavingOpen() { return runListLoopOpen(); }

    std::vector<std::string> names_;
};

// Drawing rows.

TEST_F(ListView, DeeperTaskIsShiftedByItsIndentationAndCutAtTheEdge) {
    start("");
    build({{1, "Plan"}, {2, "Design"}, {3, "Deep task"}});
    ScreenDump screen = currentScreen();
    // Level 3 with two columns per level: every field four columns to the right.
    EXPECT_EQ(cell(screen, 5, descriptionCol + 4, 9), "Deep task");
    EXPECT_EQ(cell(screen, 5, priorityCol, 5), "    0");
    // The created date starts at 77 and only three of its five characters fit.
    std::string created = shortDate(taskList.tail->created);
    EXPECT_EQ(screen.row(5).substr(createdCol + 4), created.substr(0, 3));
    EXPECT_EQ(cell(screen, firstRow, createdCol, 5), created);
    // Sub-tasks show no A-B-C letter; their masters show "+".
    EXPECT_EQ(cell(screen, firstRow, abcCol, 1), "A");
    EXPECT_EQ(cell(screen, 4, abcCol + 2, 1), " ");
    EXPECT_EQ(cell(screen, firstRow, 2, 1), "+");
    EXPECT_EQ(cell(screen, 4, 4, 1), "+");
}

// A layout from a file may give a column any width; the row still holds only what fits.
TEST_F(ListView, AVeryWideTimeColumnIsCutAtTheRowsEnd) {
    start("");
    ColumnLayout& layout = view::columnLayout();
    const int allow = view::fieldSlot(FID_ALLOW);
    for (int slot = allow + 1; slot <= view::shownCount(); ++slot)
        layout.slotStart[slot] = 1000;
    taskList.head->allow = 2.5f;
    view::redrawFrom(1);
    ScreenDump screen = currentScreen();
    EXPECT_EQ(cell(screen, firstRow, allowCol, 3), "2.5");
    EXPECT_EQ(cell(screen, firstRow, allowCol + 3, 80 - allowCol - 3),
              std::string(size_t(80 - allowCol - 3), ' '));
}

TEST_F(ListView, MarkedRowsAreInverseAndDoneRowsGrey) {
    start("");
    build({{1, "Plain"}, {1, "Marked"}, {1, "Done"}, {1, "Done and marked"}});
    core::taskAt(2)->setMarked(true);
    core::taskAt(3)->setDone(true);
    core::taskAt(4)->setDone(true);
    core::taskAt(4)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = currentScreen();
    // Across the whole row: n the list's colour, h inverse, g grey.
    const ScreenDump::Legend legend = {{'n', normal}, {'h', highlight}, {'g', 0x08}};
    EXPECT_EQ(screen.attrPicture(firstRow, 0, 4, 80, legend), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh)"));
}

TEST_F(ListView, RedrawFromAHiddenTaskRaisesTheDisplayLevel) {
    start("");
    build({{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}, {1, "Five"}});
    settings.displayLevel = 2;
    view::redrawFrom(4);
    EXPECT_EQ(settings.displayLevel, 4);
    ScreenDump screen = currentScreen();
    EXPECT_EQ(cell(screen, firstRow, descriptionCol + 6, 4), "Four");
    EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 4), "Five");
    EXPECT_EQ(listView.rowTask[firstRow], 4);
    EXPECT_EQ(listView.rowTask[firstRow + 1], 5);
    EXPECT_EQ(listView.rowTask[firstRow + 2], 0);
}

// Editing fields.

struct AbcCase {
    const char* name;
    int level;
    bool autoCalc;
    const char* shown;
    bool warning;
};

class AbcColumn : public ListView, public ::testing::WithParamInterface<AbcCase> {};

TEST_P(AbcColumn, TypingBStoresTheLetterAndWarnsOnASubTask) {
    const AbcCase& c = GetParam();
    // From the Description, Tab passes Assigned to and the read-only Created to ABC.
    start("Tab Tab \"b\"");
    settings.autoCalc = c.autoCalc;
    if (c.level == 1) {
        build({{1, "Task"}});
    } else {
        build({{1, "Master"}, {2, "Sub-task"}});
        cursorOn(2);
    }
    ScreenDump screen = runLeavingOpen();
    Task* task = core::taskAt(taskList.current);
    EXPECT_EQ(task->abc(), 2);
    EXPECT_TRUE(runState.modified);
    EXPECT_EQ(cell(screen, listView.cursorRow, abcCol + 2 * (c.level - 1), 1), c.shown);
    EXPECT_EQ(screenHolds(screen, "WARNING:"), c.warning);
    EXPECT_EQ(screenHolds(screen, "ABC priority may be overidden"), c.warning);
}

INSTANTIATE_TEST_SUITE_P(Levels, AbcColumn,
                         ::testing::Values(AbcCase{"TopLevel", 1, true, "B", false},
                                           AbcCase{"SubTask", 2, true, " ", true},
                                           AbcCase{"SubTaskWithoutAutoCalc", 2, false, " ", false}),
                         caseName<AbcCase>);

TEST_F(ListView, XInTheDoneColumnSetsTodayAsDoneDate) {
    start("Tab Tab \"x\"");
    showInstead(FID_DONE, FID_CREATED);
    showInstead(FID_DONEDATE, FID_START);
    ScreenDump screen = run();
    Task* task = taskList.head;
    EXPECT_TRUE(runState.modified);
    EXPECT_TRUE(task->done());
    EXPECT_EQ(task->doneDate, dates::today());
    EXPECT_EQ(cell(screen, firstRow, createdCol, 1), "\xfb");
    EXPECT_EQ(cell(screen, firstRow, 4, 5), shortDate(dates::today()));
    EXPECT_EQ(screen.attr(firstRow, descriptionCol), 0x08);
}

TEST_F(ListView, NInTheDoneColumnClearsDoneAndItsDate) {
    // "x" sends the cursor on to ABC; Shift+Tab comes back for the "n".
    start("Tab Tab \"x\" S-Tab \"n\"");
    showInstead(FID_DONE, FID_CREATED);
    showInstead(FID_DONEDATE, FID_START);
    ScreenDump screen = run();
    Task* task = taskList.head;
    EXPECT_FALSE(task->done());
    EXPECT_TRUE(task->doneDate.empty());
    EXPECT_EQ(cell(screen, firstRow, createdCol, 1), " ");
    EXPECT_EQ(cell(screen, firstRow, 4, 5), "     ");
    EXPECT_EQ(screen.attr(firstRow, descriptionCol), normal);
}

TEST_F(ListView, DoneColumnKeepsAnEarlierDoneDate) {
    start("Tab Tab \"y\"");
    showInstead(FID_DONE, FID_CREATED);
    Date earlier{3, 14, 125};
    taskList.head->doneDate = earlier;
    run();
    EXPECT_TRUE(taskList.head->done());
    EXPECT_EQ(taskList.head->doneDate, earlier);
}

struct TimeCase {
    const char* name;
    const char* script;  // typed in Allow
    const char* allow;
    const char* completed;
    const char* remaining;
};

class TimeColumns : public ListView, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeColumns, AreRoundedToTenthsAndRemainingAdjustsTheOthers) {
    const TimeCase& c = GetParam();
    // Four Shift+Tabs lead from the Description to Allow; Enter moves on to the next time,
    // and every script ends with the cursor in Priority, away from the cells it reads.
    start(std::string("S-Tab S-Tab S-Tab S-Tab ") + c.script);
    ScreenDump screen = run();
    EXPECT_EQ(cell(screen, firstRow, allowCol, 3), c.allow);
    EXPECT_EQ(cell(screen, firstRow, completedCol, 3), c.completed);
    EXPECT_EQ(cell(screen, firstRow, remainingCol, 4), c.remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TimeColumns,
    ::testing::Values(TimeCase{"Allow234", "\"2.34\" Enter Enter Enter", "2.3", "   ", "2.3 "},
                      TimeCase{"Allow235", "\"2.35\" Enter Enter Enter", "2.4", "   ", "2.4 "},
                      TimeCase{"Allow015", "\".15\" Enter Enter Enter", ".2 ", "   ", ".2  "},
                      // Remaining offers 4.0, which Del takes away before the new time.
                      TimeCase{"Remaining6", "\"5\" Enter \"1\" Enter Del Del Del \"6\" Enter",
                               "7.0", "1.0", "6.0 "},
                      TimeCase{"Remaining3", "\"5\" Enter \"1\" Enter Del Del Del \"3\" Enter",
                               "5.0", "2.0", "3.0 "},
                      // A negative time is refused, and so is one beyond plain decimals,
                      // which a float holds as infinity.
                      TimeCase{"Negative", "\"-1\" Enter Enter Enter", "   ", "   ", "    "},
                      TimeCase{"Exponent", "\"9e38\" Enter Enter Enter", "   ", "   ", "    "}),
    caseName<TimeCase>);

// A time is edited in the cells the list shows it in, the slot less its last column, and
// scrolls there: the blank before the next column stays.
TEST_F(ListView, ATimeBeingEditedStaysInItsCell) {
    struct Case {
        const char* name;
        const char* script;  // with Allow 23 and Completed 2.5
        const char* shown;   // from the Allow column to the end of Completed
        int marker;          // the cursor's column
    };
    // clang-format off
    //      name                   script                                                  shown       marker
    const Case cases[] = {
        { "EnteringIt",            "click:3,20",                                           "23. 2.5 ", 20 },
        { "AtItsEnd",              "click:3,20 End",                                       ".0_ 2.5 ", 21 },
        { "TypingAfterIt",         "click:3,20 End \"5\"",                                  "05_ 2.5 ", 21 },
        { "TypingALongOne",        "click:3,20 End BSpace BSpace BSpace BSpace \"123.4\"",  ".4_ 2.5 ", 21 },
        { "BackToItsStart",        "click:3,20 End Home",                                  "23. 2.5 ", 19 },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.script);
        taskList.head->allow = 23;
        taskList.head->completed = 2.5f;
        view::redrawFrom(1);
        const ScreenDump screen = run();
        EXPECT_EQ(cell(screen, firstRow, allowCol, 8), c.shown);
        for (int col = allowCol; col < allowCol + 3; ++col) {
            const uint8_t expected = col == c.marker ? (highlight | 0x80) : highlight;
            EXPECT_EQ(screen.attr(firstRow, col), expected) << col;
        }
        EXPECT_EQ(screen.attr(firstRow, allowCol + 3), normal);
    }
}

TEST_F(ListView, RemainingArithmeticIsStored) {
    start("S-Tab S-Tab S-Tab S-Tab \"5\" Enter \"1\" Enter Del Del Del \"6\" Enter");
    run();
    EXPECT_FLOAT_EQ(taskList.head->allow, 7.0f);
    EXPECT_FLOAT_EQ(taskList.head->completed, 1.0f);
}

struct PriorityCase {
    const char* name;
    const char* typed;
    const char* shown;
    int stored;
    bool stays;  // the cursor is still in the Priority cell
};

class NumberedPriority : public ListView, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(NumberedPriority, TakesUpTo255) {
    const PriorityCase& c = GetParam();
    // Shift+Tab leads from the Description to Priority; Del takes away the 0 that is there.
    start(std::string("S-Tab Del ") + c.typed);
    ScreenDump screen = run();
    EXPECT_EQ(taskList.head->number, c.stored);
    EXPECT_EQ(cell(screen, firstRow, priorityCol, 3), c.shown);
    EXPECT_EQ(screen.attr(firstRow, priorityCol + 2) == highlight, c.stays);
}

INSTANTIATE_TEST_SUITE_P(Typed, NumberedPriority,
                         ::testing::Values(PriorityCase{"FortyTwo", "\"42\" Enter", "42 ", 42,
                                                        false},
                                           PriorityCase{"Largest", "\"255\"", "255", 255, false},
                                           // The cell keeps its 0, with the cursor back on
                                           // it, ready for a digit to replace it.
                                           PriorityCase{"TooLarge", "\"300\"", "0  ", 0, true}),
                         caseName<PriorityCase>);

TEST_F(ListView, DescriptionEditIsStoredAndEscGivesItBack) {
    start("Del \"Write report\" Enter Down \"Lost\" Esc");
    ScreenDump screen = run();
    EXPECT_STREQ(core::taskAt(1)->description, "Write report");
    EXPECT_STREQ(core::taskAt(2)->description, " ");
    EXPECT_EQ(cell(screen, firstRow, descriptionCol, 12), "Write report");
    EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 4), "    ");
}

TEST_F(ListView, ComingBackFromTheRightPutsTheCursorAtTheEndOfTheText) {
    // Left at the start of Assigned to returns to the Description, after its last character.
    start("Tab Left \"!\" Enter");
    numberedTasks(1);
    run();
    EXPECT_STREQ(taskList.head->description, "Task 1!");
}

// Shift+Tab is the previous column, as Left out of a field is; it does not open Rearrange
// Fields, which has Ctrl+O. From the first column it wraps, passing over the read-only Created.
TEST_F(ListView, ShiftTabGoesToThePreviousColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {"S-Tab", "Priority (1,2...):"},
        {"S-Tab S-Tab", "Time, Remaining:"},
        {"Tab Tab S-Tab", "Assigned to:"},
    };
    for (const auto& [script, label] : cases) {
        SCOPED_TRACE(script);
        start(script);
        ScreenDump screen = run();
        EXPECT_EQ(screen.row(1).substr(0, std::strlen(label)), label);
        EXPECT_FALSE(screenHolds(screen, "REARRANGE FIELD DISPLAY"));
    }
}

TEST_F(ListView, CompletedAboveAllowAsksWhichToRevise) {
    // Shift+Tab three times leads to Completed.
    start("S-Tab S-Tab S-Tab \"5\" Enter");
    taskList.head->allow = 3.0f;
    view::redrawFrom(1);
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(screenHolds(screen, " Complete greater than Allow "));
    EXPECT_TRUE(screenHolds(screen, "Change Complete."));
}

struct CursorCase {
    const char* name;
    std::vector<Outline> outline;
    int startOn;  // the task the cursor starts on
    const char* script;
    int edited;  // the task whose description is read
    const char* description;
};

class TextCursor : public ListView, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(TextCursor, KeepsItsPlaceInTheColumnUnlessTheIndentationChanges) {
    const CursorCase& c = GetParam();
    start(c.script);
    build(c.outline);
    cursorOn(c.startOn);
    run();
    EXPECT_STREQ(core::taskAt(c.edited)->description, c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TextCursor,
    ::testing::Values(
        CursorCase{"DownKeepsIt",
                   {{1, "Alpha"}, {1, "Bravo"}},
                   1,
                   "Right Right Down \"X\" Enter",
                   2,
                   "BrXavo"},
        CursorCase{"UpKeepsIt",
                   {{1, "Alpha"}, {1, "Bravo"}},
                   2,
                   "Right Right Up \"X\" Enter",
                   1,
                   "AlXpha"},
        CursorCase{"EscKeepsIt", {{1, "Alpha"}}, 1, "Right Right Esc \"X\" Enter", 1, "AlXpha"},
        // Up onto a task of another level starts at the column's beginning on that row.
        CursorCase{"UpToAMasterStartsTheColumn",
                   {{1, "Alpha"}, {2, "Bravo"}},
                   2,
                   "Right Right Up \"X\" Enter",
                   1,
                   "XAlpha"},
        // Entering another column starts at its beginning.
        CursorCase{"TabAndBackStartsTheColumn",
                   {{1, "Alpha"}},
                   1,
                   "Right Right Tab S-Tab \"X\" Enter",
                   1,
                   "XAlpha"}),
    caseName<CursorCase>);

// Crit. Path stands where Created was, right after Assigned to.
TEST_F(ListView, CritPathIsPassedOverOnATopLevelTask) {
    start("Tab Tab \"7\"");
    showInstead(FID_CRITPATH, FID_CREATED);
    run();
    // The 7 went to ABC instead, which takes no digit.
    EXPECT_EQ(taskList.head->critPath(), 0);
    EXPECT_EQ(taskList.head->abc(), 0);
}

TEST_F(ListView, CritPathTakesADigitOnASubTask) {
    start("Tab Tab \"7\"");
    showInstead(FID_CRITPATH, FID_CREATED);
    build({{1, "Master"}, {2, "Sub-task"}});
    cursorOn(2);
    ScreenDump screen = run();
    EXPECT_EQ(core::taskAt(2)->critPath(), 7);
    EXPECT_EQ(cell(screen, firstRow + 1, createdCol + 2, 1), "7");
}

TEST_F(ListView, NewListKeepsTheListsHelpContextOnTop) {
    start("Del \"Old\" Enter M-f \"n\" \"y\"");
    run();
    EXPECT_STREQ(taskList.head->description, " ");
    EXPECT_EQ(taskList.count, 1);
    EXPECT_EQ(help::currentHelp(), 5);
}

TEST_F(ListView, NewListLeavesTheDiagram) {
    start("M-f \"n\"");
    runState.diagramShown = true;
    taskList.head->setDone(true);
    run();
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_FALSE(taskList.head->done());
}

// Moving between tasks.

TEST_F(ListView, DownOnTheLastTaskAppendsOne) {
    RunResult result = runQuillon("Down \"Second\"");
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const ScreenDump& screen = result.screen;
    // What is typed replaces the blank that a new task's description holds.
    EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 6), "Second");
    EXPECT_EQ(screen.attr(firstRow + 1, descriptionCol + 10), highlight);
    EXPECT_EQ(screen.attr(firstRow, descriptionCol), normal);
    // The new task has the defaults: priority A and today's created date.
    EXPECT_EQ(cell(screen, firstRow + 1, abcCol, 1), "A");
    EXPECT_EQ(cell(screen, firstRow + 1, createdCol, 5), cell(screen, firstRow, createdCol, 5));
}

TEST_F(ListView, TheListScrollsUpAtItsBottom) {
    // 21 list rows: task 22 is the first one below the screen.
    std::string downs;
    for (int i = 0; i < 21; ++i)
        downs += "Down ";
    start(downs);
    numberedTasks(30);
    ScreenDump screen = run();
    EXPECT_EQ(taskList.current, 22);
    EXPECT_EQ(listView.cursorRow, 23);
    EXPECT_EQ(cell(screen, firstRow, descriptionCol, 6), "Task 2");
    EXPECT_EQ(cell(screen, 23, descriptionCol, 7), "Task 22");
    EXPECT_EQ(listView.rowTask[firstRow], 2);
    EXPECT_EQ(listView.rowTask[23], 22);
}

TEST_F(ListView, TheListScrollsDownAtItsTop) {
    // Down past the last row, then back up past the first one.
    std::string downs;
    for (int i = 0; i < 21; ++i)
        downs += "Down ";
    start(downs + "Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up");
    numberedTasks(30);
    ScreenDump screen = run();
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(listView.cursorRow, firstRow);
    EXPECT_EQ(cell(screen, firstRow, descriptionCol, 7), "Task 1 ");
    EXPECT_EQ(cell(screen, 23, descriptionCol, 7), "Task 21");
    EXPECT_EQ(listView.rowTask[23], 21);
}

struct PageCase {
    const char* name;
    const char* script;
    int firstTask;  // task on the first list row
    int current;
};

class Paging : public ListView, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Paging, ThroughAListLongerThanTheScreen) {
    const PageCase& c = GetParam();
    start(c.script);
    numberedTasks(60);
    ScreenDump screen = run();
    EXPECT_EQ(listView.rowTask[firstRow], c.firstTask);
    EXPECT_EQ(taskList.current, c.current);
    const int row = listView.cursorRow;
    EXPECT_EQ(listView.rowTask[row], c.current);
    EXPECT_EQ(screen.attr(row, descriptionCol + 10), highlight);
    std::string name = "Task " + std::to_string(c.current);
    EXPECT_EQ(cell(screen, row, descriptionCol, int(name.size())), name);
}

// 60 tasks on 21 list rows: the last page starts at task 40.
INSTANTIATE_TEST_SUITE_P(Keys, Paging,
                         ::testing::Values(PageCase{"PgDn", "PgDn", 21, 41},
                                           PageCase{"PgDnTwice", "PgDn PgDn", 40, 60},
                                           PageCase{"PgDnPastTheEnd", "PgDn PgDn PgDn", 40, 60},
                                           PageCase{"PgDnTwicePgUp", "PgDn PgDn PgUp", 20, 20},
                                           PageCase{"PgDnPgUp", "PgDn PgUp", 1, 1},
                                           PageCase{"CtrlEnd", "C-End", 40, 60},
                                           PageCase{"CtrlEndCtrlHome", "C-End C-Home", 1, 1},
                                           PageCase{"PgUpOnTheFirstPage", "PgUp", 1, 1}),
                         caseName<PageCase>);

TEST_F(ListView, PagingCountsOnlyTheShownTasks) {
    // Thirty masters with two sub-tasks each, masters only: a page is 21 masters.
    start("PgDn");
    std::vector<Outline> outline;
    for (int i = 0; i < 30; ++i) {
        outline.push_back({1, "Master"});
        outline.push_back({2, "Sub"});
        outline.push_back({2, "Sub"});
    }
    build(outline);
    settings.displayLevel = 1;
    view::redrawFrom(1);
    ScreenDump screen = run();
    // The last page starts at master 10 (task 28) and ends with master 30 (task 88).
    EXPECT_EQ(listView.rowTask[firstRow], 28);
    EXPECT_EQ(listView.rowTask[23], 88);
    EXPECT_EQ(taskList.current, 88);
    EXPECT_EQ(cell(screen, 23, descriptionCol, 6), "Master");
}

TEST_F(ListView, F5ShowsMasterTasksOnlyAndBack) {
    for (const char* script : {"F5", "F5 F5"}) {
        SCOPED_TRACE(script);
        const bool mastersOnly = std::strcmp(script, "F5") == 0;
        start(script);
        build(
            {{1, "Master one"}, {2, "Sub one"}, {3, "Deeper"}, {1, "Master two"}, {2, "Sub two"}});
        ScreenDump screen = run();
        EXPECT_EQ(settings.displayLevel, mastersOnly ? 1 : 10);
        EXPECT_EQ(cell(screen, firstRow, descriptionCol, 10), "Master one");
        if (mastersOnly) {
            EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 10), "Master two");
            EXPECT_EQ(listView.rowTask[firstRow + 1], 4);
            EXPECT_EQ(listView.rowTask[firstRow + 2], 0);
        } else {
            EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol + 2, 7), "Sub one");
            EXPECT_EQ(listView.rowTask[firstRow + 4], 5);
        }
    }
}

TEST_F(ListView, RedrawAtALowerLevelStartsFromAShownMaster) {
    start("");
    build({{1, "Master one"}, {2, "Sub one"}, {2, "Sub two"}, {1, "Master two"}});
    // The screen starts with a sub-task, and the cursor is on another one.
    view::redrawFrom(2);
    cursorOn(3);
    settings.displayLevel = 1;
    view::redrawAtLevel();
    EXPECT_EQ(settings.displayLevel, 1);
    EXPECT_EQ(listView.rowTask[firstRow], 1);
    EXPECT_EQ(listView.rowTask[firstRow + 1], 4);
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(listView.cursorRow, firstRow);
    ScreenDump screen = currentScreen();
    EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 10), "Master two");
}

TEST_F(ListView, ShowTaskOpensARowForAnInsertedTask) {
    start("");
    numberedTasks(3);
    ASSERT_EQ(core::insertBefore(core::taskAt(2)), CMD_DONE);
    core::setDescription(core::taskAt(2), "Inserted");
    EXPECT_EQ(view::showTask(2), firstRow + 1);
    ScreenDump screen = currentScreen();
    EXPECT_EQ(cell(screen, firstRow + 1, descriptionCol, 8), "Inserted");
    EXPECT_EQ(cell(screen, firstRow + 2, descriptionCol, 6), "Task 2");
    EXPECT_EQ(cell(screen, firstRow + 3, descriptionCol, 6), "Task 3");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(listView.rowTask[firstRow + i], i + 1);
    EXPECT_EQ(listView.rowTask[firstRow + 4], 0);
}

TEST_F(ListView, ShowTaskBelowAFullScreenScrollsUp) {
    start("");
    numberedTasks(21);
    ASSERT_EQ(core::insertAfter(taskList.tail), CMD_DONE);
    core::setDescription(taskList.tail, "Added");
    EXPECT_EQ(view::showTask(22), 23);
    ScreenDump screen = currentScreen();
    EXPECT_EQ(cell(screen, firstRow, descriptionCol, 7), "Task 2 ");
    EXPECT_EQ(cell(screen, 23, descriptionCol, 5), "Added");
    EXPECT_EQ(listView.rowTask[firstRow], 2);
    EXPECT_EQ(listView.rowTask[23], 22);
}

// The mouse.

TEST_F(ListView, ClickMovesTheCursorWithoutMarking) {
    start("click:3,40 \"X\" Enter");
    numberedTasks(3);
    cursorOn(3);
    ScreenDump screen = run();
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(listView.cursorRow, firstRow);
    // The cursor went to the clicked column, inside the text "Task 1".
    EXPECT_STREQ(taskList.head->description, "Task X1");
    for (int row = firstRow; row < firstRow + 3; ++row) {
        EXPECT_FALSE(core::taskAt(row - firstRow + 1)->marked()) << row;
        EXPECT_EQ(screen.attr(row, createdCol), normal) << row;
    }
}

TEST_F(ListView, ClickOnTheAllowColumnEditsAllow) {
    start("click:4,20 \"3\" Enter");
    numberedTasks(3);
    run();
    EXPECT_FLOAT_EQ(core::taskAt(2)->allow, 3.0f);
}

TEST_F(ListView, DoubleClickTogglesTheMark) {
    start("dclick:4,40");
    numberedTasks(3);
    ScreenDump screen = run();
    EXPECT_EQ(taskList.current, 2);
    EXPECT_TRUE(core::taskAt(2)->marked());
    EXPECT_FALSE(core::taskAt(1)->marked());
    EXPECT_EQ(screen.attr(4, assignedCol), highlight);
    EXPECT_EQ(screen.attr(3, assignedCol), normal);
}

TEST_F(ListView, ClickOnTheTitleLineOpensThatMenu) {
    RunResult result = runQuillon("click:0,10");
    ASSERT_EQ(result.status, 0) << result.stderrText;
    EXPECT_TRUE(screenHolds(result.screen, " View "));
    EXPECT_TRUE(screenHolds(result.screen, "Zoom into this task"));
}

struct DragCase {
    const char* name;
    const char* script;
    int markedBefore;  // a task marked before the drag, 0 for none
    std::vector<bool> marks;
    int current;
};

class Drag : public ListView, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, MarksEveryTaskItPasses) {
    const DragCase& c = GetParam();
    start(c.script);
    numberedTasks(5);
    if (c.markedBefore != 0) core::taskAt(c.markedBefore)->setMarked(true);
    ScreenDump screen = run();
    for (int n = 1; n <= 5; ++n) {
        const bool marked = c.marks[size_t(n - 1)];
        EXPECT_EQ(core::taskAt(n)->marked(), marked) << n;
        EXPECT_EQ(screen.attr(firstRow + n - 1, assignedCol) == highlight, marked) << n;
    }
    EXPECT_EQ(taskList.current, c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, Drag,
    ::testing::Values(
        DragCase{"Down", "down:4,40 move:6,40 up:6,40", 0, {false, true, true, true, false}, 4},
        DragCase{
            "Up", "down:6,40 move:5,40 move:4,40 up:4,40", 0, {false, true, true, true, false}, 2},
        // The task where the drag starts is toggled: a marked one is unmarked.
        DragCase{"FromAMarkedTask",
                 "down:3,40 move:4,40 up:4,40",
                 1,
                 {false, true, false, false, false},
                 2},
        // A press and release on one task marks nothing.
        DragCase{
            "PressAndRelease", "down:4,40 up:4,40", 0, {false, false, false, false, false}, 2},
        // A button held still waits for its next change, and the drag goes on after it.
        DragCase{"HeldStillThenMoved",
                 "down:4,40 wait:1 move:6,40 wait:1 up:6,40",
                 0,
                 {false, true, true, true, false},
                 4}),
    caseName<DragCase>);

}  // namespace

namespace {

// F5 from the list goes through the dispatcher: masters only, and back to every level.
TEST_F(ListView, F5ShowsMastersOnlyAndMovesTheCursorOffAHiddenSubTask) {
    start("Down F5");
    build({{1, "Alpha"}, {2, "Beta"}, {2, "Gamma"}, {1, "Delta"}});
    ScreenDump onlyMasters = run();
    EXPECT_EQ(cell(onlyMasters, firstRow, descriptionCol, 5), "Alpha");
    EXPECT_EQ(cell(onlyMasters, firstRow + 1, descriptionCol, 5), "Delta");
    EXPECT_FALSE(screenHolds(onlyMasters, "Beta"));
    EXPECT_EQ(settings.displayLevel, 1);
    EXPECT_EQ(taskList.current, 1);
}

TEST_F(ListView, F5TwiceShowsEveryLevelAgain) {
    start("Down F5 F5");
    build({{1, "Alpha"}, {2, "Beta"}, {2, "Gamma"}, {1, "Delta"}});
    ScreenDump all = run();
    EXPECT_EQ(cell(all, firstRow + 1, descriptionCol + 2, 4), "Beta");
    EXPECT_EQ(cell(all, firstRow + 2, descriptionCol + 2, 5), "Gamma");
    EXPECT_EQ(settings.displayLevel, 10);
}

}  // namespace
