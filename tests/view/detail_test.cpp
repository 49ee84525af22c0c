// Screen tests of the task detail dialog: its fixed texts, Accept and Cancel, the handlers that
// keep the working copy consistent, the calendar from a date item, and paging between tasks.
#include "view/detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "dates/dateentry.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/listview.h"

namespace {

using Outline = outline::Row;

// The search covers the text of the whole screen, so it does not tell where the text stands; tests
// that care about the place compare a part of a row instead.
bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

// Tab from the first item reaches these items in turn.
std::string tabs(int n) {
    std::string script;
    // Each name brings its own trailing blank, so further keys can be appended directly: tabs(2)
    // gives "Tab Tab ".
    for (int i = 0; i < n; ++i)
        script += "Tab ";
    return script;
}
// Positions of items counted from zero in Tab order, which makes each one also the number of Tabs
// that reaches it from the first item. Remaining comes right after Completed and is written as
// completedItem + 1 or as 9.
constexpr int doneItem = 2, allowItem = 7, completedItem = 8;

// A test calls start with the keys and the outline, sets up the fields of the tasks, and only then
// calls zoom, which runs the dialog on those keys. As start begins the program anew, a loop over
// cases can call it once for each case.
class Detail : public ::testing::Test {
  protected:
    void start(const std::string& script, const std::vector<Outline>& outline) {
        startProgram(script);
        dates::resetCalendar();
        // Years count from 1900, so 126 is 2026 and shows as 26. The tests that expect today's
        // date expect this one.
        dates::setToday(Date{3, 15, 126});
        showOutline(outline);
        // Cleared last, so that a mark found after the dialog comes from the dialog and not from
        // the set-up.
        runState.modified = false;
    }

    // Runs the dialog on task n; false when the script ran out with something still open.
    bool zoom(int n) {
        // result_ is assigned when zoomTask returns, so it tells something only after zoom gave
        // true. For that reason the tests assert zoom before they read it.
        return runUntilIdle([&] { result_ = view::zoomTask(core::taskAt(n)); });
    }
    ScreenDump zoomLeavingOpen(int n) {
        // Held until the function returns, so it spans both the run and the dump; the dump is
        // built before local objects are destroyed.
        [[maybe_unused]] LeftOpen leftOpen;
        // The script must end with the dialog or a message still open; one that closes everything
        // fails here.
        EXPECT_FALSE(zoom(n));
        return currentScreen();
    }

    Command result_ = 0;
};

TEST_F(Detail, ShowsEveryFieldAndTheFixedTexts) {
    start("", {{1, "Master"}, {2, "Sub-task of a master with a rather long name"}});
    Task* master = taskList.head;
    // Longer than the room beside "Subordinate to:", where the picture shows the first 33
    // characters, up to "start".
    core::setDescription(master, "Plan the whole project from start to its very end");
    Task* sub = master->next;
    // The priority is held as a number, 1 for A, so 2 shows as B.
    sub->setAbc(2);
    sub->number = 200;
    sub->start = Date{3, 1, 126};
    sub->due = Date{4, 30, 126};
    sub->created = Date{2, 5, 125};
    sub->allow = 5;
    // With Allow at 5 this gives the Remaining of 3.5 in the picture, which the test sets nowhere.
    sub->completed = 1.5f;
    core::setAssignedTo(sub, "Ann");
    const ScreenDump s = zoomLeavingOpen(2);
    // Takes 19 rows of 70 columns from row 4, column 5. The row and column numbers in the other
    // tests count from the corner of the screen: the priority letter is the 17th cell after the
    // left border, thus column 22.
    EXPECT_EQ(s.picture(4, 5, 19, 70), picture(R"(
┌──────────────────── Complete Task Information ─────────────────────┐
│                                                                    │
│ ABC Priority:  B  Numbered Priority:  200 ( ) Task done?           │
│                                                                    │
│ Description:  Sub-task of a master with a rather long name         │
│                                                                    │
│ Start Date:   3- 1-26   Due Date:   4-30-26   Date done:           │
│                                                                    │
│      Allow:  5.0     Completed:  1.5          Remaining:  3.5      │
│                                                                    │
│     Assigned to:  Ann                   Created on:  2- 5-25       │
│                                                                    │
│      ( ) On Critical Path?            Has subordinate task? No     │
│                                                                    │
│                                                                    │
│  Subordinate to: Plan the whole project from start;  At level:  2  │
├────────────────────────────────────────────────────────────────────┤
│    [Accept]                 [Cancel]                    [ Help ]   │
└────────────────────────────────────────────────────────────────────┘)"));
}

TEST_F(Detail, ATopLevelTaskIsNotSubordinate) {
    start("", {{1, "Master"}, {2, "Sub-task"}});
    const ScreenDump s = zoomLeavingOpen(1);
    // Row 19 is the line that shows the master of a sub-task; for a task at level 1 this sentence
    // stands there instead.
    EXPECT_EQ(s.row(19).substr(8, 29), "This task is not subordinate.");
    EXPECT_EQ(s.row(16).substr(45, 25), "Has subordinate task? Yes");
}

TEST_F(Detail, CancelLeavesTheTaskAndTheModifiedMarkAsTheyWere) {
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore);
        start("\"b\" Tab \"7\" Tab Tab \"Other\" Esc", {{1, "Report"}});
        // Has to come after start, which clears the mark. Both values are tried, because a Cancel
        // that cleared the mark would pass if only false were used.
        runState.modified = modifiedBefore;
        const Task before = *taskList.head;
        ASSERT_TRUE(zoom(1));
        EXPECT_EQ(result_, CMD_DONE);
        const Task* task = taskList.head;
        EXPECT_EQ(task->abc(), before.abc());
        EXPECT_EQ(task->number, before.number);
        EXPECT_STREQ(task->description, "Report");
        EXPECT_EQ(runState.modified, modifiedBefore);
        EXPECT_FALSE(holds(currentScreen(), "Complete Task Information"));
    }
}

