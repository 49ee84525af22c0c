// Comparing tasks by one key, the outline-keeping sort, and the renumbering of the priorities.
#include "sort/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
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

// Common ground for the list tests. A test builds an outline, which becomes taskList, picks the
// keys, then calls sorted(), which sorts taskList in place. The keys reach the sort through the
// shared table behind sortPriority(), not as an argument.
class SortTest : public ListFixture {
  protected:
    // Only the given keys take part, in the order given.
    static void sortBy(std::initializer_list<int> keys) {
        // This is the table the sort itself reads, so what is written here governs the next
        // sortWholeList().
        int16_t* priority = sort::sortPriority();
        // Place 0 takes a key out. Without this loop, keys that had a place before would still
        // take part.
        for (int k = 0; k < sort::sortKeyCount; ++k)
            priority[k] = 0;
        // Places start at 1 and rise without a gap, because the sort stops at the first place no
        // key holds: {FID_CREATED, FID_DONE} get 1 and 2.
        int16_t rank = 1;
        for (int key : keys)
            priority[key] = rank++;
    }

    // Returns the descriptions in their new order, joined by single blanks. A description that
    // holds a blank itself, such as "Apple pie", is not set apart in the result.
    static std::string sorted() {
        // EXPECT is needed here: the ASSERT macros return without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(sort::sortWholeList());
        EXPECT_EQ(outline::checkList(), "");
        return outline::descriptions(taskList.head);
    }
};

// A task with both texts set to one blank, so that a case needs to set just the fields its key
// looks at.
Task plain() {
    Task t;
    // Static because the returned task still points at it after the call, and an array because the
    // fields are plain char pointers. The tasks made here share this one blank, so it must not be
    // written through them.
    static char blank[] = " ";
    t.description = t.assignedTo = blank;
    return t;
}

// One pair of tasks for one key. The setters are plain function pointers, so the lambdas in the
// table may not capture anything.
struct CompareCase {
    const char* name;
    int key;
    void (*setA)(Task&);
    void (*setB)(Task&);
    int expected;  // the sign of compareByKey(key, a, b)
};

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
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
         // Remaining is allow less completed: 1 - 1 = 0 here against 0 - 3 = -3 for the other
         // task. compareByKey counts both as no time left and calls them equal; the sort itself is
         // finer, see reference::compareKey.
         t.allow = 1;
         t.completed = 1;
     },
     0},
    {"RemainingSmallerFirst", FID_REMAINING, [](Task& t) { t.allow = 1; },
     [](Task& t) {
         // 4 - 1 = 3 left against 1 for the other task, so the other one comes first.
         t.allow = 4;
         t.completed = 1;
     },
     -1},
    {"DueEarlierFirst", FID_DUE,
     [](Task& t) {
         // Dates are month, day, and years since 1900. Month 12 of year 125 must come before month
         // 1 of year 126, which a compare starting with the month would get wrong.
         t.due = Date{12, 31, 125};
     },
     [](Task& t) {
         t.due = Date{1, 1, 126};
     },
     -1},
    {"DoneDateAcrossCenturies", FID_DONEDATE,
     [](Task& t) {
         // 99 is 1999 and 101 is 2001. Compared by the two digits shown on screen, 99 and 01, the
         // order would be reversed.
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

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// CompareCase. Failures then show the case's name instead of raw bytes.
void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the list fixture.
class CompareByKey : public SortTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareByKey, OrdersAsTheKeyWants) {
    const CompareCase& c = GetParam();
    Task a = plain(), b = plain();
    c.setA(a);
    c.setB(b);
    int result = sort::compareByKey(c.key, a, b);
    // Reduced to -1, 0 or 1, since a comparison may return a number of any size and its sign is
    // what counts.
    EXPECT_EQ((result > 0) - (result < 0), c.expected);
    // Swapping the tasks must turn the sign round. A comparison that broke this would give the
    // sort no consistent order.
    int reverse = sort::compareByKey(c.key, b, a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, CompareByKey, ::testing::ValuesIn(compareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This is the coarse rule of compareByKey, under which an empty text equals every other. The sort
// does not stop there: it puts the shorter of two such texts first, as later tests show.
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
        // The cast is needed because the field is a plain char pointer. These are string literals,
        // so nothing may write through it.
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
    // The search for keys begins at place 1 and finds none, so place 2 is never reached and even
    // c, a, b stay unsorted.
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
    // Task e alone has A and moves to the front. Had the third place been used, the rest would
    // read a b c d.
    EXPECT_EQ(sorted(), "e d a c b");
}

// Expected result by group: b before m at the top; a, c under b; k, x under m; q, r under k; q1,
// q2 under q.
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
    // The descriptions alone would not show a task that changed its level on the way, so the
    // levels are compared too.
    for (Task* t : outline::chain(taskList.head))
        levels.push_back(t->level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 2, 1, 2, 3, 4, 4, 3, 2, 3}));
}

