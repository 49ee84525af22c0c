// Moving tasks between the list and the filtered tasks, and finding the tasks that match.
#include "filter/filtered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "files/fileio.h"
#include "files/taskfile.h"
#include "filter/criteria.h"
#include "support/list_fixture.h"
#include "support/outline.h"

namespace {

// The tests build an outline, choose criteria, move tasks out with applyFilter, filterMarked or
// takeOut, and look at what is left and at the filtered chain. Many then call removeFilter and
// compare the list with its state before. List and filtered chain are global and separate, each
// with its own count, so expectSound checks both.
class Filtered : public ListFixture {
  protected:
    // Criteria under which the tasks whose description begins with the text match.
    static void matchDescription(const char* text) {
        // Rows left on from earlier criteria could match other tasks, so their tests are switched
        // off first. The done rule stays in force: a done task can match whatever its description.
        for (int r = 0; r < filter::filterRowCount; ++r) {
            filter::FilterRow& row = filter::filterRows()[r];
            row.firstOp = row.secondOp = 0;
            row.joinBoth = 0;
        }
        filter::filterRows()[4].firstOp = filter::opEqual;
        filter::setValueDescription(filter::firstValue(), text);
    }

    static std::string filteredText() { return outline::descriptions(filter::filteredFirst()); }
    static std::string listText() { return outline::descriptions(taskList.head); }
    // The check functions answer with a text, empty when all is well, so a failure prints what is
    // wrong. The filtered count is kept apart from the chain and must agree with its length.
    static void expectSound() {
        EXPECT_EQ(outline::checkList(), "");
        EXPECT_EQ(outline::checkChain(filter::filteredFirst(), filter::filteredLast()), "");
        EXPECT_EQ(int(outline::chain(filter::filteredFirst()).size()), filter::filteredCount());
    }
};

// keep2 and keep3 do not match themselves but go with their master m. mm matches on its own as
// well and is still moved once, so the count is 4.
TEST_F(Filtered, AMatchingMasterTakesAllItsSubTasks) {
    outline::build(
        {{1, "a"}, {2, "keep"}, {1, "m"}, {2, "keep2"}, {3, "keep3"}, {2, "mm"}, {1, "z"}});
    matchDescription("m");
    // The current task is z, the last of seven. With four tasks before it gone it must be number
    // 3, not a number past the end of the list.
    taskList.current = 7;
    EXPECT_EQ(filter::applyFilter(), 4);
    EXPECT_EQ(listText(), "a keep z");
    EXPECT_EQ(filteredText(), "m keep2 keep3 mm");
    EXPECT_EQ(taskList.count, 3);
    EXPECT_EQ(taskList.current, 3);
    EXPECT_TRUE(runState.modified);
    expectSound();
}

// Levels are shifted so that the group's top task is at level 1: hit, under, deep and under2 go
// from 2, 3, 4, 3 to 1, 2, 3, 2. top still has x1 and x2 and so stays a master.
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
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_TRUE(tasks[0]->hasSubtasks());
    expectSound();
}

// In the deeper case n loses its only sub-task along with d, while m still has n and o under it.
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
        // Tasks filtered in the case before would otherwise stay in the chain, since no case puts
        // them back.
        filter::releaseFiltered();
        outline::build(c.rows);
        matchDescription("hit");
        filter::applyFilter();
        EXPECT_EQ(listText(), c.left) << c.name;
        EXPECT_EQ(outline::checkList(), "") << c.name;
    }
}

TEST_F(Filtered, WhenEveryTaskMatchesANewTaskIsLeft) {
    outline::build({{1, "t1"}, {2, "t2"}, {1, "t3"}});
    // None of the tasks is done, so this rule matches them all without any row.
    filter::setDoneJoin(filter::DONE_NOT);
    EXPECT_EQ(filter::applyFilter(), 3);
    // The list is not left empty: it gets one new task, which is not among the three counted as
    // moved.
    EXPECT_EQ(taskList.count, 1);
    EXPECT_EQ(listText(), " ");
    EXPECT_EQ(filteredText(), "t1 t2 t3");
    EXPECT_EQ(filter::filteredCount(), 3);
    expectSound();
}

