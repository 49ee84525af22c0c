// Comparing tasks by one key, the outline-keeping sort, and the renumbering of the priorities.
#include "sort/sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "support/list_fixture.h"
#include "support/outline.h"

namespace {

class SortTest : public ListFixture {
  protected:
    // Only the given keys take part, in the order given.
    static void sortBy(std::initializer_list<int> keys) {
        int16_t* priority = sort::sortPriority();
        for (int k = 0; k < sort::sortKeyCount; ++k)
            priority[k] = 0;
        int16_t rank = 1;
        for (int key : keys)
            priority[key] = rank++;
    }

    static std::string sorted() {
        EXPECT_TRUE(sort::sortWholeList());
        EXPECT_EQ(outline::checkList(), "");
        return outline::descriptions(taskList.head);
    }
};

Task plain() {
    Task t;
    static char blank[] = " ";
    t.description = t.assignedTo = blank;
    return t;
}

struct CompareCase {
    const char* name;
    int key;
    void (*setA)(Task&);
    void (*setB)(Task&);
    int expected;  // the sign of compareByKey(key, a, b)
};

const CompareCase compareCases[] = {
    {"AbeforeB", FID_ABC, [](Task& t) { t.setAbc(1); }, [](Task& t) { t.setAbc(2); }, -1},
    {"CbeforeNone", FID_ABC, [](Task& t) { t.setAbc(3); }, [](Task& t) { t.setAbc(0); }, -1},
    {"NoneAfterA", FID_ABC, [](Task& t) { t.setAbc(0); }, [](Task& t) { t.setAbc(1); }, 1},
    {"PriorityAscending", FID_PRIORITY, [](Task& t) { t.number = 2; },
     [](Task& t) { t.number = 9; }, -1},
    {"PriorityZeroLast", FID_PRIORITY, [](Task& t) { t.number = 0; },
     [](Task& t) { t.number = 255; }, 1},
    {"AllowQuarterBeforeHalf", FID_ALLOW, [](Task& t) { t.allow = 0.25f; },
     [](Task& t) { t.allow = 0.5f; }, -1},
    {"AllowNaNAfterNumbers", FID_ALLOW,
     [](Task& t) { t.allow = std::numeric_limits<float>::quiet_NaN(); },
     [](Task& t) { t.allow = 1e30f; }, 1},
    {"RemainingZeroAfterSome", FID_REMAINING, [](Task& t) { t.allow = 2; },
     [](Task& t) { t.allow = 0.5f; }, 1},
    {"RemainingNegativeCountsAsZero", FID_REMAINING, [](Task& t) { t.completed = 3; },
     [](Task& t) {
         t.allow = 1;
         t.completed = 1;
     },
     0},
    {"RemainingSmallerFirst", FID_REMAINING, [](Task& t) { t.allow = 1; },
     [](Task& t) {
         t.allow = 4;
         t.completed = 1;
     },
     -1},
    {"DueEarlierFirst", FID_DUE,
     [](Task& t) {
         t.due = Date{12, 31, 125};
     },
     [](Task& t) {
         t.due = Date{1, 1, 126};
     },
     -1},
    {"DoneDateAcrossCenturies", FID_DONEDATE,
     [](Task& t) {
         t.doneDate = Date{3, 1, 99};
     },
     [](Task& t) {
         t.doneDate = Date{3, 1, 101};
     },
     -1},
    {"CreatedSameDayEqual", FID_CREATED,
     [](Task& t) {
         t.created = Date{5, 5, 126};
     },
     [](Task& t) {
         t.created = Date{5, 5, 126};
     },
     0},
    {"NotDoneBeforeDone", FID_DONE, [](Task&) {}, [](Task& t) { t.setDone(true); }, -1},
    {"CritPathAlwaysEqual", FID_CRITPATH, [](Task& t) { t.setCritPath(1); },
     [](Task& t) { t.setCritPath(9); }, 0},
};

void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.name;
}

