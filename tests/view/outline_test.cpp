// Screen tests of the outline commands: the keys of the Tasks menu played into the list loop and
// the list read back from the headless screen, with the questions they ask on the way.
#include "core/outline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "support/dialog_left_open.h"
#include "support/module_reset.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/listview.h"
#include "view/outlinecmds.h"

namespace {

// An attribute byte keeps the background in the high hex digit and the foreground in the low one,
// so 0x17 turned round gives the inverse 0x71.
constexpr uint8_t normal = 0x17;
constexpr uint8_t inverse = 0x71;  // marked rows, and a task asked about
constexpr uint8_t doneGrey = 0x08;
// Works out to 0x71 | 0x80 = 0xF1. The cell differs from the rest of its inverse field just in the
// top bit, which lets a colour picture pin the cursor to one exact column.
constexpr uint8_t cursorCell = inverse | 0x80;  // blinking
constexpr int firstRow = 3;
// Column of a level-1 description. Each further level shifts the row's text two columns to the
// right, so a level-2 description starts at 37 and a level-3 one at 39.
constexpr int descriptionCol = 35;
constexpr int listWidth = 50;

using Outline = outline::Row;

// Parameterised cases are printed by their names.
template <class Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
    // The comma inside decltype does two jobs. Naming c.name removes this template from overload
    // resolution for types that have no such member, and ending on out makes the return type
    // std::ostream&.
    return out << c.name;
}

// The description shown on a row, with the blanks of its indentation.
std::string described(const ScreenDump& screen, int row, int width = 12) {
    // The slice begins at the level-1 column, so a level-2 description comes back with two leading
    // blanks. A width of 1 therefore gives just the first letter of a level-1 task.
    return screen.row(row).substr(descriptionCol, size_t(width));
}

// Fixture that plays a key script against a prepared outline. A test calls start() with the keys,
// build() to put its own tasks in place of the start-up one, then run() or runLeavingOpen(), which
// work through the keys and return the screen. Marks, times or a cursor row set directly on the
// model belong between build() and run(), because the script is not played before run(). Both
// build() and run() check that the outline's links are still consistent.
class OutlineCommands : public ::testing::Test {
  protected:
    void start(const std::string& script) {
        // The modified flag and the copy options are globals that the commands change, and the
        // tests assert on both. Starting from defaults keeps an earlier test's choices, such as a
        // copy with just the times, out of this one.
        runState = RunState{};
        core::copyOptions = core::CopyOptions{};
        startProgram(script);
    }

    // Replaces the start-up task with an outline; masters follow from the levels. The cursor
    // goes on task `current`.
    void build(const std::vector<Outline>& outline, int current = 1) {
        showOutline(outline, current);
        // An empty text means no fault. Checking here separates a badly built outline from damage
        // done by the command, which run() looks for with the same call. ASSERT leaves build()
        // alone, not the calling test.
        ASSERT_EQ(core::outlineFault(), "");
    }

    // Enters the list loop with CMD_START and reads the screen once the harness stops it. The
    // consistency check after the loop means a test that compares nothing but the picture still
    // fails when a command breaks the links between tasks.
    ScreenDump run() {
        runUntilIdle([] { app::listLoop(CMD_START); });
        EXPECT_EQ(core::outlineFault(), "");
        return currentScreen();
    }

    // For scripts that end while a question or dialog is open, to be read on the screen.
    ScreenDump runLeavingOpen() {
        // Just the lifetime of this object matters, hence maybe_unused. It has to exist for the
        // whole of run(), so it is a named local: an unnamed temporary would be gone before the
        // loop started.
        [[maybe_unused]] LeftOpen leftOpen;
        return run();
    }

    // The first count rows of the list up to the end of the description column, where the
    // created date (today) begins.
    static Picture rows(const ScreenDump& screen, int count) {
        return screen.picture(firstRow, 0, count, listWidth);
    }
    // Their colours: n normal, i inverse (marked, asked about, or the cursor's field), g done,
    // b the cursor's cell.
    static Picture colours(const ScreenDump& screen, int count) {
        return screen.attrPicture(
            firstRow, 0, count, listWidth,
            {{'n', normal}, {'i', inverse}, {'g', doneGrey}, {'b', cursorCell}});
    }

    // Looks for the phrase anywhere on the screen, so the tests do not depend on where a message
    // box is placed.
    static bool holds(const ScreenDump& screen, const std::string& text) {
        return screen.text().find(text) != std::string::npos;
    }
};

// Shared by the deletion tests. Master is task 2 and so sits on row firstRow + 1 = 4, with its
// sub-tasks as tasks 3 and 4.
const std::vector<Outline> masterWithTwo = {
    {1, "Before"}, {1, "Master"}, {2, "Sub one"}, {2, "Sub two"}, {1, "After"}};

