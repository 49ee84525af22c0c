// Filter (F4) pressed again and again on a list of 1,000 tasks, as it is after Get file, Filter
// Marked, Zoom and Rearrange, and on the same list just started: each press costs the same
// however many came before it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/app.h"
#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
#include "files/fileio.h"
#include "files/taskcommands.h"
#include "files/taskfile.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "platform/platform.h"
#include "sort/sort.h"
#include "view/listview.h"

namespace {

constexpr int taskCount = 1000;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Every seventh task done, so that the first press takes those out; the levels wander to 6.
void buildList() {
    core::releaseAll();
    filter::releaseFiltered();
    int level = 1;
    for (int i = 0; i < taskCount; ++i) {
        core::appendTask();
        core::initTask(taskList.tail);
        Task* t = taskList.tail;
        if (i > 0)
            level = i % 3 == 0   ? std::max(1, level - 1)
                    : i % 3 == 1 ? std::min(level + 1, 6)
                                 : level;
        t->level = uint8_t(level);
        t->setDone(i % 7 == 0);
        t->number = uint8_t(i % 10);
        core::setDescription(t, ("Task " + std::to_string(i)).c_str());
    }
    // Masters and their marks from the levels, as a file read gives them.
    core::OutlineBuilder outline;
    for (Task* t = taskList.head; t; t = t->next)
        outline.add(t);
    taskList.current = 1;
}

// The list saved where Get file finds it, under the current file name, with its second half
// filtered out.
std::string saveList() {
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/quillon-bench-XXXXXX";
        path = std::string(mkdtemp(pattern)) + "/BENCH.QLN";
    }
    Task* held = core::taskAt(taskCount / 2 + 1);
    while (held && held->level > 1)
        held = held->next;
    Task* listLast = held ? held->prev : taskList.tail;
    if (held) listLast->next = nullptr;
    std::string bytes;
    {
        files::Output out(bytes);
        files::writeTaskFile(out, taskList.head, held, files::currentFields());
        out.flush();
    }
    if (held) listLast->next = held;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files::setCurrentFileName(path.c_str());
    return path;
}

// The program in this process on a fresh list, with the keys played into its list loop first.
void startWith(const std::string& keys) {
    filter::resetFiltered();
    platform::StartOptions options;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = "filter_repeat_bench";
    options.scriptText = keys;
    platform::start(options);
    app::installHooks();
    app::startUp();
    buildList();
    saveList();
    view::redrawFrom(1);
    try {
        app::listLoop(CMD_START);
    } catch (const platform::ScriptExhausted&) {
    }
}

// Presses Filter `presses` times; the counters give the cost of the first and of the last
// hundred presses, so that a cost that grows with the presses shows.
void pressFilter(benchmark::State& state, const std::string& keys) {
    const int presses = int(state.range(0));
    double first = 0, last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startWith(keys);
        state.ResumeTiming();
        for (int i = 0; i < presses; ++i) {
            const double before = threadSeconds();
            filter::filterCommand(CMD_FILTER);
            const double took = threadSeconds() - before;
            if (i < 100) first += took;
            if (i >= presses - 100) last += took;
        }
    }
    const double runs = double(state.iterations());
    state.counters["first 100 ms/press"] = first / runs / 100 * 1e3;
    state.counters["last 100 ms/press"] = last / runs / 100 * 1e3;
    state.counters["tasks"] = taskList.count;
}

// Get file (Enter takes the current name), a task marked and filtered, the detail dialog closed,
// the rearrange screen left.
const char afterCommands[] = "C-F8 Enter F7 C-F7 F2 Esc C-o Esc";

void filterAfterCommands(benchmark::State& state) {
    pressFilter(state, afterCommands);
}

void filterAlone(benchmark::State& state) {
    pressFilter(state, "");
}

}  // namespace

BENCHMARK(filterAlone)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(filterAfterCommands)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