class CompareByKey : public SortTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareByKey, OrdersAsTheKeyWants) {
    const CompareCase& c = GetParam();
    Task a = plain(), b = plain();
    c.setA(a);
    c.setB(b);
    int result = sort::compareByKey(c.key, a, b);
    EXPECT_EQ((result > 0) - (result < 0), c.expected);
    int reverse = sort::compareByKey(c.key, b, a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, CompareByKey, ::testing::ValuesIn(compareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SortTest, TextsCompareOverTheShorterLengthWithoutCase) {
    struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"apple", "Apple pie", 0}, {"rep", "Report", 0},          {"rep", "REPAIR", 0},
        {"rep", "Prepare", 1},     {"", "anything", 0},           {"abc", "abd", -1},
        {"Zeta", "alpha", 1},      {"\x82t\xe9", "\x82T\xe9", 0},
    };
    for (const auto& c : cases) {
        Task a = plain(), b = plain();
        a.description = const_cast<char*>(c.a);
        b.description = const_cast<char*>(c.b);
        int result = sort::compareByKey(FID_DESCRIPTION, a, b);
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " / " << c.b;
    }
}

TEST_F(SortTest, NoKeyAtPriorityOneLeavesTheList) {
    outline::build({{1, "c"}, {1, "a"}, {2, "z"}, {2, "y"}, {1, "b"}});
    int16_t* priority = sort::sortPriority();
    for (int k = 0; k < sort::sortKeyCount; ++k)
        priority[k] = 0;
    priority[FID_DESCRIPTION] = 2;
    EXPECT_EQ(sorted(), "c a z y b");
}

TEST_F(SortTest, AGapInThePrioritiesStopsTheSortThere) {
    // ABC first, nothing second, description third: the B tasks keep their order.
    std::vector<Task*> tasks = outline::build({{1, "d"}, {1, "a"}, {1, "c"}, {1, "b"}, {1, "e"}});
    for (Task* t : tasks)
        t->setAbc(2);
    tasks[4]->setAbc(1);
    int16_t* priority = sort::sortPriority();
    for (int k = 0; k < sort::sortKeyCount; ++k)
        priority[k] = 0;
    priority[FID_ABC] = 1;
    priority[FID_DESCRIPTION] = 3;
    EXPECT_EQ(sorted(), "e d a c b");
}

TEST_F(SortTest, MastersMoveWithTheirSubTasksAndEveryGroupIsSorted) {
    outline::build({{1, "m"},
                    {2, "x"},
                    {3, "x3"},
                    {2, "k"},
                    {3, "r"},
                    {3, "q"},
                    {4, "q2"},
                    {4, "q1"},
                    {1, "b"},
                    {2, "c"},
                    {2, "a"}});
    sortBy({FID_DESCRIPTION});
    EXPECT_EQ(sorted(), "b a c m k q q1 q2 r x x3");
    std::vector<int> levels;
    for (Task* t : outline::chain(taskList.head))
        levels.push_back(t->level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 2, 1, 2, 3, 4, 4, 3, 2, 3}));
}

TEST_F(SortTest, KeysFollowTheirPriorities) {
    // The default keys: assigned to, ABC, numbered priority, due, remaining.
    std::vector<Task*> tasks = outline::build(
        {{1, "p0"}, {1, "p5"}, {1, "cA"}, {1, "none"}, {1, "bob"}, {1, "p1"}, {1, "due"}});
    for (Task* t : tasks)
        core::setAssignedTo(t, "ann");
    core::setAssignedTo(tasks[4], "Bob");
    tasks[2]->setAbc(3);
    tasks[3]->setAbc(0);
    tasks[1]->number = 5;
    tasks[5]->number = 1;
    tasks[6]->number = 1;
    tasks[6]->due = Date{1, 2, 126};
    tasks[5]->due = Date{1, 3, 126};
    EXPECT_EQ(sorted(), "due p1 p5 p0 cA none bob");
}