// What a handler did to other tasks stays after Cancel, and so the list is changed.
TEST_F(Detail, CancelAfterSubTasksWereMarkedDoneLeavesTheListModified) {
    // The first key ticks the mark of the master, "y" answers the question about its sub-tasks,
    // and Esc then cancels the dialog.
    start(tabs(doneItem) + "\"x\" \"y\" Esc", {{1, "Master"}, {2, "Sub-task"}});
    ASSERT_TRUE(zoom(1));
    EXPECT_EQ(result_, CMD_DONE);
    // The master's own tick was made in the working copy and went away with it, while the sub-task
    // was changed in the list itself.
    EXPECT_FALSE(taskList.head->done());
    EXPECT_TRUE(taskList.head->next->done());
    EXPECT_TRUE(runState.modified);
}

// In the program: F2 and Esc on a list just started, then Exit, which asks nothing.
TEST(DetailInTheProgram, LookingAtATaskAndCancellingLeavesNothingToSave) {
    const RunResult run = runQuillon("F2 Esc M-f \"x\"");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_FALSE(holds(run.screen, "Quit without saving?")) << run.screen.text();
    // A missing question could also mean that Exit was never reached, so the test checks as well
    // that the program's title is gone from the last screen.
    EXPECT_FALSE(holds(run.screen, "QUILLON")) << run.screen.text();
}

TEST_F(Detail, AcceptSetsModified) {
    // Enter alone changes no field, and start cleared the mark, so it is accepting that sets it.
    start("Enter", {{1, "Report"}});
    ASSERT_TRUE(zoom(1));
    EXPECT_EQ(result_, CMD_ACCEPT);
    EXPECT_TRUE(runState.modified);
}

TEST_F(Detail, AcceptWritesTheCopyBack) {
    // Three Dels empty the three-digit number before "12" is typed. The next two Tabs pass the
    // done mark to the Description, where End puts the cursor behind "Report".
    start("\"a\" Tab Del Del Del \"12\" Tab Tab End \" draft\" Enter", {{1, "Report"}});
    ASSERT_TRUE(zoom(1));
    EXPECT_EQ(result_, CMD_ACCEPT);
    const Task* task = taskList.head;
    EXPECT_EQ(task->abc(), 1);
    EXPECT_EQ(task->number, 12);
    EXPECT_STREQ(task->description, "Report draft");
    // Writing the copy back must leave the task's place in the list alone: a single task still has
    // no successor.
    EXPECT_EQ(task->next, nullptr);
}

