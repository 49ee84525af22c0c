// Sort (F9) of a flat list by A-B-C priority, due date and description, at 16k, 24k and the
// longest list, each time from the same shuffled order, so that the growth with the count shows;
// the same for an outline of masters with sub-tasks. faults_per_sort counts the pages the
// system had to give each sort: memory taken afresh by every sort shows there.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/task.h"
#include "sort/sort.h"

namespace {

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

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
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        state.PauseTiming();
        relink(order);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort::sortWholeList());
    }
    state.counters["faults_per_sort"] = benchmark::Counter(double(minorFaults() - faultsBefore),
                                                           benchmark::Counter::kAvgIterations);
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

// The default keys on an outline: groups of eight tasks, a master with seven sub-tasks, every
// other one of those a master of the next; the groups in a shuffled order.
void BM_SortOutline(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<Task*> shuffled = buildList(n);
    std::vector<int> groups((n + 7) / 8);
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g] = int(g);
    std::shuffle(groups.begin(), groups.end(), std::mt19937(9));
    std::vector<Task*> order;
    for (int g : groups) {
        for (int k = 0; k < 8 && 8 * g + k < n; ++k) {
            Task* t = shuffled[size_t(8 * g + k)];
            t->level = uint8_t(k == 0 ? 1 : k % 2 == 1 ? 2 : 3);
            order.push_back(t);
        }
    }
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->setHasSubtasks(i + 1 < order.size() && order[i + 1]->level > order[i]->level);
    sort::resetSortPriority();
    timeSorts(state, order);
}
BENCHMARK(BM_SortOutline)
    ->Arg(16384)
    ->Arg(24576)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
