// The outline operations on the task list alone: marks, deleting with each answer, making
// subordinate, promoting, moving and copying; every case ends with the outline checked whole.
#include "core/outline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/outline_builder.h"

namespace {

using namespace outline_test;
using core::ANSWER_CANCEL;
using core::ANSWER_NO;
using core::ANSWER_YES;

using Outline = OutlineTest;

// Parameterised cases are printed by their names.
template <class Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
    // The return type mentions c.name, so this overload drops out for types without such a member
    // and leaves their printing alone.
    return out << c.name;
}

// Outlines are written as names in list order: dashes give the depth and a star marks a task. In
// "p -m --a", a is a subtask of m, and m of p; p is at level 1, a at level 3.
struct DeleteCase {
    const char* name;
    const char* before;
    const char* task;
    // Used up in the order of the questions. Rows with an empty list still see their task deleted,
    // so a question without a scripted answer counts as Yes.
    std::vector<int> answers;
    // 1 when the task was removed, the answer itself when No or Esc stopped it, 0 when the only
    // task was kept.
    int result;
    const char* after;
    // Every question in order, so a needless or missing question fails the case even if the
    // outline comes out right.
    std::vector<std::string> asked;
};

class DeleteTask : public OutlineTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTask, AsksAndRemovesOrPromotes) {
    const DeleteCase& c = GetParam();
    build(c.before);
    ScriptedHost host(c.answers);
    EXPECT_EQ(core::deleteTask(named(c.task), host), c.result);
    EXPECT_EQ(shape(), c.after);
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(core::outlineFault(), "");
}

