// The undo history on the task list alone: every kind of change undone and redone, field by
// field and in order; what a step keeps and frees; the saved state followed through undo.
#include "core/history.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/rollup.h"
#include "filter/filtered.h"
#include "core/filteredlist.h"
#include "support/outline_builder.h"

namespace {

using namespace outline_test;

// The bytes of a record that hold fields; the links after them mean nothing.
constexpr size_t fieldBytes = 37;

// Every field of every task of both chains, in order, with the master as its position.
std::string chainState(const Task* first) {
    // The result is compared as a string, so two lists are equal only if they have the same tasks
    // in the same order with the same fields.
    std::string out;
    for (const Task* t = first; t; t = t->next) {
        uint8_t record[taskRecordSize];
        packTask(*t, record);
        out.append(reinterpret_cast<const char*>(record), fieldBytes);
        out += '|';
        // A null text is written out as "(null)", so that an undo which gives back an empty string
        // in place of a null pointer, or the reverse, is noticed.
        out += t->description ? t->description : "(null)";
        out += '|';
        out += t->assignedTo ? t->assignedTo : "(null)";
        out += '|' + std::to_string(core::indexOf(t->master)) + '\n';
    }
    return out;
}

// The stored counts are added beside the chains themselves, so an undo that relinks the tasks but
// forgets a counter, or the display level, still shows up as a difference.
std::string state() {
    return chainState(taskList.head) + "--\n" + chainState(filter::filteredFirst()) + "level " +
           std::to_string(settings.displayLevel) + " count " + std::to_string(taskList.count) +
           " held " + std::to_string(filter::filteredCount());
}

class History : public OutlineTest {
  protected:
    void SetUp() override {
        OutlineTest::SetUp();
        core::startHistory();
    }
    void TearDown() override {
        // The steps are dropped before the base class tears down, the reverse of the order in
        // SetUp, so no history is left over from this test's list.
        core::startHistory();
        OutlineTest::TearDown();
    }
};

struct KindCase {
    const char* name;
    const char* outline;
    // Run inside one core::Step; whatever it changes, by however many calls, must be undone
    // together.
    std::function<void()> change;
    const char* text;                        // the status text of the undo
    std::function<void()> before = nullptr;  // done ahead of the step
    // False for a change of options, which touches no task. It is passed on to the step, and it
    // also decides whether the undo is expected to name a first task.
    bool counted = true;
};

std::ostream& operator<<(std::ostream& out, const KindCase& c) {
    return out << c.name;
}

class HistoryKinds : public History, public ::testing::WithParamInterface<KindCase> {};

TEST_P(HistoryKinds, UndoGivesBackTheListBeforeAndRedoTheListAfter) {
    const KindCase& c = GetParam();
    // In the outline text, leading dashes give the level below the top and a trailing star marks
    // the task: "a -b c*" is a with the subtask b, then a marked c.
    build(c.outline);
    if (c.before) c.before();
    // Started again after before(), so that building the outline and preparing it do not count as
    // steps.
    core::startHistory();
    const std::string before = state();
    {
        // The step ends with this block. The state after it and the number of steps are read only
        // once it is closed.
        const core::Step step(c.name, c.counted);
        c.change();
    }
    const std::string after = state();
    // Guards against a case whose change does nothing, for which undo and redo would seem to work.
    ASSERT_NE(after, before);
    ASSERT_EQ(core::undoSteps(), 1);

    const core::HistoryMove undone = core::undoStep();
    EXPECT_EQ(undone.text, c.text);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(core::outlineFault(), "");
    // The cursor goes to a task the step touched; a change of options touches none.
    EXPECT_EQ(undone.firstTask >= 1, c.counted);

    // Only the first six letters differ: "Undone: mark of 1 task." becomes "Redone: mark of 1
    // task."
    EXPECT_EQ(core::redoStep().text, std::string(c.text).replace(0, 6, "Redone"));
    EXPECT_EQ(state(), after);
    EXPECT_EQ(core::outlineFault(), "");
    // Once more each way: the step is the same exchange every time.
    core::undoStep();
    EXPECT_EQ(state(), before);
    core::redoStep();
    EXPECT_EQ(state(), after);
}

// The host is static because a reference to it is returned and used after the function has ended;
// all callers share the one object.
ScriptedHost& yes() {
    static ScriptedHost host;
    return host;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HistoryKinds,
    ::testing::Values(
        KindCase{"insert", "a b c", [] { core::insertBefore(named("b")); },
                 "Undone: insert of 1 task."},
        KindCase{"add", "a -b c", [] { core::addSubtask(named("b")); }, "Undone: add of 1 task."},
        KindCase{"mark", "a b c", [] { core::toggleMark(named("b")); }, "Undone: mark of 1 task."},
        KindCase{"unmark", "a* b c*", [] { core::unmarkAll(); }, "Undone: unmark of 2 tasks."},
        KindCase{"delete", "a b* -c d* e", [] { core::deleteMarkedOr(named("a"), yes()); },
                 "Undone: delete of 3 tasks."},
        KindCase{"delete", "a m -x --y -z q",
                 [] {
                     // The answers are used up in order, yes and then no. The text counts 1 task
                     // although m has three subtasks, and the comparison of states covers all of
                     // them.
                     ScriptedHost promoteThem({core::ANSWER_YES, core::ANSWER_NO});
                     core::deleteTask(named("m"), promoteThem);
                 },
                 "Undone: delete of 1 task."},
        KindCase{"make subordinate", "a b* c* d",
                 [] { core::makeMarkedSubordinate(named("d"), yes()); },
                 "Undone: make subordinate of 3 tasks."},
        KindCase{"promote", "a -b --c -d e", [] { core::promote(named("b")); },
                 "Undone: promote of 3 tasks."},
        KindCase{"copy marked", "a* b c", [] { core::copyMarked(named("c"), core::CopyOptions{}); },
                 "Undone: copy marked of 2 tasks."},
        KindCase{"move marked", "a b* -c d e*", [] { core::moveMarked(named("a")); },
                 "Undone: move marked of 5 tasks."},
        KindCase{"calculate", "m -a -b",
                 [] {
                     // The two direct changes are part of the step together with the calculation.
                     // That gives 3 tasks: a and b from the assignments, and m from the
                     // calculation.
                     named("a")->allow = 2.5f;
                     named("b")->due = Date{7, 1, 126};
                     core::calculateAll();
                 },
                 "Undone: calculate of 3 tasks."},
        KindCase{"mark done", "m -a --b c", [] { core::markGroupDone(named("m"), nullptr); },
                 "Undone: mark done of 2 tasks."},
        KindCase{"edit", "a b",
                 [] {
                     // Two different fields of two different tasks: the description of b and the
                     // assigned name of a, the head of the list. The text therefore says 2 tasks.
                     core::setDescription(named("b"), "renamed");
                     core::setAssignedTo(taskList.head, "Kim");
                 },
                 "Undone: edit of 2 tasks."},
        KindCase{"sort", "c a -x b",
                 [] {
                     // The new order keeps x right behind its master a. The tasks are chained
                     // first, and the list then takes over the new head, tail and count of 4.
                     Task* order[] = {named("a"), named("x"), named("b"), named("c")};
                     core::chainInOrder(order, 4, nullptr);
                     core::adoptList(order[0], order[3], 4);
                 },
                 "Undone: sort of 4 tasks."},
        KindCase{"filter marked", "a b* -c d", [] { filter::filterMarked(); },
                 "Undone: filter marked of 2 tasks."},
        // Tasks that move between the two chains, and do not stand together in either.
        KindCase{"filter marked", "a b* c d* -e f", [] { filter::filterMarked(); },
                 "Undone: filter marked of 3 tasks."},
        KindCase{"delete filtered", "a b* -c d",
                 [] {
                     // Within a single step the tasks move to the filtered chain and are then
                     // released from it, so the undo has to bring them back to the main list, not
                     // to the filter.
                     filter::filterMarked();
                     filter::releaseFiltered();
                 },
                 "Undone: delete filtered of 2 tasks."},
        KindCase{"filter off", "a b* -c d", [] { filter::removeFilter(); },
                 "Undone: filter off of 2 tasks.", [] { filter::filterMarked(); }},
        KindCase{"level", "a -b", [] { settings.displayLevel = 1; }, "Undone: level.", nullptr,
                 false}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        // Test names may not contain spaces, and some kinds occur more than once. The index keeps
        // them apart: the two deletes become delete_4 and delete_5.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name + "_" + std::to_string(info.index);
    });

TEST_F(History, AStepThatChangesNothingLeavesNoTrace) {
    build("a b");
    {
        const core::Step step("mark");
        // Marking and unmarking ends where it began. What counts is the difference between the
        // start and the end of the step, not the calls made in it.
        core::toggleMark(named("a"));
        core::toggleMark(named("a"));
        // A text set to what it was is no change either.
        core::setDescription(named("b"), "b");
    }
    EXPECT_EQ(core::undoSteps(), 0);
    EXPECT_EQ(core::undoStep().text, "Nothing to undo.");
    EXPECT_EQ(core::redoStep().text, "Nothing to redo.");
}

TEST_F(History, AFieldEditKeepsOnlyWhatChangedAndAStepInsideItIsItsOwn) {
    build("a m -x -y b");
    {
        // The edit is open around the mark and is split by it, giving three steps: the due date
        // with its roll-up, the mark, and the new description.
        const core::Step edit("edit", true, named("x"));
        named("x")->due = Date{8, 1, 126};
        core::rollUp(named("m"), nullptr);
        // Marking from inside the edit (Shift+Down) is a step of its own.
        {
            const core::Step mark("mark");
            core::toggleMark(named("b"));
        }
        core::setDescription(named("x"), "x2");
    }
    ASSERT_EQ(core::undoSteps(), 3);
    // Three small steps, at less than a kilobyte each on average.
    EXPECT_LT(core::historyBytes(), 3 * 1024u);
    EXPECT_EQ(core::undoStep().text, "Undone: edit of 1 task.");
    EXPECT_EQ(shape(), "a m -x -y b*");
    EXPECT_EQ(core::undoStep().text, "Undone: mark of 1 task.");
    // The 2 tasks are x, whose due date was set, and its master m, which the roll-up changed. Both
    // dates are empty again afterwards.
    EXPECT_EQ(core::undoStep().text, "Undone: edit of 2 tasks.");
    EXPECT_EQ(named("x")->due, Date{});
    EXPECT_EQ(named("m")->due, Date{});
}

TEST_F(History, OneFieldEditStepHoldsUnderAKilobyte) {
    build("a b c");
    // This makes 43 tasks. At 37 field bytes each they come to 1591 bytes, so a step that kept the
    // whole list could not stay under the limit checked below.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(core::appendTask());
    {
        const core::Step step("edit", true, named("b"));
        core::setDescription(named("b"), std::string(83, 'x').c_str());
    }
    EXPECT_LT(core::historyBytes(), 1024u);
}

TEST_F(History, ModifiedFollowsTheSavedPoint) {
    build("a b c");
    // Notes the present point in the history as the saved one. The modified flag is cleared
    // separately, here and after the second save.
    core::historySaved();
    runState.modified = false;
    // The step closes when the lambda returns, so each call leaves one complete step.
    auto mark = [](const char* name) {
        const core::Step step("mark");
        core::toggleMark(named(name));
    };
    mark("a");
    EXPECT_TRUE(runState.modified);
    core::undoStep();
    EXPECT_FALSE(runState.modified);
    core::redoStep();
    EXPECT_TRUE(runState.modified);
    mark("b");
    core::historySaved();
    runState.modified = false;
    // Past the saved point either way the list is changed.
    core::undoStep();
    EXPECT_TRUE(runState.modified);
    core::undoStep();
    EXPECT_TRUE(runState.modified);
    // The save came after two steps and two undos went back past it, so it takes both redos to
    // reach it and clear the flag.
    core::redoStep();
    core::redoStep();
    EXPECT_FALSE(runState.modified);
    // A new step where the saved list could be redone leaves it out of reach for good.
    core::undoStep();
    // This drops the redo of "b", and the saved state with it. There are again two steps, as at
    // the save, but the list is another one, so comparing the number of steps would not be enough.
    mark("c");
    core::undoStep();
    EXPECT_TRUE(runState.modified);
    core::undoStep();
    EXPECT_TRUE(runState.modified);
}

TEST_F(History, ANewStepDropsWhatCouldBeRedoneAndItsTasks) {
    build("a b c");
    {
        const core::Step step("insert");
        // After the undo, the inserted task is held only by the step that could be redone, and the
        // next step throws that away.
        core::insertAfter(named("c"));
    }
    core::undoStep();
    ASSERT_EQ(core::redoSteps(), 1);
    {
        const core::Step step("delete");
        core::deleteTask(named("a"), yes());
    }
    EXPECT_EQ(core::redoSteps(), 0);
    EXPECT_EQ(shape(), "b c");
    // The delete can still be undone after the older redo was dropped, so dropping it did not
    // disturb the tasks of the new step.
    core::undoStep();
    EXPECT_EQ(shape(), "a b c");
}

TEST_F(History, KeepsAThousandStepsAndNoMoreThanItsLimit) {
    build("a");
    for (int i = 0; i < 1200; ++i) {
        const core::Step step("edit", true, taskList.head);
        // The text differs each time round, because a step that changes nothing would not be kept
        // and the count of 1200 would fall short.
        core::setDescription(taskList.head, std::to_string(i).c_str());
    }
    EXPECT_EQ(core::undoSteps(), 1200);
    // Big steps: a thousand long tasks added and deleted, again and again.
    const std::string longText(83, 'd');
    for (int round = 0; round < 30; ++round) {
        {
            // Has a block of its own so that it is closed before the delete step opens. The two
            // would otherwise overlap in one round.
            const core::Step add("add");
            for (int i = 0; i < 2000; ++i) {
                ASSERT_TRUE(core::appendTask());
                core::initTask(taskList.tail);
                core::setDescription(taskList.tail, longText.c_str());
            }
        }
        const core::Step remove("delete");
        // Stops at one task, so the first task stays and every round starts from the same list.
        while (taskList.count > 1) {
            Task* last = taskList.tail;
            // Unlinked first and freed second, since freeing a task that is still in the chain
            // would leave its neighbour pointing at it.
            core::takeOut(last, last, 1);
            core::freeTask(last);
        }
    }
    EXPECT_LE(core::historyBytes(), core::historyLimit);
    // The 30 rounds add 60 steps to the 1200, which makes 1260 if nothing is dropped. Fewer means
    // that steps were discarded to stay within the limit.
    EXPECT_LT(core::undoSteps(), 1260);
    EXPECT_EQ(core::undoStep().text, "Undone: delete of 2000 tasks.");
    // The newest step must survive the limit whole: 2000 tasks come back beside the one that was
    // left.
    EXPECT_EQ(taskList.count, 2001);
}

}  // namespace
