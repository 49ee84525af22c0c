// The outline commands as the user gives them, on the screen of a headless run: the longest list
// in a deep outline with every task marked, each question answered Yes from the key script, the
// rows and the list redrawn as the commands do. Each iteration starts from a freshly built list.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app.h"
#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
#include "deep_outline.h"
#include "longest_list.h"
#include "platform/platform.h"
#include "view/listview.h"
#include "view/outlinecmds.h"

namespace {

// Enter answers Yes to a question and accepts a dialog: enough of them for every iteration of
// every benchmark below.
std::string answers() {
    std::string script;
    for (int i = 0; i < 400000; ++i)
        script += "Enter ";
    return script;
}

void startOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    bench::startHeadless("outline_commands_bench", answers());
    app::installHooks();
    app::startUp();
}

// The list of the task-model benchmark, on the screen.
void showDeepOutline() {
    startOnce();
    bench::buildDeepOutline();
    view::redrawFrom(1);
}

// The cursor on task n, on the first list row.
void cursorOn(int n) {
    taskList.current = int16_t(n);
    view::redrawFrom(n);
}

template <class Command>
void runOnFreshList(benchmark::State& state, int cursor, Command command) {
    for (auto _ : state) {
        state.PauseTiming();
        showDeepOutline();
        cursorOn(cursor > 0 ? cursor : taskList.count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(command(CMD_DONE));
        state.PauseTiming();
        if (!core::outlineFault().empty()) state.SkipWithError(core::outlineFault().c_str());
        state.ResumeTiming();
    }
    state.counters["tasks left"] = taskList.count;
}

void deleteMarked(benchmark::State& state) {
    runOnFreshList(state, 1, view::deleteCommand);
}

void moveMarked(benchmark::State& state) {
    runOnFreshList(state, maxTasks / 2, view::moveMarked);
}

// The " Copy Options " dialog is accepted by the Enter that the script holds next.
void copyMarked(benchmark::State& state) {
    runOnFreshList(state, maxTasks / 2, view::copyMarked);
}

void makeSubordinate(benchmark::State& state) {
    runOnFreshList(state, 0, view::makeSubordinateCommand);
}

void calculate(benchmark::State& state) {
    runOnFreshList(state, 1, view::calculateAll);
}

}  // namespace

BENCHMARK(deleteMarked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(moveMarked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(copyMarked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(makeSubordinate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(calculate)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
