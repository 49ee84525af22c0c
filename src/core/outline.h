// The operations that change the shape of the outline: marks, deleting, making tasks subordinate,
// promoting, moving blocks and copying the fields of marked tasks. They work on the task list
// alone; questions and the screen are the caller's, reached through an OutlineHost.
#pragma once

#include <string>
#include <vector>

#include "core/task.h"
#include "vocabulary/commands.h"

namespace core {

// The hosts answer as the yes/no prompt does.
using ::ANSWER_CANCEL;
using ::ANSWER_NO;
using ::ANSWER_YES;

// The deepest level a task can have: the level is one byte.
constexpr int maxLevel = 255;

// What one confirmed delete did, for the caller to mend the screen.
struct Deletion {
    Task* task = nullptr;         // the task asked about; freed when taskRemoved
    Task* following = nullptr;    // the task that now stands where it stood, null at the end
    int removed = 0;              // records released
    bool taskRemoved = false;     // false when it was the last task left
    bool hadSubtasks = false;     // the task was a master when it was asked about
    bool masterLostLast = false;  // its master is no longer anybody's master
};

// The side of the program that asks the questions and keeps the screen; every answer is one of
// the ANSWER_ values. The defaults answer Yes and draw nothing.
class OutlineHost {
  public:
    virtual ~OutlineHost() = default;
    // "This task has subtasks, proceed?" or "Delete this item?" about a task to be deleted.
    virtual int confirmDelete(Task*) { return ANSWER_YES; }
    // "Delete subtasks (Y)? (or N to promote them)".
    virtual int deleteSubtasks(Task*) { return ANSWER_YES; }
    // Told after each delete that was confirmed, whatever it removed.
    virtual void deleted(const Deletion&) {}
    // A task that does not follow its master directly: both ends are confirmed.
    virtual int confirmSubtask(Task*) { return ANSWER_YES; }
    virtual int confirmMaster(Task*) { return ANSWER_YES; }
    // Told after a task became the sub-task of master; moved when its block had to be moved,
    // in which case the rows of its group were not told of one by one.
    virtual void subordinated(Task* /*master*/, Task* /*task*/, bool /*moved*/) {}
    // A task cannot be made subordinate to itself or to a task of its own group.
    virtual void refused() {}
    // A task's row shows something new (its mark, its level).
    virtual void rowChanged(Task*) {}
};

// The copy options: which fields copyMarked copies. They keep their values for the whole run.
struct CopyOptions {
    uint8_t copyDates = 1;
    uint8_t copyDescription = 1;
    uint8_t copyAssigned = 1;
    uint8_t copyPriorities = 1;
    uint8_t copyTimes = 1;
};
extern CopyOptions copyOptions;

// The task after a task's group (the task and the run of deeper tasks behind it); null at the end.
Task* groupEnd(const Task* task);
// Whether a task lies in another's group, the other included.
bool inGroup(const Task* task, const Task* master);
bool anyMarked();
// The first marked task from the given one on (from the head when null is given).
Task* firstMarked(Task* from = nullptr);

// Marks an unmarked task and returns 27; unmarks a marked one and returns 0. Unmarking a task
// whose predecessor is marked also unmarks the marked run that directly follows it.
Command toggleMark(Task* task);
void unmarkAll();

// A new task directly behind the given one and subordinate to it; null when none could be made
// (no memory, a full list, or a task already at the deepest level).
Task* addSubtask(Task* task);

// The confirmed delete of one task: asks, removes, tells the host. Returns 1 when the delete went
// ahead, otherwise the answer that stopped it (0 No, 27 Esc); a list of one task is left alone
// and gives 0 without a question.
int deleteTask(Task* task, OutlineHost& host);
// CMD_DELETE: the marked tasks one after another (No unmarks a task and goes on, Esc stops), or
// the given task when none is marked. Returns how many deletes went ahead.
int deleteMarkedOr(Task* current, OutlineHost& host);

// Makes task a direct sub-task of master. Returns 27 when done, 1 when it was refused (the same
// task, or a master inside the task's own group), otherwise the answer that stopped it.
Command makeSubordinate(Task* master, Task* task, OutlineHost& host);
// CMD_MAKE_SUB: every marked task in turn becomes a sub-task of the current task; with nothing
// marked, the current task becomes a sub-task of the one above it. Stops at the first task that
// is refused or not confirmed.
void makeMarkedSubordinate(Task* current, OutlineHost& host);

// What promote did, for the caller to redraw.
struct Promotion {
    bool changed = false;       // the task had a master
    bool moved = false;         // its block moved behind the rest of its old master's group
    Task* oldMaster = nullptr;  // which lost its "+" when it kept no sub-task
    bool masterLostLast = false;
};
// CMD_PROMOTE: the task and its group go up one level, out of their master's group.
Promotion promote(Task* task);

// Moves a task's block (the task and its group) to just before target, or to the end of the list
// when target is null; the block's marks are cleared. Nothing moves when target lies in the block
// or the block already stands there. Returns whether it moved.
bool moveBlock(Task* task, Task* target);

// Links a group held apart (first to last, count tasks, the first the shallowest) back into the
// list where it was taken from: behind `before` and the tasks deeper than the group that follow
// it, one level under `master` (at the top level without one); at the head when both are null.
// Both must be tasks of the list. The master gets its "+". False, with nothing changed, when the
// group no longer fits there: `before` outside the master's group, too deep, or a full list.
bool putBack(Task* first, Task* last, int count, Task* before, Task* master);

// CMD_COPY_MARKED: each marked task in list order is copied onto target and the tasks after it,
// one each, while both last. Returns the number of targets written over; none when no task is
// marked.
int copyMarked(Task* target, const CopyOptions& options);
// Copies the chosen fields of one task onto another; the target stays where it is in the outline
// and ends up unmarked.
void copyTask(const Task* source, Task* target, const CopyOptions& options);

// CMD_MOVE_MARKED: each marked task (with its group) is moved before the current task, each one
// before the one moved just before it, so that they end up in reverse order. Returns the tasks
// that were moved.
std::vector<Task*> moveMarked(Task* current);

// Links tasks to their masters from their levels, one task after another in list order, and
// sets the has-sub-tasks marks: how a list read from a file gets its outline. A level below 1,
// or more than one deeper than the task before it, is brought into line.
class OutlineBuilder {
  public:
    OutlineBuilder() = default;
    // Goes on behind last (the list's last task), whose masters are already linked.
    explicit OutlineBuilder(Task* last);
    // The next task begins a chain of its own, at level 1.
    void startChain() { previous_ = nullptr; }
    // Links task behind the one before it; false when its level had to be brought into line.
    bool add(Task* task);

  private:
    Task* previous_ = nullptr;
    Task* lastAt_[maxLevel + 1] = {};  // the latest task at each level
};

// An empty text when the list keeps every rule of the outline (links, count, levels, masters,
// "+"), otherwise what is wrong, for tests and for checks after a file is read.
std::string outlineFault();

}  // namespace core
