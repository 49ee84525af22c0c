// The outline commands on the longest list a task file can hold, in a deep outline with every task
// marked: delete marked (every question answered Yes), move marked, copy marked, make subordinate
// and Calculate. Each iteration starts from a freshly built list, built outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"

namespace {

// Levels take a seeded walk one up or one down between 1 and 12, and about every 500 tasks a
// new top-level group begins: some sixty groups, each reaching twelve levels deep.
void buildDeepOutline() {
    core::releaseAll();
    dates::setToday(Date{6, 15, 126});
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
        task->completed = float(n % 3);
        task->due = Date{uint16_t(1 + n % 12), uint16_t(1 + n % 28), 126};
        task->start = Date{uint16_t(1 + n % 12), 1, 126};
        std::snprintf(text, sizeof text, "Task %05d of a deep outline", n);
        core::setDescription(task, text);
        level = random() % 500 == 0 ? 1 : std::clamp(level + (random() % 2 ? 1 : -1), 1, 12);
    }
    taskList.current = 1;
}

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
        buildDeepOutline();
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
