// Sort (F9) of a flat list by A-B-C priority, due date and description, at 16k, 24k and the
// longest list, each time from the same shuffled order, so that the growth with the count shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/task.h"
#include "sort/sort.h"

namespace {

// The list of n tasks in a fixed random order, and that order to start every sort from.
std::vector<Task*> buildList(int n) {
    core::releaseAll();
    dates::setToday(Date{12, 20, 126});
    std::mt19937 random(7);
    char text[40];
    for (int i = 0; i < n; ++i) {
        core::appendTask();
        Task* t = taskList.tail;
        core::initTask(t);
        t->setAbc(int(random() % 4));
        t->due = Date{uint16_t(1 + random() % 12), uint16_t(1 + random() % 28), 127};
        std::snprintf(text, sizeof text, "Task %05d of the long plan here", n - i);
        core::setDescription(t, text);
    }
    std::vector<Task*> order;
    for (Task* t = taskList.head; t; t = t->next)
        order.push_back(t);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

void relink(const std::vector<Task*>& order) {
    core::chainInOrder(order.data(), int(order.size()), nullptr);
    core::adoptList(order.front(), order.back(), int(order.size()));
}

// Sorts the list from the same order each time; only the sort is timed.
void timeSorts(benchmark::State& state, const std::vector<Task*>& order) {
    for (auto _ : state) {
        state.PauseTiming();
        relink(order);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort::sortWholeList());
    }
    state.SetComplexityN(state.range(0));
    state.counters["ns_per_task"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_SortAbcDueDescription(benchmark::State& state) {
    const std::vector<Task*> order = buildList(int(state.range(0)));
    int16_t* priority = sort::sortPriority();
    std::fill(priority, priority + sort::sortKeyCount, int16_t(0));
    priority[FID_ABC] = 1;
    priority[FID_DUE] = 2;
    priority[FID_DESCRIPTION] = 3;
    timeSorts(state, order);
}
BENCHMARK(BM_SortAbcDueDescription)
    ->Arg(16384)
    ->Arg(24576)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The default keys on the same list, as a new list sorts with F9.
void BM_SortDefaultKeys(benchmark::State& state) {
    const std::vector<Task*> order = buildList(int(state.range(0)));
    sort::resetSortPriority();
    timeSorts(state, order);
}
BENCHMARK(BM_SortDefaultKeys)
    ->Arg(16384)
    ->Arg(24576)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
