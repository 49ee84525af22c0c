// Moving tasks between the list and the filtered tasks, and finding the tasks that match.
#include "filter/filtered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "files/fileio.h"
#include "files/taskfile.h"
#include "filter/criteria.h"
#include "support/list_fixture.h"
#include "support/outline.h"

namespace {

// The criteria and the two task chains are global, so a test sets the criteria, builds a list,
// runs one filter operation and then compares the list and the filtered tasks as strings of
// descriptions.
class Filtered : public ListFixture {
  protected:
    // Criteria under which the tasks whose description begins with the text match.
    static void matchDescription(const char* text) {
        // Operators left from start-up or an earlier test would take part in the match, so each
        // row is cleared before row 4 alone gets an operator.
        for (int r = 0; r < filter::filterRowCount; ++r) {
            filter::FilterRow& row = filter::filterRows()[r];
            row.firstOp = row.secondOp = 0;
            row.joinBoth = 0;
        }
        // Equality on a description compares only as far as the given text reaches: with "hit",
        // the task "hit2" matches as well, which the save test below depends on.
        filter::filterRows()[4].firstOp = filter::opEqual;
        filter::setValueDescription(filter::firstValue(), text);
    }

    static std::string filteredText() { return outline::descriptions(filter::filteredFirst()); }
    static std::string listText() { return outline::descriptions(taskList.head); }
    // Checks both chains after a move. The filtered chain is checked from both ends, and its
    // length must agree with the separately kept count.
    static void expectSound() {
        EXPECT_EQ(outline::checkList(), "");
        EXPECT_EQ(outline::checkChain(filter::filteredFirst(), filter::filteredLast()), "");
        EXPECT_EQ(int(outline::chain(filter::filteredFirst()).size()), filter::filteredCount());
    }
};

// The group of m runs until the next task at level 1. keep2 and keep3 do not match but go along
// with their master, while mm matches by itself and is still moved and counted once: 4 in all.
TEST_F(Filtered, AMatchingMasterTakesAllItsSubTasks) {
    outline::build(
        {{1, "a"}, {2, "keep"}, {1, "m"}, {2, "keep2"}, {3, "keep3"}, {2, "mm"}, {1, "z"}});
    matchDescription("m");
    taskList.current = 7;
    EXPECT_EQ(filter::applyFilter(), 4);
    EXPECT_EQ(listText(), "a keep z");
    EXPECT_EQ(filteredText(), "m keep2 keep3 mm");
    EXPECT_EQ(taskList.count, 3);
    // Task 7 was z. With the four tasks before it gone it is number 3, so current must drop with
    // the list or it would point past the end.
    EXPECT_EQ(taskList.current, 3);
    EXPECT_TRUE(runState.modified);
    expectSound();
}

// hit stands at level 2, so its group is under, deep and under2 and ends at x2, the next task at
// level 2. The master top does not match and stays.
TEST_F(Filtered, AMatchingSubTaskGoesAloneWithItsOwnSubTasks) {
    std::vector<Task*> tasks = outline::build(
        {{1, "top"}, {2, "x1"}, {2, "hit"}, {3, "under"}, {4, "deep"}, {3, "under2"}, {2, "x2"}});
    matchDescription("hit");
    EXPECT_EQ(filter::applyFilter(), 4);
    EXPECT_EQ(listText(), "top x1 x2");
    EXPECT_EQ(filteredText(), "hit under deep under2");
    std::vector<int> levels;
    for (Task* t : outline::chain(filter::filteredFirst()))
        levels.push_back(t->level);
    // The group stood at levels 2, 3, 4, 3. Each level drops by one, so that the group begins at
    // level 1 and keeps its shape.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 2}));
    // x1 and x2 remain below top, so its mark must stay set.
    EXPECT_TRUE(tasks[0]->hasSubtasks());
    expectSound();
}

// The cases differ in what follows the group taken out: nothing, a top-level task, or in "deeper"
// a task one level above hit. There n loses its mark, but m keeps its own because n and o remain.
TEST_F(Filtered, TakingTheOnlySubTaskClearsTheMastersMark) {
    struct {
        const char* name;
        std::vector<outline::Row> rows;
        const char* left;
    } cases[] = {
        {"last of the list", {{1, "a"}, {1, "m"}, {2, "hit"}}, "a m"},
        {"followed by a top task", {{1, "m"}, {2, "hit"}, {1, "b"}}, "m b"},
        {"deeper", {{1, "m"}, {2, "n"}, {3, "hit"}, {4, "d"}, {2, "o"}}, "m n o"},
    };
    for (const auto& c : cases) {
        // The case before left its matching tasks in the filtered chain; they are released so that
        // each case starts with none.
        filter::releaseFiltered();
        outline::build(c.rows);
        matchDescription("hit");
        filter::applyFilter();
        EXPECT_EQ(listText(), c.left) << c.name;
        // No mark is read directly here, so one left behind can only show through checkList.
        EXPECT_EQ(outline::checkList(), "") << c.name;
    }
}

TEST_F(Filtered, WhenEveryTaskMatchesANewTaskIsLeft) {
    outline::build({{1, "t1"}, {2, "t2"}, {1, "t3"}});
    filter::setDoneJoin(filter::DONE_NOT);
    EXPECT_EQ(filter::applyFilter(), 3);
    EXPECT_EQ(taskList.count, 1);
    // The list is not left empty: the one task in it is new and has a single blank as its
    // description. It is not among the three filtered tasks.
    EXPECT_EQ(listText(), " ");
    EXPECT_EQ(filteredText(), "t1 t2 t3");
    EXPECT_EQ(filter::filteredCount(), 3);
    expectSound();
}

TEST_F(Filtered, AFullListFilteredWholeComesBackWhole) {
    outline::buildLevels(std::vector<int>(maxTasks, 1));
    filter::setDoneJoin(filter::DONE_NOT);
    ASSERT_EQ(filter::applyFilter(), maxTasks);
    ASSERT_EQ(taskList.count, 1);
    // The list cannot hold the task made to keep it from being empty beside all of them.
    EXPECT_EQ(filter::removeFilter(), maxTasks);
    EXPECT_EQ(taskList.count, maxTasks);
    // The head is t1, so the blank task has given way and no returning task was dropped for it.
    EXPECT_STREQ(taskList.head->description, "t1");
    EXPECT_EQ(outline::checkList(), "");
}

// hit was below a, but its old place is not remembered. It comes back after b as a top-level task,
// with sub still below it.
TEST_F(Filtered, TasksComeBackAtTheEndAsTopLevelGroups) {
    outline::build({{1, "a"}, {2, "hit"}, {3, "sub"}, {1, "b"}});
    matchDescription("hit");
    filter::applyFilter();
    EXPECT_EQ(filter::removeFilter(), 2);
    EXPECT_EQ(listText(), "a b hit sub");
    EXPECT_EQ(taskList.count, 4);
    EXPECT_EQ(filter::filteredCount(), 0);
    EXPECT_EQ(filter::filteredFirst(), nullptr);
    EXPECT_EQ(outline::checkList(), "");
}

TEST_F(Filtered, MarkedTasksAreTakenOutWithTheirGroups) {
    std::vector<Task*> tasks = outline::build({{1, "m"}, {2, "s"}, {1, "x"}, {1, "y"}, {2, "ys"}});
    tasks[0]->setMarked(true);
    tasks[1]->setMarked(true);
    tasks[4]->setMarked(true);
    // s is marked and also belongs to the group of m, yet it is counted once. ys goes without its
    // unmarked master y, which gives 3 tasks.
    EXPECT_EQ(filter::filterMarked(), 3);
    EXPECT_EQ(listText(), "x y");
    EXPECT_EQ(filteredText(), "m s ys");
    // The marks are cleared by the move, so the tasks do not come back marked.
    for (Task* t : outline::chain(filter::filteredFirst()))
        EXPECT_FALSE(t->marked());
    expectSound();
}

TEST_F(Filtered, FindGoesForwardAndStartsAgainAfterTheLastMatch) {
    outline::build({{1, "hit"}, {1, "no"}, {1, "hit"}, {1, "no"}});
    matchDescription("hit");
    EXPECT_EQ(filter::findNext(), 1);
    EXPECT_EQ(filter::findNext(), 3);
    // The 0 reports that no match follows task 3. It also resets the position, so the next call
    // finds task 1 again.
    EXPECT_EQ(filter::findNext(), 0);
    EXPECT_EQ(filter::findNext(), 1);
}

TEST_F(Filtered, FindAfterItsTaskWasTakenOutStartsAtTheTop) {
    std::vector<Task*> tasks =
        outline::build({{1, "hit"}, {1, "x"}, {1, "hit"}, {1, "x"}, {1, "hit"}});
    matchDescription("hit");
    filter::findNext();
    EXPECT_EQ(filter::findNext(), 3);
    int moved = 0;
    // The search last stopped on this task. Once it has left the list there is no place to go on
    // from, and the next search begins at the top.
    filter::takeOut(tasks[2], moved);
    EXPECT_EQ(filter::findNext(), 1);
    // A position that left the list another way is not followed either.
    ASSERT_EQ(filter::findNext(), 4);  // tasks[4]
    Task* gone = tasks[4];
    // The task is unlinked by hand so that no filter function learns of it. This short form holds
    // only for the tail, where the link before it, the tail pointer and the count are all there is
    // to mend.
    gone->prev->next = nullptr;
    taskList.tail = gone->prev;
    --taskList.count;
    core::freeTask(gone);
    // The remembered task has been freed, so the search must find out that it left the list
    // without reading it.
    EXPECT_EQ(filter::findNext(), 1);
}

TEST_F(Filtered, FilteredTasksAreSavedWithTheListAndReadBackInPlace) {
    outline::build({{1, "a"}, {2, "hit"}, {3, "sub"}, {1, "b"}, {1, "hit2"}});
    matchDescription("hit");
    ASSERT_EQ(filter::applyFilter(), 3);
    std::string bytes;
    {
        // The writer's scope closes before bytes is read, and flush is asserted so that a failed
        // write shows here and not as a reading error.
        files::Output out(bytes);
        ASSERT_TRUE(files::writeTaskFile(out, taskList.head, filter::filteredFirst(),
                                         files::TaskFileFields{}));
        ASSERT_TRUE(out.flush());
    }
    files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    files::LoadedFile file;
    ASSERT_EQ(files::readTaskFile(in, file), files::ReadResult::ok);
    // The two chains come back apart: the list count covers only a and b, and the three filtered
    // tasks have a count of their own.
    EXPECT_EQ(file.listCount, 2);
    EXPECT_EQ(outline::descriptions(file.list), "a b");
    EXPECT_EQ(file.filteredCount, 3);
    EXPECT_EQ(outline::descriptions(file.filtered), "hit sub hit2");
    std::vector<int> levels;
    for (Task* t : outline::chain(file.filtered))
        levels.push_back(t->level);
    // hit and sub were at levels 2 and 3 in the list. The file holds them as the filter left them,
    // as a group starting at level 1.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 1}));
}

}  // namespace
