// The filter and sort commands reached from the list by their keys, with the Sort/Filter menu's
// items that follow the filtered tasks, and New List with tasks still filtered out.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/menus.h"
#include "dialog/menu.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "sort/sort.h"
#include "support/list_fixture.h"
#include "support/outline.h"
#include "support/program_run.h"
#include "view/listview.h"

namespace {

// The screen row of the first task and the column where its description starts; shownAt reads from
// them.
constexpr int firstRow = 3;
constexpr int descriptionCol = 35;

// The enabled mark of the Sort/Filter item with that code.
bool itemEnabled(Command code) {
    for (const menus::PullDown* p = menus::pullDowns(); p->menu; ++p) {
        if (p->code != CMD_MENU_SORT) continue;
        for (const MenuItem* item = p->menu->items; item->name; ++item) {
            if (item->code == code) return item->enabled != 0;
        }
    }
    // A code missing from the menu fails the test here. Without this, the false returned below
    // would satisfy a check that the item is disabled.
    ADD_FAILURE() << "no item " << code;
    return false;
}

// Each test plays a script of keys into the list loop, then looks at the task state, the menu
// marks or a copy of the screen.
class FilterKeys : public ListFixture {
  protected:
    // The list "b", "done a" (done), "c" with the start-up criteria; the script is then played
    // into the list loop.
    static ScreenDump play(const std::string& script) {
        // A test may play twice, and the first play can leave a task filtered out that the second
        // must not see.
        filter::releaseFiltered();
        startProgram(script);
        std::vector<Task*> tasks = outline::build({{1, "b"}, {1, "done"}, {1, "c"}});
        // This is the one task the start-up criteria match, so F4 takes it out and Ctrl+F9 stops
        // on it.
        tasks[1]->setDone(true);
        tasks[1]->doneDate = Date{6, 1, 126};
        // The list was built behind the view's back, so it is drawn again before the keys are
        // played.
        view::redrawFrom(1);
        runCommandOpen([] { return app::listLoop(CMD_START); });
        return currentScreen();
    }
    static std::string shownAt(const ScreenDump& s, int row) {
        // Descriptions here are single words of at most 8 characters, so the text is cut at the
        // first blank. An empty row gives an empty string.
        std::string text = s.row(row).substr(descriptionCol, 8);
        return text.substr(0, text.find(' '));
    }
};

TEST_F(FilterKeys, F4FiltersAndShiftF4BringsTheTasksBack) {
    ScreenDump s = play("F4");
    EXPECT_EQ(filter::filteredCount(), 1);
    // c moves up into the row that held done, and the row below it is blank.
    EXPECT_EQ(shownAt(s, firstRow + 1), "c");
    EXPECT_EQ(shownAt(s, firstRow + 2), "");
    for (Command code : {CMD_FILTER_OFF, CMD_DELETE_FILTERED, CMD_ARCHIVE})
        EXPECT_TRUE(itemEnabled(code)) << code;

    // play builds the list anew, so these keys take the done task out and bring it back within one
    // run, which makes the count 3 again.
    s = play("F4 S-F4");
    EXPECT_EQ(filter::filteredCount(), 0);
    EXPECT_EQ(taskList.count, 3);
    for (Command code : {CMD_FILTER_OFF, CMD_DELETE_FILTERED, CMD_ARCHIVE})
        EXPECT_FALSE(itemEnabled(code)) << code;
}

TEST_F(FilterKeys, CtrlF9FindsAndF9Sorts) {
    ScreenDump s = play("C-F9");
    EXPECT_EQ(taskList.current, 2);
    EXPECT_NE(s.row(screen::lastRow).find("Task found matching"), std::string::npos);
    // Description is left as the only sort key. The priorities are set between the two plays and
    // must still hold in the second, where the order b, done, c becomes b, c, done.
    sort::sortPriority()[FID_ASSIGNED] = 0;
    sort::sortPriority()[FID_ABC] = 0;
    sort::sortPriority()[FID_PRIORITY] = 0;
    sort::sortPriority()[FID_DUE] = 0;
    sort::sortPriority()[FID_REMAINING] = 0;
    sort::sortPriority()[FID_DESCRIPTION] = 1;
    s = play("F9");
    EXPECT_EQ(shownAt(s, firstRow), "b");
    EXPECT_EQ(shownAt(s, firstRow + 1), "c");
    EXPECT_EQ(shownAt(s, firstRow + 2), "done");
}

TEST_F(FilterKeys, CtrlF7TakesTheMarkedTasksOut) {
    // play builds a list without marked tasks, so this test starts the program itself and marks
    // the last task before the loop runs.
    startProgram("C-F7");
    outline::build({{1, "a"}, {1, "b"}});
    taskList.tail->setMarked(true);
    view::redrawFrom(1);
    runCommandOpen([] { return app::listLoop(CMD_START); });
    EXPECT_EQ(filter::filteredCount(), 1);
    EXPECT_EQ(taskList.count, 1);
}

TEST_F(FilterKeys, AcceptedCriteriaOpenTheSortFilterMenuAgain) {
    ScreenDump s = play("C-F4 Enter");
    EXPECT_NE(s.text().find(" Sort/Filter "), std::string::npos);
    EXPECT_NE(s.text().find("Set Filter Logic"), std::string::npos);
}

TEST_F(FilterKeys, NewListLeavesNoTaskFilteredOut) {
    play("F4");
    ASSERT_EQ(filter::filteredCount(), 1);
    // Filtering sets the modified flag. It is cleared so that New List acts as on an unchanged
    // list, as the script has no key left to answer a question.
    runState.modified = false;
    runCommand([] { return app::dispatch(CMD_NEW_LIST); });
    EXPECT_EQ(filter::filteredCount(), 0);
    EXPECT_EQ(filter::filteredFirst(), nullptr);
    // A new list holds one task, not none.
    EXPECT_EQ(taskList.count, 1);
    EXPECT_FALSE(itemEnabled(CMD_FILTER_OFF));
}

}  // namespace