// The level of a case also serves as the task number, since task 1 is the master at level 1 and
// task 2 its sub-task at level 2. The blank before "b" is skipped, "d" ends as no priority, and
// "C" on the sub-task is taken but brings up the warning.
TEST_F(Detail, ThePriorityTakesALetterAfterBlanksAndNothingElse) {
    struct Case {
        const char* typed;
        int level;
        int abc;
        bool warned;
    };
    // clang-format off
    //      typed          level  abc  warning
    const Case cases[] = {
        { "\" b\"",        1,     2,   false },
        { "\"d\"",         1,     0,   false },
        { "\"C\"",         2,     3,   true },
    };
    // clang-format on
    for (const Case& c : cases) {
        // Declared inside the loop, so each case has its own, made before the program starts
        // again.
        [[maybe_unused]] LeftOpen leftOpen;
        start(std::string(c.typed) + " Tab", {{1, "Master"}, {2, "Sub-task"}});
        EXPECT_FALSE(zoom(c.level));
        const ScreenDump s = currentScreen();
        EXPECT_EQ(holds(s, "WARNNING:"), c.warned) << c.typed;
        EXPECT_EQ(holds(s, "ABC priority may be overidden by the"), c.warned);
        // Turns the stored number back into the letter on the screen: 3 gives 'A' + 3 - 1, which
        // is 'C', and 0 gives a blank.
        const std::string letter = c.abc != 0 ? std::string(1, char('A' + c.abc - 1)) : " ";
        if (!c.warned) {
            EXPECT_EQ(s.row(6).substr(22, 1), letter) << c.typed;
        }
    }
    // The same cases again, now carried through to Accept, to check what the task stores. Where a
    // warning came up, Space has to close it first, or the Enter would not go to the dialog.
    for (const Case& c : cases) {
        const std::string close = c.warned ? " wait:1 Space wait:1" : "";
        start(std::string(c.typed) + " Tab" + close + " Enter", {{1, "Master"}, {2, "Sub"}});
        ASSERT_TRUE(zoom(c.level));
        EXPECT_EQ(core::taskAt(c.level)->abc(), c.abc) << c.typed;
    }
}

// The first two cases type the same keys: "x" turns the mark over, so the state before decides
// whether the date is filled in or cleared. In the third only the month 3 is typed, and the day
// and year come from today, which gives 3-15-26.
TEST_F(Detail, TheDoneMarkAndTheDoneDateFollowEachOther) {
    struct Case {
        const char* name;
        const char* script;
        bool doneBefore;
        bool doneAfter;
        Date dateAfter;
    };
    const Date today{3, 15, 126};
    // clang-format off
    //      name                     script                                          before  after  date
    const Case cases[] = {
        { "TickingDatesToday",       "Tab Tab \"x\" Enter",                          false,  true,  today },
        { "UntickingClearsTheDate",  "Tab Tab \"x\" Enter",                          true,   false, {} },
        { "ADateTicksTheMark",       "Down Down Tab Tab \"3\" Tab Tab Enter",            false,  true,  {3, 15, 126} },
        { "ClearingTheDateUnticks",  "Down Down Tab Tab Del Del Tab Enter",          true,   false, {} },
        { "PassingThroughChangesNothing",
                                     "Tab Tab Tab Enter",                            true,   true,  {1, 2, 126} },
    };
    // clang-format on
    for (const Case& c : cases) {
        start(c.script, {{1, "Report"}});
        Task* task = taskList.head;
        task->setDone(c.doneBefore);
        // A day other than today, so that the last case can tell a date that was kept from one
        // filled in anew.
        if (c.doneBefore) task->doneDate = Date{1, 2, 126};
        ASSERT_TRUE(zoom(1)) << c.name;
        EXPECT_EQ(task->done(), c.doneAfter) << c.name;
        EXPECT_EQ(task->doneDate, c.dateAfter) << c.name;
    }
    // On the screen, the date follows the mark at once.
    start("Tab Tab \"x\"", {{1, "Report"}});
    const ScreenDump s = zoomLeavingOpen(1);
    EXPECT_EQ(s.row(10).substr(65, 8), " 3-15-26");
    // Column 50 is the cell between the brackets before "Task done?", and this character is the
    // tick drawn there.
    EXPECT_EQ(s.row(6)[50], '\x07');
}

TEST_F(Detail, ADoneDateOnAMasterAsksAboutItsSubTasks) {
    start("Down Down Tab Tab \"3\" Tab Tab", {{1, "Master"}, {2, "First"}, {2, "Second"}});
    // The script stops at the question, so the message is still on the screen when it is dumped.
    const ScreenDump asking = zoomLeavingOpen(1);
    EXPECT_TRUE(holds(asking, "Mark all sub-tasks as done?"));
}

TEST_F(Detail, YesMarksTheSubTasksDoneAndTicksTheMark) {
    start("Down Down Tab Tab \"3\" Tab Tab \"y\"", {{1, "Master"}, {2, "First"}, {2, "Second"}});
    const ScreenDump answered = zoomLeavingOpen(1);
    EXPECT_EQ(answered.row(6)[50], '\x07');
    // The answer reaches the sub-tasks at once: they are done in the list although the master's
    // dialog is still open and nothing has been accepted.
    for (int n = 2; n <= 3; ++n) {
        EXPECT_TRUE(core::taskAt(n)->done()) << n;
        EXPECT_EQ(core::taskAt(n)->doneDate, (Date{3, 15, 126}));
    }
}

