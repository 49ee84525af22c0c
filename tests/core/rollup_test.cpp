// The roll-up of sub-task times and dates into their masters, the critical path, the priority
// passed down, Calculate over the whole list, and the done mark of a group.
#include "core/rollup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/outline_builder.h"

namespace {

using namespace outline_test;

// The trailing return type names c.name, so this overload takes part only for types with a name
// member. Test output can then show a case by its name.
template <class Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
    return out << c.name;
}

// Years count from 1900, so 126 is 2026 and on(3, 15) is 3-15-2026.
Date on(int month, int day) {
    return Date{uint16_t(month), uint16_t(day), 126};
}

using RollUp = OutlineTest;

TEST_F(RollUp, SumsTheTimesOfTheSubtasks) {
    // The dashes give the depth: a and b are sub-tasks of m, and n is the next task at m's own
    // level.
    build("m -a -b n");
    named("a")->allow = 2;
    named("a")->completed = 1;
    named("b")->allow = 3;
    // The return value is the first task after the group, so a caller can go on from there without
    // visiting a and b again.
    EXPECT_EQ(core::rollUp(named("m"), nullptr), named("n"));
    EXPECT_EQ(named("m")->allow, 5.0f);
    EXPECT_EQ(named("m")->completed, 1.0f);
}

// A master with time of its own keeps it while its sub-tasks have none, wherever its group ends.
TEST_F(RollUp, AMasterKeepsItsOwnAllowWhenTheSubtasksHaveNone) {
    for (const char* outline : {"m -a -b n", "n m -a -b"}) {
        build(outline);
        named("m")->allow = 8;
        named("m")->completed = 2;
        core::rollUp(named("m"), nullptr);
        EXPECT_EQ(named("m")->allow, 8.0f) << outline;
        // Unlike allow, the completed time has no such exception: the master's own 2 gives way to
        // the sub-tasks' sum of 0.
        EXPECT_EQ(named("m")->completed, 0.0f) << outline;
    }
}

struct DateCase {
    const char* name;
    Date masterStart, masterDue;
    Date aStart, aDue, bStart, bDue;
    Date start, due;  // the master's afterwards
    int critA, critB;
};

class RollUpDates : public OutlineTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(RollUpDates, EarliestStartLatestDueAndTheCriticalPath) {
    const DateCase& c = GetParam();
    build("m -a -b");
    Task* m = named("m");
    Task* a = named("a");
    Task* b = named("b");
    m->start = c.masterStart;
    m->due = c.masterDue;
    a->start = c.aStart;
    a->due = c.aDue;
    b->start = c.bStart;
    b->due = c.bDue;
    // This old mark has to be overwritten in each case, with 1 where a is the sub-task due last
    // and with 0 elsewhere.
    a->setCritPath(5);
    core::rollUp(m, nullptr);
    EXPECT_EQ(m->start, c.start);
    EXPECT_EQ(m->due, c.due);
    EXPECT_EQ(a->critPath(), c.critA);
    EXPECT_EQ(b->critPath(), c.critB);
}

const Date none{};