// No to the subtask question still removes the master: from "p -m --a ---x --b q" m goes, and its
// whole group rises one level, a from two dashes to one and x from three to two. When the group is
// the whole list, the subtasks go but the master stays, since the list keeps at least one task;
// the result is 1 all the same.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteTask,
    ::testing::Values(
        DeleteCase{"MasterYesRemovesItsGroup",
                   "p m -a --x -b q",
                   "m",
                   {ANSWER_YES, ANSWER_YES},
                   1,
                   "p q",
                   {"delete m", "subtasks m"}},
        DeleteCase{"MasterNoPromotesItsSubtasks",
                   "p -m --a ---x --b q",
                   "m",
                   {ANSWER_YES, ANSWER_NO},
                   1,
                   "p -a --x -b q",
                   {"delete m", "subtasks m"}},
        DeleteCase{"EscAtTheSubtaskQuestionRemovesNothing",
                   "p -m --a q",
                   "m",
                   {ANSWER_YES, ANSWER_CANCEL},
                   ANSWER_CANCEL,
                   "p -m --a q",
                   {"delete m", "subtasks m"}},
        DeleteCase{"NoAtTheFirstQuestion", "a b", "a", {ANSWER_NO}, ANSWER_NO, "a b", {"delete a"}},
        DeleteCase{"PlainTask", "a b c", "b", {}, 1, "a c", {"delete b"}},
        DeleteCase{"LastSubtaskOfAMaster", "m -a b", "a", {}, 1, "m b", {"delete a"}},
        DeleteCase{"TheOnlyTaskIsKeptWithoutAQuestion", "a", "a", {}, 0, "a", {}},
        DeleteCase{"AMasterWhoseGroupIsTheWholeListStaysAlone",
                   "m -a --b -c",
                   "m",
                   {},
                   1,
                   "m",
                   {"delete m", "subtasks m"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outline, DeletingTellsWhatTheScreenNeeds) {
    build("m -a -b c");
    ScriptedHost host;
    core::deleteTask(named("b"), host);
    // With b gone, c is the task that comes next, and m still has a.
    EXPECT_EQ(host.lastDeletion.following, named("c"));
    EXPECT_FALSE(host.lastDeletion.masterLostLast);
    core::deleteTask(named("a"), host);
    // a was the last subtask of m, so m now has none; the deletion of b before it did not report
    // this.
    EXPECT_TRUE(host.lastDeletion.masterLostLast);
    EXPECT_EQ(host.lastDeletion.removed, 1);
    core::deleteTask(named("c"), host);
    // c ended the list, so nothing follows it.
    EXPECT_EQ(host.lastDeletion.following, nullptr);
    EXPECT_TRUE(runState.modified);
}

TEST_F(Outline, DeleteMarkedGoesOnAfterNoAndStopsAtEsc) {
    build("a* b* -c* d* e* f");
    // No to a, which is unmarked; Yes to b with its sub-task c; Esc at d leaves d and e marked.
    ScriptedHost host({ANSWER_NO, ANSWER_YES, ANSWER_YES, ANSWER_CANCEL});
    // The result is 1 although Esc ended the loop. f is only the current task and is left alone
    // because there are marks. c was marked too but went with b, so no question about it is
    // expected.
    EXPECT_EQ(core::deleteMarkedOr(named("f"), host), 1);
    EXPECT_EQ(shape(), "a d* e* f");
    EXPECT_EQ(host.asked,
              (std::vector<std::string>{"delete a", "delete b", "subtasks b", "delete d"}));
    EXPECT_EQ(core::outlineFault(), "");
}

TEST_F(Outline, DeleteWithNothingMarkedTakesTheCurrentTask) {
    build("a b c");
    ScriptedHost host;
    EXPECT_EQ(core::deleteMarkedOr(named("b"), host), 1);
    EXPECT_EQ(shape(), "a c");
}

struct MarkCase {
    const char* name;
    const char* before;
    const char* task;
    // CMD_DONE when a mark was set, 0 when marks were cleared.
    Command result;
    const char* after;
};

class ToggleMark : public OutlineTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(ToggleMark, MarksOrUnmarksTheRunBelow) {
    const MarkCase& c = GetParam();
    build(c.before);
    EXPECT_EQ(core::toggleMark(named(c.task)), c.result);
    EXPECT_EQ(shape(), c.after);
}

// Clearing depends on the task above. In "a* b* c* d e*", b has a marked task above it, so b and c
// are cleared up to the unmarked d, and e keeps its mark. In "a b* c*" the task above is unmarked,
// so b alone is cleared.
INSTANTIATE_TEST_SUITE_P(
    Runs, ToggleMark,
    ::testing::Values(MarkCase{"MarksAnUnmarkedTask", "a b", "b", CMD_DONE, "a b*"},
                      MarkCase{"UnmarksAloneWhenTheOneAboveIsNot", "a b* c*", "b", 0, "a b c*"},
                      MarkCase{"InsideARunClearsTheRestOfIt", "a* b* c* d e*", "b", 0,
                               "a* b c d e*"},
                      MarkCase{"AtTheEndOfARun", "a* b*", "b", 0, "a* b"}),
    [](const auto& info) { return std::string(info.param.name); });

// The task above becomes the master. e follows d directly, so no question is asked.
TEST_F(Outline, MakeSubordinateWithNothingMarkedTakesTheTaskAbove) {
    build("a b c d e");
    ScriptedHost host;
    core::makeMarkedSubordinate(named("e"), host);
    EXPECT_EQ(shape(), "a b c d -e");
    EXPECT_TRUE(named("d")->hasSubtasks());
    EXPECT_EQ(named("e")->master, named("d"));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(runState.modified);
    EXPECT_EQ(core::outlineFault(), "");
}

// The first task has none above it to serve as master; the list must not even count as modified.
TEST_F(Outline, MakeSubordinateOnTheFirstTaskWithNothingMarkedDoesNothing) {
    build("a b");
    ScriptedHost host;
    core::makeMarkedSubordinate(named("a"), host);
    EXPECT_EQ(shape(), "a b");
    EXPECT_FALSE(runState.modified);
}

struct SubordinateCase {
    const char* name;
    const char* before;
    const char* master;
    const char* task;
    std::vector<int> answers;
    // CMD_DONE when the block was moved, 1 when the move is impossible or pointless, otherwise the
    // answer that stopped it.
    Command result;
    const char* after;
};

class MakeSubordinate : public OutlineTest,
                        public ::testing::WithParamInterface<SubordinateCase> {};

// Also checks the links and flags, since the shape alone would not show a stale master or subtask
// flag.
TEST_P(MakeSubordinate, MovesTheBlockToTheEndOfTheMastersGroup) {
    const SubordinateCase& c = GetParam();
    build(c.before);
    ScriptedHost host(c.answers);
    EXPECT_EQ(core::makeSubordinate(named(c.master), named(c.task), host), c.result);
    EXPECT_EQ(shape(), c.after);
    EXPECT_EQ(core::outlineFault(), "");
}

// The whole block shifts by the same number of levels. In "t -u a -m n", t goes under m at level
// 2, so t rises from 1 to 3 and u from 2 to 4. In "m -x y t -u", t lands behind x, the end of m's
// group, and y slips below the block.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeSubordinate,
    ::testing::Values(
        SubordinateCase{"Adjacent", "a b -c", "a", "b", {}, CMD_DONE, "a -b --c"},
        SubordinateCase{
            "FromBelowWithItsGroup", "m -x y t -u", "m", "t", {}, CMD_DONE, "m -x -t --u y"},
        SubordinateCase{
            "FromAboveIntoADeeperMaster", "t -u a -m n", "m", "t", {}, CMD_DONE, "a -m --t ---u n"},
        SubordinateCase{"OldMasterLosesItsLastSubtask", "p -t m", "m", "t", {}, CMD_DONE, "p m -t"},
        SubordinateCase{"NoToTheMasterQuestion",
                        "m y t",
                        "m",
                        "t",
                        {ANSWER_YES, ANSWER_NO},
                        ANSWER_NO,
                        "m y t"},
        SubordinateCase{"ToItself", "a b", "a", "a", {}, 1, "a b"},
        SubordinateCase{"ToATaskOfItsOwnGroup", "t -s --m", "m", "t", {}, 1, "t -s --m"},
        SubordinateCase{
            "TheTaskRightAfterTheGroup", "m -x t -u", "m", "t", {}, CMD_DONE, "m -x -t --u"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outline, MakeMarkedSubordinateTakesEachMarkedTaskAndStopsAtEsc) {
    // a follows m directly and is not asked about; b is, and Esc at c ends the loop.
    build("m a* -x b* c* d");
    // Yes, Yes and Esc answer the questions about b, about its new master m, and about c.
    ScriptedHost host({ANSWER_YES, ANSWER_YES, ANSWER_CANCEL});
    core::makeMarkedSubordinate(named("m"), host);
    // x is unmarked but moves along as part of a's group. c has lost its mark although it stayed
    // in place, because the mark is cleared before the question.
    EXPECT_EQ(shape(), "m -a --x -b c d");
    EXPECT_EQ(host.asked, (std::vector<std::string>{"subtask b", "master m", "subtask c"}));
    EXPECT_EQ(core::outlineFault(), "");
}

struct PromoteCase {
    const char* name;
    const char* before;
    const char* task;
    const char* after;
    // Tells whether the task changed its place in the list, not its level: in "m -a n" a rises to
    // the top level but stays where it is, so this is false.
    bool moved;
    // True only if the master has no subtasks left; then its subtask flag must go too.
    bool masterLostLast;
};

class Promote : public OutlineTest, public ::testing::WithParamInterface<PromoteCase> {};

TEST_P(Promote, LeavesTheMastersGroup) {
    const PromoteCase& c = GetParam();
    build(c.before);
    core::Promotion promotion = core::promote(named(c.task));
    EXPECT_EQ(shape(), c.after);
    EXPECT_EQ(promotion.moved, c.moved);
    EXPECT_EQ(promotion.masterLostLast, c.masterLostLast);
    EXPECT_EQ(core::outlineFault(), "");
}

// A promoted task goes behind its remaining sisters, or they would fall under it. In "m -a --x -b
// n", leaving a in place would make b its subtask, so the result is "m -b a -x n". In "r -q --m
// ---t ---u -y", t rises one level only and stops behind u, still ahead of y.
INSTANTIATE_TEST_SUITE_P(
    Cases, Promote,
    ::testing::Values(PromoteCase{"FirstOfTwoMovesBelowTheSecond", "m -a --x -b n", "a",
                                  "m -b a -x n", true, false},
                      PromoteCase{"TheOnlySubtaskStaysAndTheMasterLosesItsPlus", "m -a n", "a",
                                  "m a n", false, true},
                      PromoteCase{"TheLastOfTwoStaysWhereItIs", "m -a -b n", "b", "m -a b n", false,
                                  false},
                      PromoteCase{"OneLevelOnlyWhenTheGroupEndsDeeper", "r -q --m ---t ---u -y",
                                  "t", "r -q --m ---u --t -y", true, false},
                      PromoteCase{"ATopLevelTaskStays", "a -b", "a", "a -b", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    const char* before;
    const char* task;
    const char* target;  // "" for the end of the list
    // False when the block stayed where it was, even if marks were cleared on the way.
    bool moved;
    const char* after;
};

class MoveBlock : public OutlineTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveBlock, KeepsTheOutlineSound) {
    const MoveCase& c = GetParam();
    build(c.before);
    // A null target stands for the place after the last task, which has no name to look up.
    Task* target = *c.target != '\0' ? named(c.target) : nullptr;
    EXPECT_EQ(core::moveBlock(named(c.task), target), c.moved);
    EXPECT_EQ(shape(), c.after);
    EXPECT_EQ(core::outlineFault(), "");
}

// A moved block takes the level of its target: a before c in "b -c" becomes a subtask of b. The
// exception is a target right behind the task's own group of sisters: in "m -a -b n", moving a
// before n keeps it under m. A master sent into its own group stays but loses the marks of the
// whole group, while a task sent before its own next keeps its mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveBlock,
    ::testing::Values(
        MoveCase{"BeforeASubtaskBecomesItsSister", "a b -c", "a", "c", true, "b -a -c"},
        MoveCase{"AMasterIntoItsOwnGroupDoesNothingButUnmark", "m* -a* -b* c", "m", "b", false,
                 "m -a -b c"},
        MoveCase{"BeforeItsOwnNextDoesNothing", "a* b", "a", "b", false, "a* b"},
        MoveCase{"ToTheEndOfItsMastersGroupKeepsItsLevel", "m -a -b n", "a", "n", true,
                 "m -b -a n"},
        MoveCase{"ToTheTopGoesToTheTopLevel", "m -a --x b", "a", "m", true, "a -x m b"},
        MoveCase{"ToTheEndOfTheList", "a -b c", "b", "", true, "a c b"},
        MoveCase{"TheMasterLosesItsLastSubtask", "m -a n", "a", "", true, "m n a"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each moved task becomes the target for the next one. a goes before t, giving "b* x a t"; then b
// goes before a, giving "x b a t".
TEST_F(Outline, MovingMarkedAThenBBeforeTGivesBAT) {
    build("a* b* x t");
    std::vector<Task*> moved = core::moveMarked(named("t"));
    EXPECT_EQ(shape(), "x b a t");
    EXPECT_EQ(moved.size(), 2u);
    // A changed order is a change that saving keeps.
    EXPECT_TRUE(runState.modified);
}

TEST_F(Outline, CopyWithOnlyTimesLeavesTheRestAlone) {
    build("s* t");
    Task* source = named("s");
    Task* target = named("t");
    source->allow = 4.5f;
    source->completed = 1.0f;
    source->due = Date{3, 20, 126};
    source->setAbc(3);
    source->number = 7;
    core::setAssignedTo(source, "Kim");
    // Only the last flag is on, the one for the times.
    core::CopyOptions timesOnly{0, 0, 0, 0, 1};
    EXPECT_EQ(core::copyMarked(target, timesOnly), 1);
    EXPECT_EQ(target->allow, 4.5f);
    EXPECT_EQ(target->completed, 1.0f);
    EXPECT_STREQ(target->description, "t");
    // From here on the target must still have the values build gave it, although the source
    // differs in each of them.
    EXPECT_STREQ(target->assignedTo, " ");
    EXPECT_TRUE(target->due.empty());
    EXPECT_EQ(target->abc(), 1);
    EXPECT_EQ(target->number, 0);
    // Copying uses up the mark of the source.
    EXPECT_FALSE(source->marked());
    EXPECT_TRUE(runState.modified);
}

TEST_F(Outline, CopyGoesOnToTheTasksAfterTheTargetAndKeepsTheirPlaces) {
    build("a* -b* c d -e");
    named("a")->doneDate = Date{1, 2, 126};
    // The result counts the copies. a is written over d and b over e; e keeps its level and so
    // stays a subtask.
    EXPECT_EQ(core::copyMarked(named("d"), core::CopyOptions{}), 2);
    EXPECT_EQ(shape(), "a -b c a -b");
    EXPECT_EQ(core::outlineFault(), "");
    // The done date is not a copied date.
    EXPECT_TRUE(taskList.tail->prev->doneDate.empty());
}

// After a is written over d there is no task left to take b and c, so they keep their marks for
// another copy.
TEST_F(Outline, CopyStopsAtTheEndOfTheList) {
    build("a* b* c* d");
    EXPECT_EQ(core::copyMarked(named("d"), core::CopyOptions{}), 1);
    EXPECT_EQ(shape(), "a b* c* a");
}

// The new task goes between a and its existing subtask b. Under c, which ends the list, it must
// become the new tail as well.
TEST_F(Outline, AddSubtaskGoesFirstUnderTheTask) {
    build("a -b c");
    Task* added = core::addSubtask(named("a"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->prev, named("a"));
    EXPECT_EQ(added->level, 2);
    EXPECT_EQ(added->master, named("a"));
    Task* under = core::addSubtask(named("c"));
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under, taskList.tail);
    EXPECT_TRUE(named("c")->hasSubtasks());
    EXPECT_EQ(core::outlineFault(), "");
}

TEST_F(Outline, NothingGoesDeeperThanTheDeepestLevel) {
    build("a b");
    Task* b = named("b");
    ScriptedHost host;
    // A chain down to the deepest level.
    Task* deepest = b;
    // b is at level 1 and each call goes one level down, so the loop makes maxLevel - 1 tasks.
    for (int level = 2; level <= core::maxLevel; ++level)
        deepest = core::addSubtask(deepest);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->level, core::maxLevel);
    EXPECT_EQ(core::addSubtask(deepest), nullptr);
    // a cannot go under the deepest task, nor b's group under a.
    EXPECT_EQ(core::makeSubordinate(deepest, named("a"), host), 1);
    // b alone would fit under a, but its chain already reaches maxLevel and would go one level too
    // deep, so the whole group counts.
    EXPECT_EQ(core::makeSubordinate(named("a"), b, host), 1);
    // The result 1 is also given for moves that are merely pointless; the counter shows that both
    // were refused for their depth.
    EXPECT_EQ(host.refusals, 2);
    EXPECT_EQ(core::outlineFault(), "");
}

// Each fault is made in a freshly built outline, so that one piece of damage cannot hide whether
// the next is found.
TEST_F(Outline, FaultsAreFound) {
    build("a -b c");
    EXPECT_EQ(core::outlineFault(), "");
    // a still has b below it, so the flag contradicts the list.
    named("a")->setHasSubtasks(false);
    EXPECT_NE(core::outlineFault(), "");
    build("a -b c");
    // At level 3 behind b, c would be a subtask of b, which neither its master link nor the flag
    // of b says.
    named("c")->level = 3;
    EXPECT_NE(core::outlineFault(), "");
    build("a -b c");
    // A master has to stand above its subtasks, and c stands below b.
    named("b")->master = named("c");
    EXPECT_NE(core::outlineFault(), "");
    build("a -b c");
    ++taskList.count;
    EXPECT_NE(core::outlineFault(), "");
    // No build follows to set the count right, so it is put back by hand.
    --taskList.count;
}

}  // namespace