TEST_F(SortTest, TextsThatOnlyBeginEachOtherAreNotOneRunForTheNextKey) {
    std::vector<Task*> tasks =
        outline::build({{1, "Apple pie"}, {1, "apple"}, {1, "apple"}, {1, "APPLE"}});
    tasks[0]->setAbc(1);
    tasks[1]->setAbc(3);
    tasks[2]->setAbc(2);
    tasks[3]->setAbc(1);
    tasks[1]->number = 1;
    tasks[2]->number = 2;
    sortBy({FID_DESCRIPTION, FID_ABC});
    EXPECT_EQ(sorted(), "APPLE apple apple Apple pie");
    // The two identical texts are ordered by ABC: B before C.
    EXPECT_EQ(taskList.head->next->number, 2);
}

// Long texts that agree in their first bytes are told apart further on; case counts only among
// texts that are otherwise the same, and bytes above 127 sort after the letters.
TEST_F(SortTest, LongTextsAreOrderedByTheirWholeLength) {
    outline::build({{1, "Planning.the.big.move-b"},
                    {1, "planning.the.big.move-A"},
                    {1, "Planning.the.big.move"},
                    {1, "planning.the.big.move"},
                    {1, "Planning.the.big.mov\x94"},
                    {1, "Planning.the.big.movE"},
                    {1, "Planning.the.big"},
                    {1, "planning.the.bi"}});
    sortBy({FID_DESCRIPTION});
    EXPECT_EQ(sorted(),
              "planning.the.bi Planning.the.big Planning.the.big.movE Planning.the.big.move "
              "planning.the.big.move planning.the.big.move-A Planning.the.big.move-b "
              "Planning.the.big.mov\x94");
}

TEST_F(SortTest, EveryKeyTakesPartIncludingThoseAfterAssigned) {
    std::vector<Task*> tasks = outline::build({{1, "late"}, {1, "early"}, {1, "done"}});
    tasks[0]->created = Date{3, 9, 126};
    tasks[1]->created = Date{3, 1, 126};
    tasks[2]->created = Date{3, 1, 126};
    tasks[2]->setDone(true);
    sortBy({FID_CREATED, FID_DONE});
    EXPECT_EQ(sorted(), "early done late");
    sortBy({FID_CRITPATH, FID_DESCRIPTION});
    EXPECT_EQ(sorted(), "done early late");
}

// Random outlines and keys: the sort is a permutation that keeps every outline invariant, every
// task keeps its master and its sub-tasks, and siblings come out in the order of the first key.
TEST_F(SortTest, RandomOutlinesKeepEveryInvariant) {
    std::mt19937 random(1234);
    const char* words[] = {"a", "B", "ab", "Abc", "b", "", "zz", "Z"};
    for (int round = 0; round < 60; ++round) {
        int n = 1 + int(random() % 80);
        std::vector<int> levels{1};
        for (int i = 1; i < n; ++i)
            levels.push_back(random() % 2 ? levels.back() + 1
                                          : 1 + int(random() % unsigned(levels.back())));
        std::vector<Task*> tasks = outline::buildLevels(levels);
        for (Task* t : tasks) {
            t->setAbc(int(random() % 4));
            t->number = uint8_t(random() % 4);
            t->allow = random() % 9 == 0 ? std::nanf("") : float(random() % 5) / 2;
            t->completed = float(random() % 3);
            t->due = Date{uint16_t(1 + random() % 2), uint16_t(1 + random() % 3), 126};
            core::setAssignedTo(t, words[random() % 8]);
            t->setDone(random() % 2);
        }
        std::vector<int> keys;
        for (int k = 0; k < sort::sortKeyCount; ++k)
            keys.push_back(k);
        std::shuffle(keys.begin(), keys.end(), random);
        int16_t* priority = sort::sortPriority();
        for (int k = 0; k < sort::sortKeyCount; ++k)
            priority[k] = 0;
        int used = 1 + int(random() % 4);
        for (int i = 0; i < used; ++i)
            priority[keys[size_t(i)]] = int16_t(i + 1);

        std::vector<Task*> masters;
        std::vector<std::multiset<Task*>> children(tasks.size());
        for (Task* t : tasks)
            masters.push_back(t->master);
        ASSERT_TRUE(sort::sortWholeList());
        ASSERT_EQ(outline::checkList(), "") << "round " << round;
        std::vector<Task*> after = outline::chain(taskList.head);
        ASSERT_EQ(std::multiset<Task*>(after.begin(), after.end()),
                  std::multiset<Task*>(tasks.begin(), tasks.end()));
        for (size_t i = 0; i < tasks.size(); ++i)
            EXPECT_EQ(tasks[i]->master, masters[i]);
        // Siblings in order of the first key.
        for (Task* t : after) {
            for (Task* s = t->next; s; s = s->next) {
                if (s->level < t->level) break;
                if (s->level == t->level) {
                    EXPECT_LE(sort::compareByKey(keys[0], *t, *s), 0) << "round " << round;
                    break;
                }
            }
        }
    }
}