// No places are set here, so the test depends on the table holding its defaults when it starts.
TEST_F(SortTest, KeysFollowTheirPriorities) {
    // The default keys: assigned to, ABC, numbered priority, due, remaining.
    std::vector<Task*> tasks = outline::build(
        {{1, "p0"}, {1, "p5"}, {1, "cA"}, {1, "none"}, {1, "bob"}, {1, "p1"}, {1, "due"}});
    // Assigned to is the first key: with "ann" everywhere else, "Bob" puts one task last and
    // leaves the others to the later keys.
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
    // Among ann's tasks, C and no letter come last. Before them, due and p1 share number 1 and are
    // split by their due dates, then comes 5, and p0 without a number follows.
    EXPECT_EQ(sorted(), "due p1 p5 p0 cA none bob");
}

TEST_F(SortTest, TextsThatOnlyBeginEachOtherAreNotOneRunForTheNextKey) {
    std::vector<Task*> tasks =
        outline::build({{1, "Apple pie"}, {1, "apple"}, {1, "apple"}, {1, "APPLE"}});
    // If texts that begin each other counted as equal, ABC would decide among all four and this
    // task, with A and first in the list, would stay in front. It has to come last, as the longest
    // text.
    tasks[0]->setAbc(1);
    tasks[1]->setAbc(3);
    tasks[2]->setAbc(2);
    tasks[3]->setAbc(1);
    // The numbers are no sort key here. They tell the two tasks named "apple" apart in the last
    // check.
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
    // "planning.the.bi" comes before "Planning.the.big" because length is weighed before case. In
    // the same way move-A precedes move-b: the folded A and B settle it before the different first
    // letters count.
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
    // The critical path key holds place 1 but finds all tasks equal, so the description in place 2
    // decides. The list starts from the result of the sort before.
    sortBy({FID_CRITPATH, FID_DESCRIPTION});
    EXPECT_EQ(sorted(), "done early late");
}

