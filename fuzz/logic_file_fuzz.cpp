// Fuzz target for the filter logic file reader: any bytes are read or refused, and the criteria
// that result hold only values the program can show and test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/task.h"
#include "filter/archive.h"
#include "filter/criteria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    filter::resetCriteria();
    std::FILE* in = std::tmpfile();
    if (!in) return 0;
    std::fwrite(data, 1, size, in);
    std::rewind(in);
    filter::readLogicFile(in);
    std::fclose(in);

    for (int r = 0; r < filter::filterRowCount; ++r) {
        const filter::FilterRow& row = filter::filterRows()[r];
        if (row.key != filter::rowKey(r) || row.firstOp > 6 || row.secondOp > 6) __builtin_trap();
    }
    if (filter::doneJoin() > 2) __builtin_trap();
    if (std::strlen(filter::firstValue().description) > size_t(core::descriptionLength) ||
        std::strlen(filter::secondValue().assignedTo) > size_t(core::assignedToLength))
        __builtin_trap();
    Task task;
    char text[] = "Report";
    task.description = task.assignedTo = text;
    filter::matchesFilter(task);
    return 0;
}
