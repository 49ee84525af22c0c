// The list view on the longest list a task file can hold: the processor time of each move and of
// a full redraw at the top, the middle and the end of the list, and the memory the list takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "longest_list.h"
#include "platform/platform.h"
#include "screen/modes.h"
#include "view/listview.h"
#include "vocabulary/commands.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int listTop() {
    return listView.firstListRow;
}
int listBottom() {
    return screen::lastRow - 1;
}
int listRows() {
    return listBottom() - listTop() + 1;
}

// The program started headless in this process, with every task a file can hold, each with a
// description of 30 characters.
void fillList() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    bench::startHeadless("listview_bench");
    app::startUp();
    bench::fillLongestList("Task %05d of the longest list", [](int, Task*) {});
    view::redrawFrom(1);
}

// Puts task n on the given list row, with the cursor on it.
void place(int n, int row) {
    const int first = n - (row - listTop());
    taskList.current = int16_t(n);
    view::redrawFrom(first);
}

enum Where { top, middle, end };

int taskFor(Where where) {
    switch (where) {
        case top:
            return 1;
        case middle:
            return maxTasks / 2;
        default:
            return maxTasks;
    }
}

// Each iteration sets the screen up untimed, then times one step of the list view.
template <class Setup, class Step>
void timeSteps(benchmark::State& state, Setup setup, Step step) {
    fillList();
    int untilPresented = 0;
    for (auto _ : state) {
        // The stand-in screen keeps every scroll until the screen is shown at the next wait;
        // taking a picture of it now and then stands in for those waits.
        if (--untilPresented <= 0) {
            benchmark::DoNotOptimize(platform::dumpScreen());
            untilPresented = 256;
        }
        setup();
        const double started = threadSeconds();
        step();
        state.SetIterationTime(threadSeconds() - started);
    }
}

void navigateOnce(Command code) {
    benchmark::DoNotOptimize(view::navigate(code));
}

// Down from the last list row scrolls the list; at the end it moves onto the last task.
void downFromLastRow(benchmark::State& state) {
    const Where where = Where(state.range(0));
    const int n = std::clamp(taskFor(where), listRows(), maxTasks - 1);
    timeSteps(
        state, [n] { place(n, listBottom()); }, [] { navigateOnce(CMD_DOWN); });
}

// Up from the first list row scrolls the list the other way.
void upFromFirstRow(benchmark::State& state) {
    const int n = std::max(taskFor(Where(state.range(0))), 2);
    timeSteps(
        state, [n] { place(n, listTop()); }, [] { navigateOnce(CMD_UP); });
}

// The paging keys start with the cursor on the first list row of a screen starting at n.
void pageStep(benchmark::State& state, Command code) {
    const int n = std::min(taskFor(Where(state.range(0))), maxTasks - listRows() + 1);
    timeSteps(
        state, [n] { place(n, listTop()); }, [code] { navigateOnce(code); });
}

void pageDown(benchmark::State& state) {
    pageStep(state, CMD_PAGE_DOWN);
}
void pageUp(benchmark::State& state) {
    pageStep(state, CMD_PAGE_UP);
}
void lastPage(benchmark::State& state) {
    pageStep(state, CMD_LAST);
}
void firstPage(benchmark::State& state) {
    pageStep(state, CMD_FIRST);
}

void fullRedraw(benchmark::State& state) {
    const int n = std::min(taskFor(Where(state.range(0))), maxTasks - listRows() + 1);
    timeSteps(
        state, [] {}, [n] { view::redrawFrom(n); });
}

// The peak memory of the process once it holds the whole list; it runs first, before the
// moves have used any memory of their own.
void peakMemory(benchmark::State& state) {
    fillList();
    for (auto _ : state)
        benchmark::DoNotOptimize(taskList.count);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["tasks"] = taskList.count;
    state.counters["maxrss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void places(benchmark::internal::Benchmark* b) {
    b->ArgName("where")->Arg(top)->Arg(middle)->Arg(end);
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
    b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(peakMemory)->Iterations(1);
BENCHMARK(downFromLastRow)->Apply(places);
BENCHMARK(upFromFirstRow)->Apply(places);
BENCHMARK(pageDown)->Apply(places);
BENCHMARK(pageUp)->Apply(places);
BENCHMARK(lastPage)->Apply(places);
BENCHMARK(firstPage)->Apply(places);
BENCHMARK(fullRedraw)->Apply(places);

}  // namespace

BENCHMARK_MAIN();
