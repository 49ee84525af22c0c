// Task lists built from outlines for the tests of the modules that rearrange the list (sort,
// filter), and a check that a chain keeps every outline invariant.
#pragma once

#include <string>
#include <vector>

#include "core/task.h"

namespace outline {

struct Row {
    int level;
    const char* description;
};

// Replaces the task list with one task per row; masters and their marks follow from the levels.
// Returns the tasks in order.
std::vector<Task*> build(const std::vector<Row>& rows);
// The same from levels alone; the descriptions are "t1", "t2", ...
std::vector<Task*> buildLevels(const std::vector<int>& levels);

// The descriptions of the chain from first, in order, joined by spaces.
std::string descriptions(const Task* first);
// The tasks of the chain from first.
std::vector<Task*> chain(Task* first);

// Empty when the task list keeps every outline invariant (links, count, levels, masters and
// their marks); otherwise what is wrong.
std::string checkList();
// The same for a chain of tasks held apart (top-level groups, no count to match).
std::string checkChain(Task* first, Task* last);

}  // namespace outline
