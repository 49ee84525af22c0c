// Screen tests of the outline commands: the keys of the Tasks menu played into the list loop and
// the list read back from the headless screen, with the questions they ask on the way.
#include "core/outline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/listview.h"
#include "view/listviewstate.h"
#include "view/outlinecmds.h"

namespace {

constexpr uint8_t normal = 0x17;
constexpr uint8_t inverse = 0x71;  // marked rows, and a task asked about
constexpr uint8_t doneGrey = 0x08;
constexpr int firstRow = 3;
constexpr int hasSubCol = 2, allowCol = 19, descriptionCol = 35;

using Outline = outline::Row;

// Parameterised cases are printed by their names.
template <class Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
    return out << c.name;
}

// The description shown on a row, with the blanks of its indentation.
std::string described(const ScreenDump& screen, int row, int width = 12) {
    return screen.row(row).substr(descriptionCol, size_t(width));
}

class OutlineCommands : public ::testing::Test {
  protected:
    void start(const std::string& script) {
        runState = RunState{};
        core::copyOptions = core::CopyOptions{};
        startProgram(script);
    }

    // Replaces the start-up task with an outline; masters follow from the levels. The cursor
    // goes on task `current`.
    void build(const std::vector<Outline>& outline, int current = 1) {
        showOutline(outline, current);
        ASSERT_EQ(core::outlineFault(), "");
    }

    ScreenDump run() {
        runUntilIdle([] { app::listLoop(CMD_START); });
        EXPECT_EQ(core::outlineFault(), "");
        return currentScreen();
    }

    // For scripts that end while a question or dialog is open, to be read on the screen.
    ScreenDump runLeavingOpen() {
        [[maybe_unused]] LeftOpen leftOpen;
        return run();
    }

    // The descriptions of the list rows from the first on, each with its indentation.
    static std::vector<std::string> rows(const ScreenDump& screen, int count) {
        std::vector<std::string> out;
        for (int row = firstRow; row < firstRow + count; ++row) {
            std::string text = described(screen, row, 14);
            out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return out;
    }

    static bool holds(const ScreenDump& screen, const std::string& text) {
        return screen.text().find(text) != std::string::npos;
    }
};

const std::vector<Outline> masterWithTwo = {
    {1, "Before"}, {1, "Master"}, {2, "Sub one"}, {2, "Sub two"}, {1, "After"}};

TEST_F(OutlineCommands, DeletingAMasterAsksWithTheTaskHighlighted) {
    start("C-Del");
    build(masterWithTwo, 2);
    view::viewState.cursorRow = firstRow + 1;
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, "This task has subtasks, proceed?"));
    EXPECT_EQ(screen.row(1).substr(0, 20), "This Task is: Master");
    EXPECT_EQ(screen.attr(firstRow + 1, descriptionCol), inverse);
    EXPECT_EQ(screen.attr(firstRow, descriptionCol), normal);
}

struct DeleteCase {
    const char* name;
    const char* script;
    std::vector<std::string> rows;
    int count;
};

class DeleteMaster : public OutlineCommands, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteMaster, YesRemovesTheGroupNoPromotesIt) {
    const DeleteCase& c = GetParam();
    start(c.script);
    build(masterWithTwo, 2);
    view::viewState.cursorRow = firstRow + 1;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, int(c.rows.size())), c.rows);
    EXPECT_EQ(taskList.count, c.count);
    EXPECT_EQ(runState.modified, c.count != 5);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteMaster,
    ::testing::Values(
        DeleteCase{"YesToBoth", "C-Del \"y\" \"y\"", {"Before", "After", ""}, 2},
        DeleteCase{"YesThenNo", "C-Del \"y\" \"n\"", {"Before", "Sub one", "Sub two", "After"}, 4},
        DeleteCase{"YesThenEsc", "C-Del \"y\" Esc", {"Before", "Master", "  Sub one"}, 5},
        DeleteCase{"No", "C-Del \"n\"", {"Before", "Master", "  Sub one"}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutlineCommands, DeletingTheLastSubtaskClearsTheMastersPlus) {
    start("C-Del \"y\"");
    build({{1, "Master"}, {2, "Only sub"}, {1, "Next"}}, 2);
    view::viewState.cursorRow = firstRow + 1;
    EXPECT_EQ(currentScreen().row(firstRow).substr(hasSubCol, 1), "+");
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 3), (std::vector<std::string>{"Master", "Next", ""}));
    EXPECT_EQ(screen.row(firstRow).substr(hasSubCol, 1), " ");
}

