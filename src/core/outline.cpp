// The outline operations: marks, deleting with the questions about sub-tasks, making subordinate,
// promoting, moving blocks, copying and moving the marked tasks, and the outline's own check.
#include "core/outline.h"

#include <algorithm>

#include "core/settings.h"

namespace core {

CopyOptions copyOptions;

namespace {

// In a sound outline a task's first sub-task follows it directly, so whether a task is still
// somebody's master is seen from its next task alone.
bool stillMaster(const Task* task) {
    return task->next != nullptr && task->next->level > task->level;
}

void updateMaster(Task* master) {
    if (master != nullptr) master->setHasSubtasks(stillMaster(master));
}

// The last task of a group, and the deepest level in it.
Task* groupLast(Task* task, int* deepest = nullptr) {
    Task* last = task;
    int level = task->level;
    for (Task* p = task->next; p != nullptr && p->level > task->level; p = p->next) {
        last = p;
        level = std::max<int>(level, p->level);
    }
    if (deepest != nullptr) *deepest = level;
    return last;
}

// Takes the tasks first..last out of the chain and links them in before target (at the end when
// target is null). The count does not change.
void relink(Task* first, Task* last, Task* target) {
    Task* before = first->prev;
    Task* after = last->next;
    (before != nullptr ? before->next : taskList.head) = after;
    (after != nullptr ? after->prev : taskList.tail) = before;
    Task* newPrev = target != nullptr ? target->prev : taskList.tail;
    first->prev = newPrev;
    last->next = target;
    (newPrev != nullptr ? newPrev->next : taskList.head) = first;
    (target != nullptr ? target->prev : taskList.tail) = last;
}

void unlink(Task* task) {
    (task->prev != nullptr ? task->prev->next : taskList.head) = task->next;
    (task->next != nullptr ? task->next->prev : taskList.tail) = task->prev;
    if (taskList.current == taskList.count && taskList.current > 0) --taskList.current;
    --taskList.count;
}

void shiftLevels(Task* first, Task* last, int delta) {
    for (Task* p = first;; p = p->next) {
        p->level = uint8_t(p->level + delta);
        if (p == last) break;
    }
}

void clearMarks(Task* first, Task* last) {
    for (Task* p = first;; p = p->next) {
        p->setMarked(false);
        if (p == last) break;
    }
}

// Whether a task of the given level and master may stand behind `prev`: its master must be the
// nearest task before it that is one level up.
bool fitsAfter(const Task* prev, int level, const Task* master) {
    while (prev != nullptr && prev->level >= level)
        prev = prev->prev;
    return level == 1 ? master == nullptr : prev == master;
}

// The group of a task that is about to be deleted moves up one level into its place; its direct
// sub-tasks go to the deleted task's master.
void promoteGroupOf(Task* task) {
    for (Task* p = task->next; p != nullptr && p->level > task->level; p = p->next) {
        if (p->master == task) p->master = task->master;
        --p->level;
    }
}

struct Removed {
    int count = 0;
    bool self = false;  // the task itself went, not only its group
    bool cancelled = false;
};

// Removes a task; with `answered` set its whole group goes too, without a question. The list is
// never left empty.
Removed removeTask(Task* task, bool& answered, OutlineHost& host) {
    Removed result;
    if (taskList.count <= 1) return result;
    if (stillMaster(task) && !answered) {
        const int answer = host.deleteSubtasks(task);
        if (answer == ANSWER_YES) {
            answered = true;
        } else if (answer == ANSWER_NO) {
            promoteGroupOf(task);
        } else {
            result.cancelled = true;
            return result;
        }
    }
    if (answered) {
        while (stillMaster(task)) {
            Removed sub = removeTask(task->next, answered, host);
            result.count += sub.count;
        }
    }
    Task* master = task->master;
    if (taskList.count > 1) {
        unlink(task);
        freeTask(task);
        ++result.count;
        result.self = true;
    } else {
        task->setHasSubtasks(false);
    }
    updateMaster(master);
    return result;
}

// One confirmed delete; resume is where a walk over the marked tasks goes on.
int deleteOne(Task* task, OutlineHost& host, Task*& resume) {
    resume = task->next;
    if (taskList.count <= 1) return 0;
    Deletion deletion;
    deletion.task = task;
    deletion.hadSubtasks = stillMaster(task);
    const int answer = host.confirmDelete(task);
    if (answer != ANSWER_YES) return answer;
    // The cursor goes to the task above; the caller reads it back from the screen afterwards.
    if (!deletion.hadSubtasks && taskList.current > 0) --taskList.current;
    Task* master = task->master;
    const bool wasMaster = master != nullptr && master->hasSubtasks();
    Task* after = groupEnd(task);
    Task* next = task->next;
    bool answered = false;
    Removed removed = removeTask(task, answered, host);
    if (removed.cancelled) return ANSWER_CANCEL;
    deletion.removed = removed.count;
    deletion.taskRemoved = removed.self;
    // What follows is the first task after the group when the group went with it, the first
    // promoted sub-task when it did not.
    if (deletion.taskRemoved) {
        deletion.following = answered || !deletion.hadSubtasks ? after : next;
    }
    deletion.masterLostLast = wasMaster && !master->hasSubtasks();
    resume = deletion.taskRemoved ? deletion.following : task->next;
    runState.modified = true;
    host.deleted(deletion);
    return 1;
}

// makeSubordinate with what the loop over the marks keeps between calls: where the master's group
// ends, and where to look for the next marked task.
Command subordinate(Task* master, Task* task, OutlineHost& host, Task** masterEnd, Task** resume,
                    bool* done = nullptr) {
    if (resume != nullptr) *resume = task->next;
    // A master inside the task's own group would become its own master's master.
    if (task == master || inGroup(master, task)) {
        host.refused();
        return 1;
    }
    int deepest = 0;
    Task* last = groupLast(task, &deepest);
    Task* after = last->next;
    const int delta = master->level + 1 - task->level;
    if (deepest + delta > maxLevel) {
        host.refused();
        return 1;
    }
    const bool adjacent = master->next == task;
    Task* oldMaster = task->master;
    Task* target = nullptr;
    if (!adjacent) {
        int answer = host.confirmSubtask(task);
        if (answer != ANSWER_YES) return Command(answer);
        answer = host.confirmMaster(master);
        if (answer != ANSWER_YES) return Command(answer);
        target = masterEnd != nullptr ? *masterEnd : groupEnd(master);
    }
    task->master = master;
    master->setHasSubtasks(true);
    shiftLevels(task, last, delta);
    // The block goes to the end of the master's group, unless it stands there already. A block
    // that moves is told of as a whole: the host draws the list again.
    const bool moved = !adjacent && target != task && target != after;
    if (!moved) {
        for (Task* p = task->next; p != after; p = p->next)
            host.rowChanged(p);
    }
    if (moved) {
        clearMarks(task, last);
        relink(task, last, target);
        if (resume != nullptr) *resume = after;
    }
    if (oldMaster != master) updateMaster(oldMaster);
    // The master's group now reaches over the task's group when the task stood right behind it.
    if (masterEnd != nullptr && *masterEnd == task) *masterEnd = last->next;
    runState.modified = true;
    host.subordinated(master, task, moved);
    if (done != nullptr) *done = true;
    return CMD_DONE;
}

}  // namespace

Task* groupEnd(const Task* task) {
    Task* p = task->next;
    while (p != nullptr && p->level > task->level)
        p = p->next;
    return p;
}

bool inGroup(const Task* task, const Task* master) {
    for (const Task* t = task; t != nullptr; t = t->master) {
        if (t == master) return true;
    }
    return false;
}

bool anyMarked() {
    return firstMarked() != nullptr;
}

Task* firstMarked(Task* from) {
    for (Task* t = from != nullptr ? from : taskList.head; t != nullptr; t = t->next) {
        if (t->marked()) return t;
    }
    return nullptr;
}

Command toggleMark(Task* task) {
    if (!task->marked()) {
        task->setMarked(true);
        return CMD_DONE;
    }
    task->setMarked(false);
    if (task->prev != nullptr && task->prev->marked()) {
        for (Task* t = task->next; t != nullptr && t->marked(); t = t->next)
            t->setMarked(false);
    }
    return 0;
}

void unmarkAll() {
    for (Task* t = taskList.head; t != nullptr; t = t->next)
        t->setMarked(false);
}

Task* addSubtask(Task* task) {
    if (task->level >= maxLevel) return nullptr;
    if (insertBefore(task->next) == 0) return nullptr;
    OutlineHost quiet;
    subordinate(task, task->next, quiet, nullptr, nullptr);
    return task->next;
}

int deleteTask(Task* task, OutlineHost& host) {
    Task* resume = nullptr;
    return deleteOne(task, host, resume);
}

int deleteMarkedOr(Task* current, OutlineHost& host) {
    Task* resume = nullptr;
    if (!anyMarked()) return deleteOne(current, host, resume) == 1 ? 1 : 0;
    // Everything before the last marked task found is unmarked, so the search goes on from there
    // rather than from the head.
    int deleted = 0;
    for (Task* task = firstMarked(); task != nullptr; task = firstMarked(resume)) {
        const int answer = deleteOne(task, host, resume);
        if (answer == ANSWER_CANCEL) break;
        if (answer == 1) {
            ++deleted;
        } else {
            task->setMarked(false);
            host.rowChanged(task);
        }
        if (resume == nullptr) break;
    }
    return deleted;
}

Command makeSubordinate(Task* master, Task* task, OutlineHost& host) {
    return subordinate(master, task, host, nullptr, nullptr);
}

void makeMarkedSubordinate(Task* current, OutlineHost& host) {
    Task* master = current;
    if (!anyMarked()) {
        if (current->prev == nullptr) return;
        current->setMarked(true);
        master = current->prev;
    }
    Task* masterEnd = groupEnd(master);
    for (Task* task = firstMarked(); task != nullptr;) {
        task->setMarked(false);
        Task* resume = nullptr;
        bool done = false;
        // Esc ends the loop as No does: the user asked to stop.
        subordinate(master, task, host, &masterEnd, &resume, &done);
        if (!done) {
            host.rowChanged(task);
            break;
        }
        if (resume == nullptr) break;
        task = firstMarked(resume);
    }
}

Promotion promote(Task* task) {
    Promotion result;
    Task* master = task->master;
    if (master == nullptr) return result;
    result.changed = true;
    result.oldMaster = master;
    Task* last = groupLast(task);
    Task* after = last->next;
    task->master = master->master;
    shiftLevels(task, last, master->level - task->level);
    const bool laterSubtasks = after != nullptr && after->level > master->level;
    if (master->next == task && !laterSubtasks) {
        master->setHasSubtasks(false);
        result.masterLostLast = true;
    } else {
        Task* target = after;
        while (target != nullptr && target->level > master->level)
            target = target->next;
        if (target != after) {
            relink(task, last, target);
            result.moved = true;
        }
    }
    runState.modified = true;
    return result;
}

bool moveBlock(Task* task, Task* target) {
    if (task == target || task->next == target) return false;
    int deepest = 0;
    Task* last = groupLast(task, &deepest);
    // A block moved before a sub-task becomes that task's sister. Before a top-level task, or at
    // the end, it keeps its level where its master still stands above it, else it goes to the
    // top level.
    int level = target != nullptr ? target->level : 1;
    Task* master = target != nullptr ? target->master : nullptr;
    if (master == nullptr) {
        Task* prev = target != nullptr ? target->prev : taskList.tail;
        if (prev == last) prev = task->prev;
        if (fitsAfter(prev, task->level, task->master)) {
            level = task->level;
            master = task->master;
        }
    }
    if (deepest + level - task->level > maxLevel) return false;
    clearMarks(task, last);
    if (target != nullptr && inGroup(target, task)) return false;
    Task* oldMaster = task->master;
    relink(task, last, target);
    shiftLevels(task, last, level - task->level);
    task->master = master;
    if (oldMaster != master) updateMaster(oldMaster);
    return true;
}

bool putBack(Task* first, Task* last, int count, Task* before, Task* master) {
    const int level = master != nullptr ? master->level + 1 : 1;
    if (master != nullptr && (before == nullptr || !inGroup(before, master))) return false;
    if (taskList.count + count > maxTasks) return false;
    int deepest = 0;
    for (Task* p = first;; p = p->next) {
        deepest = std::max<int>(deepest, p->level);
        if (p == last) break;
    }
    const int delta = level - first->level;
    if (deepest + delta > maxLevel) return false;
    // Deeper tasks behind `before` belong to its group, which the returned group must not split.
    // They all lie in the master's group, so the master stays the nearest task one level up.
    Task* prev = before;
    while (prev != nullptr && prev->next != nullptr && prev->next->level > level)
        prev = prev->next;
    Task* next = prev != nullptr ? prev->next : taskList.head;
    first->prev = prev;
    last->next = next;
    (prev != nullptr ? prev->next : taskList.head) = first;
    (next != nullptr ? next->prev : taskList.tail) = last;
    shiftLevels(first, last, delta);
    first->master = master;
    if (master != nullptr) master->setHasSubtasks(true);
    taskList.count = int16_t(taskList.count + count);
    return true;
}

void copyTask(const Task* source, Task* target, const CopyOptions& options) {
    target->setMarked(false);
    if (source == target) return;
    if (options.copyPriorities) {
        target->setAbc(source->abc());
        target->setCritPath(source->critPath());
        target->number = source->number;
    }
    if (options.copyDates) {
        target->start = source->start;
        target->created = source->created;
        target->due = source->due;
    }
    if (options.copyTimes) {
        target->allow = source->allow;
        target->completed = source->completed;
    }
    if (options.copyDescription) setDescription(target, source->description);
    if (options.copyAssigned) setAssignedTo(target, source->assignedTo);
}

int copyMarked(Task* target, const CopyOptions& options) {
    int copied = 0;
    Task* from = nullptr;
    for (; target != nullptr; target = target->next) {
        Task* source = firstMarked(from);
        if (source == nullptr) break;
        source->setMarked(false);
        copyTask(source, target, options);
        ++copied;
        if (source != target) runState.modified = true;
        from = source->next;
        if (from == nullptr) break;
    }
    return copied;
}

std::vector<Task*> moveMarked(Task* current) {
    std::vector<Task*> moved;
    Task* target = current;
    for (Task* task = firstMarked(); task != nullptr;) {
        Task* after = groupEnd(task);
        const bool didMove = moveBlock(task, target);
        Task* resume = didMove ? after : task->next;
        task->setMarked(false);
        target = task;
        if (didMove) {
            moved.push_back(task);
            runState.modified = true;
        }
        if (resume == nullptr) break;
        task = firstMarked(resume);
    }
    return moved;
}

OutlineBuilder::OutlineBuilder(Task* last) : previous_(last) {
    for (Task* t = last; t != nullptr; t = t->master)
        lastAt_[t->level] = t;
}

bool OutlineBuilder::add(Task* task) {
    const int deepest = previous_ != nullptr ? previous_->level + 1 : 1;
    const bool inLine = task->level >= 1 && task->level <= deepest;
    if (!inLine) task->level = uint8_t(task->level < 1 ? 1 : deepest);
    task->setHasSubtasks(false);
    task->master = task->level > 1 ? lastAt_[task->level - 1] : nullptr;
    if (task->master != nullptr) task->master->setHasSubtasks(true);
    lastAt_[task->level] = task;
    previous_ = task;
    return inLine;
}

std::string outlineFault() {
    std::vector<const Task*> lastAtLevel(maxLevel + 2, nullptr);
    const Task* prev = nullptr;
    int count = 0;
    for (const Task* t = taskList.head; t != nullptr; prev = t, t = t->next) {
        const std::string at = "task " + std::to_string(count + 1) + ": ";
        if (++count > taskList.count) return "the chain is longer than the count";
        if (t->prev != prev) return at + "prev does not point back";
        if (t->level < 1) return at + "level 0";
        if (t->level > (prev != nullptr ? prev->level + 1 : 1))
            return at + "level steps by more than one";
        const Task* master = t->level > 1 ? lastAtLevel[t->level - 1] : nullptr;
        if (t->master != master) return at + "master is not the task one level up before it";
        if (t->hasSubtasks() != stillMaster(t)) return at + "the has-sub-tasks mark is wrong";
        lastAtLevel[t->level] = t;
    }
    if (taskList.tail != prev) return "the tail is not the last task";
    if (count != taskList.count) return "the count is not the number of tasks";
    if (count == 0) return "the list is empty";
    return "";
}

}  // namespace core