// The script ends with the first question unanswered. At that moment the edit line on row 1 names
// the task, and its list row is inverse over the full width although it was never marked, while
// the row above keeps its normal colour.
TEST_F(OutlineCommands, DeletingAMasterAsksWithTheTaskHighlighted) {
    start("C-Del");
    build(masterWithTwo, 2);
    view::viewState.cursorRow = firstRow + 1;
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, "This task has subtasks, proceed?"));
    EXPECT_EQ(screen.picture(1, 0, 1, 80), picture("This Task is: Master"));
    EXPECT_EQ(colours(screen, 2), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii)"));
}

// One set of answers to the deletion questions for masterWithTwo, with the list it should leave.
struct DeleteCase {
    const char* name;
    const char* script;
    const char* rows;  // the list's first rows afterwards
    // Tasks left afterwards. It also tells whether the list should count as modified: the outline
    // starts with five tasks, so 5 means that nothing was deleted.
    int count;
};

// Joins the screen fixture with GoogleTest's parameter interface, so that a TEST_P body can call
// start() and build() as well as GetParam().
class DeleteMaster : public OutlineCommands, public ::testing::WithParamInterface<DeleteCase> {};

// The first answer decides whether to go on at all, the second what happens to the sub-tasks. Yes
// and yes removes Master with both of them, 5 - 3 = 2 tasks. Yes and no removes Master alone, and
// the two rise to level 1, leaving 4. Esc at the second question counts as a cancel, not as a no:
// all five tasks stay and the list is not modified.
TEST_P(DeleteMaster, YesRemovesTheGroupNoPromotesIt) {
    const DeleteCase& c = GetParam();
    start(c.script);
    build(masterWithTwo, 2);
    view::viewState.cursorRow = firstRow + 1;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 5), picture(c.rows));
    EXPECT_EQ(taskList.count, c.count);
    EXPECT_EQ(runState.modified, c.count != 5);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteMaster,
    ::testing::Values(
        DeleteCase{"YesToBoth", "C-Del \"y\" \"y\"", R"(
A                               0  Before
A                               0  After


)", 2},
        DeleteCase{"YesThenNo", "C-Del \"y\" \"n\"", R"(
A                               0  Before
A                               0  Sub one
A                               0  Sub two
A                               0  After
)", 4},
        DeleteCase{"YesThenEsc", "C-Del \"y\" Esc", R"(
A                               0  Before
A +                             0  Master
                                  0  Sub one
                                  0  Sub two
A                               0  After)", 5},
        DeleteCase{"No", "C-Del \"n\"", R"(
A                               0  Before
A +                             0  Master
                                  0  Sub one
                                  0  Sub two
A                               0  After)", 5}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(OutlineCommands, DeletingTheLastSubtaskClearsTheMastersPlus) {
    // One answer is enough here, since a task without sub-tasks is not asked about a group. The
    // picture taken before run() shows the outline as build() drew it, with the plus still there,
    // so the second picture proves that the deletion removed it.
    start("C-Del \"y\"");
    build({{1, "Master"}, {2, "Only sub"}, {1, "Next"}}, 2);
    view::viewState.cursorRow = firstRow + 1;
    EXPECT_EQ(rows(currentScreen(), 3), picture(R"(
A +                             0  Master
                                  0  Only sub
A                               0  Next)"));
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 3), picture(R"(
A                               0  Master
A                               0  Next
)"));
}

// Task 3 is deleted from row 5. Four becomes task 3 and moves up to that row, and row 6 no longer
// holds a task, which rowTask shows as 0. The cursor does not stay on the row that closed up: it
// goes to row 4, task 2.
TEST_F(OutlineCommands, DeletingAPlainTaskClosesItsRowAndKeepsTheCursorAbove) {
    start("C-Del \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}}, 3);
    view::viewState.cursorRow = firstRow + 2;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), picture(R"(
A                               0  One
A                               0  Two
A                               0  Four
)"));
    // Checks the row-to-task table as well as the picture, because a stale entry would send the
    // next key to the wrong task while the screen still looked right.
    EXPECT_EQ(listView.rowTask[firstRow + 2], 3);
    EXPECT_EQ(listView.rowTask[firstRow + 3], 0);
    EXPECT_EQ(listView.cursorRow, firstRow + 1);
    EXPECT_EQ(taskList.current, 2);
}