// Three Dels empty a time such as "0.0" before the new one is typed. This makes Allow 2 and
// Completed 3, and the last Tab leaves Completed, which brings up the message.
const std::string allowThenCompleted =
    tabs(allowItem) + "Del Del Del \"2\" Tab Del Del Del \"3\" Tab";

TEST_F(Detail, CompletedAboveAllowAsksToChangeCompleteFirst) {
    start(allowThenCompleted, {{1, "Report"}});
    const ScreenDump s = zoomLeavingOpen(1);
    EXPECT_TRUE(holds(s, " Complete greater than Allow "));
    const size_t complete = s.text().find("Change Complete.");
    const size_t allow = s.text().find("Change Allow.");
    // Both texts must be found before their order is compared: a missing one gives npos, the
    // largest size_t, and the comparison below would pass without the Allow text.
    ASSERT_NE(complete, std::string::npos);
    ASSERT_NE(allow, std::string::npos);
    EXPECT_LT(complete, allow);
}

TEST_F(Detail, ChangingCompleteMakesTheTimesEqual) {
    // Enter takes the first choice, Change Complete, so Completed falls from 3 to the 2 of Allow
    // and Remaining becomes 0.
    start(allowThenCompleted + " Enter", {{1, "Report"}});
    const ScreenDump s = zoomLeavingOpen(1);
    EXPECT_EQ(s.row(12).substr(40, 3), "2.0");
    // No time left shows as a blank field (the marker of the cursor stands in its first cell).
    EXPECT_EQ(s.row(12).substr(66, 7), "       ");
}

// Before the typing, Allow is 5, Completed 1 and Remaining therefore 4. Typing 6 keeps Completed
// and raises Allow to 6 + 1 = 7; typing 3 keeps Allow and raises Completed to 5 - 3 = 2. In both
// cases Allow stays the sum of the other two.
TEST_F(Detail, RemainingAdjustsTheOtherTimes) {
    struct Case {
        const char* typed;
        float allow, completed;
    };
    // clang-format off
    //      remaining  allow  completed
    const Case cases[] = {
        { "6",         7.0f,  1.0f },
        { "3",         5.0f,  2.0f },
    };
    // clang-format on
    for (const Case& c : cases) {
        start(tabs(9) + "Del Del Del \"" + c.typed + "\" Tab Enter", {{1, "Report"}});
        // Set between start, which builds the task, and zoom, so that the dialog opens with these
        // times.
        taskList.head->allow = 5;
        taskList.head->completed = 1;
        ASSERT_TRUE(zoom(1));
        EXPECT_FLOAT_EQ(taskList.head->allow, c.allow) << c.typed;
        EXPECT_FLOAT_EQ(taskList.head->completed, c.completed) << c.typed;
    }
}

// A negative time is refused in each time item, as the list refuses it: the item gets its
// time back, and the next Enter accepts the task as it was.
TEST_F(Detail, ANegativeTimeIsRefused) {
    // The last of the three is Remaining. It is checked through the other two times, which a
    // Remaining of -5 would have changed.
    for (int item : {allowItem, completedItem, completedItem + 1}) {
        start(tabs(item) + "Del Del Del \"-5\" Enter Enter", {{1, "Report"}});
        taskList.head->allow = 5;
        taskList.head->completed = 1;
        ASSERT_TRUE(zoom(1)) << item;
        EXPECT_FLOAT_EQ(taskList.head->allow, 5.0f) << item;
        EXPECT_FLOAT_EQ(taskList.head->completed, 1.0f) << item;
    }
}