// Random outlines and keys: the sort is a permutation that keeps every outline invariant, every
// task keeps its master and its sub-tasks, and siblings come out in the order of the first key.
TEST_F(SortTest, RandomOutlinesKeepEveryInvariant) {
    // The fixed seed repeats the same numbers on each run. std::shuffle may use them differently
    // in another standard library, so a failing round need not be the same one there.
    std::mt19937 random(1234);
    const char* words[] = {"a", "B", "ab", "Abc", "b", "", "zz", "Z"};
    for (int round = 0; round < 60; ++round) {
        int n = 1 + int(random() % 80);
        std::vector<int> levels{1};
        // A level is at most one deeper than the one before it, as an outline requires. After
        // level 3 come 4 in half the cases, otherwise 1 to 3.
        for (int i = 1; i < n; ++i)
            levels.push_back(random() % 2 ? levels.back() + 1
                                          : 1 + int(random() % unsigned(levels.back())));
        std::vector<Task*> tasks = outline::buildLevels(levels);
        for (Task* t : tasks) {
            t->setAbc(int(random() % 4));
            t->number = uint8_t(random() % 4);
            // A few small values, so that ties are common. Completed may exceed allow, which gives
            // negative remaining times, and now and then allow is NaN.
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
        // One to four of the shuffled keys get places 1, 2 and so on without a gap. keys[0]
        // therefore has place 1, which the sibling check below relies on.
        int used = 1 + int(random() % 4);
        for (int i = 0; i < used; ++i)
            priority[keys[size_t(i)]] = int16_t(i + 1);

        // Noted before the sort, in the order of tasks. The sort relinks the same task objects, so
        // the pointers stay good for comparing afterwards.
        std::vector<Task*> masters;
        std::vector<std::multiset<Task*>> children(tasks.size());
        for (Task* t : tasks)
            masters.push_back(t->master);
        ASSERT_TRUE(sort::sortWholeList());
        ASSERT_EQ(outline::checkList(), "") << "round " << round;
        std::vector<Task*> after = outline::chain(taskList.head);
        // Compared as multisets because the order is meant to change: a task lost from the chain
        // or linked in twice still shows.
        ASSERT_EQ(std::multiset<Task*>(after.begin(), after.end()),
                  std::multiset<Task*>(tasks.begin(), tasks.end()));
        for (size_t i = 0; i < tasks.size(); ++i)
            EXPECT_EQ(tasks[i]->master, masters[i]);
        // Siblings in order of the first key.
        for (Task* t : after) {
            // Looks for the next sibling: deeper tasks are passed over and a shallower one ends
            // the group. With levels 1 2 3 2 1 the first 2 skips the 3 and is compared with the
            // second 2.
            for (Task* s = t->next; s; s = s->next) {
                if (s->level < t->level) break;
                if (s->level == t->level) {
                    // Not more than 0 is all that can be asked: tasks may tie on the first key and
                    // be ordered by a later one, and compareByKey also gives 0 for texts that
                    // begin each other.
                    EXPECT_LE(sort::compareByKey(keys[0], *t, *s), 0) << "round " << round;
                    break;
                }
            }
        }
    }
}

// The order a sort must give, worked out plainly from the rules of each key: the units of a
// group in a stable sort by the keys in priority order, each master's sub-tasks in turn.
namespace reference {

int sign(double v) {
    return (v > 0) - (v < 0);
}

// NaN after every number; -0 equals 0.
int compareNumbers(float a, float b) {
    // Two NaNs give 1 - 1 = 0 and a single one goes last, whatever its sign bit. Without this, NaN
    // would seem equal to every number and std::stable_sort would lack the consistent order it
    // needs.
    if (std::isnan(a) || std::isnan(b)) return int(std::isnan(a)) - int(std::isnan(b));
    // In double, two different finite floats never subtract to 0, not even the smallest ones. Two
    // equal infinities give NaN, which sign() turns into 0, so they count as equal.
    return sign(double(a) - double(b));
}

// Folds the ASCII letters alone: 'a' (97) becomes 65. Taking the byte unsigned keeps those above
// 127 positive and so after the letters.
int foldByte(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// Folded bytes, then the shorter text first, then the bytes themselves.
int compareTexts(const char* a, const char* b) {
    // A null text counts as an empty one.
    const std::string x = a ? a : "", y = b ? b : "";
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        const int c = foldByte(uint8_t(x[i])) - foldByte(uint8_t(y[i]));
        if (c != 0) return sign(c);
    }
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    // Reached only when the texts differ in nothing but the case of letters. Capitals have the
    // lower codes, so "Ab" comes before "aB".
    return sign(x.compare(y));
}

// Finer than sort::compareByKey in two ways: a text comes before a longer one that begins with it,
// and tasks with no time left are still ordered, -3 before 0.
int compareKey(int key, const Task& a, const Task& b) {
    switch (key) {
        case FID_ABC:
            // No letter is stored as 0 and moved to 4, behind A, B and C as 1 to 3.
            return sign((a.abc() == 0 ? 4 : a.abc()) - (b.abc() == 0 ? 4 : b.abc()));
        case FID_PRIORITY:
            // The number is a byte, so 256 puts a task without one behind even 255.
            return sign((a.number == 0 ? 256 : a.number) - (b.number == 0 ? 256 : b.number));
        case FID_DONE:
            return int(a.done()) - int(b.done());
        case FID_START:
            // Subtracting in double keeps the difference of two day numbers from wrapping round or
            // overflowing.
            return sign(double(dates::toDayNumber(a.start)) - dates::toDayNumber(b.start));
        case FID_DUE:
            return sign(double(dates::toDayNumber(a.due)) - dates::toDayNumber(b.due));
        case FID_CREATED:
            return sign(double(dates::toDayNumber(a.created)) - dates::toDayNumber(b.created));
        case FID_DONEDATE:
            return sign(double(dates::toDayNumber(a.doneDate)) - dates::toDayNumber(b.doneDate));
        case FID_ALLOW:
            return compareNumbers(a.allow, b.allow);
        case FID_COMPLETED:
            return compareNumbers(a.completed, b.completed);
        case FID_REMAINING: {
            // Time left first, by that time; then none left, by the difference itself.
            const float ra = a.allow - a.completed, rb = b.allow - b.completed;
            // NaN, as from infinity less infinity, is not greater than 0, so it joins the tasks
            // with no time left and compareNumbers then puts it at their end.
            const bool leftA = ra > 0, leftB = rb > 0;
            if (leftA != leftB) return leftA ? -1 : 1;
            return compareNumbers(ra, rb);
        }
        case FID_DESCRIPTION:
            return compareTexts(a.description, b.description);
        case FID_ASSIGNED:
            return compareTexts(a.assignedTo, b.assignedTo);
        // FID_CRITPATH ends up here: it takes up a place but leaves the decision to the next key.
        default:
            return 0;
    }
}

// Reads the table by the rules the sort must follow: the first missing place ends the list, and of
// several keys in one place the lowest index counts. Places 2, 0, 1, 1, 4 for keys 0 to 4 give
// keys 2, 0 and stop at the missing 3.
std::vector<int> keysInOrder() {
    std::vector<int> keys;
    const int16_t* priority = sort::sortPriority();
    for (int depth = 1;; ++depth) {
        int found = -1;
        for (int k = 0; k < sort::sortKeyCount && found < 0; ++k)
            if (priority[k] == depth) found = k;
        if (found < 0) return keys;
        keys.push_back(found);
    }
}

// Appends the tasks from begin up to but not including end to out, in sorted order. The range is
// cut into units, each a task with what moves along with it; the units are sorted by their first
// tasks, then the inside of each is treated the same way.
void order(const std::vector<Task*>& tasks, size_t begin, size_t end, const std::vector<int>& keys,
           std::vector<Task*>& out) {
    std::vector<std::pair<size_t, size_t>> units;
    for (size_t i = begin; i < end;) {
        size_t stop = i + 1;
        // Only a task marked as having sub-tasks takes the deeper ones after it along. Without the
        // mark it is a unit by itself, and those tasks become units of the same group, though
        // their level differs.
        if (tasks[i]->hasSubtasks())
            while (stop < end && tasks[stop]->level > tasks[i]->level)
                ++stop;
        units.push_back({i, stop});
        i = stop;
    }
    // A stable sort, since units equal in all keys must keep their old order.
    std::stable_sort(units.begin(), units.end(), [&](const auto& a, const auto& b) {
        for (int key : keys) {
            const int c = compareKey(key, *tasks[a.first], *tasks[b.first]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    for (auto [first, stop] : units) {
        out.push_back(tasks[first]);
        // For a unit of one task the range is empty, which ends the recursion.
        order(tasks, first + 1, stop, keys, out);
    }
}

}  // namespace reference

// Random outlines, values at every edge (NaN, infinities, -0, negative times, empty and odd
// dates, texts that differ only in case or past their first 16 bytes) and priority set-ups
// with gaps and shared places: the sort gives exactly the plain order, equal units in their old
// order. Long lists take the paths of long groups, many keys those that do not fit one number.
TEST_F(SortTest, GivesThePlainOrderOfTheKeys) {
    std::mt19937 random(26);
    const float inf = std::numeric_limits<float>::infinity();
    const float numbers[] = {0.0f,
                             -0.0f,
                             0.25f,
                             0.5f,
                             1.0f,
                             2.5f,
                             -0.5f,
                             -3.0f,
                             1e30f,
                             -1e30f,
                             inf,
                             -inf,
                             std::nanf(""),
                             -std::nanf(""),
                             std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min()};
    const char* texts[] = {"",
                           " ",
                           "a",
                           "A",
                           "ab",
                           "Ab",
                           "aB",
                           "ABC",
                           "abc",
                           "z",
                           "\x82t\xe9",
                           "\x82T\xe9",
                           "Planning.the.big",
                           "planning.the.bi",
                           "Planning.the.big.move",
                           "planning.the.big.move",
                           "PLANNING.THE.BIG.MOVE",
                           "Planning.the.big.movE",
                           "Planning.the.big.move-b",
                           "Planning.the.big.mov\x94",
                           "0123456789abcdef",
                           "0123456789abcdefX",
                           "0123456789ABCDEFx",
                           "Task 00012 of the long plan here",
                           "Task 00013 of the long plan here"};
    const Date days[] = {Date{},          Date{1, 1, 126},  Date{12, 31, 125}, Date{2, 29, 100},
                         Date{3, 1, 99},  Date{6, 15, 126}, Date{0, 0, 126},   Date{12, 31, 179},
                         Date{7, 4, 126}, Date{1, 2, 126}};
    auto pick = [&random](const auto& pool) { return pool[random() % std::size(pool)]; };
    for (int round = 0; round < 400; ++round) {
        // Every fourth round may have up to 600 tasks, the others up to 90.
        const int n = 1 + int(random() % (round % 4 == 0 ? 600 : 90));
        std::vector<int> levels{1};
        // About a third of the rounds put all tasks on level 1, which makes one long group. Random
        // levels break a list up into many short ones.
        const bool flat = random() % 3 == 0;
        for (int i = 1; i < n; ++i)
            levels.push_back(flat           ? 1
                             : random() % 2 ? std::min(levels.back() + 1, 6)
                                            : 1 + int(random() % unsigned(levels.back())));
        std::vector<Task*> tasks = outline::buildLevels(levels);
        // With few values many tasks tie on the time and description keys, so later keys and the
        // old order get to decide.
        const bool fewValues = random() % 2;
        for (Task* t : tasks) {
            t->setAbc(int(random() % 4));
            // 0 and 255 are the edges of this key: 0 means no number and must sort after 255.
            t->number = uint8_t(pick(std::array{0, 1, 2, 255}));
            t->allow = fewValues ? float(random() % 3) : pick(numbers);
            t->completed = fewValues ? float(random() % 2) : pick(numbers);
            t->start = pick(days);
            t->due = pick(days);
            t->created = pick(days);
            t->doneDate = pick(days);
            core::setDescription(t, fewValues ? "same" : pick(texts));
            core::setAssignedTo(t, pick(texts));
            t->setDone(random() % 2);
            t->setCritPath(int(random() % 16));
        }
        // Now and then a master loses its mark: its sub-tasks are then units of its group.
        if (random() % 4 == 0)
            for (Task* t : tasks)
                if (t->hasSubtasks() && random() % 3 == 0) t->setHasSubtasks(false);
        int16_t* priority = sort::sortPriority();
        // In a quarter of the rounds each key has a place of its own, from 1 up. Otherwise a key
        // gets 0 or one of 1 to 6 at random, so places may be shared or missing. If place 1 is
        // missing, the expected order is the old one.
        const bool allKeys = random() % 4 == 0;
        std::vector<int> shuffled(sort::sortKeyCount);
        std::iota(shuffled.begin(), shuffled.end(), 0);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (int k = 0; k < sort::sortKeyCount; ++k)
            priority[shuffled[size_t(k)]] = int16_t(allKeys             ? k + 1
                                                    : random() % 3 == 0 ? 0
                                                                        : 1 + int(random() % 6));

        std::vector<Task*> expected;
        // Works on the tasks vector, which holds the list order from before the sort. That is the
        // order equal units must keep.
        reference::order(tasks, 0, tasks.size(), reference::keysInOrder(), expected);
        ASSERT_TRUE(sort::sortWholeList());
        ASSERT_EQ(outline::chain(taskList.head), expected) << "round " << round;
        // The order alone would not show a stale tail or wrong back links, so these are checked
        // separately. There is at least one task, so expected.back() exists.
        ASSERT_EQ(taskList.tail, expected.back());
        ASSERT_EQ(taskList.head->prev, nullptr);
        for (size_t i = 1; i < expected.size(); ++i)
            ASSERT_EQ(expected[i]->prev, expected[i - 1]) << "round " << round;
    }
}

// More equal units than a small sort handles by insertion: a sort of a sorted list, as F9
// pressed twice, leaves it as it is.
TEST_F(SortTest, UnitsEqualInEveryKeyKeepTheirOrder) {
    std::vector<outline::Row> rows;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("n" + std::to_string(i));
    // A second loop on purpose: the rows keep pointers into the strings, and names may move them
    // while it still grows. It must also stay unchanged until build() has used the rows.
    for (int i = 0; i < 60; ++i)
        rows.push_back({1, names[size_t(i)].c_str()});
    std::vector<Task*> tasks = outline::build(rows);
    for (size_t i = 0; i < tasks.size(); ++i)
        tasks[i]->setAbc(i % 3 == 0 ? 1 : 2);
    sortBy({FID_ABC, FID_ASSIGNED});
    std::string once = sorted();
    std::string expected;
    // The first pass collects the A tasks n0, n3 up to n57, the second the B tasks n1, n2, n4 and
    // on, each in their old order.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < tasks.size(); ++i)
            if ((i % 3 == 0) == (pass == 0)) expected += (expected.empty() ? "" : " ") + names[i];
    EXPECT_EQ(once, expected);
    EXPECT_EQ(sorted(), once);
}

TEST_F(SortTest, AnEmptyRunIsLeftAlone) {
    // Calls the sort of a run directly with a null task and a count of 0. The result has done
    // unset rather than pointing at anything sorted.
    sort::SortedRun run = sort::sortTaskList(nullptr, 0);
    EXPECT_FALSE(run.done);
}

// before is the table at the start, value is what gets entered for key, and after is the table
// expected once it is renumbered.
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

// Needs no list fixture: the renumbering works on the array it is given, here a local one, and
// leaves the sort's own table out of it.
class Renumbering : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(Renumbering, KeepsThePrioritiesDistinctAndWithoutGaps) {
    const RenumberCase& c = GetParam();
    int16_t priority[sort::sortKeyCount] = {};
    for (auto [key, value] : c.before)
        priority[key] = int16_t(value);
    // The new value goes in first, so two keys may briefly share a place. Passing the key then
    // tells renumberPriorities which of them was just set and keeps the place.
    priority[c.key] = int16_t(c.value);
    sort::renumberPriorities(priority, c.key);
    int16_t expected[sort::sortKeyCount] = {};
    for (auto [key, value] : c.after)
        expected[key] = int16_t(value);
    // Goes over all keys, so one that should have stayed at 0 is checked as well.
    for (int k = 0; k < sort::sortKeyCount; ++k)
        EXPECT_EQ(priority[k], expected[k]) << "key " << k;
}

const std::vector<std::pair<int, int>> threeKeys = {
    {FID_ASSIGNED, 1}, {FID_ABC, 2}, {FID_PRIORITY, 3}};

// A key entered at a taken place pushes the others back: due at 1 moves assigned, ABC and number
// to 2, 3 and 4. A value past the end becomes the next free place, so 9 turns into 4 after three
// other keys. Zero or less takes the key out, and those behind it close up.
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
