// The filter criteria and the test of a task against them.
#include "filter/criteria.h"

#include <cstring>

#include "core/settings.h"
#include "core/task.h"
#include "sort/sort.h"
#include "view/layout.h"
#include "vocabulary/dates.h"

namespace filter {

namespace {

// clang-format off
//  key              joinAll first   joinBoth second
constexpr FilterRow startRows[filterRowCount] = {
    {0, FID_DONEDATE,    opLess,             1, opGreater},
    {0, FID_START,       opLess,             1, opGreater},
    {0, FID_DUE,         opLess,             1, opGreater},
    {0, FID_CREATED,     opLess,             1, opGreater},
    {0, FID_DESCRIPTION, opEqual,            1, opGreater},
    {0, FID_ASSIGNED,    opEqual,            1, opGreater},
    {0, FID_PRIORITY,    opLess | opEqual,   1, opGreater},
    {0, FID_ABC,         opEqual,            0, 0},
};
// clang-format on

FilterRow rows[filterRowCount];
Task values[2];
char descriptionText[2][core::descriptionLength + 1];
char assignedText[2][core::assignedToLength + 1];
uint8_t join = DONE_OR;

// The day numbers of the value records' dates, worked out again only when a date or today's
// year (which an empty date stands in) has changed.
struct DayCache {
    // The cached day belongs to this date together with todayYear; valueDay compares both before
    // it trusts the entry.
    Date date;
    uint16_t todayYear = 0;
    DayNumber day = 0;
    bool valid = false;
};
DayCache dayCache[2][4];

// Gives the index of a date key in dateOf's array and in a record's cache entries, so the two
// orders must agree. The -1 for other keys sends compareWithValue to the general comparison.
int dateSlot(int key) {
    switch (key) {
        case FID_START:
            return 0;
        case FID_DUE:
            return 1;
        case FID_CREATED:
            return 2;
        case FID_DONEDATE:
            return 3;
        default:
            return -1;
    }
}

const Date& dateOf(const Task& t, int slot) {
    const Date* dates[4] = {&t.start, &t.due, &t.created, &t.doneDate};
    return *dates[slot];
}

// Nothing has to clear the cache when a value record is edited, since the entry is compared with
// the record's present date on each call.
DayNumber valueDay(int record, int slot, const Date& date) {
    DayCache& cache = dayCache[record][slot];
    if (!cache.valid || !(cache.date == date) || cache.todayYear != dates::today().year) {
        cache.date = date;
        cache.todayYear = dates::today().year;
        cache.day = dates::toDayNumber(date);
        cache.valid = true;
    }
    return cache.day;
}

// compareByKey of sorting, with the value records' day numbers taken from the cache.
int compareWithValue(const Task& task, int key, const Task& value) {
    int slot = dateSlot(key);
    // A value record is recognised by its address, not its contents. A record that is neither of
    // the two has no cache entry and is compared by sort::compareByKey.
    int record = &value == &values[0] ? 0 : &value == &values[1] ? 1 : -1;
    if (slot < 0 || record < 0) return sort::compareByKey(key, task, value);
    DayNumber a = dates::toDayNumber(dateOf(task, slot));
    DayNumber b = valueDay(record, slot, dateOf(value, slot));
    // Yields 1, 0 or -1 without subtracting the day numbers, so their type and range do not
    // matter.
    return (a > b) - (a < b);
}

int indexOf(const Task& value) {
    return &value == &values[1] ? 1 : 0;
}

// Needs room for longest + 1 bytes in out. A null text becomes an empty one, and strnlen reads no
// further than the cut.
void copyCut(char* out, const char* text, size_t longest) {
    size_t length = text ? strnlen(text, longest) : 0;
    if (length) std::memcpy(out, text, length);
    out[length] = '\0';
}

// The criteria hold their start-up state before anything else runs.
struct StartState {
    // Objects of one source file are initialised in the order they are defined, so startState has
    // to stay below the rows, values, buffers and join that resetCriteria fills.
    StartState() { resetCriteria(); }
} startState;

}  // namespace

FilterRow* filterRows() {
    return rows;
}

// takeRows uses this in place of the key stored in a file, which keeps each row on its own field.
uint16_t rowKey(int row) {
    return row >= 0 && row < filterRowCount ? startRows[row].key : uint16_t(FID_ABC);
}

Task& firstValue() {
    return values[0];
}

Task& secondValue() {
    return values[1];
}

void setValueDescription(Task& value, const char* text) {
    copyCut(descriptionText[indexOf(value)], text, core::descriptionLength);
}

void setValueAssigned(Task& value, const char* text) {
    copyCut(assignedText[indexOf(value)], text, core::assignedToLength);
}

uint8_t doneJoin() {
    return join;
}

void setDoneJoin(uint8_t value) {
    if (value <= DONE_AND) join = value;
}

// The text pointers are set after each record is replaced by a fresh Task, which would otherwise
// wipe them.
void resetCriteria() {
    std::memcpy(rows, startRows, sizeof rows);
    for (int i = 0; i < 2; ++i) {
        values[i] = Task{};
        values[i].flags = 0;
        descriptionText[i][0] = '\0';
        assignedText[i][0] = '\0';
        values[i].description = descriptionText[i];
        values[i].assignedTo = assignedText[i];
    }
    join = DONE_OR;
}

bool testValue(const Task& task, int key, unsigned op, const Task& value) {
    if (op < 1 || op > 6) return false;
    // A letter left blank asks nothing: the start-up criteria hold the A-B-C row with none, and
    // they match the done tasks alone.
    if (key == FID_ABC && value.abc() == 0) return false;
    int c = compareWithValue(task, key, value);
    return ((op & opLess) && c < 0) || ((op & opEqual) && c == 0) || ((op & opGreater) && c > 0);
}

// Folds the rows from first to last without precedence, then applies the done mark. A failing And
// row ends the test at once, so not even an Or with the done mark can bring the task back.
bool matchesFilter(const Task& task) {
    bool total = false;
    for (int r = 0; r < filterRowCount; ++r) {
        const FilterRow& row = rows[r];
        // A row joined with Or adds nothing once the task matches; only And rows can still fail.
        if (total && !row.joinAll) continue;
        bool t = testValue(task, row.key, row.firstOp, values[0]);
        if (r < filterRowCount - 1) {
            // The second test runs only when the first has not settled the row: after a success
            // under And, or a failure under Or. In both cases the second result alone is then the
            // row's result.
            if (row.joinBoth ? t : !t) t = testValue(task, row.key, row.secondOp, values[1]);
        }
        if (row.joinAll && !t) return false;
        total = total || t;
    }
    switch (join) {
        case DONE_NOT:
            return total || !task.done();
        case DONE_OR:
            return total || task.done();
        // Only DONE_AND gets here, because setDoneJoin lets in no value above 2.
        default:
            return total && task.done();
    }
}

}  // namespace filter
