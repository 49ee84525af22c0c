// The list the outline benchmarks work on: the longest list a task file can hold, in a deep
// outline with every task marked.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/filteredlist.h"
#include "core/task.h"
#include "vocabulary/dates.h"

namespace bench {

// Levels take a seeded walk one up or one down between 1 and 12, and about every 500 tasks a
// new top-level group begins: some sixty groups, each reaching twelve levels deep. Every task
// has times and dates, so that the roll-up has work and the rows show every column.
inline void buildDeepOutline() {
    core::releaseAll();
    dates::setToday(Date{6, 15, 126});
    std::mt19937 random(2026);
    std::vector<Task*> lastAt(14, nullptr);
    char text[32];
    int level = 1;
    for (int n = 1; n <= maxTasks; ++n) {
        if (!core::appendTask()) break;
        Task* task = taskList.tail;
        core::initTask(task);
        task->level = uint8_t(level);
        task->master = level > 1 ? lastAt[size_t(level - 1)] : nullptr;
        if (task->master != nullptr) task->master->setHasSubtasks(true);
        lastAt[size_t(level)] = task;
        task->setMarked(true);
        task->allow = float(n % 7);
        task->completed = float(n % 3);
        task->due = Date{uint16_t(1 + n % 12), uint16_t(1 + n % 28), 126};
        task->start = Date{uint16_t(1 + n % 12), 1, 126};
        std::snprintf(text, sizeof text, "Task %05d of a deep outline", n);
        core::setDescription(task, text);
        level = random() % 500 == 0 ? 1 : std::clamp(level + (random() % 2 ? 1 : -1), 1, 12);
    }
    taskList.current = 1;
}

// n tasks whose levels wander up to 24 deep, from a fixed seed; every second top-level group is
// done, so that the start-up criteria (the done tasks) take out about half of the list. Each task
// is handed to shape with its index, the seeded generator and whether its group is done, for the
// fields the benchmark wants.
template <class Shape>
void buildWanderingOutline(int n, Shape shape) {
    core::releaseAll();
    filter::releaseFiltered();
    dates::setToday(Date{6, 15, 126});
    std::mt19937 random(7);
    std::vector<Task*> lastAt(32, nullptr);
    int level = 1;
    bool done = false;
    for (int i = 0; i < n; ++i) {
        core::appendTask();
        Task* t = taskList.tail;
        core::initTask(t);
        if (i > 0) {
            unsigned step = random() % 8;
            level = step < 3 ? std::min(level + 1, 24) : step < 6 ? level : std::max(1, level - 3);
            if (random() % 40 == 0) level = 1;
        }
        if (level == 1) done = !done;
        t->level = uint8_t(level);
        t->master = level > 1 ? lastAt[size_t(level - 1)] : nullptr;
        if (t->master) t->master->setHasSubtasks(true);
        lastAt[size_t(level)] = t;
        shape(i, t, random, done);
    }
    taskList.current = 1;
}

}  // namespace bench
