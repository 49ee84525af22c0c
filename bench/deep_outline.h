// The list the outline benchmarks work on: the longest list a task file can hold, in a deep
// outline with every task marked.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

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

}  // namespace bench
