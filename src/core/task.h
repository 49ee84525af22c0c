// The task record and the one task list of the program, in outline order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

// Bits of Task::flags.
constexpr uint8_t TASK_ABC_MASK = 0x03;      // 0 none, 1 A, 2 B, 3 C
constexpr uint8_t TASK_HAS_SUBTASKS = 0x04;  // somebody's master
constexpr uint8_t TASK_CRIT_MASK = 0x78;     // critical-path number, bits 3-6
constexpr int TASK_CRIT_SHIFT = 3;
constexpr uint8_t TASK_MARKED = 0x80;
// Bits of Task::state.
constexpr uint8_t TASK_DONE = 0x01;

struct Task {
    uint8_t flags = 0;
    uint8_t state = 0;
    uint8_t level = 1;
    uint8_t reserved = 0;
    Date start, created, due, doneDate;
    float allow = 0.0f;
    float completed = 0.0f;
    uint8_t number = 0;
    Task* master = nullptr;
    char* description = nullptr;  // replaced whenever it changes; see setDescription
    char* assignedTo = nullptr;
    Task* next = nullptr;
    Task* prev = nullptr;

    int abc() const { return flags & TASK_ABC_MASK; }
    void setAbc(int v) { flags = uint8_t((flags & ~TASK_ABC_MASK) | (v & TASK_ABC_MASK)); }
    bool hasSubtasks() const { return flags & TASK_HAS_SUBTASKS; }
    void setHasSubtasks(bool on) {
        flags = on ? flags | TASK_HAS_SUBTASKS : flags & ~TASK_HAS_SUBTASKS;
    }
    int critPath() const { return (flags & TASK_CRIT_MASK) >> TASK_CRIT_SHIFT; }
    void setCritPath(int v) {
        flags = uint8_t((flags & ~TASK_CRIT_MASK) | ((v << TASK_CRIT_SHIFT) & TASK_CRIT_MASK));
    }
    bool marked() const { return flags & TASK_MARKED; }
    void setMarked(bool on) { flags = on ? flags | TASK_MARKED : flags & ~TASK_MARKED; }
    bool done() const { return state & TASK_DONE; }
    void setDone(bool on) { state = on ? state | TASK_DONE : state & ~TASK_DONE; }
};

// The record image of a task in a file: 57 bytes, little-endian; the pointer fields carry no
// meaning there.
constexpr size_t taskRecordSize = 57;
void packTask(const Task& task, uint8_t out[taskRecordSize]);
// Links and texts become null (the task's old texts are not freed). Files that kept the year as
// two digits hold 1 to 79 for 2001 to 2079; those years are read as such.
void unpackTask(const uint8_t in[taskRecordSize], Task& task);

struct TaskList {
    Task* head = nullptr;
    Task* tail = nullptr;
    int16_t count = 0;
    int16_t current = 0;  // 1-based number of the task under the cursor
};

extern TaskList taskList;

// The most tasks a list can hold: count is a signed 16-bit number.
constexpr int maxTasks = 32767;
// What a task refused because the list holds maxTasks is told with.
extern const char listFullText[];

namespace core {

// Where the task list's messages go ("Out of memory." and the like); the program points it at
// the message box. Until then, and with nullptr, messages are dropped.
using MessageHook = void (*)(const char* text);
void setMessageHook(MessageHook hook);

// The n-th task counting from 1; n is kept within 1 and count. Null only for an empty list.
Task* taskAt(int n);
// The 1-based position of a task, 0 when it is not in the list.
int indexOf(const Task* task);
// Links a new, unfilled record at the tail; false (with a message) when no memory is left or the
// list already holds maxTasks.
bool appendTask();
// The defaults of a new task, with today's dates.
void initTask(Task* task);
// A new task in front of or behind the given one; CMD_DONE, or 0 when none can be made (the
// caller reports it). current does not move.
Command insertBefore(Task* task);
Command insertAfter(Task* task);
int taskCount();
Task* currentTask();
// Links a chain of count tasks held apart, first to last, behind the list's last task.
void appendChain(Task* first, Task* last, int count);
// The list becomes the chain of count tasks from head to tail (both null for none), which nobody
// else holds: the ends lose their outer links. The tasks it had must already be released or
// held elsewhere. current stays as it is; the caller sets it for the new list.
void adoptList(Task* head, Task* tail, int count);
// Takes the chain first..last (count tasks of the list) out of the list; their neighbours are
// linked to each other and the chain keeps its inner links. current stays as it is.
void takeOut(Task* first, Task* last, int count);
// Links the chain first..last behind a chain held apart from head to tail (both null while it is
// empty), which then ends at last; the list is not touched.
void chainBehind(Task*& head, Task*& tail, Task* first, Task* last);
// Links the n tasks one behind another in the given order, the first behind `before` (which
// keeps its own next), the last with no next: a chain the caller then links in or adopts.
void chainInOrder(Task* const* order, int n, Task* before);

// A task takes every field of `from` but its place in the outline (links and master) and its
// texts, which stay its own.
void copyFields(Task* task, const Task& from);
// The A-B-C priority a typed letter stands for: 1 to 3 for a, b or c in either case, 0 (none)
// for anything else.
int abcOfLetter(char letter);
// The letter an A-B-C priority is shown with, a space for none.
char abcLetter(int abc);

// The longest description and assigned-to texts that can be typed into a task.
constexpr int descriptionLength = 83;
constexpr int assignedToLength = 40;
// Replace a task's texts with new heap copies; the program ends with status 1 when the copy
// cannot be allocated.
void setDescription(Task* task, const char* text);
void setAssignedTo(Task* task, const char* text);
// Free a record with its texts (it must already be unlinked). While an undo step is open the
// step holds the record instead, since undo may put it back.
void freeTask(Task* task);
// Free a record, or a text replaced by setDescription or setAssignedTo, for good: for the undo
// history, once no step can give it back. A block's record or text goes back to its block.
void releaseTask(Task* task);
void releaseText(char* text);

// Records made in bulk, as a file is read: one allocation holds the records and their texts are
// packed into a few more, so that reading a long list costs a handful of allocations. A record
// of a block is a task like any other: setDescription and setAssignedTo replace its texts, and
// freeTask frees it, in any order and at any time. The block's memory goes back when it is
// closed and every record it handed out has been freed; a record kept elsewhere (a history of
// changes) keeps the block with it.
struct TaskBlock;
// A block of room for capacity records; null when the memory cannot be had.
TaskBlock* openTaskBlock(int capacity);
// The next record of the block, with the defaults of Task, counted as made; null once capacity
// records were handed out.
Task* blockTask(TaskBlock* block);
// Room for a text of size bytes that lives as long as the block; null when memory is short.
char* blockText(TaskBlock* block, size_t size);
// No more records or texts are taken from the block; it goes when its last record is freed (at
// once when none is left). Null does nothing.
void closeTaskBlock(TaskBlock* block);
// The blocks whose memory is still held, for tests that check that none outlives its records.
int liveTaskBlocks();
// Counts every record made or freed: a table that keeps tasks trusts them only while the count
// is what it was when they were kept, since a freed task may be anywhere in it.
uint64_t taskChanges();
// Undo and redo put records back and take them away: the count moves on as if they were made.
void recordsMoved();
// Release every record, from the tail to the head; count and current become 0.
void releaseAll();

}  // namespace core