// The first case traced: neither sub-task has a start, so the earlier due date, 3-10, becomes the
// master's start, the later one, 3-20, becomes its due date, and b gets the mark. Where no
// sub-task has a due date, as in the two cases about starts, neither is marked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollUpDates,
    ::testing::Values(DateCase{"TheMasterIsDueWithTheLastSubtask", none, on(3, 15), none, on(3, 10),
                               none, on(3, 20), on(3, 10), on(3, 20), 0, 1},
                      DateCase{"ADueDateIsNeverMovedEarlier", none, on(3, 25), none, on(3, 10),
                               none, on(3, 20), on(3, 10), on(3, 25), 0, 1},
                      DateCase{"TheEarliestStart", none, none, on(3, 5), none, on(3, 2), none,
                               on(3, 2), none, 0, 0},
                      DateCase{"AStartIsNeverMovedLater", on(3, 1), none, on(3, 5), none, on(3, 2),
                               none, on(3, 1), none, 0, 0},
                      DateCase{"ADueDateWithoutAStartCountsAsAStart", none, none, none, on(3, 4),
                               on(3, 6), none, on(3, 4), on(3, 4), 1, 0},
                      DateCase{"TheFirstOfTwoDueOnTheSameDay", none, none, none, on(4, 1), none,
                               on(4, 1), on(4, 1), on(4, 1), 1, 0},
                      DateCase{"AMasterWithoutDueDateTakesTheLatest", none, none, on(2, 1),
                               on(2, 9), none, none, on(2, 1), on(2, 9), 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RollUp, NestedMastersAreRecomputedFirst) {
    build("m -a --x --y -b n");
    named("x")->allow = 1;
    named("y")->allow = 2;
    named("b")->allow = 4;
    named("y")->due = on(5, 5);
    EXPECT_EQ(core::rollUp(named("m"), nullptr), named("n"));
    EXPECT_EQ(named("a")->allow, 3.0f);
    EXPECT_EQ(named("m")->allow, 7.0f);
    EXPECT_EQ(named("m")->due, on(5, 5));
    // The sub-task due last is marked among its own sisters only.
    EXPECT_EQ(named("y")->critPath(), 1);
    // a has no date of its own; it is marked because y's 5-5 was rolled up into it before m
    // compared a with b.
    EXPECT_EQ(named("a")->critPath(), 1);
}

TEST_F(RollUp, EndsOfTheList) {
    build("a");
    EXPECT_EQ(core::rollUp(nullptr, nullptr), nullptr);
    EXPECT_EQ(core::rollUp(named("a"), nullptr), nullptr);
    build("a b");
    EXPECT_EQ(core::rollUp(named("a"), nullptr), named("b"));
}

// The callback receives the task and nothing else, so the reported rows gather here; clear it
// before each run.
std::vector<std::string> redrawn;

void noteRedraw(Task* task) {
    redrawn.emplace_back(task->description);
}

TEST_F(RollUp, TellsWhichRowsChanged) {
    build("m -a -b");
    named("a")->due = on(3, 1);
    named("b")->due = on(3, 9);
    // Without this old mark a would already be at 0 and would not count as changed. b goes from 0
    // to 1, and m takes new dates from both.
    named("a")->setCritPath(1);
    redrawn.clear();
    core::rollUp(named("m"), noteRedraw);
    EXPECT_EQ(redrawn, (std::vector<std::string>{"a", "b", "m"}));
    // Nothing new the second time.
    redrawn.clear();
    core::rollUp(named("m"), noteRedraw);
    EXPECT_TRUE(redrawn.empty());
}

TEST_F(RollUp, CalculateStartsOnlyAtTheOutermostMasters) {
    build("m -a --x ---y -b n -c");
    named("m")->setAbc(2);
    named("n")->setAbc(3);
    named("y")->allow = 2;
    named("b")->allow = 1;
    named("c")->allow = 6;
    // One call covers both groups: m's priority 2 reaches y three levels down, and the times add
    // up from the bottom: x 2, a 2, m 2 + 1 = 3.
    core::calculateAll();
    for (const char* sub : {"a", "x", "y", "b"})
        EXPECT_EQ(named(sub)->abc(), 2) << sub;
    EXPECT_EQ(named("c")->abc(), 3);
    EXPECT_EQ(named("x")->allow, 2.0f);
    EXPECT_EQ(named("a")->allow, 2.0f);
    EXPECT_EQ(named("m")->allow, 3.0f);
    EXPECT_EQ(named("n")->allow, 6.0f);
    // Calculating changes no fact the user typed.
    EXPECT_FALSE(runState.modified);
}

TEST_F(RollUp, CtrlDTwiceOnAMaster) {
    build("m -a --x b");
    Task* m = named("m");
    // True tells that the master has just been marked done; its sub-tasks change only with the
    // separate call to markGroupDone.
    EXPECT_TRUE(core::toggleDone(m));
    EXPECT_TRUE(m->done());
    EXPECT_EQ(m->doneDate, dates::today());
    core::markGroupDone(m, nullptr);
    for (const char* sub : {"a", "x"})
        EXPECT_TRUE(named(sub)->done()) << sub;
    EXPECT_FALSE(named("b")->done());
    // Again: only the master is undone.
    EXPECT_FALSE(core::toggleDone(m));
    EXPECT_FALSE(m->done());
    EXPECT_TRUE(m->doneDate.empty());
    EXPECT_TRUE(named("a")->done());
    EXPECT_TRUE(runState.modified);
}

TEST_F(RollUp, DoneKeepsAnEarlierDoneDate) {
    build("a");
    Task* a = named("a");
    a->doneDate = on(1, 3);
    // An empty done date is filled with today, as in the test above, but one already present
    // stays. The result is false here, as a has no group to mark.
    EXPECT_FALSE(core::toggleDone(a));
    EXPECT_EQ(a->doneDate, on(1, 3));
}

}  // namespace