TEST_F(OutlineCommands, DeletingAPlainTaskClosesItsRowAndKeepsTheCursorAbove) {
    start("C-Del \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}}, 3);
    view::viewState.cursorRow = firstRow + 2;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), (std::vector<std::string>{"One", "Two", "Four", ""}));
    EXPECT_EQ(listView.rowTask[firstRow + 2], 3);
    EXPECT_EQ(listView.rowTask[firstRow + 3], 0);
    EXPECT_EQ(listView.cursorRow, firstRow + 1);
    EXPECT_EQ(taskList.current, 2);
}

TEST_F(OutlineCommands, DeletingMarkedTasksAsksAboutEachInTurn) {
    // No keeps One and unmarks it; Yes deletes Three.
    start("C-Del \"n\" \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}});
    core::taskAt(1)->setMarked(true);
    core::taskAt(3)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), (std::vector<std::string>{"One", "Two", "Four", ""}));
    EXPECT_EQ(screen.attr(firstRow, allowCol), normal);
    EXPECT_FALSE(core::anyMarked());
}

TEST_F(OutlineCommands, MakeSubordinateWithNothingMarkedGoesUnderTheTaskAbove) {
    start("M-S-Right");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}, {1, "Four"}, {1, "Five"}}, 5);
    view::viewState.cursorRow = firstRow + 4;
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 5), (std::vector<std::string>{"One", "Two", "Three", "Four", "  Five"}));
    EXPECT_EQ(screen.row(firstRow + 3).substr(hasSubCol, 1), "+");
    EXPECT_EQ(core::taskAt(5)->master, core::taskAt(4));
    EXPECT_TRUE(runState.modified);
}

TEST_F(OutlineCommands, MakeSubordinateOfATaskFurtherOffAsksAboutBothEnds) {
    // Three is marked; the cursor's task One becomes its master.
    start("M-S-Right");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}});
    core::taskAt(3)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, "This task is subordinate?"));
    EXPECT_EQ(screen.row(1).substr(0, 19), "This Task is: Three");
    EXPECT_EQ(screen.attr(firstRow + 2, descriptionCol), inverse);
}

TEST_F(OutlineCommands, MakeSubordinateOfATaskFurtherOffMovesItUnderItsMaster) {
    start("M-S-Right \"y\" \"y\"");
    build({{1, "One"}, {1, "Two"}, {1, "Three"}});
    core::taskAt(3)->setMarked(true);
    view::redrawFrom(1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 3), (std::vector<std::string>{"One", "  Three", "Two"}));
    EXPECT_EQ(screen.row(firstRow).substr(hasSubCol, 1), "+");
    // The cursor stays on One.
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(listView.cursorRow, firstRow);
}

struct PromoteCase {
    const char* name;
    std::vector<Outline> outline;
    int current;
    std::vector<std::string> rows;
    const char* masterPlus;
};

class PromoteKey : public OutlineCommands, public ::testing::WithParamInterface<PromoteCase> {};

