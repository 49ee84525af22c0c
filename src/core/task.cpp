// The task list: lookups by position, new tasks with their defaults, task texts, releasing the
// list, and the 57-byte record image of a task.
#include "core/task.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/history.h"
#include "core/settings.h"
#include "platform/platform.h"

// A record of a block that has been freed is poisoned for the address sanitizer, so that a use
// after the free is still caught although the memory is not given back yet.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUILLON_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUILLON_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUILLON_POISON(p, n) ((void)(p), (void)(n))
#define QUILLON_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Keeps the program's tasks as one doubly linked list, with head, tail and count updated together
// whenever a record is linked. Insertions allocate a record, fill in its defaults, take level and
// master from a neighbour and then link it; positions are found by walking. Task texts are heap
// copies owned by their record and go when it is freed. Apart from the list, packTask and
// unpackTask turn a task into a fixed-size byte image and back, leaving out links and texts.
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

// Expects before to be in the list already. The tail cannot change, since before still follows the
// new task.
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
    // appendChain leaves the last task's next alone, so the end of the list must be set here.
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

struct TaskBlock {
    Task* records = nullptr;
    int capacity = 0;
    int handedOut = 0;
    int live = 0;  // records handed out and not freed yet
    bool closed = false;
    std::vector<char*> chunks;  // the texts' memory
    char* textNext = nullptr;
    char* textEnd = nullptr;
    size_t nextChunk = 0;
};

