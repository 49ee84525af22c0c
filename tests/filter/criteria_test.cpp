// The filter criteria: the test of one field against a value, and the whole expression.
#include "filter/criteria.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "core/task.h"
#include "support/list_fixture.h"
#include "support/outline.h"
#include "view/layout.h"

namespace {

// The tests set the global criteria, then ask matchesFilter about the single task of a small list,
// or testValue about one field. Row 2 tests the due date, row 4 the description and row 7 the ABC
// letter; firstValue and secondValue hold what a row's first and second test compare with.
class Criteria : public ListFixture {
  protected:
    // A not-done task with the given description.
    Task* task(const char* description) {
        // Each call builds the list afresh, so in a loop only the task from the latest call is the
        // one in the list.
        outline::build({{1, description}});
        return taskList.head;
    }

    // Every row's tests unused and joined with Or: only the done rule decides.
    static void clearRows() {
        for (int r = 0; r < filter::filterRowCount; ++r) {
            filter::FilterRow& row = filter::filterRows()[r];
            // The Or matters: an unused row joined with And would fail every task. The done join
            // is not reset here.
            row.joinAll = 0;
            row.firstOp = row.secondOp = 0;
            row.joinBoth = 0;
        }
    }
};

// No criterion is touched, so this pins the start-up values: the same task fails while not done
// and matches once it is done.
TEST_F(Criteria, AtStartUpExactlyTheDoneTasksMatch) {
    Task* t = task("anything");
    EXPECT_FALSE(filter::matchesFilter(*t));
    t->setDone(true);
    t->doneDate = dates::today();
    EXPECT_TRUE(filter::matchesFilter(*t));
}

// With no row holding, Not lets the tasks that are not done match, Or the done ones, and And none
// at all, since it needs a row as well.
TEST_F(Criteria, TheDoneJoinDecidesForTasksNoRowHolds) {
    Task* t = task("x");
    struct {
        uint8_t join;
        bool done;
        bool matches;
    } cases[] = {
        {filter::DONE_NOT, false, true},  {filter::DONE_NOT, true, false},
        {filter::DONE_OR, false, false},  {filter::DONE_OR, true, true},
        {filter::DONE_AND, false, false}, {filter::DONE_AND, true, false},
    };
    for (const auto& c : cases) {
        filter::setDoneJoin(c.join);
        t->setDone(c.done);
        EXPECT_EQ(filter::matchesFilter(*t), c.matches)
            << "join " << int(c.join) << " done " << c.done;
    }
    filter::setDoneJoin(7);  // ignored
    // DONE_AND is left from the last case of the loop; a value outside the known joins must not
    // replace it.
    EXPECT_EQ(filter::doneJoin(), filter::DONE_AND);
}

TEST_F(Criteria, AndWithADoneTaskNeedsARowToHoldAsWell) {
    Task* t = task("Report");
    t->setDone(true);
    filter::setDoneJoin(filter::DONE_AND);
    // Row 4 gets a value but no operator, so the test leans on the operator set at start-up, which
    // "Report" against "rep" satisfies.
    filter::setValueDescription(filter::firstValue(), "rep");
    filter::filterRows()[4].joinBoth = 0;
    EXPECT_TRUE(filter::matchesFilter(*t));
    t->setDone(false);
    EXPECT_FALSE(filter::matchesFilter(*t));
}

TEST_F(Criteria, AnUnusedRowJoinedWithAndMatchesNoTask) {
    Task* t = task("x");
    filter::setDoneJoin(filter::DONE_NOT);
    // Shows that the task matches by the done rule alone, so that the failure below can only come
    // from the row.
    ASSERT_TRUE(filter::matchesFilter(*t));
    filter::FilterRow& row = filter::filterRows()[4];
    row.joinAll = 1;
    row.firstOp = row.secondOp = 0;
    EXPECT_FALSE(filter::matchesFilter(*t));
    t->setDone(true);
    EXPECT_FALSE(filter::matchesFilter(*t));
}

// The text must stand at the start, so "Prepare" fails although it contains "rep". A description
// shorter than the value matches if it agrees as far as it goes: "re" passes against "rep", "rap"
// does not.
TEST_F(Criteria, ADescriptionMatchesByItsBeginningWithoutCase) {
    clearRows();
    filter::FilterRow& row = filter::filterRows()[4];
    row.firstOp = filter::opEqual;
    filter::setValueDescription(filter::firstValue(), "rep");
    struct {
        const char* description;
        bool matches;
    } cases[] = {
        {"Report", true}, {"REPAIR", true}, {"Prepare", false}, {"re", true}, {"rap", false}};
    for (const auto& c : cases)
        EXPECT_EQ(filter::matchesFilter(*task(c.description)), c.matches) << c.description;
}

TEST_F(Criteria, TheAbcRowFiltersByTheLetterAsTheOtherRowsByTheirFields) {
    // Tasks with A, B, C and no letter; a task without one is greater than one with A.
    struct {
        // Operators are bits that can be combined: less with greater means "not equal". None of
        // them set, or all three at once (7), holds for no task.
        uint16_t op;
        int letter;
        const char* matching;  // of the tasks A, B, C and N (none), those that match
    } cases[] = {
        {filter::opLess | filter::opGreater, 1, "-BCN"},
        {filter::opEqual, 1, "A---"},
        {filter::opEqual, 2, "-B--"},
        {filter::opGreater, 2, "--CN"},
        {filter::opLess | filter::opEqual, 2, "AB--"},
        {filter::opGreater | filter::opEqual, 3, "--CN"},
        {filter::opLess | filter::opGreater, 3, "AB-N"},
        // No letter asks nothing, whatever the operator: the start-up row has none.
        {filter::opEqual, 0, "----"},
        {filter::opLess | filter::opGreater, 0, "----"},
        {0, 1, "----"},
        {7, 1, "----"},
    };
    // Each case runs through four tasks and builds a string with the task's letter where it
    // matches and a dash where it does not. Operator greater with letter 2 (B) gives "--CN": C is
    // greater, and a task without a letter ranks even above C.
    for (const auto& c : cases) {
        std::string matched;
        for (int i = 0; i < 4; ++i) {
            // Turns 0, 1, 2, 3 into the letters 1, 2, 3, 0, which puts the task without a letter
            // last, in line with "ABCN".
            const int abc = (i + 1) % 4;
            clearRows();
            filter::filterRows()[7].firstOp = c.op;
            filter::firstValue().setAbc(c.letter);
            Task* t = task("x");
            t->setAbc(abc);
            matched += filter::matchesFilter(*t) ? "ABCN"[i] : '-';
        }
        EXPECT_EQ(matched, c.matching) << "op " << c.op << " letter " << c.letter;
    }
}

TEST_F(Criteria, AnAbcRowJoinedWithAndMustHoldAsWell) {
    Task* t = task("x");
    t->setAbc(2);
    // The task is not done, so this rule lets it match and row 7 alone decides the outcome.
    filter::setDoneJoin(filter::DONE_NOT);
    filter::FilterRow& row = filter::filterRows()[7];
    row.joinAll = 1;
    row.firstOp = filter::opEqual;
    filter::firstValue().setAbc(2);
    EXPECT_TRUE(filter::matchesFilter(*t));
    filter::firstValue().setAbc(1);
    EXPECT_FALSE(filter::matchesFilter(*t));
    // Without a letter the row holds never, so joined with And it fails every task.
    filter::firstValue().setAbc(0);
    EXPECT_FALSE(filter::matchesFilter(*t));
}

// Calls testValue directly, without rows or joins. The bits are 1 for less, 2 for equal and 4 for
// greater, seen from the task: operator 5 holds against 4 and 6 but not against 5. With 0, 7 or a
// bit beyond these three nothing holds; 0x102 fails although its low bits say "equal".
TEST_F(Criteria, EachOperatorHoldsOnItsOwnOutcomes) {
    Task* t = task("x");
    Task value;
    // The fields are plain char pointers, hence the cast; nothing may write through them, as they
    // point at a literal.
    value.description = value.assignedTo = const_cast<char*>("");
    // Task number 5 against values 4, 5 and 6: the task is greater, equal, less.
    struct {
        unsigned op;
        bool greater, equal, less;
    } cases[] = {
        {0, false, false, false},     {1, false, false, true},  {2, false, true, false},
        {3, false, true, true},       {4, true, false, false},  {5, true, false, true},
        {6, true, true, false},       {7, false, false, false}, {8, false, false, false},
        {0x102, false, false, false},
    };
    t->number = 5;
    for (const auto& c : cases) {
        value.number = 4;
        EXPECT_EQ(filter::testValue(*t, FID_PRIORITY, c.op, value), c.greater) << c.op;
        value.number = 5;
        EXPECT_EQ(filter::testValue(*t, FID_PRIORITY, c.op, value), c.equal) << c.op;
        value.number = 6;
        EXPECT_EQ(filter::testValue(*t, FID_PRIORITY, c.op, value), c.less) << c.op;
    }
}

// Dates are given as month, day, year. The lower bound is included and the upper one is not: March
// 1 and March 31 match, April 1 does not. March 15 of year 125 lies between the bounds by month
// and day but fails by its year.
TEST_F(Criteria, ADateRangeHoldsBetweenItsBounds) {
    clearRows();
    filter::FilterRow& row = filter::filterRows()[2];  // due
    row.firstOp = filter::opGreater | filter::opEqual;
    // Both tests must hold; with either one enough, each date in the table would match.
    row.joinBoth = 1;
    row.secondOp = filter::opLess;
    filter::firstValue().due = Date{3, 1, 126};
    filter::secondValue().due = Date{4, 1, 126};
    Task* t = task("x");
    struct {
        Date due;
        bool matches;
    } cases[] = {{{2, 28, 126}, false},
                 {{3, 1, 126}, true},
                 {{3, 31, 126}, true},
                 {{4, 1, 126}, false},
                 {{3, 15, 125}, false}};
    for (const auto& c : cases) {
        t->due = c.due;
        EXPECT_EQ(filter::matchesFilter(*t), c.matches) << c.due.month << "/" << c.due.day;
    }
}

// The 200 characters must stay above both limits, or nothing would be cut. The last check shows
// that the two values do not share their text.
TEST_F(Criteria, ValueTextsAreCutToTheirLongestLength) {
    std::string longText(200, 'd');
    filter::setValueDescription(filter::secondValue(), longText.c_str());
    filter::setValueAssigned(filter::secondValue(), longText.c_str());
    EXPECT_EQ(std::string(filter::secondValue().description),
              longText.substr(0, size_t(core::descriptionLength)));
    EXPECT_EQ(std::string(filter::secondValue().assignedTo),
              longText.substr(0, size_t(core::assignedToLength)));
    EXPECT_EQ(std::string(filter::firstValue().description), "");
}

}  // namespace
