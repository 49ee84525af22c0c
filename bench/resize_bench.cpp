// The screen as large as a terminal window gives it, 132 x 43, on the longest list a task file
// can hold: the processor time of each key that moves the cursor, and of the redraw when the
// window changes its size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/listview.h"
#include "vocabulary/commands.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The program started headless in this process on a display of 132 x 43, with every task a
// file can hold.
void fillList() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    platform::StartOptions options;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = "resize_bench";
    options.displayColumns = 132;
    options.displayHeight = 43;
    platform::start(options);
    app::installHooks();
    app::startUp();
    char text[31];
    for (int n = 1; n <= maxTasks; ++n) {
        if (n > 1) {
            if (!core::appendTask()) break;
            core::initTask(taskList.tail);
        }
        std::snprintf(text, sizeof text, "Task %05d of the longest list", n);
        core::setDescription(taskList.tail, text);
    }
    taskList.current = int16_t(maxTasks / 2);
    view::redrawFrom(maxTasks / 2);
}

// One key that moves the cursor, in the middle of the list; the screen is shown now and then,
// as the waits between keys show it.
void keyAt132x43(benchmark::State& state) {
    fillList();
    const Command code = Command(state.range(0));
    int untilPresented = 0;
    for (auto _ : state) {
        if (--untilPresented <= 0) {
            platform::presentFrame();
            untilPresented = 64;
        }
        taskList.current = int16_t(maxTasks / 2);
        view::redrawFrom(maxTasks / 2 - 20);
        const double started = threadSeconds();
        benchmark::DoNotOptimize(view::navigate(code));
        state.SetIterationTime(threadSeconds() - started);
    }
    state.counters["columns"] = screen::screenWidth;
    state.counters["rows"] = screen::lastRow + 1;
}

// The window changes between 132 x 43 and 100 x 40: the whole screen is laid out and drawn
// again at the new size, the list from the task on its first row.
void resizeRedraw(benchmark::State& state) {
    fillList();
    auto& display = static_cast<platform::HeadlessBackend&>(platform::backend());
    bool large = true;
    for (auto _ : state) {
        large = !large;
        display.resizeDisplay(large ? 132 : 100, large ? 43 : 40);
        platform::noteDisplayResized();
        const double started = threadSeconds();
        screen::followDisplaySize();
        state.SetIterationTime(threadSeconds() - started);
        platform::presentFrame();
    }
    state.counters["columns"] = screen::screenWidth;
}

BENCHMARK(keyAt132x43)
    ->ArgName("code")
    ->Arg(CMD_DOWN)
    ->Arg(CMD_UP)
    ->Arg(CMD_PAGE_DOWN)
    ->Arg(CMD_PAGE_UP)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(resizeRedraw)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
