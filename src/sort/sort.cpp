// The comparison of tasks by one key and the outline-keeping sort: every master is one unit with
// its sub-tasks, the units of each level are ordered by the keys in priority order, and every
// master's sub-tasks are sorted among themselves in turn.
#include "sort/sort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/task.h"
#include "dialog/message.h"
#include "vocabulary/dates.h"

namespace sort {

namespace {

constexpr std::array<int16_t, sortKeyCount> defaultPriority = {
    2,  // FID_ABC
    0,  // FID_START
    4,  // FID_DUE
    0,  // FID_ALLOW
    0,  // FID_COMPLETED
    5,  // FID_REMAINING
    3,  // FID_PRIORITY
    0,  // FID_DESCRIPTION
    1,  // FID_ASSIGNED
    0,  // FID_CREATED
    0,  // FID_CRITPATH
    0,  // FID_DONEDATE
    0,  // FID_DONE
};

const char outOfMemoryText[] = "Out of memory.  Unable to perform sort.";

std::array<int16_t, sortKeyCount> priorities = defaultPriority;

int sign(long long v) {
    return (v > 0) - (v < 0);
}

// Numbers read from a file may be NaN; they sort after every number so that the order stays a
// true order.
int compareFloat(float a, float b) {
    bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) return int(nanA) - int(nanB);
    return (a > b) - (a < b);
}

// Values that sort last when they are 0 (numbered priority, remaining time, no A-B-C priority).
int zeroLast(bool zeroA, bool zeroB) {
    return int(zeroA) - int(zeroB);
}

unsigned char fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

const unsigned char* bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text ? text : "");
}

int compareText(const char* a, const char* b) {
    const unsigned char* p = bytes(a);
    const unsigned char* q = bytes(b);
    for (; *p && *q; ++p, ++q) {
        if (fold(*p) != fold(*q)) return fold(*p) < fold(*q) ? -1 : 1;
    }
    return 0;
}

// The whole texts in the order of their folded bytes (a text before any longer text it begins),
// then of their bytes, so that only identical texts are equal.
int compareWholeText(const char* a, const char* b) {
    const unsigned char* p = bytes(a);
    const unsigned char* q = bytes(b);
    for (; *p && *q; ++p, ++q) {
        if (fold(*p) != fold(*q)) return fold(*p) < fold(*q) ? -1 : 1;
    }
    if (*p || *q) return *p ? 1 : -1;
    int c = std::strcmp(reinterpret_cast<const char*>(bytes(a)),
                        reinterpret_cast<const char*>(bytes(b)));
    return (c > 0) - (c < 0);
}

// Remaining time counts as 0 when it is negative (or not a number).
float remaining(const Task& t) {
    float r = t.allow - t.completed;
    return std::isnan(r) || r < 0.0f ? 0.0f : r;
}

float rawRemaining(const Task& t) {
    return t.allow - t.completed;
}

const Date& dateOf(int key, const Task& t) {
    switch (key) {
        case FID_START:
            return t.start;
        case FID_DUE:
            return t.due;
        case FID_CREATED:
            return t.created;
        default:
            return t.doneDate;
    }
}

// The key at a depth of the sort; every key takes part, the first found when two share a depth.
int keyAtDepth(int depth) {
    for (int key = 0; key < sortKeyCount; ++key) {
        if (priorities[key] == depth) return key;
    }
    return -1;
}

// The value of a number key in a form that orders as compareByKey does, with its ties broken so
// that the sort sees a true order and the units of one run of equal values lie side by side: a
// rank, then a number, then the same again for remaining times by their unlimited value. NaN is
// ranked, never compared. (Texts are ordered by compareWholeText for the same reason.)
struct NumberKey {
    int rank = 0;
    float value = 0;
    int tieRank = 0;
    float tieValue = 0;

    bool operator<(const NumberKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        if (value < o.value || o.value < value) return value < o.value;
        if (tieRank != o.tieRank) return tieRank < o.tieRank;
        return tieValue < o.tieValue;
    }
    bool operator==(const NumberKey& o) const { return !(*this < o) && !(o < *this); }
};

// NaN after every number.
NumberKey floatKey(float v) {
    return std::isnan(v) ? NumberKey{1, 0} : NumberKey{0, v};
}

