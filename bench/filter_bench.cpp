// Sorting, filtering and finding on long lists in a deep outline: Sort with the default keys,
// Filter taking out half the tasks (with the sort that follows), Filter Off (with its sort), and
// Find from the top to the only match, at the end of the list.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "sort/sort.h"

namespace {

const char* const people[] = {"Ann", "bob", "Carla", "dave", "Eve", "frank", "Gus", "hal"};

// n tasks whose levels wander up to 24 deep; every second top-level group is done, so that the
// start-up criteria (the done tasks) take out about half of the list.
void buildList(int n) {
    core::releaseAll();
    filter::releaseFiltered();
    dates::setToday(Date{6, 15, 126});
    std::mt19937 random(7);
    std::vector<Task*> lastAt(32, nullptr);
    int level = 1;
    bool done = false;
    for (int i = 0; i < n; ++i) {
        core::appendTask();
        Task* t = taskList.tail;
        core::initTask(t);
        if (i > 0) {
            unsigned step = random() % 8;
            level = step < 3 ? std::min(level + 1, 24) : step < 6 ? level : std::max(1, level - 3);
            if (random() % 40 == 0) level = 1;
        }
        if (level == 1) done = !done;
        t->level = uint8_t(level);
        t->master = level > 1 ? lastAt[level - 1] : nullptr;
        if (t->master) t->master->setHasSubtasks(true);
        lastAt[level] = t;
        t->setAbc(int(random() % 4));
        t->number = uint8_t(random() % 10);
        t->due = Date{uint16_t(1 + random() % 12), uint16_t(1 + random() % 28), 126};
        t->allow = float(random() % 20) / 2;
        t->completed = float(random() % 10) / 2;
        t->setDone(done);
        core::setAssignedTo(t, people[random() % 8]);
        core::setDescription(t, ("Task " + std::to_string(i)).c_str());
    }
    taskList.current = 1;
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
