// The filter criteria: one logical expression over eight task fields and the done mark, held in
// eight rows and two value records, and the test of a task against them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vocabulary/commands.h"

struct Task;

namespace filter {

// Operator bits: "<" 1, "=" 2, ">" 4; 0 makes no test, and 7 is no operator.
constexpr uint16_t opLess = 1, opEqual = 2, opGreater = 4;

struct FilterRow {
    uint8_t joinAll;    // 0 "Or", else "And": how the row joins the whole expression
    uint16_t key;       // the FieldId tested, fixed per row
    uint16_t firstOp;   // against the First value
    uint8_t joinBoth;   // 0 "Or", else "And": how the row's two tests combine
    uint16_t secondOp;  // against the Second value
};

constexpr int filterRowCount = 8;

// How the done mark joins the expression.
enum DoneJoin : uint8_t { DONE_NOT = 0, DONE_OR = 1, DONE_AND = 2 };

// The eight rows, in their fixed order of fields.
FilterRow* filterRows();
// The field each row tests.
uint16_t rowKey(int row);
// The First and the Second value records; their texts point to buffers of the criteria.
Task& firstValue();
Task& secondValue();
// Replaces a value record's description or assigned-to text, cut to its longest length.
void setValueDescription(Task& value, const char* text);
void setValueAssigned(Task& value, const char* text);
uint8_t doneJoin();
// Values above 2 are ignored.
void setDoneJoin(uint8_t join);
// The criteria of start-up, with which exactly the done tasks match.
void resetCriteria();

// One test of a task's field against a value record; an operator outside 1 to 6, and the key
// FID_ABC against a value without a letter, never hold.
bool testValue(const Task& task, int key, unsigned op, const Task& value);
bool matchesFilter(const Task& task);

// The "Set Filter Logic" command: the " Filter Criteria " dialog. CMD_MENU_SORT when accepted,
// so that the Sort/Filter menu opens again; CMD_DONE when cancelled.
Command editFilterCriteria(Command code);

}  // namespace filter