// The marks decide what is deleted, not the cursor, which is on One throughout. A refused task
// loses its mark too, so none is left at the end; the first row is inverse just in the cursor's
// field, not from column 0.
TEST_F(OutlineCommands, DeletingMarkedTasksAsksAboutEachInTurn) {
    // No keeps One and unmarks it; Yes deletes Three.
    start("C-Del \"n\" \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}});
    core::taskAt(1)->setMarked(true);
    core::taskAt(3)->setMarked(true);
    // The marks were set on the tasks directly, behind the view's back, so the list is drawn again
    // to show them before the script runs.
    view::redrawFrom(1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), picture(R"(
A                               0  One
A                               0  Two
A                               0  Four
)"));
    EXPECT_EQ(colours(screen, 4), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbiiiiiiiiiiiiii
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn)"));
    EXPECT_FALSE(core::anyMarked());
}

// With no marks the command takes the cursor's task itself, and the task directly above becomes
// its master. The script holds no answers: for neighbours the command asks nothing. Four gets the
// plus and Five moves in by two columns.
TEST_F(OutlineCommands, MakeSubordinateWithNothingMarkedGoesUnderTheTaskAbove) {
    start("M-S-Right");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}, {1, "Five"}}, 5);
    view::viewState.cursorRow = firstRow + 4;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 5), picture(R"(
A                               0  One
A                               0  Two
A                               0  Three
A +                             0  Four
                                  0  Five)"));
    EXPECT_EQ(core::taskAt(5)->master, core::taskAt(4));
    EXPECT_TRUE(runState.modified);
}

// Task Two lies between the two ends, so the command asks first. This test stops at the question
// about the subordinate, where Three is the highlighted row and One, the future master, is still
// in its normal colour.
TEST_F(OutlineCommands, MakeSubordinateOfATaskFurtherOffAsksAboutBothEnds) {
    // Three is marked; the cursor's task One becomes its master.
    start("M-S-Right");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}});
    core::taskAt(3)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, "This task is subordinate?"));
    EXPECT_EQ(screen.picture(1, 0, 1, 80), picture("This Task is: Three"));
    EXPECT_EQ(colours(screen, 3), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii)"));
}

// The first yes confirms Three as the subordinate, the second One as the master. Three is then
// moved past Two to stand right below One, since a sub-task has to follow its master in the list.
TEST_F(OutlineCommands, MakeSubordinateOfATaskFurtherOffMovesItUnderItsMaster) {
    start("M-S-Right \"y\" \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}});
    core::taskAt(3)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 3), picture(R"(
A +                             0  One
                                  0  Three
A                               0  Two)"));
    // The cursor stays on One.
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(listView.cursorRow, firstRow);
}

// An outline, the position of the sub-task to promote, counted from 1, and the picture expected
// after the key.
struct PromoteCase {
    const char* name;
    std::vector<Outline> outline;
    int current;
    const char* rows;  // the list afterwards
};

class PromoteKey : public OutlineCommands, public ::testing::WithParamInterface<PromoteCase> {};

// A master's group is the run of deeper tasks below it. If First rose to level 1 where it stood,
// Second would fall into its group, so First moves below Second. An only sub-task has nobody
// behind it and keeps its place, and its former master loses the plus.
TEST_P(PromoteKey, TakesTheTaskOutOfItsMastersGroup) {
    const PromoteCase& c = GetParam();
    start("M-S-Left");
    build(c.outline, c.current);
    // Task 1 is on firstRow, so task 2 gives 3 + 2 - 1 = 4. The cursor row has to agree with the
    // current task given to build().
    view::viewState.cursorRow = int16_t(firstRow + c.current - 1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, int(c.outline.size())), picture(c.rows));
    EXPECT_TRUE(runState.modified);
    // The cursor stays on the promoted task.
    EXPECT_STREQ(core::taskAt(taskList.current)->description,
                 c.outline[size_t(c.current - 1)].description);
    // After a move the current task number, the cursor row and the row table have to name the same
    // task. Comparing the description as well shows that it is the promoted task and not the one
    // that took its old place.
    EXPECT_EQ(listView.rowTask[listView.cursorRow], taskList.current);
}

// The lambda turns each case's name into the end of the test's name. GoogleTest wants these to be
// unique and free of blanks and punctuation, which is why they are written as one word.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoteKey,
    ::testing::Values(PromoteCase{"FirstOfTwoMovesBelowTheSecond",
                                  {{1, "Master"}, {2, "First"}, {2, "Second"}, {1, "Next"}},
                                  2,
                                  R"(
A +                             0  Master
                                  0  Second
A                               0  First
A                               0  Next)"},
                      PromoteCase{"TheOnlyOneStaysAndThePlusGoes",
                                  {{1, "Master"}, {2, "Only"}, {1, "Next"}},
                                  2,
                                  R"(
A                               0  Master
A                               0  Only
A                               0  Next)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The moved tasks come out in reverse: A, B, X, T becomes X, B, A, T. The last marked task ends up
// furthest from the target. The move also clears the marks, and the cursor follows T by task, not
// by row.
TEST_F(OutlineCommands, MarkedAAndBMovedBeforeTGiveBAT) {
    // F7 marks A, Down, F7 marks B, Down Down to T, Ctrl+F5 moves.
    start("F7 Down F7 Down Down C-F5");
    build({{1, "A"}, {1, "B"}, {1, "X"}, {1, "T"}});
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), picture(R"(
A                               0  X
A                               0  B
A                               0  A
A                               0  T)"));
    EXPECT_EQ(colours(screen, 4), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbiiiiiiiiiiiiii)"));
    // The cursor stays on T.
    EXPECT_EQ(described(screen, listView.cursorRow, 1), "T");
    EXPECT_FALSE(core::anyMarked());
}

