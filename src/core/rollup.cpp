// The roll-up of sub-task times, dates and priorities into their masters, and the done mark
// given to a whole group.
#include "core/rollup.h"

#include <algorithm>
#include <vector>

#include "core/settings.h"
#include "vocabulary/dates.h"

namespace core {

namespace {

// A sub-task date whose day is 0 takes no part.
bool hasDate(const Date& date) {
    return date.day != 0;
}

struct Sums {
    float allow = 0.0f;
    float completed = 0.0f;
    Task* latest = nullptr;  // the sub-task due last; the first of them on a tie
    DayNumber latestDay = 0;
    bool haveEarliest = false;
    Date earliest;
    DayNumber earliestDay = 0;
};

void addSubtask(Sums& sums, Task* task) {
    sums.allow += task->allow;
    sums.completed += task->completed;
    if (hasDate(task->due)) {
        const DayNumber day = dates::toDayNumber(task->due);
        if (day > sums.latestDay) {
            sums.latestDay = day;
            sums.latest = task;
        }
        // A due date stands for the start of a sub-task that has none, when it comes first.
        if (!sums.haveEarliest) {
            sums.haveEarliest = true;
            sums.earliest = task->due;
            sums.earliestDay = day;
        }
    }
    if (hasDate(task->start)) {
        const DayNumber day = dates::toDayNumber(task->start);
        if (!sums.haveEarliest || day < sums.earliestDay) {
            sums.haveEarliest = true;
            sums.earliest = task->start;
            sums.earliestDay = day;
        }
    }
}

// Masters never move their due date earlier, nor their start date later.
bool applySums(Task* master, const Sums& sums) {
    bool changed = false;
    if (sums.latest != nullptr) {
        sums.latest->setCritPath(1);
        if (dates::toDayNumber(master->due) < sums.latestDay) {
            master->due = sums.latest->due;
            changed = true;
        }
    }
    // A master with time of its own keeps it while its sub-tasks have none.
    float allow = sums.allow;
    if (master->allow != 0.0f && allow == 0.0f) allow = master->allow;
    if (master->allow != allow || master->completed != sums.completed) changed = true;
    master->allow = allow;
    master->completed = sums.completed;
    if (sums.haveEarliest &&
        (!hasDate(master->start) || dates::toDayNumber(master->start) > sums.earliestDay)) {
        master->start = sums.earliest;
        changed = true;
    }
    return changed;
}

}  // namespace

Task* rollUp(Task* master, TaskRedraw redraw) {
    if (master == nullptr || master->next == nullptr) return nullptr;
    if (!master->hasSubtasks()) return master->next;
    Sums sums;
    // Sub-tasks that showed a critical-path number, to be redrawn when they lose it.
    std::vector<Task*> marked;
    Task* task = master->next;
    while (task != nullptr && task->level > master->level) {
        Task* following = task->hasSubtasks() ? rollUp(task, redraw) : task->next;
        if (redraw != nullptr && task->critPath() != 0) marked.push_back(task);
        task->setCritPath(0);
        addSubtask(sums, task);
        task = following;
    }
    const bool changed = applySums(master, sums);
    if (redraw != nullptr) {
        for (Task* sub : marked) {
            if (sub->critPath() == 0) redraw(sub);
        }
        const bool wasOne = !marked.empty() && sums.latest != nullptr &&
                            std::find(marked.begin(), marked.end(), sums.latest) != marked.end();
        if (sums.latest != nullptr && !wasOne) redraw(sums.latest);
        if (changed) redraw(master);
    }
    return task;
}

void pushDownPriority(Task* master, TaskRedraw redraw) {
    for (Task* task = master->next; task != nullptr && task->level > master->level;
         task = task->next) {
        if (task->abc() == master->abc()) continue;
        task->setAbc(master->abc());
        if (redraw != nullptr) redraw(task);
    }
}

void calculateAll() {
    for (Task* task = taskList.head; task != nullptr;) {
        if (task->hasSubtasks()) {
            pushDownPriority(task, nullptr);
            task = rollUp(task, nullptr);
        } else {
            task = task->next;
        }
    }
}

bool toggleDone(Task* task) {
    runState.modified = true;
    if (task->done()) {
        task->setDone(false);
        task->doneDate = Date{};
        return false;
    }
    task->setDone(true);
    if (!hasDate(task->doneDate)) task->doneDate = dates::today();
    return task->hasSubtasks();
}

void markGroupDone(Task* master, TaskRedraw redraw) {
    for (Task* task = master->next; task != nullptr && task->level > master->level;
         task = task->next) {
        task->setDone(true);
        if (!hasDate(task->doneDate)) task->doneDate = dates::today();
        if (redraw != nullptr) redraw(task);
    }
}

}  // namespace core