// Putting everything back beside the new task would need room for maxTasks + 1 tasks, so that task
// has to go for the last one to fit.
TEST_F(Filtered, AFullListFilteredWholeComesBackWhole) {
    outline::buildLevels(std::vector<int>(maxTasks, 1));
    filter::setDoneJoin(filter::DONE_NOT);
    ASSERT_EQ(filter::applyFilter(), maxTasks);
    ASSERT_EQ(taskList.count, 1);
    // The list cannot hold the task made to keep it from being empty beside all of them.
    EXPECT_EQ(filter::removeFilter(), maxTasks);
    EXPECT_EQ(taskList.count, maxTasks);
    EXPECT_STREQ(taskList.head->description, "t1");
    EXPECT_EQ(outline::checkList(), "");
}

// The list as levels and descriptions, a master's "+" shown after it: "1a+ 2hit 1b".
std::string shape() {
    std::string text;
    for (Task* t = taskList.head; t; t = t->next) {
        text += (text.empty() ? "" : " ") + std::to_string(t->level) + t->description;
        // The mark is read from the task and not worked out from the next one's level, so a stale
        // mark shows up as a different text.
        if (t->hasSubtasks()) text += "+";
    }
    return text;
}

// Each case is a round trip that must give back the same levels, order and master marks. In
// "behind a sister's group" the task before hit is s2 at level 4, yet hit must return at level 2
// under m. In "two in a row" the task before hit2 is itself filtered. In "every task" the new task
// made meanwhile must be gone again.
TEST_F(Filtered, FilterOffPutsEachTaskBackWhereItWasTakenOut) {
    struct Case {
        const char* name;
        std::vector<outline::Row> rows;
    };
    const Case cases[] = {
        {"a sub-task with its own", {{1, "a"}, {2, "hit"}, {3, "sub"}, {1, "b"}}},
        {"the first of two sub-tasks", {{1, "m"}, {2, "hit"}, {2, "s"}, {1, "z"}}},
        {"behind a sister's group",
         {{1, "m"}, {2, "s"}, {3, "s1"}, {4, "s2"}, {2, "hit"}, {1, "z"}}},
        {"two in a row", {{1, "m"}, {2, "hit1"}, {2, "hit2"}, {3, "x"}, {2, "s"}}},
        {"the last task of the list", {{1, "m"}, {2, "s"}, {3, "hit"}}},
        {"at the head and deep inside", {{1, "hit"}, {1, "m"}, {2, "n"}, {3, "hit3"}, {3, "o"}}},
        {"every task", {{1, "hit"}, {2, "hit2"}, {1, "hit3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outline::build(c.rows);
        const std::string before = shape();
        const int count = taskList.count;
        matchDescription("hit");
        const int moved = filter::applyFilter();
        // Without this a case in which nothing matched would pass unnoticed.
        ASSERT_GT(moved, 0);
        EXPECT_EQ(filter::removeFilter(), moved);
        EXPECT_EQ(shape(), before);
        EXPECT_EQ(taskList.count, count);
        EXPECT_EQ(filter::filteredFirst(), nullptr);
        EXPECT_EQ(outline::checkList(), "");
    }
}

// hit followed p, and p followed m, so neither place exists until the group taken out after it is
// back. The three filters move 2, 1 and 1 tasks, and a single removeFilter returns all 4.
TEST_F(Filtered, GroupsTakenOutOneAfterAnotherFindTheirPlacesAgain) {
    // The second filter takes out the task the first one's group followed, and its master.
    outline::build({{1, "x"}, {1, "m"}, {2, "p"}, {2, "hit"}, {3, "sub"}, {1, "z"}});
    const std::string before = shape();
    matchDescription("hit");
    filter::applyFilter();
    matchDescription("p");
    filter::applyFilter();
    matchDescription("m");
    filter::applyFilter();
    EXPECT_EQ(shape(), "1x 1z");
    EXPECT_EQ(filter::removeFilter(), 4);
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(outline::checkList(), "");

    // Filter Marked is undone the same way.
    std::vector<Task*> tasks = outline::chain(taskList.head);
    // tasks[2] is p and tasks[4] is sub. They lie on either side of hit, which stays and loses its
    // only sub-task.
    tasks[2]->setMarked(true);
    tasks[4]->setMarked(true);
    EXPECT_EQ(filter::filterMarked(), 2);
    EXPECT_EQ(shape(), "1x 1m+ 2hit 1z");
    filter::removeFilter();
    EXPECT_EQ(shape(), before);
}

// When a place cannot be found again the group is not lost: it goes behind the last task, with its
// top task at level 1 and the levels below kept relative to it.
TEST_F(Filtered, AGroupWhosePlaceIsGoneComesBackAtTheEndAtTheTopLevel) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and get all they
        // need from the tasks passed in. In both cases t[1] is p, the task hit followed.
        void (*change)(std::vector<Task*>& tasks);
        const char* shape;
    };
    // The list m, p under m, hit under m with sub under it, z; hit is taken out.
    const Case cases[] = {
        {"the task it followed deleted",
         [](std::vector<Task*>& t) {
             core::OutlineHost yes;
             core::deleteTask(t[1], yes);
         },
         "1m 1z 1hit+ 2sub"},
        {"the task it followed moved out of its master's group",
         [](std::vector<Task*>& t) { core::promote(t[1]); }, "1m 1p 1z 1hit+ 2sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Task*> tasks =
            outline::build({{1, "m"}, {2, "p"}, {2, "hit"}, {3, "sub"}, {1, "z"}});
        matchDescription("hit");
        filter::applyFilter();
        c.change(tasks);
        filter::removeFilter();
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(outline::checkList(), "");
    }

    // A group whose place was behind a group that comes back at the end follows it there, in
    // the order they were taken out.
    std::vector<Task*> tasks = outline::build({{1, "q"}, {1, "p"}, {2, "hit"}, {1, "z"}});
    matchDescription("hit");
    filter::applyFilter();
    matchDescription("p");
    filter::applyFilter();
    core::OutlineHost yes;
    // tasks[0] is q, the task p followed. Without it p has no place, and hit, whose place was
    // behind p, has none either; both come back as top-level tasks, hit first.
    core::deleteTask(tasks[0], yes);
    filter::removeFilter();
    EXPECT_EQ(shape(), "1z 1hit 1p");
    EXPECT_EQ(outline::checkList(), "");
}

TEST_F(Filtered, TasksReadFromAFileComeBackAtTheEndAsTopLevelGroups) {
    std::vector<Task*> tasks = outline::build({{1, "a"}, {2, "hit"}, {3, "sub"}, {1, "b"}});
    matchDescription("hit");
    filter::applyFilter();
    // A file keeps no places: the chain handed over as the reader does.
    Task* held = filter::filteredFirst();
    // Handing the chain over drops the recorded places, even though these are the same tasks and a
    // is still in the list. With its place known, hit would come back at level 2 behind a.
    filter::setFilteredFirst(held);
    EXPECT_EQ(filter::removeFilter(), 2);
    EXPECT_EQ(shape(), "1a 1b 1hit+ 2sub");
    EXPECT_EQ(taskList.count, 4);
    EXPECT_EQ(filter::filteredCount(), 0);
    EXPECT_EQ(filter::filteredFirst(), nullptr);
    EXPECT_EQ(outline::checkList(), "");
}

// calculateAll is called only while hit is out, when m adds up to 2. The 5 after removeFilter
// therefore shows that removeFilter does the adding up itself.
TEST_F(Filtered, TheMasterIsRolledUpWithItsSubTaskBack) {
    std::vector<Task*> tasks = outline::build({{1, "m"}, {2, "s"}, {2, "hit"}});
    tasks[1]->allow = 2.0f;
    tasks[2]->allow = 3.0f;
    matchDescription("hit");
    filter::applyFilter();
    core::calculateAll();
    EXPECT_EQ(tasks[0]->allow, 2.0f);
    filter::removeFilter();
    EXPECT_EQ(tasks[0]->allow, 5.0f);
    EXPECT_TRUE(tasks[0]->hasSubtasks());
}

TEST_F(Filtered, TheTaskMadeWhenEverythingWentOutGoesAgainUnlessTypedInto) {
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into" : "untouched");
        outline::build({{1, "hit1"}, {2, "hit2"}});
        matchDescription("hit");
        filter::applyFilter();
        ASSERT_EQ(taskList.count, 1);
        // The text makes the new task the user's own. It is then kept, but behind the tasks that
        // come back, so hit1 is the first and current task either way.
        if (typed) core::setDescription(taskList.head, "mine");
        EXPECT_EQ(filter::removeFilter(), 2);
        EXPECT_EQ(shape(), typed ? "1hit1+ 2hit2 1mine" : "1hit1+ 2hit2");
        EXPECT_EQ(taskList.current, 1);
        EXPECT_EQ(outline::checkList(), "");
    }
}

// s is marked below the marked m and goes once, with its group, so the count is 3. ys leaves
// without its master y, which is not marked. The marks are cleared on the way out.
TEST_F(Filtered, MarkedTasksAreTakenOutWithTheirGroups) {
    std::vector<Task*> tasks = outline::build({{1, "m"}, {2, "s"}, {1, "x"}, {1, "y"}, {2, "ys"}});
    tasks[0]->setMarked(true);
    tasks[1]->setMarked(true);
    tasks[4]->setMarked(true);
    EXPECT_EQ(filter::filterMarked(), 3);
    EXPECT_EQ(listText(), "x y");
    EXPECT_EQ(filteredText(), "m s ys");
    for (Task* t : outline::chain(filter::filteredFirst()))
        EXPECT_FALSE(t->marked());
    expectSound();
}

// findNext returns the task's number, or 0 when nothing more matches. It remembers its position
// between calls, and after a 0 the next call begins at the top.
TEST_F(Filtered, FindGoesForwardAndStartsAgainAfterTheLastMatch) {
    outline::build({{1, "hit"}, {1, "no"}, {1, "hit"}, {1, "no"}});
    matchDescription("hit");
    EXPECT_EQ(filter::findNext(), 1);
    EXPECT_EQ(filter::findNext(), 3);
    EXPECT_EQ(filter::findNext(), 0);
    EXPECT_EQ(filter::findNext(), 1);
}

// The position refers to a task that may be gone by the next call. The first half removes that
// task through takeOut, the second unlinks it by hand, so the search gets no word of it.
TEST_F(Filtered, FindAfterItsTaskWasTakenOutStartsAtTheTop) {
    std::vector<Task*> tasks =
        outline::build({{1, "hit"}, {1, "x"}, {1, "hit"}, {1, "x"}, {1, "hit"}});
    matchDescription("hit");
    filter::findNext();
    EXPECT_EQ(filter::findNext(), 3);
    int moved = 0;
    // tasks[2] is the task just found. Had the search gone on from its old place, it would have
    // reported the last hit and not task 1.
    filter::takeOut(tasks[2], moved);
    EXPECT_EQ(filter::findNext(), 1);
    // A position that left the list another way is not followed either.
    ASSERT_EQ(filter::findNext(), 4);  // tasks[4]
    Task* gone = tasks[4];
    // gone is the last task, so mending its neighbour's link, the tail and the count is enough.
    // This comes before freeTask, since gone->prev is read here.
    gone->prev->next = nullptr;
    taskList.tail = gone->prev;
    --taskList.count;
    core::freeTask(gone);
    EXPECT_EQ(filter::findNext(), 1);
}

// The filtered tasks are written as a second chain, with the levels they have while filtered. On
// reading, hit, sub and hit2 have 1, 2, 1: two groups, with hit no longer at level 2 as it was
// under a.
TEST_F(Filtered, FilteredTasksAreSavedWithTheListAndReadBackInPlace) {
    outline::build({{1, "a"}, {2, "hit"}, {3, "sub"}, {1, "b"}, {1, "hit2"}});
    matchDescription("hit");
    ASSERT_EQ(filter::applyFilter(), 3);
    std::string bytes;
    {
        files::Output out(bytes);
        ASSERT_TRUE(files::writeTaskFile(out, taskList.head, filter::filteredFirst(),
                                         files::TaskFileFields{}));
        // The bytes must be complete before the input below is set up, as it takes their address
        // and size.
        ASSERT_TRUE(out.flush());
    }
    files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    files::LoadedFile file;
    ASSERT_EQ(files::readTaskFile(in, file), files::ReadResult::ok);
    EXPECT_EQ(file.listCount, 2);
    EXPECT_EQ(outline::descriptions(file.list), "a b");
    EXPECT_EQ(file.filteredCount, 3);
    EXPECT_EQ(outline::descriptions(file.filtered), "hit sub hit2");
    std::vector<int> levels;
    for (Task* t : outline::chain(file.filtered))
        levels.push_back(t->level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 1}));
}

}  // namespace