// The target, Two, lies inside the group that would be moved, so there is no place to move it to.
// The order stays as it was, but the mark on Master is still taken away: its row is normal from
// column 0 on.
TEST_F(OutlineCommands, AMasterMovedIntoItsOwnGroupStaysWhereItIs) {
    start("F7 Down Down C-F5");
    build({{1, "Master"}, {2, "One"}, {2, "Two"}, {1, "Next"}});
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), picture(R"(
A +                             0  Master
                                  0  One
                                  0  Two
A                               0  Next)"));
    EXPECT_EQ(colours(screen, 4), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbiiiiiiiiiiii
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn)"));
}

// Both commands act on marked tasks and do not fall back to the cursor's task as Make subordinate
// does. The fixture is started afresh for each key, as the message of the pass before is left
// open.
TEST_F(OutlineCommands, CopyAndMoveWithNothingMarkedSaySo) {
    for (const char* key : {"S-F5", "C-F5"}) {
        SCOPED_TRACE(key);
        start(key);
        build({{1, "One"}});
        ScreenDump screen = runLeavingOpen();
        EXPECT_TRUE(holds(screen, "Please mark task to be"));
    }
}

// The picture covers the whole dialog, 11 rows of 44 columns from row 7, column 18. Each option
// shows as chosen because start() has put the copy options back to their defaults.
TEST_F(OutlineCommands, CopyOptionsWarnsThatTheTargetIsOverwritten) {
    start("F7 Down S-F5");
    build({{1, "Source"}, {1, "Target"}});
    ScreenDump screen = runLeavingOpen();
    EXPECT_EQ(screen.picture(7, 18, 11, 44), picture(R"(
┌───────────── Copy Options ───────────────┐
│                                          │
│ WARNING: Will overwrite the target task. │
│        (•) Description(s)                │
│        (•) Assignment(s)                 │
│        (•) Copy all dates                │
│        (•) Time(s)                       │
│        (•) Priorities(s)                 │
├──────────────────────────────────────────┤
│    [Accept]    [Cancel]       [ Help ]   │
└──────────────────────────────────────────┘)"));
}

// The keys walk down the five options: Space turns off the description, Down Space the assignment,
// Down Space the dates, Down Down passes over the times, and Space turns off the priorities before
// Enter accepts.
TEST_F(OutlineCommands, CopyWithOnlyTimesCopiesAllowAndCompleted) {
    // Every option but Time(s) is turned off in the dialog.
    start("F7 Down S-F5 Space Down Space Down Space Down Down Space Enter");
    build({{1, "Source"}, {1, "Target"}});
    Task* source = core::taskAt(1);
    source->allow = 4.5f;
    source->completed = 1.0f;
    source->setAbc(3);
    source->number = 9;
    ScreenDump screen = run();
    Task* target = core::taskAt(2);
    // The times arrive, and the list shows 4.5 - 1.0 = 3.5 left on both rows. The source's letter,
    // 3 shown as C, and its number 9 do not: the target keeps A and 0.
    EXPECT_EQ(target->allow, 4.5f);
    EXPECT_EQ(target->completed, 1.0f);
    EXPECT_STREQ(target->description, "Target");
    EXPECT_EQ(target->abc(), 1);
    EXPECT_EQ(target->number, 0);
    EXPECT_EQ(rows(screen, 2), picture(R"(
C                  4.5 1.0 3.5  9  Source
A                  4.5 1.0 3.5  0  Target)"));
    // The options keep what was chosen for the next copy.
    EXPECT_EQ(core::copyOptions.copyDescription, 0);
    EXPECT_EQ(core::copyOptions.copyTimes, 1);
}

// Space has already switched the description off inside the dialog when Esc leaves it. The dialog
// must therefore not write to core::copyOptions until it is accepted, or the next copy would
// silently start without the description.
TEST_F(OutlineCommands, CancelledCopyOptionsCopyNothingAndKeepTheOptions) {
    start("F7 Down S-F5 Space Esc");
    build({{1, "Source"}, {1, "Target"}});
    run();
    EXPECT_STREQ(core::taskAt(2)->description, "Target");
    EXPECT_EQ(core::copyOptions.copyDescription, 1);
}

// Each insert works from the task the one before left current: New goes above One, Under below New
// at the same level, and Sub one level deeper below Under. The cursor ends on Sub, task 3.
TEST_F(OutlineCommands, InsertAboveUnderAndAddSubtask) {
    // Ctrl+Ins above One; Ctrl+Down under it; Ctrl+A a sub-task of that.
    start("C-Ins \"New\" C-Down \"Under\" C-a \"Sub\" Enter");
    build({{1, "One"}, {1, "Two"}});
    ScreenDump screen = run();
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "New"}, {1, "Under"}, {2, "Sub"}, {1, "One"}, {1, "Two"}};
    ASSERT_EQ(taskList.count, 5);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(core::taskAt(n)->level, expected[size_t(n - 1)].first);
        // The expected text is a std::string, so this compares characters; two plain char pointers
        // would be compared by address. As nothing is hidden, task n must also stand on row
        // firstRow + n - 1.
        EXPECT_EQ(core::taskAt(n)->description, expected[size_t(n - 1)].second);
        EXPECT_EQ(listView.rowTask[firstRow + n - 1], n);
    }
    EXPECT_EQ(rows(screen, 5), picture(R"(
A                               0  New
A +                             0  Under
                                  0  Sub
A                               0  One
A                               0  Two)"));
    EXPECT_EQ(taskList.current, 3);
}