TEST_P(PromoteKey, TakesTheTaskOutOfItsMastersGroup) {
    const PromoteCase& c = GetParam();
    start("M-S-Left");
    build(c.outline, c.current);
    view::viewState.cursorRow = int16_t(firstRow + c.current - 1);
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, int(c.rows.size())), c.rows);
    EXPECT_EQ(screen.row(firstRow).substr(hasSubCol, 1), c.masterPlus);
    EXPECT_TRUE(runState.modified);
    // The cursor stays on the promoted task.
    EXPECT_STREQ(core::taskAt(taskList.current)->description,
                 c.outline[size_t(c.current - 1)].description);
    EXPECT_EQ(listView.rowTask[listView.cursorRow], taskList.current);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromoteKey,
    ::testing::Values(PromoteCase{"FirstOfTwoMovesBelowTheSecond",
                                  {{1, "Master"}, {2, "First"}, {2, "Second"}, {1, "Next"}},
                                  2,
                                  {"Master", "  Second", "First", "Next"},
                                  "+"},
                      PromoteCase{"TheOnlyOneStaysAndThePlusGoes",
                                  {{1, "Master"}, {2, "Only"}, {1, "Next"}},
                                  2,
                                  {"Master", "Only", "Next"},
                                  " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutlineCommands, MarkedAAndBMovedBeforeTGiveBAT) {
    // F7 marks A, Down, F7 marks B, Down Down to T, Ctrl+F5 moves.
    start("F7 Down F7 Down Down C-F5");
    build({{1, "A"}, {1, "B"}, {1, "X"}, {1, "T"}});
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), (std::vector<std::string>{"X", "B", "A", "T"}));
    EXPECT_EQ(screen.attr(firstRow + 1, descriptionCol), normal);
    // The cursor stays on T.
    EXPECT_EQ(described(screen, listView.cursorRow, 1), "T");
    EXPECT_FALSE(core::anyMarked());
}

TEST_F(OutlineCommands, AMasterMovedIntoItsOwnGroupStaysWhereItIs) {
    start("F7 Down Down C-F5");
    build({{1, "Master"}, {2, "One"}, {2, "Two"}, {1, "Next"}});
    ScreenDump screen = run();
    EXPECT_EQ(rows(screen, 4), (std::vector<std::string>{"Master", "  One", "  Two", "Next"}));
    EXPECT_EQ(screen.attr(firstRow, descriptionCol), normal);
}

TEST_F(OutlineCommands, CopyAndMoveWithNothingMarkedSaySo) {
    for (const char* key : {"S-F5", "C-F5"}) {
        SCOPED_TRACE(key);
        start(key);
        build({{1, "One"}});
        ScreenDump screen = runLeavingOpen();
        EXPECT_TRUE(holds(screen, "Please mark task to be"));
    }
}

TEST_F(OutlineCommands, CopyOptionsWarnsThatTheTargetIsOverwritten) {
    start("F7 Down S-F5");
    build({{1, "Source"}, {1, "Target"}});
    ScreenDump screen = runLeavingOpen();
    EXPECT_TRUE(holds(screen, " Copy Options "));
    EXPECT_EQ(screen.row(9).substr(20, 40), "WARNING: Will overwrite the target task.");
    for (const char* item :
         {"Description(s)", "Assignment(s)", "Copy all dates", "Time(s)", "Priorities(s)"})
        EXPECT_TRUE(holds(screen, item)) << item;
}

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
    EXPECT_EQ(target->allow, 4.5f);
    EXPECT_EQ(target->completed, 1.0f);
    EXPECT_STREQ(target->description, "Target");
    EXPECT_EQ(target->abc(), 1);
    EXPECT_EQ(target->number, 0);
    EXPECT_EQ(screen.row(firstRow + 1).substr(allowCol, 3), "4.5");
    // The options keep what was chosen for the next copy.
    EXPECT_EQ(core::copyOptions.copyDescription, 0);
    EXPECT_EQ(core::copyOptions.copyTimes, 1);
}

TEST_F(OutlineCommands, CancelledCopyOptionsCopyNothingAndKeepTheOptions) {
    start("F7 Down S-F5 Space Esc");
    build({{1, "Source"}, {1, "Target"}});
    run();
    EXPECT_STREQ(core::taskAt(2)->description, "Target");
    EXPECT_EQ(core::copyOptions.copyDescription, 1);
}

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
        EXPECT_EQ(core::taskAt(n)->description, expected[size_t(n - 1)].second);
        EXPECT_EQ(listView.rowTask[firstRow + n - 1], n);
    }
    EXPECT_EQ(screen.row(firstRow + 1).substr(hasSubCol, 1), "+");
    EXPECT_EQ(described(screen, firstRow + 2, 5), "  Sub");
    EXPECT_EQ(taskList.current, 3);
}