NumberKey numberKey(int key, const Task& t) {
    switch (key) {
        case FID_ABC:
            return {t.abc() == 0 ? 4 : t.abc()};
        case FID_PRIORITY:
            return {t.number == 0 ? 256 : t.number};
        case FID_DONE:
            return {int(t.done())};
        case FID_ALLOW:
            return floatKey(t.allow);
        case FID_COMPLETED:
            return floatKey(t.completed);
        case FID_REMAINING: {
            // No time left sorts last; ties go by the unlimited value.
            const float left = remaining(t);
            const NumberKey raw = floatKey(rawRemaining(t));
            return {left == 0.0f ? 1 : 0, left, raw.rank, raw.value};
        }
        default:
            return {};
    }
}

// The first bytes of a text as compareWholeText folds them, zeros after its end, in two numbers
// that order as those bytes do: most comparisons are settled without reading the text again.
struct TextPrefix {
    uint64_t high = 0;
    uint64_t low = 0;

    auto operator<=>(const TextPrefix&) const = default;
};

TextPrefix textPrefix(const char* text) {
    const unsigned char* p = bytes(text);
    uint64_t part[2] = {0, 0};
    for (int i = 0; i < 16 && *p; ++i, ++p)
        part[i / 8] |= uint64_t(fold(*p)) << (8 * (7 - i % 8));
    return {part[0], part[1]};
}

struct Unit {
    Task* task;
    int begin;          // index of the unit's first task in the run
    int end;            // one past its last task
    DayNumber day;      // the day of the key at the depth being sorted, for the date keys
    const char* text;   // or its text, for the text keys
    TextPrefix prefix;  // with its first bytes
    NumberKey number;   // or its value, for the other keys
};

// Texts whose prefixes differ are ordered by them: a zero after the shorter text's end sorts
// before any byte, as a text does before a longer one it begins.
int compareUnitTexts(const Unit& a, const Unit& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return compareWholeText(a.text, b.text);
}

bool isDateKey(int key) {
    return key == FID_START || key == FID_DUE || key == FID_CREATED || key == FID_DONEDATE;
}

// One sort of a run: the run copied into an array in its old order, the end of every task's
// group, and the new order built into a second array before any link is touched.
class RunSorter {
  public:
    RunSorter(Task* first, int n) : tasks_(n), groupEnd_(n) {
        Task* t = first;
        for (int i = 0; i < n; ++i, t = t->next)
            tasks_[i] = t;
        // The end of each group: the first later task whose level is not greater.
        std::vector<int> open;
        open.reserve(64);
        for (int i = 0; i < n; ++i) {
            while (!open.empty() && tasks_[i]->level <= tasks_[open.back()]->level) {
                groupEnd_[open.back()] = i;
                open.pop_back();
            }
            open.push_back(i);
        }
        for (int i : open)
            groupEnd_[i] = n;
        order_.reserve(n);
    }

    void sortRange(int begin, int end) {
        std::vector<Unit> units;
        for (int i = begin; i < end;) {
            int stop = tasks_[i]->hasSubtasks() ? std::min(groupEnd_[i], end) : i + 1;
            units.push_back({tasks_[i], i, stop, 0, nullptr, {}, {}});
            i = stop;
        }
        sortUnits(units.data(), int(units.size()), 1);
        for (const Unit& u : units) {
            order_.push_back(u.task);
            if (u.end - u.begin > 2) {
                sortRange(u.begin + 1, u.end);
            } else if (u.end - u.begin == 2) {
                order_.push_back(tasks_[u.begin + 1]);
            }
        }
    }

    const std::vector<Task*>& order() const { return order_; }