namespace {

constexpr size_t firstTextChunk = 64 * 1024;
constexpr size_t largestTextChunk = 1024 * 1024;

// The memory of every block, by address, so that freeTask and the text setters can tell a
// record or text of a block from one of the heap.
struct BlockRange {
    std::uintptr_t begin;
    std::uintptr_t end;
    TaskBlock* block;
};
int blockCount = 0;

// Never destroyed: a task may be freed while the program ends, and the blocks of a list left in
// memory at the end stay reachable from here.
std::vector<BlockRange>& blockRanges = *new std::vector<BlockRange>;

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// False when the table cannot grow.
bool addRange(const void* begin, size_t size, TaskBlock* block) {
    const BlockRange range{address(begin), address(begin) + size, block};
    auto at = std::lower_bound(blockRanges.begin(), blockRanges.end(), range.begin,
                               [](const BlockRange& r, std::uintptr_t a) { return r.begin < a; });
    try {
        blockRanges.insert(at, range);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

TaskBlock* blockHolding(const void* p) {
    const std::uintptr_t a = address(p);
    auto after =
        std::upper_bound(blockRanges.begin(), blockRanges.end(), a,
                         [](std::uintptr_t x, const BlockRange& r) { return x < r.begin; });
    if (after == blockRanges.begin()) return nullptr;
    const BlockRange& range = *(after - 1);
    return a < range.end ? range.block : nullptr;
}

void releaseBlock(TaskBlock* block) {
    std::erase_if(blockRanges, [block](const BlockRange& r) { return r.block == block; });
    QUILLON_UNPOISON(block->records, size_t(block->capacity) * sizeof(Task));
    ::operator delete(block->records, std::nothrow);
    for (char* chunk : block->chunks)
        delete[] chunk;
    delete block;
    --blockCount;
}

// A text of a block goes with its block; any other was made by copyText.
void dropText(char* text) {
    if (text && !blockHolding(text)) delete[] text;
}

}  // namespace

void setMessageHook(MessageHook hook) {
    messageHook = hook;
}

// With 10 tasks, n = 8 takes two steps back from the tail and n = 3 two steps on from the head. In
// an empty list n is cut to 0 or less, and the null head is returned.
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
    // newRecord gives null for both causes, so the limit is tested separately to choose the right
    // message.
    bool full = taskList.count >= maxTasks;
    Task* task = newRecord();
    if (!task) {
        showMessage(full ? listFullText : outOfMemoryText);
        return false;
    }
    linkAtTail(task);
    return true;
}

// Leaves next and prev alone, so it may run before or after linking. The task must be a
// constructed record, because setting the texts deletes the old ones.
void initTask(Task* task) {
    task->flags = 1;  // priority A, nothing else
    task->state = 0;
    task->level = 1;
    task->start = task->due = task->doneDate = Date{};
    // With 7, a new task is due a week from today and starts tomorrow; with 0 both dates stay
    // empty.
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
    // Must follow initTask, which resets level to 1 and master to null.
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
    // Behind a level 2 task followed by one of level 3, the new task gets level 3 and the
    // follower's master; if a level 1 task follows, it gets level 2 and the given task's master.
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
    if (!holdReplacedText(task->description)) releaseText(task->description);
    task->description = copy;
}

void setAssignedTo(Task* task, const char* text) {
    char* copy = copyText(text);
    if (!holdReplacedText(task->assignedTo)) releaseText(task->assignedTo);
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
    releaseTask(task);
}

void releaseText(char* text) {
    dropText(text);
}

void releaseTask(Task* task) {
    dropText(task->description);
    dropText(task->assignedTo);
    TaskBlock* block = blockHolding(task);
    if (!block) {
        delete task;
        return;
    }
    QUILLON_POISON(task, sizeof(Task));
    if (--block->live == 0 && block->closed) releaseBlock(block);
}

TaskBlock* openTaskBlock(int capacity) {
    if (capacity < 0) return nullptr;
    TaskBlock* block = new (std::nothrow) TaskBlock;
    if (!block) return nullptr;
    const size_t bytes = std::max<size_t>(size_t(capacity) * sizeof(Task), 1);
    block->records = static_cast<Task*>(::operator new(bytes, std::nothrow));
    block->capacity = capacity;
    if (!block->records || !addRange(block->records, bytes, block)) {
        ::operator delete(block->records, std::nothrow);
        delete block;
        return nullptr;
    }
    ++blockCount;
    return block;
}

Task* blockTask(TaskBlock* block) {
    if (block->closed || block->handedOut == block->capacity) return nullptr;
    ++recordChanges;
    ++block->live;
    return new (block->records + block->handedOut++) Task;
}

char* blockText(TaskBlock* block, size_t size) {
    if (block->closed) return nullptr;
    if (size_t(block->textEnd - block->textNext) < size) {
        // Chunks grow as the texts come, so a short list takes little and a long one few.
        block->nextChunk =
            std::min(std::max(block->nextChunk * 2, firstTextChunk), largestTextChunk);
        const size_t chunkSize = std::max(block->nextChunk, size);
        char* chunk = new (std::nothrow) char[chunkSize];
        if (!chunk) return nullptr;
        try {
            block->chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            delete[] chunk;
            return nullptr;
        }
        if (!addRange(chunk, chunkSize, block)) {
            block->chunks.pop_back();
            delete[] chunk;
            return nullptr;
        }
        block->textNext = chunk;
        block->textEnd = chunk + chunkSize;
    }
    char* text = block->textNext;
    block->textNext += size;
    return text;
}

void closeTaskBlock(TaskBlock* block) {
    if (!block) return;
    block->closed = true;
    if (block->live == 0) releaseBlock(block);
}

int liveTaskBlocks() {
    return blockCount;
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
        // Read first, because freeTask destroys the link.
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

// Four single bytes come first, then four dates of 6 bytes each, two 4-byte floats and one byte;
// the five links from 37 on fill the record up to 57.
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

// Written out byte by byte so that the compiler makes one store of it.
void putU32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

uint16_t getU16(const uint8_t* in) {
    // The bytes 0x34, 0x12 give 0x1234, whatever the byte order of the machine.
    return uint16_t(in[0] | in[1] << 8);
}

// One load, as the compiler makes it of the four bytes.
uint32_t getU32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
           uint32_t(in[3]) << 24;
}

void putDate(uint8_t* out, const Date& date) {
    putU16(out, date.month);
    putU16(out + 2, date.day);
    putU16(out + 4, date.year);
}

Date getDate(const uint8_t* in) {
    Date date{getU16(in), getU16(in + 2), getU16(in + 4)};
    // Done on reading only; putDate writes the fields as they stand.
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
    // The float's bits are stored, not a converted number, so the value comes back exactly.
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
    // The link bytes of the image are not read, so whatever a file holds there has no effect.
    task.master = nullptr;
    task.description = task.assignedTo = nullptr;
    task.next = task.prev = nullptr;
}
