// Fuzz target for the archive reader: any bytes append some tasks or none, and the list that
// results is a sound outline whose count matches its chain.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/settings.h"
#include "core/task.h"
#include "filter/archive.h"

namespace {

void checkList() {
    int count = 0;
    const Task* prev = nullptr;
    const Task* lastAt[257] = {};
    for (const Task* t = taskList.head; t; prev = t, t = t->next, ++count) {
        if (t->prev != prev || t->level < 1) __builtin_trap();
        if (prev && t->level > prev->level + 1) __builtin_trap();
        if (t->master != (t->level > 1 ? lastAt[t->level - 1] : nullptr)) __builtin_trap();
        if (t->hasSubtasks() != (t->next && t->next->level > t->level)) __builtin_trap();
        if (!t->description || !t->assignedTo) __builtin_trap();
        lastAt[t->level] = t;
    }
    if (prev != taskList.tail || count != taskList.count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::releaseAll();
    dates::setToday(Date{6, 15, 126});
    core::appendTask();
    core::initTask(taskList.tail);
    taskList.current = 1;

    std::FILE* in = std::tmpfile();
    if (!in) return 0;
    std::fwrite(data, 1, size, in);
    std::rewind(in);
    int appended = 0;
    filter::readArchiveFile(in, appended);
    std::fclose(in);
    if (appended != taskList.count - 1) __builtin_trap();
    checkList();
    core::releaseAll();
    return 0;
}