TEST_F(OutlineCommands, AddSubtaskBelowTheDisplayLevelShowsItsLevel) {
    start("C-a");
    build({{1, "One"}, {1, "Two"}});
    // Set after build(), so that the list opens with level 1 as the deepest level shown. The new
    // sub-task is at level 2 and would be invisible to the user who is about to type into it, so
    // the command raises the setting to 2.
    settings.displayLevel = 1;
    ScreenDump screen = run();
    EXPECT_EQ(settings.displayLevel, 2);
    EXPECT_EQ(rows(screen, 3), picture(R"(
A +                             0  One
                                  0  _
A                               0  Two)"));
    EXPECT_EQ(listView.rowTask[firstRow + 1], 2);
    EXPECT_EQ(core::taskAt(2)->level, 2);
    EXPECT_EQ(taskList.current, 2);
}

TEST_F(OutlineCommands, F7MarksAndUnmarksAndTheMenuFollows) {
    start("F7 M-t");
    build({{1, "One"}, {1, "Two"}});
    ScreenDump screen = runLeavingOpen();
    // Column 75 lies outside the cursor's field, which is inverse in any case, so an inverse cell
    // here can come only from the mark.
    EXPECT_EQ(screen.attr(firstRow, 75), inverse);
    // "Unmark tasks" is no longer grey in the Tasks menu.
    const int unmarkRow = 7;
    // Keeps just the foreground digit: a grey item, 0x78, gives 0x08, an enabled one, 0x70, gives
    // 0. Testing that digit leaves the background out of it.
    EXPECT_NE(screen.attr(unmarkRow, 8) & 0x0F, 0x08);
}

// Four times Shift+Tab leads from the description back to the allowed time. Typing 6 there updates
// Middle at once, but Top stays at 0: the automatic sum goes up one level and no further.
TEST_F(OutlineCommands, AutoRecomputesOnlyTheDirectMaster) {
    // Allow of the level-3 task: its level-2 master follows, the top master does not.
    start("S-Tab S-Tab S-Tab S-Tab \"6\" Enter");
    build({{1, "Top"}, {2, "Middle"}, {3, "Deep"}}, 3);
    view::viewState.cursorRow = firstRow + 2;
    ScreenDump screen = run();
    EXPECT_EQ(core::taskAt(3)->allow, 6.0f);
    EXPECT_EQ(core::taskAt(2)->allow, 6.0f);
    EXPECT_EQ(core::taskAt(1)->allow, 0.0f);
    EXPECT_EQ(rows(screen, 3), picture(R"(
A +                             0  Top
    +                6.0     6.0  0  Middle
                       6.0 _   6.0  0  Deep)"));
}

// Times travel upwards and the priority letter downwards. The 2.5 set on Deep reaches Middle and,
// through it, Top, while the C set on Top reaches Deep. Other has no sub-tasks and stays as it
// was.
TEST_F(OutlineCommands, CalculateRecomputesEveryMaster) {
    start("F6");
    build({{1, "Top"}, {2, "Middle"}, {3, "Deep"}, {1, "Other"}});
    core::taskAt(3)->allow = 2.5f;
    core::taskAt(1)->setAbc(3);
    ScreenDump screen = run();
    EXPECT_EQ(core::taskAt(1)->allow, 2.5f);
    EXPECT_EQ(core::taskAt(3)->abc(), 3);
    EXPECT_EQ(rows(screen, 4), picture(R"(
C +                2.5     2.5  0  Top
    +                2.5     2.5  0  Middle
                       2.5     2.5  0  Deep
A                               0  Other)"));
}

// The first Ctrl+D marks Master done and, after the yes, Sub with it. The second takes back Master
// alone, clearing its date, and asks nothing; Sub stays done and grey. The two directions are not
// mirror images.
TEST_F(OutlineCommands, CtrlDTwiceOnAMaster) {
    start("C-d \"y\" C-d");
    build({{1, "Master"}, {2, "Sub"}, {1, "Other"}});
    ScreenDump screen = run();
    EXPECT_FALSE(core::taskAt(1)->done());
    EXPECT_TRUE(core::taskAt(1)->doneDate.empty());
    EXPECT_TRUE(core::taskAt(2)->done());
    EXPECT_EQ(colours(screen, 3), picture(R"(
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbiiiiiiiiiiiiii
gggggggggggggggggggggggggggggggggggggggggggggggggg
nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn)"));
}

// The question concerns the sub-tasks alone: Master is already done and carries today's date while
// the question is still open, whatever the answer will be.
TEST_F(OutlineCommands, CtrlDOnAMasterOffersToMarkItsGroup) {
    start("C-d");
    build({{1, "Master"}, {2, "Sub"}});
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, "Mark all sub-tasks as done?"));
    EXPECT_TRUE(core::taskAt(1)->done());
    EXPECT_EQ(core::taskAt(1)->doneDate, dates::today());
}

// New tasks hold one blank in their texts and 0 as numbered priority until something is typed;
// the first character typed replaces them, wherever the cursor stood in the column before.
TEST_F(OutlineCommands, TheFirstCharacterTypedReplacesANewTasksPlaceholder) {
    // Does without build(), since the subject is tasks as the program creates them. The script
    // starts on the start-up task, and each Down from the last task adds a new one, which makes
    // three. The number typed after Shift+Tab lands in a column entered with the cursor well to
    // the right.
    start("\"Alpha\" Down \"Beta\" Down \"Gamma\" S-Tab \"5\" Enter");
    ScreenDump screen = run();
    ASSERT_EQ(taskList.count, 3);
    EXPECT_STREQ(core::taskAt(1)->description, "Alpha");
    EXPECT_STREQ(core::taskAt(2)->description, "Beta");
    EXPECT_STREQ(core::taskAt(3)->description, "Gamma");
    EXPECT_EQ(core::taskAt(3)->number, 5);
    EXPECT_EQ(rows(screen, 3), picture(R"(
A                               0  Alpha
A                               0  Beta
A                               5  Gamma)"));
    // An untouched text keeps its blank.
    EXPECT_STREQ(core::taskAt(3)->assignedTo, " ");
}

TEST_F(OutlineCommands, AFullListRefusesEveryInsertAndSaysSo) {
    for (const char* key : {"C-Ins", "C-Down", "C-a"}) {
        SCOPED_TRACE(key);
        start(key);
        while (taskList.count < maxTasks) {
            // Fills the list through the model. The assertion also ends the loop: if a task could
            // not be added, the count would never reach maxTasks.
            ASSERT_TRUE(core::appendTask());
            core::initTask(taskList.tail);
        }
        view::redrawFrom(1);
        ScreenDump screen = runLeavingOpen();
        EXPECT_EQ(taskList.count, maxTasks);
        EXPECT_TRUE(holds(screen, "The list is full."));
        EXPECT_EQ(core::outlineFault(), "");
    }
}

// Make subordinate on many marked tasks, some of them and the master off the screen: the screen
// behind every question it asks, and the list it leaves. Each screen is read by running the
// command again on the same outline with one answer more, until it asks nothing further.
class SubordinateScreens : public OutlineCommands {
  protected:
    // The texts digest() searches for, in the order they would be joined if more than one were on
    // the screen.
    static constexpr const char* questions[] = {
        "Subtask on another screen?", "This task is subordinate?", "Master on another screen?",
        "This task is Master?"};

    // One line per screen: the question, the edit line, then a word per list row: its
    // description with a dot per blank of indentation, "+" for a master, "*" when inverse; "-"
    // for an empty row, "#" for a row under the question's box.
    static std::string digest(const ScreenDump& screen) {
        // Builds one line that can be compared as text: the question, the edit line, then 21 words
        // for rows 3 to 23. Five of them lie above the box, seven are "#" and nine lie below it.
        // The box rows are blanked out even when no question is open, so the lines keep the same
        // shape.
        std::string line;
        for (const char* question : questions) {
            if (holds(screen, question)) line += question;
        }
        if (line.empty()) line = "(no question)";
        line += " | " + screen.picture(1, 0, 1, 80).text + " |";
        for (int row = firstRow; row < firstRow + 21; ++row) {
            std::string word = "#";
            if (row < boxTop || row > boxBottom) {
                const std::string text = screen.row(row);
                // The cases name their tasks t1, t2 and so on, so a blank followed by t finds the
                // description. The search starts one column early to catch the blank before a
                // level-1 text. At level 2 that blank is in column 36, giving 36 + 1 - 35 = 2
                // dots.
                const size_t at = text.find(" t", descriptionCol - 1);
                if (at == std::string::npos) {
                    word = "-";
                } else {
                    word = std::string(at + 1 - descriptionCol, '.');
                    word += text.substr(at + 1, text.find(' ', at + 1) - at - 1);
                }
                // Column 2 holds the plus of a level-1 master; deeper masters have theirs further
                // right. So "+" appears here for level 1 alone: t5 prints as "....t5" even though
                // t6 is below it. shape() does show the deeper masters.
                if (text.size() > 2 && text[2] == '+') word += '+';
                // Column 0 is outside the cursor's field, so the star means a marked row or a task
                // asked about, not merely the cursor's row.
                if (screen.attr(row, 0) == inverse) word += '*';
            }
            line += ' ' + word;
        }
        return line;
    }
    static constexpr int boxTop = 8, boxBottom = 14;  // with its shadow

    // The outline as levels and descriptions, "+" for masters and "*" for marks.
    static std::string shape() {
        // Follows the links from the head, so it also covers tasks that are off the screen. One
        // dash per level below the first: "--t5+" is t5 at level 3 with a sub-task. A blank
        // follows each task, so the expected text ends in one.
        std::string out;
        for (const Task* t = taskList.head; t != nullptr; t = t->next) {
            out += std::string(size_t(t->level - 1), '-') + t->description;
            if (t->hasSubtasks()) out += '+';
            if (t->marked()) out += '*';
            out += ' ';
        }
        return out;
    }
};

// An outline with marks, and the full dialogue expected from one Make subordinate when each
// question is answered yes. Task numbers count from 1 in list order and refer to the outline
// before the command.
struct SubordinateCase {
    const char* name;
    std::vector<int> levels;  // tasks t1, t2, ... at these levels
    std::vector<int> marked;
    int master;           // the cursor's task
    int firstShown;       // the task on the first list row
    const char* screens;  // one line per screen, as digest gives it
    const char* outline;
};

class MarkedSubordinate : public SubordinateScreens,
                          public ::testing::WithParamInterface<SubordinateCase> {};

// Replays the command from the beginning with 0, 1, 2 ... yes answers, and each pass adds the
// screen it stopped at. The pass that stops without a question ends the loop, so the list checked
// afterwards is the one left with all questions answered.
TEST_P(MarkedSubordinate, AsksOnTheSameScreensAndLeavesTheSameList) {
    const SubordinateCase& c = GetParam();
    std::vector<Outline> outline;
    std::vector<std::string> names;
    for (size_t i = 0; i < c.levels.size(); ++i)
        names.push_back("t" + std::to_string(i + 1));
    // A second loop on purpose. The outline keeps bare pointers into the strings of names, and a
    // push_back that reallocates the vector could move them, so names has to be complete first and
    // outlive the passes below.
    for (size_t i = 0; i < c.levels.size(); ++i)
        outline.push_back({c.levels[i], names[i].c_str()});
    std::string screens;
    for (int answers = 0;; ++answers) {
        // Stops a command that never finishes asking. Both cases need 18 answers and so produce 19
        // screens.
        ASSERT_LT(answers, 60) << "the command keeps asking";
        std::string script = "M-S-Right";
        for (int i = 0; i < answers; ++i)
            script += " \"y\"";
        // The run before left its question open.
        resetModuleState();
        start(script);
        build(outline, c.master);
        for (int n : c.marked)
            core::taskAt(n)->setMarked(true);
        view::redrawFrom(c.firstShown);
        taskList.current = int16_t(c.master);
        // The row may lie below the visible list. With master 30 and task 1 on top it is 3 + 30 -
        // 1 = 32, past the last list row read, 23, which is how the first case starts with its
        // master off the screen.
        view::viewState.cursorRow = int16_t(firstRow + c.master - c.firstShown);
        const ScreenDump screen = runLeavingOpen();
        screens += digest(screen) + "\n";
        // rfind with position 0 tests whether the line begins with the text. The line was added
        // before this check, so the screen without a question is the last one in the expected
        // text.
        if (digest(screen).rfind("(no question)", 0) == 0) break;
    }
    // The expected screens open with a line break, as pictures do.
    EXPECT_EQ("\n" + screens, c.screens);
    EXPECT_EQ(shape(), c.outline);
    EXPECT_TRUE(runState.modified);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outlines, MarkedSubordinate,
    ::testing::Values(
        SubordinateCase{"MasterOffTheScreen",
            {1, 1, 1, 2, 2, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 1},
            {3, 6, 9, 25, 26, 33, 34}, 30, 1,
            R"(
This task is subordinate? | This Task is: t3 | t1 t2 t3+* ..t4 ..t5 # # # # # # # ..t13 t14 t15 t16 t17 t18 t19 t20 t21
Master on another screen? |  | t1 t2 t3+ ..t4 ..t5 # # # # # # # ..t13 t14 t15 t16 t17 t18 t19 t20 t21
This task is Master? | This Task is: t30 | t30* t31+ ..t32 t33* t34* # # # # # # # - - - - - - - - -
Subtask on another screen? |  | t30+ ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
This task is subordinate? | This Task is: t9 | ..t9* t10 t11 t12+ ..t13 # # # # # # # t21 t22 t23 t24+ ..t25* ..t26* t27 t28 t29
Master on another screen? |  | ..t9 t10 t11 t12+ ..t13 # # # # # # # t21 t22 t23 t24+ ..t25* ..t26* t27 t28 t29
This task is Master? | This Task is: t30 | t30+* ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
Subtask on another screen? |  | t30+ ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
This task is subordinate? | This Task is: t25 | ..t25* ..t26* t27 t28 t29 # # # # # # # ..t32 t33* t34* - - - - - -
This task is Master? | This Task is: t30 | ..t25 ..t26* t27 t28 t29 # # # # # # # ..t32 t33* t34* - - - - - -
Subtask on another screen? |  | ..t25 t31+ ..t32 t33* t34* # # # # # # # - - - - - - - - -
This task is subordinate? | This Task is: t26 | ..t26* t27 t28 t29 t30+ # # # # # # # ..t32 t33* t34* - - - - - -
This task is Master? | This Task is: t30 | ..t26 t27 t28 t29 t30+* # # # # # # # ..t32 t33* t34* - - - - - -
This task is subordinate? | This Task is: t33 | ..t26 t31+ ..t32 t33* t34* # # # # # # # - - - - - - - - -
Master on another screen? |  | ..t26 t31+ ..t32 t33 t34* # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t30 | t30+* ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
This task is subordinate? | This Task is: t34 | t30+ ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t30 | t30+* ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
(no question) | Description: t30 | t30+ ..t3 ....t4 ....t5 ......t6 # # # # # # # - - - - - - - - -
)",
            "t1 t2 t7 t8 t10 t11 t12+ -t13 t14 t15 t16 t17 t18 t19 t20 t21 t22 t23 t24 t27 t28 t29 t30+ -t3+ --t4 --t5+ ---t6 -t9 -t25 -t26 -t33 -t34 t31+ -t32 "},
        SubordinateCase{"MarksBelowTheScreen",
            {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 2, 1, 1},
            {4, 23, 28, 29, 30}, 2, 1,
            R"(
This task is subordinate? | This Task is: t4 | t1 t2+ ..t3 t4* t5 # # # # # # # t13 t14 t15 t16 t17 t18 t19 t20 t21
This task is Master? | This Task is: t2 | t1 t2+* ..t3 t4 t5 # # # # # # # t13 t14 t15 t16 t17 t18 t19 t20 t21
Subtask on another screen? |  | t1 t2+ ..t3 ..t4 t5 # # # # # # # t13 t14 t15 t16 t17 t18 t19 t20 t21
This task is subordinate? | This Task is: t23 | t23+* ..t24 ....t25 t26 t27+ # # # # # # # - - - - - - - - -
Master on another screen? |  | t23+ ..t24 ....t25 t26 t27+ # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t2 | t2+* ..t3 ..t4 t5 t6 # # # # # # # t14 t15 t16 t17 t18 t19 t20 t21 t22
Subtask on another screen? |  | t2+ ..t3 ..t4 ..t23 ....t24 # # # # # # # t11 t12 t13 t14 t15 t16 t17 t18 t19
This task is subordinate? | This Task is: t28 | ..t28* t29* t30* - - # # # # # # # - - - - - - - - -
Master on another screen? |  | ..t28 t29* t30* - - # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t2 | t2+* ..t3 ..t4 ..t23 ....t24 # # # # # # # t11 t12 t13 t14 t15 t16 t17 t18 t19
Subtask on another screen? |  | t2+ ..t3 ..t4 ..t23 ....t24 # # # # # # # t10 t11 t12 t13 t14 t15 t16 t17 t18
This task is subordinate? | This Task is: t29 | t29* t30* - - - # # # # # # # - - - - - - - - -
Master on another screen? |  | t29 t30* - - - # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t2 | t2+* ..t3 ..t4 ..t23 ....t24 # # # # # # # t10 t11 t12 t13 t14 t15 t16 t17 t18
Subtask on another screen? |  | t2+ ..t3 ..t4 ..t23 ....t24 # # # # # # # t9 t10 t11 t12 t13 t14 t15 t16 t17
This task is subordinate? | This Task is: t30 | t30* - - - - # # # # # # # - - - - - - - - -
Master on another screen? |  | t30 - - - - # # # # # # # - - - - - - - - -
This task is Master? | This Task is: t2 | t2+* ..t3 ..t4 ..t23 ....t24 # # # # # # # t9 t10 t11 t12 t13 t14 t15 t16 t17
(no question) | Description: t2 | t2+ ..t3 ..t4 ..t23 ....t24 # # # # # # # t8 t9 t10 t11 t12 t13 t14 t15 t16
)",
            "t1 t2+ -t3 -t4 -t23+ --t24+ ---t25 -t28 -t29 -t30 t5 t6 t7 t8 t9 t10 t11 t12 t13 t14 t15 t16 t17 t18 t19 t20 t21 t22 t26 t27 "}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
