// Fuzz target for the task file reader: any bytes are either refused or read into lists that
// are sound enough to be written out and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/task.h"
#include "files/taskfile.h"

namespace {

// Walks a chain as the program would: the links agree, masters are earlier tasks one level up.
int checkedLength(const Task* first) {
    int n = 0;
    const Task* prev = nullptr;
    for (const Task* t = first; t; prev = t, t = t->next, ++n) {
        if (t->prev != prev || !t->description || !t->assignedTo) __builtin_trap();
        if (t->level < 1) __builtin_trap();
        if (t->master && t->master->level + 1 != t->level) __builtin_trap();
        if (!t->master && t->level != 1) __builtin_trap();
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files::LoadedFile file;
    files::Input in(data, size);
    if (files::readTaskFile(in, file) != files::ReadResult::ok) return 0;
    if (checkedLength(file.list) != file.listCount) __builtin_trap();
    if (checkedLength(file.filtered) != file.filteredCount) __builtin_trap();
    if (file.fields.current < 1 || file.fields.current > file.listCount) __builtin_trap();

    std::string out;
    files::Output output(out);
    if (!files::writeTaskFile(output, file.list, file.filtered, file.fields)) __builtin_trap();
    files::LoadedFile again;
    files::Input back(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    if (files::readTaskFile(back, again) != files::ReadResult::ok) __builtin_trap();
    if (again.listCount != file.listCount || again.filteredCount != file.filteredCount)
        __builtin_trap();
    return 0;
}
