// Writing and reading the task file. The reader builds the new lists apart from the program's
// own and checks every value before a caller may use it.
#include "files/taskfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/outline.h"
#include "core/task.h"

namespace files {

namespace {

constexpr size_t headerSize = 7;
constexpr size_t nextOffset = 49;  // the next link in a record image

void putHeader(Output& out) {
    char header[headerSize] = {};
    std::memcpy(header, taskFileKind, 3);
    std::memcpy(header + 3, fileVersion, 3);
    out.put(header, headerSize);
}

// A text longer than its length word can say is cut; no editor makes one.
size_t storedLength(const char* text) {
    return text ? std::min<size_t>(std::strlen(text), 0xFFFE) : 0;
}

void putText(Output& out, const char* text) {
    const size_t length = storedLength(text);
    out.putU16(uint16_t(length + 1));
    if (length > 0) out.put(text, length);
    out.putU8(0);
}

uint8_t* textInPlace(uint8_t* at, const char* text, size_t length) {
    at[0] = uint8_t(length + 1);
    at[1] = uint8_t((length + 1) >> 8);
    if (length > 0) std::memcpy(at + 2, text, length);
    at[2 + length] = 0;
    return at + 3 + length;
}

// The next link on disk says only whether a list task follows: any non-zero value will do. A
// record with its texts goes into the output's buffer in one piece when it fits there.
void putRecord(Output& out, const Task& task, bool listTaskFollows) {
    const size_t description = storedLength(task.description);
    const size_t assignedTo = storedLength(task.assignedTo);
    if (uint8_t* at = out.reserve(taskRecordSize + description + assignedTo + 6)) {
        packTask(task, at);
        if (listTaskFollows) at[nextOffset] = 1;
        at = textInPlace(at + taskRecordSize, task.description, description);
        textInPlace(at, task.assignedTo, assignedTo);
        return;
    }
    uint8_t image[taskRecordSize];
    packTask(task, image);
    if (listTaskFollows) image[nextOffset] = 1;
    out.put(image, taskRecordSize);
    putText(out, task.description);
    putText(out, task.assignedTo);
}

void putS16s(Output& out, const int16_t* values, int n) {
    for (int i = 0; i < n; ++i)
        out.putU16(uint16_t(values[i]));
}

int chainLength(const Task* task) {
    int n = 0;
    for (; task; task = task->next)
        ++n;
    return n;
}

void freeChain(Task* task) {
    while (task) {
        Task* next = task->next;
        core::freeTask(task);
        task = next;
    }
}

// A text of its stored length, in the block; one that lacks its terminating zero gets it in its
// last byte.
char* takeText(Input& in, core::TaskBlock* block, ReadResult& result) {
    uint16_t length = 0;
    if (const uint8_t* word = in.view(2)) {
        length = uint16_t(word[0] | word[1] << 8);
    } else if (!in.takeU16(length)) {
        result = ReadResult::readError;
        return nullptr;
    }
    size_t size = length == 0 ? 1 : length;
    char* text = core::blockText(block, size);
    if (!text) {
        result = ReadResult::outOfMemory;
        return nullptr;
    }
    text[0] = '\0';
    if (length > 0) {
        if (const uint8_t* bytes = in.view(length)) {
            std::memcpy(text, bytes, length);
        } else if (!in.take(text, length)) {
            result = ReadResult::readError;
            return nullptr;
        }
    }
    text[size - 1] = '\0';
    return text;
}

bool allZero(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// One record with its texts, linked behind tail. Sets endsList when its next link is zero.
ReadResult takeRecord(Input& in, core::TaskBlock* block, Task*& head, Task*& tail, bool& endsList) {
    // The record is read where it lies in the input's buffer; a small buffer takes a copy.
    uint8_t copy[taskRecordSize];
    const uint8_t* image = in.view(taskRecordSize);
    if (!image) {
        if (!in.take(copy, taskRecordSize)) return ReadResult::readError;
        image = copy;
    }
    Task* task = core::blockTask(block);
    if (!task) return ReadResult::outOfMemory;
    unpackTask(image, *task);
    // The image in the buffer goes when the texts are read.
    const bool lastOfList = allZero(image + nextOffset, 4);
    ReadResult result = ReadResult::ok;
    task->description = takeText(in, block, result);
    if (task->description) task->assignedTo = takeText(in, block, result);
    if (result != ReadResult::ok) {
        core::freeTask(task);
        return result;
    }
    endsList = lastOfList;
    core::chainBehind(head, tail, task, task);
    return ReadResult::ok;
}

ReadResult takeTasks(Input& in, core::TaskBlock* block, int count, LoadedFile& file) {
    core::OutlineBuilder outline;
    Task* head = nullptr;
    Task* tail = nullptr;
    bool inList = true;
    for (int i = 0; i < count; ++i) {
        bool endsList = false;
        ReadResult result = takeRecord(in, block, head, tail, endsList);
        // What was read so far is a well-formed chain that the loaded file frees.
        if (inList) {
            file.list = head;
            file.listTail = tail;
        } else {
            file.filtered = head;
        }
        if (result != ReadResult::ok) return result;
        if (!outline.add(tail)) file.repairs |= REPAIRED_LEVELS;
        if (inList) {
            ++file.listCount;
            if (endsList && i + 1 < count) {
                inList = false;
                head = tail = nullptr;
                outline.startChain();
            }
        } else {
            ++file.filteredCount;
        }
    }
    return ReadResult::ok;
}

bool takeS16s(Input& in, int16_t* values, int n) {
    for (int i = 0; i < n; ++i) {
        uint16_t value;
        if (!in.takeU16(value)) return false;
        values[i] = int16_t(value);
    }
    return true;
}

// The headings and the four layout arrays, whole or not at all: a layout read in part is no
// layout.
bool takeLayouts(Input& in, TaskFileFields& fields) {
    TaskFileFields read;
    for (auto& heading : read.headings) {
        if (!in.take(heading, headingLength)) return false;
        heading[headingLength] = '\0';
    }
    if (!takeS16s(in, read.activeStart, savedSlots) || !takeS16s(in, read.asideStart, savedSlots) ||
        !takeS16s(in, read.activeSlot, fieldCount) || !takeS16s(in, read.asideSlot, fieldCount))
        return false;
    std::memcpy(fields.headings, read.headings, sizeof fields.headings);
    std::memcpy(fields.activeStart, read.activeStart, sizeof fields.activeStart);
    std::memcpy(fields.asideStart, read.asideStart, sizeof fields.asideStart);
    std::memcpy(fields.activeSlot, read.activeSlot, sizeof fields.activeSlot);
    std::memcpy(fields.asideSlot, read.asideSlot, sizeof fields.asideSlot);
    return true;
}

// Fields 7 to 14, each taken only when it was read whole, so that a file that ends among them
// leaves the rest at its defaults. False when the file ended or a read failed first.
bool takeLayoutFields(Input& in, TaskFileFields& fields) {
    uint16_t diagramShown = 0;
    if (!in.takeU16(diagramShown)) return false;
    fields.diagramShown = diagramShown;
    if (!takeLayouts(in, fields)) return false;
    uint8_t yearFlags = 0;
    if (!in.take(yearFlags)) return false;
    fields.yearFlags = yearFlags;
    uint8_t displayLevel = 0;
    if (!in.take(displayLevel)) return false;
    fields.displayLevel = displayLevel;
    return true;
}

void checkPositions(LoadedFile& file) {
    auto within = [&](uint16_t& n) {
        if (n >= 1 && n <= file.listCount) return;
        n = n < 1 ? 1 : uint16_t(file.listCount);
        file.repairs |= REPAIRED_POSITIONS;
    };
    within(file.fields.current);
    within(file.fields.topRow);
}

}  // namespace

bool writeTaskFile(Output& out, const Task* list, const Task* filtered,
                   const TaskFileFields& fields) {
    return writeTaskFile(out, list, chainLength(list), filtered, chainLength(filtered), fields);
}

bool writeTaskFile(Output& out, const Task* list, int listCount, const Task* filtered,
                   int filteredCount, const TaskFileFields& fields) {
    if (listCount < 0 || filteredCount < 0 || listCount + filteredCount > maxTasks) return false;
    putHeader(out);
    out.putU16(uint16_t(listCount + filteredCount));
    out.putU16(fields.current);
    out.putU16(fields.topRow);
    out.put(fields.pageOptions, pageOptionCount);
    const Task* task = list;
    for (int i = 0; i < listCount; ++i, task = task->next) {
        if (!task) return false;
        putRecord(out, *task, task->next != nullptr);
    }
    if (task) return false;
    task = filtered;
    for (int i = 0; i < filteredCount; ++i, task = task->next) {
        if (!task) return false;
        putRecord(out, *task, false);
    }
    if (task) return false;
    out.putU16(fields.diagramShown);
    for (const auto& heading : fields.headings) {
        // The text, its zero when it is shorter than the cell, then zero filler.
        char cell[headingLength] = {};
        std::memcpy(cell, heading, strnlen(heading, headingLength));
        out.put(cell, headingLength);
    }
    putS16s(out, fields.activeStart, savedSlots);
    putS16s(out, fields.asideStart, savedSlots);
    putS16s(out, fields.activeSlot, fieldCount);
    putS16s(out, fields.asideSlot, fieldCount);
    out.putU8(fields.yearFlags);
    out.putU8(fields.displayLevel);
    return out.ok();
}

LoadedFile::~LoadedFile() {
    freeChain(list);
    freeChain(filtered);
}

void LoadedFile::release() {
    list = listTail = filtered = nullptr;
}

bool layoutUsable(const int16_t slotStart[savedSlots], const int16_t fieldSlot[fieldCount]) {
    bool seen[fieldCount] = {};
    for (int field = 0; field < fieldCount; ++field) {
        int slot = fieldSlot[field];
        if (slot < 0 || slot >= fieldCount || seen[slot]) return false;
        seen[slot] = true;
    }
    int shown = fieldSlot[FID_LAST];
    if (slotStart[0] < 0) return false;
    for (int slot = 0; slot < shown; ++slot) {
        if (slotStart[slot] >= slotStart[slot + 1]) return false;
    }
    return slotStart[shown] <= maxHeaderWidth;
}

ReadResult readTaskFile(Input& in, LoadedFile& file) {
    uint8_t header[headerSize];
    if (!in.take(header, headerSize)) return ReadResult::readError;
    // The seventh byte, the kind's terminating zero, is not looked at.
    if (std::memcmp(header, taskFileKind, 3) != 0 || std::memcmp(header + 3, fileVersion, 3) != 0)
        return ReadResult::incompatible;

    uint16_t count = 0;
    TaskFileFields& fields = file.fields;
    if (!in.takeU16(count) || !in.takeU16(fields.current) || !in.takeU16(fields.topRow) ||
        !in.take(fields.pageOptions, pageOptionCount))
        return ReadResult::readError;
    // A list is never empty and never holds more than a signed count can say.
    if (count == 0 || count > maxTasks) return ReadResult::incompatible;

    file.stage = LoadedFile::inTasks;
    // The records and their texts are read into one block: a few allocations for the whole list.
    core::TaskBlock* block = core::openTaskBlock(count);
    if (!block) return ReadResult::outOfMemory;
    ReadResult result = takeTasks(in, block, count, file);
    core::closeTaskBlock(block);
    if (result != ReadResult::ok) return result;
    file.stage = LoadedFile::afterTasks;
    // The tasks are what matters: a file cut after them opens with them, and what it lacks
    // takes its defaults. A read that failed may succeed another time, so it keeps the list.
    if (!takeLayoutFields(in, fields)) {
        if (in.failed()) return ReadResult::readError;
        file.repairs |= REPAIRED_TAIL;
    }

    if (!layoutUsable(fields.activeStart, fields.activeSlot) ||
        !layoutUsable(fields.asideStart, fields.asideSlot))
        file.repairs |= REPAIRED_LAYOUT;
    checkPositions(file);
    return ReadResult::ok;
}

}  // namespace files