TEST_F(SortTest, AnEmptyRunIsLeftAlone) {
    sort::SortedRun run = sort::sortTaskList(nullptr, 0);
    EXPECT_FALSE(run.done);
}

struct RenumberCase {
    const char* name;
    std::vector<std::pair<int, int>> before;  // key, priority; all others 0
    int key;
    int value;
    std::vector<std::pair<int, int>> after;
};

void PrintTo(const RenumberCase& c, std::ostream* out) {
    *out << c.name;
}

class Renumbering : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(Renumbering, KeepsThePrioritiesDistinctAndWithoutGaps) {
    const RenumberCase& c = GetParam();
    int16_t priority[sort::sortKeyCount] = {};
    for (auto [key, value] : c.before)
        priority[key] = int16_t(value);
    priority[c.key] = int16_t(c.value);
    sort::renumberPriorities(priority, c.key);
    int16_t expected[sort::sortKeyCount] = {};
    for (auto [key, value] : c.after)
        expected[key] = int16_t(value);
    for (int k = 0; k < sort::sortKeyCount; ++k)
        EXPECT_EQ(priority[k], expected[k]) << "key " << k;
}

const std::vector<std::pair<int, int>> threeKeys = {
    {FID_ASSIGNED, 1}, {FID_ABC, 2}, {FID_PRIORITY, 3}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Renumbering,
    ::testing::Values(
        RenumberCase{"DueToFirst",
                     threeKeys,
                     FID_DUE,
                     1,
                     {{FID_DUE, 1}, {FID_ASSIGNED, 2}, {FID_ABC, 3}, {FID_PRIORITY, 4}}},
        RenumberCase{"AbcOut", threeKeys, FID_ABC, 0, {{FID_ASSIGNED, 1}, {FID_PRIORITY, 2}}},
        RenumberCase{"CreatedPastTheEnd",
                     threeKeys,
                     FID_CREATED,
                     9,
                     {{FID_ASSIGNED, 1}, {FID_ABC, 2}, {FID_PRIORITY, 3}, {FID_CREATED, 4}}},
        // Moving a key from the middle past the end leaves no gap where it stood.
        RenumberCase{"MiddleToTheEnd",
                     threeKeys,
                     FID_ABC,
                     5,
                     {{FID_ASSIGNED, 1}, {FID_PRIORITY, 2}, {FID_ABC, 3}}},
        RenumberCase{"LastToTheMiddle",
                     threeKeys,
                     FID_PRIORITY,
                     2,
                     {{FID_ASSIGNED, 1}, {FID_PRIORITY, 2}, {FID_ABC, 3}}},
        RenumberCase{"UnchangedStays", threeKeys, FID_ABC, 2, threeKeys},
        RenumberCase{"FirstOfNone", {}, FID_DONE, 3, {{FID_DONE, 1}}},
        RenumberCase{
            "NegativeTakesItOut", threeKeys, FID_ASSIGNED, -4, {{FID_ABC, 1}, {FID_PRIORITY, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
