// Screen tests of the filter commands: Filter and Filter Off with their sort, Filter Marked,
// Find with its messages, and Delete Filtered with its question and count.
#include <gtest/gtest.h>

#include <string>

#include "app/menus.h"
#include "core/listviewstate.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "sort/sort.h"
#include "support/list_fixture.h"
#include "support/outline.h"
#include "support/program_run.h"
#include "view/listview.h"

namespace {

// Screen row of the first task while the list stands at its top; task n is then at firstRow + n -
// 1.
constexpr int firstRow = 3;
// A top-level task's description starts at this column. Sub-tasks are drawn further right, as the
// pictures below show, so shownAt fits top-level tasks only.
constexpr int descriptionCol = 35;

// Apart from the outline test, which types its keys, the tests build a list with start, run one
// command or more on it, and check both the dumped screen and the list and filter state. That
// state is global, so a test has to set what it depends on.
class FilterCommands : public ListFixture {
  protected:
    // Starts the program on a list of top-level tasks; those named "hit..." match.
    static void start(const std::string& script, std::vector<outline::Row> rows) {
        // The filtered tasks form a chain of their own beside the list. Any left over would add to
        // the counts and keep Delete Filtered from filtering first.
        filter::releaseFiltered();
        startProgram(script);
        outline::build(rows);
        // Both tests of each row are switched off, so that the description test set below is the
        // one row test in use. How a row is joined to the others, and the done rule, stay as they
        // are.
        for (int r = 0; r < filter::filterRowCount; ++r) {
            filter::FilterRow& row = filter::filterRows()[r];
            row.firstOp = row.secondOp = 0;
            row.joinBoth = 0;
        }
        filter::filterRows()[4].firstOp = filter::opEqual;
        filter::setValueDescription(filter::firstValue(), "hit");
        // List and criteria were changed directly and not by a command, so the screen is drawn
        // anew before one runs.
        view::redrawFrom(1);
    }
    // Cuts ten columns at the first blank: "hit1" and its padding give "hit1", a blank row gives
    // "", and of several words only the first is compared.
    static std::string shownAt(const ScreenDump& s, int row) {
        std::string text = s.row(row).substr(descriptionCol, 10);
        return text.substr(0, text.find(' '));
    }
    static std::string status(const ScreenDump& s) { return s.row(screen::lastRow); }
};

// Both commands must sort. Filter swaps zed and abc; Filter Off must then sort again, because hit1
// put back behind zed, the task it followed, would give abc, zed, hit1.
TEST_F(FilterCommands, FilterTakesTheMatchesOutAndShowsTheRestSorted) {
    start("", {{1, "zed"}, {1, "hit1"}, {1, "abc"}});
    sort::sortPriority()[FID_DESCRIPTION] = 1;
    sort::sortPriority()[FID_ASSIGNED] = 0;
    CommandRun run = runCommand([] { return filter::filterCommand(CMD_FILTER); });
    EXPECT_EQ(run.result, CMD_DONE);
    EXPECT_EQ(shownAt(run.screen, firstRow), "abc");
    EXPECT_EQ(shownAt(run.screen, firstRow + 1), "zed");
    EXPECT_EQ(shownAt(run.screen, firstRow + 2), "");
    EXPECT_EQ(filter::filteredCount(), 1);

    run = runCommand([] { return filter::filterOffCommand(CMD_FILTER_OFF); });
    EXPECT_EQ(shownAt(run.screen, firstRow), "abc");
    EXPECT_EQ(shownAt(run.screen, firstRow + 1), "hit1");
    EXPECT_EQ(shownAt(run.screen, firstRow + 2), "zed");
    EXPECT_EQ(filter::filteredCount(), 0);
}

// Row 7 tests the letter, 1 being A, 2 B and 0 none. Less or greater together mean "not equal",
// and a task without a letter counts as greater than A, so "none" goes out along with b1.
TEST_F(FilterCommands, AbcOrNotEqualATakesOutTheTasksWithoutA) {
    start("", {{1, "a1"}, {1, "b1"}, {1, "a2"}, {1, "none"}});
    std::vector<Task*> tasks = outline::chain(taskList.head);
    const int letters[] = {1, 2, 1, 0};
    for (size_t i = 0; i < tasks.size(); ++i)
        tasks[i]->setAbc(letters[i]);
    // The description test set by start is switched off, or it would be a second way to match.
    filter::filterRows()[4].firstOp = 0;
    filter::filterRows()[7].firstOp = filter::opLess | filter::opGreater;
    filter::firstValue().setAbc(1);
    runCommand([] { return filter::filterCommand(CMD_FILTER); });
    EXPECT_EQ(outline::descriptions(taskList.head), "a1 a2");
    EXPECT_EQ(outline::descriptions(filter::filteredFirst()), "b1 none");
}

// No criteria are set here: the start-up ones match done tasks, which is why C-d on the sub-task
// is enough for F4 to take it out. The master loses its "+" with its only sub-task and has it
// again after S-F4.
TEST_F(FilterCommands, FilterThenFilterOffKeepsTheOutline) {
    // A done sub-task with a sub-task of its own is taken out, and comes back under its master.
    const std::string typed = "\"Master\" C-a \"Sub done\" C-d C-a \"Subsub\" Up F4";
    filter::releaseFiltered();
    startProgram(typed);
    ScreenDump shown = runListLoop();
    EXPECT_EQ(shown.picture(firstRow, 0, 1, 50), picture(R"(
A                               0  Master)"))
        << shown.text();
    EXPECT_EQ(shownAt(shown, firstRow + 1), "");
    // The second run types the whole outline again, so the first run's filtered tasks must go, or
    // they could come back as well.
    filter::releaseFiltered();
    startProgram(typed + " S-F4");
    shown = runListLoop();
    EXPECT_EQ(shown.picture(firstRow, 0, 3, 50), picture(R"(
A +                             0  Master
    +                             0  Sub done
                                    0  Subsub)"))
        << shown.text();
}

// The third Find has nothing after task 4: it leaves the cursor there and only gives the message.
// The fourth starts from the top and reaches task 2 again.
TEST_F(FilterCommands, FindMovesToEachMatchAndThenStartsAgain) {
    start("", {{1, "no"}, {1, "hit1"}, {1, "no"}, {1, "hit2"}});
    CommandRun run = runCommand([] { return filter::findCommand(CMD_FIND); });
    EXPECT_EQ(taskList.current, 2);
    EXPECT_EQ(listView.cursorRow, firstRow + 1);
    EXPECT_EQ(status(run.screen).substr(0, 40), "Task found matching the filter criteria.");
    run = runCommand([] { return filter::findCommand(CMD_FIND); });
    EXPECT_EQ(taskList.current, 4);
    run = runCommand([] { return filter::findCommand(CMD_FIND); });
    EXPECT_EQ(taskList.current, 4);
    EXPECT_EQ(status(run.screen).substr(0, 64),
              "No match to the filter criteria.  Repeat to search from the top.");
    run = runCommand([] { return filter::findCommand(CMD_FIND); });
    EXPECT_EQ(taskList.current, 2);
}

// Index 49 is task 50. The row it lands on depends on the scrolling, so the test reads whichever
// row the cursor is on.
TEST_F(FilterCommands, FindBringsAMatchBelowTheScreenIntoView) {
    std::vector<outline::Row> rows(60, {1, "no"});
    rows[49] = {1, "hit"};
    start("", rows);
    CommandRun run = runCommand([] { return filter::findCommand(CMD_FIND); });
    EXPECT_EQ(taskList.current, 50);
    EXPECT_EQ(shownAt(run.screen, listView.cursorRow), "hit");
}

// Nothing is filtered beforehand, so the command applies the filter itself. Answering n deletes
// nothing, but the two tasks stay filtered and do not return to the list.
TEST_F(FilterCommands, DeleteFilteredFiltersFirstAndNoKeepsTheTasks) {
    start("wait:1 n", {{1, "hit1"}, {1, "keep"}, {1, "hit2"}});
    CommandRun run =
        runCommandOpen([] { return filter::deleteFilteredCommand(CMD_DELETE_FILTERED); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(filter::filteredCount(), 2);
    EXPECT_EQ(status(run.screen).substr(0, 17), "0 tasks deleted. ");
    EXPECT_EQ(shownAt(run.screen, firstRow), "keep");
}

// The question is asked over the list the filter left, not the list as it was before.
TEST_F(FilterCommands, DeleteFilteredAsksOverTheFilteredList) {
    start("", {{1, "hit1"}, {1, "keep"}, {1, "hit2"}});
    CommandRun run =
        runCommandOpen([] { return filter::deleteFilteredCommand(CMD_DELETE_FILTERED); });
    // The empty script gives no answer, so the command is still waiting and the dump shows the
    // open question.
    ASSERT_FALSE(run.finished);
    EXPECT_NE(run.screen.text().find("Delete 2 tasks?"), std::string::npos);
    EXPECT_EQ(shownAt(run.screen, firstRow), "keep");
    EXPECT_EQ(shownAt(run.screen, firstRow + 1), "");
}

TEST_F(FilterCommands, DeleteFilteredReleasesTheTasksOnYes) {
    start("wait:1 y", {{1, "hit1"}, {1, "keep"}, {1, "hit2"}});
    // With tasks already filtered, the command goes straight to its question, here about two
    // tasks.
    filter::applyFilter();
    CommandRun run = runCommand([] { return filter::deleteFilteredCommand(CMD_DELETE_FILTERED); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(filter::filteredCount(), 0);
    EXPECT_EQ(filter::filteredFirst(), nullptr);
    EXPECT_EQ(status(run.screen).substr(0, 17), "2 tasks deleted. ");
}

TEST_F(FilterCommands, DeleteFilteredAsksWithTheCount) {
    start("", {{1, "hit1"}, {1, "keep"}, {1, "hit2"}});
    int moved = 0;
    // Only hit1 is taken out, while hit2 still matches in the list. A question about 1 task and
    // not 2 shows that the filter is not applied again when something is filtered already.
    filter::takeOut(taskList.head, moved);
    CommandRun run =
        runCommandOpen([] { return filter::deleteFilteredCommand(CMD_DELETE_FILTERED); });
    ASSERT_FALSE(run.finished);
    EXPECT_NE(run.screen.text().find("Delete 1 tasks?"), std::string::npos);
}

// The rows keep the order zed, abc; a sort by description would have turned them round.
TEST_F(FilterCommands, FilterMarkedShowsTheListFromTheTopUnsorted) {
    start("", {{1, "zed"}, {1, "m1"}, {1, "abc"}});
    taskList.head->next->setMarked(true);
    CommandRun run = runCommand([] { return filter::filterMarkedCommand(CMD_FILTER_MARKED); });
    EXPECT_EQ(shownAt(run.screen, firstRow), "zed");
    EXPECT_EQ(shownAt(run.screen, firstRow + 1), "abc");
    EXPECT_EQ(filter::filteredCount(), 1);
}

}  // namespace
