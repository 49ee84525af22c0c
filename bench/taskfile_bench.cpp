// Saving and loading the longest list a task file can hold (32,767 tasks with descriptions of
// 30 characters), against copying the same file with cp and durably with dd in the same run, and
// the memory the program takes with that list loaded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/task.h"
#include "files/fileio.h"
#include "files/taskfile.h"
#include "core/filteredlist.h"
#include "filter/filtered.h"
#include "longest_list.h"
#include "view/layout.h"

namespace {

std::string taskPath() {
    return bench::scratchDirectory() + "/JOBS.QLN";
}

files::TaskFileFields fields() {
    files::TaskFileFields f;
    const ColumnLayout& active = view::columnLayout();
    for (int s = 0; s < savedSlots; ++s)
        std::snprintf(f.headings[s], sizeof f.headings[s], "%s", view::slotHeading(s));
    for (int s = 0; s < savedSlots; ++s) {
        f.activeStart[s] = active.slotStart[s];
        f.asideStart[s] = view::asideLayout().slotStart[s];
        f.activeSlot[s] = active.fieldSlot[s];
        f.asideSlot[s] = view::asideLayout().fieldSlot[s];
    }
    return f;
}

void fillList() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    dates::setToday(Date{12, 20, 126});
    view::initColumnLayout();
    bench::fillLongestList("Task number %05d of the list.",
                           [](int n, Task* task) { task->level = uint8_t(n % 3 == 0 ? 2 : 1); });
}

bool save() {
    const files::TaskFileFields f = fields();
    return files::saveAtomically(taskPath(), [&](files::Output& out) {
        return files::writeTaskFile(out, taskList.head, taskList.count, filter::filteredFirst(),
                                    filter::filteredCount(), f);
    });
}

// The whole save: a new file beside the old one, written, synced and renamed over it.
void BM_Save(benchmark::State& state) {
    fillList();
    for (auto _ : state) {
        if (!save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(::lseek(::open(taskPath().c_str(), O_RDONLY), 0, SEEK_END));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Reading the file whole into new lists and checking it, then releasing them.
void BM_Load(benchmark::State& state) {
    fillList();
    save();
    for (auto _ : state) {
        int fd = ::open(taskPath().c_str(), O_RDONLY);
        files::LoadedFile file;
        {
            files::Input in(fd);
            if (files::readTaskFile(in, file) != files::ReadResult::ok)
                state.SkipWithError("load failed");
        }
        ::close(fd);
        benchmark::DoNotOptimize(file.listCount);
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// The peak resident size of the built program run headless on the file with a key script,
// taken by GNU time, which reports that process alone (a child of this process would count this
// process's pages too).
void programPeak(benchmark::State& state, const char* keys) {
    fillList();
    save();
    const std::string script = bench::scratchDirectory() + "/peak.keys";
    const std::string report = bench::scratchDirectory() + "/rss.txt";
    if (std::FILE* out = std::fopen(script.c_str(), "w")) {
        std::fputs(keys, out);
        std::fclose(out);
    }
    const std::string command = "/usr/bin/time -f %M -o " + report + " " + QUILLON_BINARY +
                                " --script " + script + " --dump /dev/null " + taskPath() +
                                " > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("the program failed");
    }
    long kilobytes = 0;
    if (std::FILE* in = std::fopen(report.c_str(), "r")) {
        if (std::fscanf(in, "%ld", &kilobytes) != 1) kilobytes = 0;
        std::fclose(in);
    }
    state.counters["peak_rss_MB"] = double(kilobytes) / 1024.0;
}

// The list read at start-up.
void BM_ProgramWithTheListLoaded(benchmark::State& state) {
    programPeak(state, "");
}
BENCHMARK(BM_ProgramWithTheListLoaded)->Iterations(3)->Unit(benchmark::kMillisecond);

// Get file on the same file: the list in memory stays until the new one is read whole, so both
// are there at the peak.
void BM_ProgramReplacingTheList(benchmark::State& state) {
    programPeak(state, "C-F8 Enter");
}
BENCHMARK(BM_ProgramReplacingTheList)->Iterations(3)->Unit(benchmark::kMillisecond);

// The yardstick: cp of the same file, process start included, as a user would run it.
void BM_CopyWithCp(benchmark::State& state) {
    fillList();
    save();
    const std::string command = "cp " + taskPath() + " " + bench::scratchDirectory() + "/copy.qln";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond);

// The yardstick of a save: a copy that is on disk when it ends (dd with conv=fsync), process
// start included; dd writes in pieces of 1 MiB.
void BM_DurableCopyWithDd(benchmark::State& state) {
    fillList();
    save();
    const std::string command = "dd if=" + taskPath() + " of=" + bench::scratchDirectory() +
                                "/durable.qln bs=1M conv=fsync status=none";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("dd failed");
    }
}
BENCHMARK(BM_DurableCopyWithDd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
