// Printing the longest list a task file can hold (32,767 tasks with descriptions of 30
// characters, two levels) into a file port and, through a stand-in lp that only reads its input,
// into the spooler.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "longest_list.h"
#include "print/print.h"
#include "view/layout.h"

namespace {

void fillList() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    view::initColumnLayout();
    bench::fillLongestList("Task number %05d of the list.",
                           [](int n, Task* task) { task->level = uint8_t(n % 5 == 1 ? 1 : 2); });
    core::notePrinterDefined();
}

void BM_PrintIntoAFile(benchmark::State& state) {
    fillList();
    const std::string port = bench::scratchDirectory() + "/printout.txt";
    std::snprintf(printerDef.portName, sizeof printerDef.portName, "%s", port.c_str());
    for (auto _ : state)
        print::printTasks(print::allLevels);
    struct stat info {};
    stat(port.c_str(), &info);
    state.counters["bytes"] = double(info.st_size);
}
BENCHMARK(BM_PrintIntoAFile)->Unit(benchmark::kMillisecond);

void BM_PrintThroughTheSpooler(benchmark::State& state) {
    fillList();
    const std::string lp = bench::scratchDirectory() + "/lp";
    if (std::FILE* out = std::fopen(lp.c_str(), "w")) {
        std::fputs("#!/bin/sh\ncat > /dev/null\n", out);
        std::fclose(out);
    }
    chmod(lp.c_str(), 0755);
    setenv("PATH", (bench::scratchDirectory() + ":/usr/bin:/bin").c_str(), 1);
    std::snprintf(printerDef.portName, sizeof printerDef.portName, "lpt1:");
    for (auto _ : state)
        print::printTasks(print::allLevels);
}
BENCHMARK(BM_PrintThroughTheSpooler)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
