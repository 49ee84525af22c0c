// Undo on the longest list: a sort, a delete of every marked task and a delete of the filtered
// tasks, each as the command alone, as the command with its step kept, and its undo; and the
// bytes a field edit's step holds.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/filteredlist.h"
#include "core/history.h"
#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "deep_outline.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "sort/sort.h"

namespace {

// The wandering outline of the longest list, in a history of its own.
void buildList() {
    core::startHistory();
    bench::buildWanderingOutline(maxTasks, [](int i, Task* t, std::mt19937& random, bool done) {
        t->number = uint8_t(random() % 10);
        t->due = Date{uint16_t(1 + random() % 12), uint16_t(1 + random() % 28), 126};
        t->allow = float(random() % 20) / 2;
        t->setDone(done);
        core::setDescription(t, ("Task " + std::to_string(i)).c_str());
    });
    filter::resetCriteria();
    sort::resetSortPriority();
}

void label(benchmark::State& state) {
    state.counters["tasks"] = maxTasks;
}

void sortAlone(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        buildList();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort::sortWholeList());
    }
    label(state);
}

void sortWithStep(benchmark::State& state) {
    buildList();
    for (auto _ : state) {
        {
            const core::Step step("sort");
            benchmark::DoNotOptimize(sort::sortWholeList());
        }
        state.PauseTiming();
        core::undoStep();
        state.ResumeTiming();
    }
    label(state);
}

void sortUndo(benchmark::State& state) {
    buildList();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const core::Step step("sort");
            sort::sortWholeList();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::undoStep());
    }
    label(state);
}

// Every task marked; the delete asks nothing and removes all of them but the last.
void markAll() {
    for (Task* t = taskList.head; t; t = t->next)
        t->setMarked(true);
}

void deleteMarked() {
    core::OutlineHost yes;
    core::deleteMarkedOr(taskList.head, yes);
}

void deleteMarkedAlone(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        buildList();
        markAll();
        state.ResumeTiming();
        deleteMarked();
    }
    label(state);
}

void deleteMarkedWithStep(benchmark::State& state) {
    buildList();
    markAll();
    for (auto _ : state) {
        {
            const core::Step step("delete");
            deleteMarked();
        }
        state.PauseTiming();
        core::undoStep();
        state.ResumeTiming();
    }
    label(state);
}

void deleteMarkedUndo(benchmark::State& state) {
    buildList();
    markAll();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const core::Step step("delete");
            deleteMarked();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::undoStep());
    }
    label(state);
}

// Delete Filtered with no filter on: the filter, the sort that follows it, the delete.
void deleteFiltered() {
    filter::applyFilter();
    sort::sortWholeList();
    filter::releaseFiltered();
}

void deleteFilteredAlone(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        buildList();
        state.ResumeTiming();
        deleteFiltered();
    }
    label(state);
}

void deleteFilteredWithStep(benchmark::State& state) {
    buildList();
    for (auto _ : state) {
        {
            const core::Step step("delete filtered");
            deleteFiltered();
        }
        state.PauseTiming();
        core::undoStep();
        state.ResumeTiming();
    }
    label(state);
}

void deleteFilteredUndo(benchmark::State& state) {
    buildList();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const core::Step step("delete filtered");
            deleteFiltered();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::undoStep());
    }
    label(state);
}

// A description typed in full and a due date with the roll-up of its masters, deep in the list.
void fieldEditStep(benchmark::State& state) {
    buildList();
    const std::string text(83, 'x');
    Task* task = core::taskAt(maxTasks / 2);
    size_t bytes = 0;
    for (auto _ : state) {
        core::startHistory();
        {
            const core::Step step("edit", true, task);
            core::setDescription(task, text.c_str());
            task->due.day = uint16_t(task->due.day % 28 + 1);
            if (task->master) core::rollUp(task->master, nullptr);
        }
        bytes = core::historyBytes();
    }
    state.counters["step bytes"] = double(bytes);
    label(state);
}

}  // namespace

BENCHMARK(sortAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(sortWithStep)->Unit(benchmark::kMillisecond);
BENCHMARK(sortUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteMarkedAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteMarkedWithStep)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteMarkedUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteFilteredAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteFilteredWithStep)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteFilteredUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(fieldEditStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
