// The task file: the byte layout of a whole list with its filtered-out tasks, the column layouts
// and the options that travel with it; writing it, and reading it back checked field by field
// before anything of it is used.
#pragma once

#include <cstdint>

#include "files/fileio.h"
#include "view/layout.h"

struct Task;

namespace files {

constexpr int pageOptionCount = 9;
constexpr char taskFileKind[] = "QLN";
constexpr char fileVersion[] = "1.0";

// Everything a task file holds besides the tasks.
struct TaskFileFields {
    uint16_t current = 1;  // 1-based number of the task under the cursor
    uint16_t topRow = 1;   // 1-based number of the task on the first list row
    uint8_t pageOptions[pageOptionCount] = {66, 5, 3, 4, 3, 10, 80, 1, 1};
    uint16_t diagramShown = 0;
    // The headings of slots 0 to 15 of the active layout, each terminated.
    char headings[savedSlots][headingLength + 1] = {};
    int16_t activeStart[savedSlots] = {};
    int16_t asideStart[savedSlots] = {};
    int16_t activeSlot[fieldCount] = {};
    int16_t asideSlot[fieldCount] = {};
    uint8_t yearFlags = 0x01;
    uint8_t displayLevel = 10;
};

// Writes a whole file: the list from its first task, then the filtered-out chain (or null).
// False when the output failed or the two lists together hold more than maxTasks tasks.
bool writeTaskFile(Output& out, const Task* list, const Task* filtered,
                   const TaskFileFields& fields);
// The same for lists whose lengths the caller keeps, which spares a walk over both before the
// first byte. A chain of another length fails the write instead of giving a file whose count is
// wrong.
bool writeTaskFile(Output& out, const Task* list, int listCount, const Task* filtered,
                   int filteredCount, const TaskFileFields& fields);

// What was wrong with a file that was read anyway, mended on the way in.
enum Repair : unsigned {
    REPAIRED_LEVELS = 1,     // outline levels that did not form an outline
    REPAIRED_LAYOUT = 2,     // a column layout that could not be shown: defaults instead
    REPAIRED_POSITIONS = 4,  // current or top-row task numbers outside the list
    REPAIRED_TAIL = 8,       // the file ended after its tasks: what it lacked took its defaults
};

// A file read whole: it owns its two chains until they are taken over, and frees them otherwise.
struct LoadedFile {
    TaskFileFields fields;
    Task* list = nullptr;
    Task* listTail = nullptr;
    int listCount = 0;
    Task* filtered = nullptr;
    int filteredCount = 0;
    unsigned repairs = 0;  // Repair bits
    // How far reading got: the reader fails before, among or after the task records.
    enum Stage { beforeTasks, inTasks, afterTasks } stage = beforeTasks;

    LoadedFile() = default;
    ~LoadedFile();
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;
    // Hands the chains over: the loaded file no longer frees them.
    void release();
};

enum class ReadResult {
    ok,
    incompatible,  // not a task file of this version, or one that cannot be made sense of
    readError,     // a read failed, or the file ended before the end of its task records
    outOfMemory,   // no memory for a task or a text
};

// Reads a whole file. Nothing is used or kept unless the result is ok: the caller decides what
// replaces what.
ReadResult readTaskFile(Input& in, LoadedFile& file);

// Checks a layout as read: fieldSlot a permutation of 0 to 15, the start columns of the shown
// slots and the right edge strictly increasing from 0 and within the widest line.
bool layoutUsable(const int16_t slotStart[savedSlots], const int16_t fieldSlot[fieldCount]);

}  // namespace files
