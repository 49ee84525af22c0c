// The task list: lookups by position, new tasks with their defaults, task texts, releasing the
// list, and the 57-byte record image of a task.
#include "core/task.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "core/history.h"
#include "core/settings.h"
#include "platform/platform.h"

TaskList taskList;

const char listFullText[] = "The list is full.  Need to delete at least one task.";

namespace core {

namespace {

const char outOfMemoryText[] = "Out of memory.  Need to delete at least one task.";

MessageHook messageHook = nullptr;
uint64_t recordChanges = 0;  // records made and freed

void showMessage(const char* text) {
    if (messageHook) messageHook(text);
}

// A new record, or null when memory is short or the count would pass what it can hold.
Task* newRecord() {
    if (taskList.count >= maxTasks) return nullptr;
    ++recordChanges;
    return new (std::nothrow) Task;
}

// A heap copy sized to the text; the program cannot go on without it.
char* copyText(const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) platform::terminate(1);
    std::memcpy(copy, text, length + 1);
    return copy;
}

void linkBefore(Task* task, Task* before) {
    task->next = before;
    task->prev = before->prev;
    if (before->prev) {
        before->prev->next = task;
    } else {
        taskList.head = task;
    }
    before->prev = task;
    ++taskList.count;
}

void linkAfter(Task* task, Task* after) {
    task->prev = after;
    task->next = after->next;
    if (after->next) {
        after->next->prev = task;
    } else {
        taskList.tail = task;
    }
    after->next = task;
    ++taskList.count;
}

void linkAtTail(Task* task) {
    task->next = nullptr;
    appendChain(task, task, 1);
}

void linkAtHead(Task* task) {
    if (taskList.head) {
        linkBefore(task, taskList.head);
    } else {
        linkAtTail(task);
    }
}

}  // namespace

void setMessageHook(MessageHook hook) {
    messageHook = hook;
}

Task* taskAt(int n) {
    int count = taskList.count;
    if (n > count) n = count;
    if (n <= 1) return taskList.head;
    // Start at the nearer end: there is no index, every lookup is a walk.
    if (n > count / 2) {
        Task* task = taskList.tail;
        for (int i = count; i > n && task; --i)
            task = task->prev;
        return task;
    }
    Task* task = taskList.head;
    for (int i = 1; i < n && task; ++i)
        task = task->next;
    return task;
}

int indexOf(const Task* task) {
    int n = 1;
    for (const Task* t = taskList.head; t; t = t->next, ++n) {
        if (t == task) return n;
    }
    return 0;
}

bool appendTask() {
    bool full = taskList.count >= maxTasks;
    Task* task = newRecord();
    if (!task) {
        showMessage(full ? listFullText : outOfMemoryText);
        return false;
    }
    linkAtTail(task);
    return true;
}

void initTask(Task* task) {
    task->flags = 1;  // priority A, nothing else
    task->state = 0;
    task->level = 1;
    task->start = task->due = task->doneDate = Date{};
    if (settings.defaultDueDays != 0) {
        task->due = dates::today();
        dates::addDays(task->due, settings.defaultDueDays);
        task->start = dates::today();
        dates::addDays(task->start, 1);
    }
    task->created = dates::today();
    task->allow = task->completed = 0.0f;
    task->number = 0;
    task->master = nullptr;
    setDescription(task, " ");
    setAssignedTo(task, " ");
}

Command insertBefore(Task* task) {
    Task* fresh = newRecord();
    if (!fresh) return 0;
    initTask(fresh);
    if (!task) {
        linkAtTail(fresh);
        return CMD_DONE;
    }
    fresh->level = task->level;
    fresh->master = task->master;
    linkBefore(fresh, task);
    return CMD_DONE;
}

Command insertAfter(Task* task) {
    Task* fresh = newRecord();
    if (!fresh) return 0;
    initTask(fresh);
    if (!task) {
        linkAtHead(fresh);
        return CMD_DONE;
    }
    // At the same level as the next one, unless the next one closes the group.
    const Task* from = task->next && task->next->level >= task->level ? task->next : task;
    fresh->level = from->level;
    fresh->master = from->master;
    linkAfter(fresh, task);
    return CMD_DONE;
}

int taskCount() {
    return taskList.count;
}

Task* currentTask() {
    return taskAt(taskList.current);
}

void copyFields(Task* task, const Task& from) {
    const Task kept = *task;
    *task = from;
    task->next = kept.next;
    task->prev = kept.prev;
    task->master = kept.master;
    task->description = kept.description;
    task->assignedTo = kept.assignedTo;
}

int abcOfLetter(char letter) {
    if (letter >= 'a' && letter <= 'c') return letter - 'a' + 1;
    if (letter >= 'A' && letter <= 'C') return letter - 'A' + 1;
    return 0;
}

char abcLetter(int abc) {
    return abc >= 1 && abc <= 3 ? char('A' + abc - 1) : ' ';
}