  private:
    static void sortUnits(Unit* units, int count, int depth) {
        int key = keyAtDepth(depth);
        if (key < 0 || count < 2) return;
        // Day numbers are worked out once per unit rather than twice per comparison.
        const bool byDay = isDateKey(key);
        const bool byText = key == FID_DESCRIPTION || key == FID_ASSIGNED;
        if (byText) {
            for (int i = 0; i < count; ++i) {
                units[i].text =
                    key == FID_DESCRIPTION ? units[i].task->description : units[i].task->assignedTo;
                units[i].prefix = textPrefix(units[i].text);
            }
            std::sort(units, units + count,
                      [](const Unit& a, const Unit& b) { return compareUnitTexts(a, b) < 0; });
        } else if (byDay) {
            for (int i = 0; i < count; ++i)
                units[i].day = dates::toDayNumber(dateOf(key, *units[i].task));
            std::sort(units, units + count,
                      [](const Unit& a, const Unit& b) { return a.day < b.day; });
        } else {
            // Each unit's key is worked out once, not on every comparison.
            for (int i = 0; i < count; ++i)
                units[i].number = numberKey(key, *units[i].task);
            std::sort(units, units + count,
                      [](const Unit& a, const Unit& b) { return a.number < b.number; });
        }
        for (int i = 0; i < count;) {
            int j = i + 1;
            while (j < count && (byText  ? compareUnitTexts(units[i], units[j]) == 0
                                 : byDay ? units[i].day == units[j].day
                                         : units[i].number == units[j].number))
                ++j;
            if (j - i > 1) sortUnits(units + i, j - i, depth + 1);
            i = j;
        }
    }

    std::vector<Task*> tasks_;
    std::vector<int> groupEnd_;
    std::vector<Task*> order_;
};

}  // namespace

int16_t* sortPriority() {
    return priorities.data();
}

void resetSortPriority() {
    priorities = defaultPriority;
}

int compareByKey(int key, const Task& a, const Task& b) {
    switch (key) {
        case FID_ABC:
            if (a.abc() == 0 || b.abc() == 0) return zeroLast(a.abc() == 0, b.abc() == 0);
            return sign(a.abc() - b.abc());
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE:
            return sign(static_cast<long long>(dates::toDayNumber(dateOf(key, a))) -
                        dates::toDayNumber(dateOf(key, b)));
        case FID_ALLOW:
            return compareFloat(a.allow, b.allow);
        case FID_COMPLETED:
            return compareFloat(a.completed, b.completed);
        case FID_REMAINING: {
            float ra = remaining(a), rb = remaining(b);
            if (ra == 0.0f || rb == 0.0f) return zeroLast(ra == 0.0f, rb == 0.0f);
            return compareFloat(ra, rb);
        }
        case FID_PRIORITY:
            if (a.number == 0 || b.number == 0) return zeroLast(a.number == 0, b.number == 0);
            return sign(a.number - b.number);
        case FID_DESCRIPTION:
            return compareText(a.description, b.description);
        case FID_ASSIGNED:
            return compareText(a.assignedTo, b.assignedTo);
        case FID_DONE:
            return int(a.done()) - int(b.done());
        default:  // FID_CRITPATH and anything else
            return 0;
    }
}

SortedRun sortTaskList(Task* first, int n) {
    SortedRun result;
    if (!first || n <= 0) return result;
    try {
        RunSorter sorter(first, n);
        sorter.sortRange(0, n);
        const std::vector<Task*>& order = sorter.order();
        // Nothing is relinked until the whole new order is known.
        core::chainInOrder(order.data(), n, first->prev);
        result.first = order.front();
        result.last = order.back();
        result.done = true;
    } catch (const std::bad_alloc&) {
        dialog::msgBox(outOfMemoryText);
        result.first = first;
    }
    return result;
}

bool sortWholeList() {
    SortedRun run = sortTaskList(taskList.head, taskList.count);
    if (!run.done) return false;
    core::adoptList(run.first, run.last, taskList.count);
    return true;
}

void renumberPriorities(int16_t priority[sortKeyCount], int key) {
    int wanted = priority[key];
    // The other keys in use, in their present order, to be closed up to 1, 2, 3 ...
    int others[sortKeyCount];
    int count = 0;
    for (int k = 0; k < sortKeyCount; ++k) {
        if (k != key && priority[k] > 0) others[count++] = k;
    }
    std::stable_sort(others, others + count,
                     [priority](int a, int b) { return priority[a] < priority[b]; });
    if (wanted > count + 1) wanted = count + 1;
    for (int k = 0; k < sortKeyCount; ++k)
        priority[k] = 0;
    int place = 1;
    for (int i = 0; i < count; ++i) {
        if (place == wanted) ++place;
        priority[others[i]] = int16_t(place++);
    }
    if (wanted > 0) priority[key] = int16_t(wanted);
}

}  // namespace sort
