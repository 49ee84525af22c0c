// The timeline diagram on the longest list a task file can hold: entering it (layout, the first
// frame worked out and painted for a terminal in block symbols) and one Down inside it, in
// processor and wall time, with the bytes that Down sends against what its changed rows cost.
// Aims: under 30 ms and 2 ms of processor time; no more bytes than the changed rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../tests/terminal/least_cost.h"
#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "diagram/diagram.h"
#include "longest_list.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/pixels.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "view/listview.h"
#include "vocabulary/dates.h"

namespace {

using platform::ColourMode;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes the frames the program presents, with the scrolls that came since the last one.
platform::Frame presented;
class FrameRecorder : public platform::Backend {
  public:
    void present(const platform::Frame& frame) override { presented = frame; }
    bool wait(int64_t, platform::InputEvent&) override { return false; }
    int64_t nowMicros() override { return 0; }
    void sleep(int64_t) override {}
    void bell() override {}
    bool shutdown(int) override { return true; }
};

// Every task a file can hold, in groups of a master and four sub-tasks, one of them critical,
// with dates over two years and some time left on each.
void fillList() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    bench::startHeadless("diagram_bench");
    // Without the hooks the list would draw no bars and lay nothing out.
    app::installHooks();
    app::startUp();
    dates::setToday(Date{6, 1, 126});
    Task* master = nullptr;
    bench::fillLongestList("Task %05d of the longest list", [&](int n, Task* task) {
        const bool isMaster = n % 5 == 1;
        task->level = isMaster ? 1 : 2;
        task->master = isMaster ? nullptr : master;
        if (isMaster) master = task;
        if (!isMaster) master->setHasSubtasks(true);
        task->start = dates::today();
        dates::addDays(task->start, (n * 7) % 700);
        task->due = task->start;
        dates::addDays(task->due, 5 + n % 40);
        task->allow = float(1 + n % 9);
        task->setCritPath(n % 5 == 3 ? 1 : 0);
    });
    view::redrawFrom(1);
    platform::installBackend(std::make_unique<FrameRecorder>());
}

struct Terminal {
    platform::PixelCells pixels;
    platform::Painter painter{ColourMode::trueColour};
    std::vector<uint16_t> shown;

    Terminal() { painter.setTerminalSize(80, 30); }
    size_t present() {
        platform::presentFrame();
        const platform::Frame& frame = pixels.frameFor(presented);
        shown.assign(frame.cells, frame.cells + size_t(frame.columns) * frame.rows);
        std::string out;
        painter.paint(frame, true, out);
        return out.size();
    }
};

void report(benchmark::State& state, double cpu, double wall, int runs) {
    state.counters["cpu_ms"] = cpu * 1000 / runs;
    state.counters["wall_ms"] = wall * 1000 / runs;
}

// Into the diagram from the text list: layout, the list and its bars drawn, the first frame.
void enterDiagram(benchmark::State& state) {
    fillList();
    double cpu = 0, wall = 0;
    int runs = 0;
    for (auto _ : state) {
        if (runState.diagramShown) diagram::leaveDiagram();
        Terminal terminal;
        const double c0 = threadSeconds(), w0 = wallSeconds();
        diagram::enterDiagram();
        benchmark::DoNotOptimize(terminal.present());
        const double c = threadSeconds() - c0, w = wallSeconds() - w0;
        state.SetIterationTime(c);
        cpu += c;
        wall += w;
        ++runs;
    }
    report(state, cpu, wall, runs);
    // The diagram really came up, with every task laid out.
    state.counters["shown"] = runState.diagramShown ? 1 : 0;
    state.counters["tasks"] = taskList.count;
}

// One Down inside the diagram, from the list row given, and the frame after it.
void downInDiagram(benchmark::State& state) {
    fillList();
    if (!runState.diagramShown) diagram::enterDiagram();
    Terminal terminal;
    double cpu = 0, wall = 0;
    size_t bytes = 0, rowsCost = 0;
    int changedRows = 0, runs = 0;
    for (auto _ : state) {
        taskList.current = int16_t(maxTasks / 2);
        view::redrawFrom(maxTasks / 2 - int(state.range(0)));
        terminal.present();
        const std::vector<uint16_t> before = terminal.shown;
        const double c0 = threadSeconds(), w0 = wallSeconds();
        view::navigate(CMD_DOWN);
        view::drawRow(listView.cursorRow, core::taskAt(taskList.current));
        screen::setCursor(listView.cursorRow, listView.cursorCol);
        bytes += terminal.present();
        const double c = threadSeconds() - c0, w = wallSeconds() - w0;
        state.SetIterationTime(c);
        cpu += c;
        wall += w;
        ++runs;
        // What rewriting every changed row in full would cost.
        std::vector<uint16_t> rowsBefore, rowsAfter;
        for (int row = 0; row < 30; ++row) {
            const auto first = size_t(row) * 80;
            bool changed = false;
            for (size_t i = first; i < first + 80; ++i)
                changed |= before[i] != terminal.shown[i];
            if (!changed) continue;
            ++changedRows;
            for (size_t i = first; i < first + 80; ++i) {
                rowsBefore.push_back(uint16_t(~terminal.shown[i]));
                rowsAfter.push_back(terminal.shown[i]);
            }
        }
        rowsCost += rig::leastCost(rowsBefore, rowsAfter, ColourMode::trueColour);
    }
    report(state, cpu, wall, runs);
    state.counters["bytes"] = double(bytes) / runs;
    state.counters["changed_rows"] = double(changedRows) / runs;
    state.counters["rows_cost"] = double(rowsCost) / runs;
}

BENCHMARK(enterDiagram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// From a row in the middle of the list, and from the last row, where the list scrolls.
BENCHMARK(downInDiagram)
    ->ArgName("row")
    ->Arg(10)
    ->Arg(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
