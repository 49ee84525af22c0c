// Outlines for tests, and the outline invariants every list operation keeps.
#include "support/outline.h"

#include <sstream>
#include <stdexcept>

#include "core/settings.h"

namespace outline {

namespace {

// A Row holds only a pointer to its description, so the strings buildLevels makes are kept here,
// where they last until its next call.
std::vector<std::string> names;

// The master of each task, by the rule that the last earlier task one level up is it.
std::string checkMasters(Task* first) {
    std::ostringstream problems;
    // open[l] is the latest task at level l that can still take sub-tasks. The 260 slots cover
    // every level a byte can hold.
    std::vector<Task*> open(260, nullptr);
    int position = 1;
    for (Task* t = first; t; t = t->next, ++position) {
        if (t->level < 1) problems << "task " << position << " has level 0; ";
        Task* expected = t->level > 1 ? open[t->level - 1] : nullptr;
        if (t->level > 1 && !expected)
            problems << "task " << position << " is too deep for its place; ";
        if (t->master != expected) problems << "task " << position << " has the wrong master; ";
        open[t->level] = t;
        // A task ends the groups below its own level. With levels 1, 2, 1, 3 the third task clears
        // open[2], so the fourth finds no master and is reported as too deep.
        for (size_t l = size_t(t->level) + 1; l < open.size() && open[l]; ++l)
            open[l] = nullptr;
        // Sub-tasks directly follow their master in the chain, so a task has some exactly when the
        // next one is deeper.
        bool isMaster = t->next && t->next->level > t->level;
        if (t->hasSubtasks() != isMaster)
            problems << "task " << position << " has the wrong sub-task mark; ";
    }
    return problems.str();
}

}  // namespace

// The rows must form a proper outline: the first at level 1, and each later one from level 1 to
// one deeper than the row before it. This is not checked here; checkList reports a list that
// breaks the rule. Pointers from an earlier build are no longer valid after the call.
std::vector<Task*> build(const std::vector<Row>& rows) {
    core::releaseAll();
    std::vector<Task*> tasks;
    std::vector<Task*> masters(260, nullptr);
    for (const Row& row : rows) {
        if (!core::appendTask()) throw std::runtime_error("the task list is full");
        Task* task = taskList.tail;
        core::initTask(task);
        task->level = uint8_t(row.level);
        task->master = row.level > 1 ? masters[size_t(row.level - 1)] : nullptr;
        if (task->master) task->master->setHasSubtasks(true);
        masters[size_t(row.level)] = task;
        core::setDescription(task, row.description);
        tasks.push_back(task);
    }
    taskList.current = 1;
    return tasks;
}

std::vector<Task*> buildLevels(const std::vector<int>& levels) {
    names.clear();
    // All names are made before the first c_str() is taken, because a growing vector may move its
    // strings and leave earlier rows with dangling pointers.
    for (size_t i = 0; i < levels.size(); ++i)
        names.push_back("t" + std::to_string(i + 1));
    std::vector<Row> rows;
    for (size_t i = 0; i < levels.size(); ++i)
        rows.push_back({levels[i], names[i].c_str()});
    return build(rows);
}

std::string descriptions(const Task* first) {
    std::string text;
    for (const Task* t = first; t; t = t->next) {
        if (!text.empty()) text += ' ';
        text += t->description;
    }
    return text;
}

std::vector<Task*> chain(Task* first) {
    std::vector<Task*> tasks;
    for (Task* t = first; t; t = t->next)
        tasks.push_back(t);
    return tasks;
}

std::string checkChain(Task* first, Task* last) {
    std::ostringstream problems;
    // This is true when exactly one end is null. An empty chain, with both null, passes every
    // check here.
    if (!first != !last) problems << "one end of the chain is missing; ";
    if (first && first->prev) problems << "the first task has a prev; ";
    const Task* prev = nullptr;
    for (Task* t = first; t; t = t->next) {
        if (t->prev != prev) problems << "broken prev link; ";
        prev = t;
    }
    // prev is now the last task reached, or null for an empty chain, so one comparison serves both
    // cases.
    if (prev != last) problems << "the last task is not the chain's end; ";
    if (first && first->level != 1) problems << "the chain does not start at level 1; ";
    problems << checkMasters(first);
    return problems.str();
}

std::string checkList() {
    std::ostringstream problems;
    int count = 0;
    for (Task* t = taskList.head; t; t = t->next)
        ++count;
    if (count != taskList.count)
        problems << "count " << taskList.count << " but " << count << " tasks; ";
    if (count == 0) problems << "the list is empty; ";
    // The current position counts from 1. With a count of 0 no position fits, so an empty list is
    // reported here as well.
    if (taskList.current < 1 || taskList.current > taskList.count)
        problems << "current " << taskList.current << " outside the list; ";
    problems << checkChain(taskList.head, taskList.tail);
    return problems.str();
}

}  // namespace outline
