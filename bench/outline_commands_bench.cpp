// The outline commands as the user gives them, on the screen of a headless run: the longest list
// in a deep outline with every task marked, each question answered Yes from the key script, the
// rows and the list redrawn as the commands do. Each iteration starts from a freshly built list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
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
    platform::StartOptions options;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = "outline_commands_bench";
    options.scriptText = answers();
    platform::start(options);
    app::installHooks();
    app::startUp();
}

// The outline of the task-model benchmark: levels walk one up or down between 1 and 12.
void buildDeepOutline() {
    startOnce();
    core::releaseAll();
    std::mt19937 random(2026);
    std::vector<Task*> lastAt(14, nullptr);
    char text[32];
    int level = 1;
    for (int n = 1; n <= maxTasks; ++n) {
        if (!core::appendTask()) break;
        Task* task = taskList.tail;
        core::initTask(task);
        task->level = uint8_t(level);
        task->master = level > 1 ? lastAt[size_t(level - 1)] : nullptr;
        if (task->master != nullptr) task->master->setHasSubtasks(true);
        lastAt[size_t(level)] = task;
        task->setMarked(true);
        task->allow = float(n % 7);
        task->due = Date{uint16_t(1 + n % 12), uint16_t(1 + n % 28), 126};
        std::snprintf(text, sizeof text, "Task %05d of a deep outline", n);
        core::setDescription(task, text);
        level = random() % 500 == 0 ? 1 : std::clamp(level + (random() % 2 ? 1 : -1), 1, 12);
    }
    taskList.current = 1;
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
        buildDeepOutline();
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
