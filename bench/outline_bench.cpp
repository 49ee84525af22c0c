// The outline commands on the longest list a task file can hold, in a deep outline with every task
// marked: delete marked (every question answered Yes), move marked, copy marked, make subordinate
// and Calculate. Each iteration starts from a freshly built list, built outside the timing.
#include <benchmark/benchmark.h>

#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "deep_outline.h"

namespace {

void checkOutline(benchmark::State& state) {
    if (!core::outlineFault().empty()) state.SkipWithError(core::outlineFault().c_str());
}

// Answers every question Yes and counts what was done.
class AnswersYes : public core::OutlineHost {
  public:
    void deleted(const core::Deletion&) override { ++done; }
    void subordinated(Task*, Task*, bool) override { ++done; }
    long done = 0;
};

// The operation returns how many tasks (or groups) it acted on, shown as "done".
template <class Operation>
void runOnFreshList(benchmark::State& state, Operation operation) {
    long done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::buildDeepOutline();
        state.ResumeTiming();
        done = operation();
        state.PauseTiming();
        checkOutline(state);
        state.ResumeTiming();
    }
    state.counters["done"] = double(done);
    state.counters["tasks left"] = taskList.count;
}

void deleteMarked(benchmark::State& state) {
    runOnFreshList(state, [] {
        AnswersYes host;
        core::deleteMarkedOr(taskList.head, host);
        return host.done;
    });
}

void moveMarked(benchmark::State& state) {
    runOnFreshList(state, [] { return long(core::moveMarked(core::taskAt(maxTasks / 2)).size()); });
}

void copyMarked(benchmark::State& state) {
    runOnFreshList(state, [] {
        return long(core::copyMarked(core::taskAt(maxTasks / 2), core::CopyOptions{}));
    });
}

// Every group in turn goes under the last task, until the group that holds it is refused.
void makeSubordinate(benchmark::State& state) {
    runOnFreshList(state, [] {
        AnswersYes host;
        core::makeMarkedSubordinate(taskList.tail, host);
        return host.done;
    });
}

void calculate(benchmark::State& state) {
    runOnFreshList(state, [] {
        core::calculateAll();
        return long(taskList.count);
    });
}

}  // namespace

BENCHMARK(deleteMarked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(moveMarked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(copyMarked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(makeSubordinate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(calculate)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