TEST_F(Detail, TheMasterShowsTheAcceptedTimesAndPriorities) {
    // Allow 4 on the first of two sub-tasks: the master sums what was accepted, 4 + 3.
    start(tabs(allowItem) + "Del Del Del \"4\" Tab Enter",
          {{1, "Master"}, {2, "First"}, {2, "Second"}});
    core::taskAt(2)->allow = 2;
    core::taskAt(3)->allow = 3;
    ASSERT_TRUE(zoom(2));
    EXPECT_FLOAT_EQ(taskList.head->allow, 7.0f);
    // Column 19 is where Allow starts in the list's default layout, and the master stands on the
    // first list row.
    const std::string shown = currentScreen().row(listView.firstListRow).substr(19, 3);
    EXPECT_EQ(shown, "7.0");

    // A master's new priority reaches its group, also when the dialog is cancelled.
    start("\"b\" Tab Esc", {{1, "Master"}, {2, "First"}, {3, "Deeper"}, {1, "Other"}});
    ASSERT_TRUE(zoom(1));
    // Esc drops the master's own new letter, so it still has A while both levels below it have B.
    // Task 4 is at level 1 again and so outside the group.
    EXPECT_EQ(core::taskAt(1)->abc(), 1);
    EXPECT_EQ(core::taskAt(2)->abc(), 2);
    EXPECT_EQ(core::taskAt(3)->abc(), 2);
    EXPECT_EQ(core::taskAt(4)->abc(), 1);
}

TEST_F(Detail, TheCalendarSetsTheCopysDates) {
    // Ctrl+F1 on Start Date; the calendar opens at today, Start and then Due are pressed.
    start("Down Down C-F1 \"s\" Right \"d\" Enter C-End Enter", {{1, "Report"}});
    ASSERT_TRUE(zoom(1));
    EXPECT_EQ(taskList.head->start, (Date{3, 15, 126}));
    EXPECT_EQ(taskList.head->due, (Date{3, 16, 126}));
}

TEST_F(Detail, TheDateItemsAreTypedInPlace) {
    // After the month, the day and the year already hold values, so two Dels empty each one before
    // it is typed. The four digits 2027 are stored as 127.
    start("Down Down \"4\" Enter Del Del \"2\" Enter Del Del \"2027\" C-End Enter",
          {{1, "Report"}});
    ASSERT_TRUE(zoom(1));
    EXPECT_EQ(taskList.head->start, (Date{4, 2, 127}));
}

struct PageCase {
    const char* name;
    const char* script;
    // Number of the task, counted from 1, that is current when the dialog opens.
    int from;
    const char* message;  // shown before the dialog opens again, or null
    const char* shown;    // the description the dialog shows at the end
};

// Detail is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in ::testing::Test a second time.
class DetailPaging : public Detail, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DetailPaging, MovesToTheNeighbouringTask) {
    const PageCase& c = GetParam();
    [[maybe_unused]] LeftOpen leftOpen;
    start(c.script, {{1, "First"}, {1, "Second"}, {1, "Third"}});
    taskList.current = int16_t(c.from);
    // Paging is run through zoomCommand, which is given no task and starts from the current one,
    // hence the assignment above.
    EXPECT_FALSE(runUntilIdle([] { view::zoomCommand(CMD_ZOOM); }));
    const ScreenDump s = currentScreen();
    if (c.message != nullptr) {
        EXPECT_TRUE(holds(s, c.message)) << s.text();
    }
    if (c.shown != nullptr) {
        // Six characters from the start of the Description, which is why the expected names are
        // padded to six with a blank.
        EXPECT_EQ(s.row(8).substr(21, 6), c.shown);
    }
}

// clang-format off
//  name                      script                   from  message                                 shown
INSTANTIATE_TEST_SUITE_P(Keys, DetailPaging, ::testing::Values(
    PageCase{"PageDown",       "PgDn",                  2,    nullptr,                                "Third "},
    PageCase{"PageUp",         "PgUp",                  2,    nullptr,                                "First "},
    PageCase{"PageDownOnTheLast",
                               "PgDn",                  3,    "Already displaying the last  task.",   nullptr},
    PageCase{"PageUpOnTheFirst",
                               "PgUp",                  1,    "Already displaying the first task.",   nullptr},
    PageCase{"ReopensAfterTheMessage",
                               "PgDn wait:1 Space",     3,    nullptr,                                "Third "}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Detail, PagingKeepsTheChangesAndMovesTheCursor) {
    // "b" is typed after PgDn, so it must land on the second task and leave the first with A. The
    // closing Enter accepts, so this run ends with nothing open.
    start("\"a\" PgDn \"b\" Enter", {{1, "First"}, {1, "Second"}});
    ASSERT_TRUE(runUntilIdle([] { view::zoomCommand(CMD_ZOOM); }));
    EXPECT_EQ(taskList.head->abc(), 1);
    EXPECT_EQ(taskList.head->next->abc(), 2);
    // The current task and the cursor row move together, so the list shows the cursor on the task
    // accepted last.
    EXPECT_EQ(taskList.current, 2);
    EXPECT_EQ(listView.cursorRow, listView.firstListRow + 1);
}

}  // namespace