void setDescription(Task* task, const char* text) {
    char* copy = copyText(text);
    if (!holdReplacedText(task->description)) delete[] task->description;
    task->description = copy;
}

void setAssignedTo(Task* task, const char* text) {
    char* copy = copyText(text);
    if (!holdReplacedText(task->assignedTo)) delete[] task->assignedTo;
    task->assignedTo = copy;
}

void appendChain(Task* first, Task* last, int count) {
    first->prev = taskList.tail;
    if (taskList.tail) {
        taskList.tail->next = first;
    } else {
        taskList.head = first;
    }
    last->next = nullptr;
    taskList.tail = last;
    taskList.count = int16_t(taskList.count + count);
}

void adoptList(Task* head, Task* tail, int count) {
    if (head) head->prev = nullptr;
    if (tail) tail->next = nullptr;
    taskList.head = head;
    taskList.tail = tail;
    taskList.count = int16_t(count);
}

void takeOut(Task* first, Task* last, int count) {
    Task* before = first->prev;
    Task* after = last->next;
    (before ? before->next : taskList.head) = after;
    (after ? after->prev : taskList.tail) = before;
    taskList.count = int16_t(taskList.count - count);
}

void chainBehind(Task*& head, Task*& tail, Task* first, Task* last) {
    first->prev = tail;
    (tail ? tail->next : head) = first;
    last->next = nullptr;
    tail = last;
}

void chainInOrder(Task* const* order, int n, Task* before) {
    for (int i = 0; i < n; ++i) {
        order[i]->prev = i == 0 ? before : order[i - 1];
        order[i]->next = i + 1 < n ? order[i + 1] : nullptr;
    }
}

void freeTask(Task* task) {
    if (!task) return;
    ++recordChanges;
    // An open step may keep the task, to put it back on undo.
    if (holdFreedTask(task)) return;
    delete[] task->description;
    delete[] task->assignedTo;
    delete task;
}

uint64_t taskChanges() {
    return recordChanges;
}

void recordsMoved() {
    ++recordChanges;
}

void releaseAll() {
    Task* task = taskList.tail;
    while (task) {
        Task* prev = task->prev;
        freeTask(task);
        task = prev;
    }
    taskList.head = taskList.tail = nullptr;
    taskList.count = 0;
    taskList.current = 0;
}

}  // namespace core

// The record image, written field by field in little-endian order.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

namespace {

constexpr size_t startOffset = 4;
constexpr size_t createdOffset = 10;
constexpr size_t dueOffset = 16;
constexpr size_t doneDateOffset = 22;
constexpr size_t allowOffset = 28;
constexpr size_t completedOffset = 32;
constexpr size_t numberOffset = 36;
constexpr size_t linksOffset = 37;  // master, description, assignedTo, next, prev: 4 bytes each

void putU16(uint8_t* out, uint16_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

uint16_t getU16(const uint8_t* in) {
    return uint16_t(in[0] | in[1] << 8);
}

uint32_t getU32(const uint8_t* in) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | in[i];
    return value;
}

void putDate(uint8_t* out, const Date& date) {
    putU16(out, date.month);
    putU16(out + 2, date.day);
    putU16(out + 4, date.year);
}

Date getDate(const uint8_t* in) {
    Date date{getU16(in), getU16(in + 2), getU16(in + 4)};
    dates::normaliseStoredDate(date);
    return date;
}

}  // namespace

void packTask(const Task& task, uint8_t out[taskRecordSize]) {
    out[0] = task.flags;
    out[1] = task.state;
    out[2] = task.level;
    out[3] = task.reserved;
    putDate(out + startOffset, task.start);
    putDate(out + createdOffset, task.created);
    putDate(out + dueOffset, task.due);
    putDate(out + doneDateOffset, task.doneDate);
    putU32(out + allowOffset, std::bit_cast<uint32_t>(task.allow));
    putU32(out + completedOffset, std::bit_cast<uint32_t>(task.completed));
    out[numberOffset] = task.number;
    // The links mean nothing outside this run of the program.
    std::memset(out + linksOffset, 0, taskRecordSize - linksOffset);
}

void unpackTask(const uint8_t in[taskRecordSize], Task& task) {
    task.flags = in[0];
    task.state = in[1];
    task.level = in[2];
    task.reserved = in[3];
    task.start = getDate(in + startOffset);
    task.created = getDate(in + createdOffset);
    task.due = getDate(in + dueOffset);
    task.doneDate = getDate(in + doneDateOffset);
    task.allow = std::bit_cast<float>(getU32(in + allowOffset));
    task.completed = std::bit_cast<float>(getU32(in + completedOffset));
    task.number = in[numberOffset];
    task.master = nullptr;
    task.description = task.assignedTo = nullptr;
    task.next = task.prev = nullptr;
}