TEST_F(OutlineCommands, AddSubtaskBelowTheDisplayLevelShowsItsLevel) {
    start("C-a");
    build({{1, "One"}, {1, "Two"}});
    settings.displayLevel = 1;
    ScreenDump screen = run();
    EXPECT_EQ(settings.displayLevel, 2);
    EXPECT_EQ(described(screen, firstRow, 3), "One");
    EXPECT_EQ(described(screen, firstRow + 2, 3), "Two");
    EXPECT_EQ(listView.rowTask[firstRow + 1], 2);
    EXPECT_EQ(core::taskAt(2)->level, 2);
    EXPECT_EQ(taskList.current, 2);
}

TEST_F(OutlineCommands, F7MarksAndUnmarksAndTheMenuFollows) {
    start("F7 M-t");
    build({{1, "One"}, {1, "Two"}});
    ScreenDump screen = runLeavingOpen();
    EXPECT_EQ(screen.attr(firstRow, 75), inverse);
    // "Unmark tasks" is no longer grey in the Tasks menu.
    const int unmarkRow = 7;
    EXPECT_NE(screen.attr(unmarkRow, 8) & 0x0F, 0x08);
}

TEST_F(OutlineCommands, AutoRecomputesOnlyTheDirectMaster) {
    // Allow of the level-3 task: its level-2 master follows, the top master does not.
    start("S-Tab S-Tab S-Tab S-Tab \"6\" Enter");
    build({{1, "Top"}, {2, "Middle"}, {3, "Deep"}}, 3);
    view::viewState.cursorRow = firstRow + 2;
    ScreenDump screen = run();
    EXPECT_EQ(core::taskAt(3)->allow, 6.0f);
    EXPECT_EQ(core::taskAt(2)->allow, 6.0f);
    EXPECT_EQ(core::taskAt(1)->allow, 0.0f);
    EXPECT_EQ(screen.row(firstRow + 1).substr(allowCol + 2, 3), "6.0");
}

TEST_F(OutlineCommands, CalculateRecomputesEveryMaster) {
    start("F6");
    build({{1, "Top"}, {2, "Middle"}, {3, "Deep"}, {1, "Other"}});
    core::taskAt(3)->allow = 2.5f;
    core::taskAt(1)->setAbc(3);
    ScreenDump screen = run();
    EXPECT_EQ(core::taskAt(1)->allow, 2.5f);
    EXPECT_EQ(core::taskAt(3)->abc(), 3);
    EXPECT_EQ(screen.row(firstRow).substr(allowCol, 3), "2.5");
}

TEST_F(OutlineCommands, CtrlDTwiceOnAMaster) {
    start("C-d \"y\" C-d");
    build({{1, "Master"}, {2, "Sub"}, {1, "Other"}});
    ScreenDump screen = run();
    EXPECT_FALSE(core::taskAt(1)->done());
    EXPECT_TRUE(core::taskAt(1)->doneDate.empty());
    EXPECT_TRUE(core::taskAt(2)->done());
    EXPECT_EQ(screen.attr(firstRow + 1, descriptionCol), doneGrey);
    EXPECT_EQ(screen.attr(firstRow + 2, descriptionCol), normal);
}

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
    start("\"Alpha\" Down \"Beta\" Down \"Gamma\" S-Tab \"5\" Enter");
    ScreenDump screen = run();
    ASSERT_EQ(taskList.count, 3);
    EXPECT_STREQ(core::taskAt(1)->description, "Alpha");
    EXPECT_STREQ(core::taskAt(2)->description, "Beta");
    EXPECT_STREQ(core::taskAt(3)->description, "Gamma");
    EXPECT_EQ(core::taskAt(3)->number, 5);
    EXPECT_EQ(described(screen, firstRow + 1, 5), "Beta ");
    // An untouched text keeps its blank.
    EXPECT_STREQ(core::taskAt(3)->assignedTo, " ");
}

TEST_F(OutlineCommands, AFullListRefusesEveryInsertAndSaysSo) {
    for (const char* key : {"C-Ins", "C-Down", "C-a"}) {
        SCOPED_TRACE(key);
        start(key);
        while (taskList.count < maxTasks) {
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

}  // namespace
