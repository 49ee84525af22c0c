// Sorting, filtering and finding on long lists in a deep outline: Sort with the default keys,
// Filter taking out half the tasks (with the sort that follows), Filter Off (with its sort), and
// Find from the top to the only match, at the end of the list.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "deep_outline.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "sort/sort.h"

namespace {

const char* const people[] = {"Ann", "bob", "Carla", "dave", "Eve", "frank", "Gus", "hal"};

void buildList(int n) {
    bench::buildWanderingOutline(n, [](int i, Task* t, std::mt19937& random, bool done) {
        t->setAbc(int(random() % 4));
        t->number = uint8_t(random() % 10);
        t->due = Date{uint16_t(1 + random() % 12), uint16_t(1 + random() % 28), 126};
        t->allow = float(random() % 20) / 2;
        t->completed = float(random() % 10) / 2;
        t->setDone(done);
        core::setAssignedTo(t, people[random() % 8]);
        core::setDescription(t, ("Task " + std::to_string(i)).c_str());
    });
    filter::resetCriteria();
    sort::resetSortPriority();
}

void label(benchmark::State& state) {
    state.SetComplexityN(state.range(0));
    state.counters["tasks"] = double(state.range(0));
}

void sortDefaultKeys(benchmark::State& state) {
    buildList(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sort::sortWholeList());
    label(state);
}

void filterHalf(benchmark::State& state) {
    buildList(int(state.range(0)));
    int moved = 0;
    for (auto _ : state) {
        moved = filter::applyFilter();
        sort::sortWholeList();
        state.PauseTiming();
        filter::removeFilter();
        state.ResumeTiming();
    }
    state.counters["taken out"] = double(moved);
    label(state);
}

void filterOff(benchmark::State& state) {
    buildList(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        filter::applyFilter();
        state.ResumeTiming();
        filter::removeFilter();
        sort::sortWholeList();
    }
    label(state);
}

// Only the last task matches: one Find walks the whole list.
void findToTheEnd(benchmark::State& state) {
    buildList(int(state.range(0)));
    for (Task* t = taskList.head; t; t = t->next)
        t->setDone(false);
    taskList.tail->setDone(true);
    int found = 0;
    for (auto _ : state) {
        found = filter::findNext();
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        filter::findNext();  // no further match: the next Find starts at the top again
        state.ResumeTiming();
    }
    state.counters["found"] = double(found);
    label(state);
}

}  // namespace

BENCHMARK(sortDefaultKeys)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(filterHalf)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(filterOff)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(findToTheEnd)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
