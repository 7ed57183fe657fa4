// The draw queue's sort and refill against their standard-library baselines, in one run.
//
// Each sort benchmark times, on the same input and in the same iteration, DrawQueue::sort,
// std::stable_sort, a bare pass that reads every key, and a copy of the array; the counters give
// the ratios of DrawQueue::sort to each. Targets:
// - sorted input: <= 1.5x the key pass;
// - random keys: <= 0.5x std::stable_sort at 1,000, <= 1.0x at 10,000, <= 2.5x at 100,000;
// - eight layers and nearly sorted input: <= 1.0x std::stable_sort at 10,000;
// - strictly descending input: <= 1.2x a copy of the array.
#include "../tests/std_stable_sort.hpp"  // first: see there

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "../tests/draw_sort_inputs.hpp"
#include "orvo_ui_draw.hpp"

namespace {

using orvo_ui::DrawCommand;
using orvo_ui::DrawQueue;
using orvo_ui::testing_support::KeyFamily;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool lessThan(const DrawCommand& a, const DrawCommand& b) {
    return DrawQueue::SortContext::lessThan({}, a, b);
}

void sortAgainstBaselines(benchmark::State& state, KeyFamily family) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<DrawCommand> input =
        orvo_ui::testing_support::makeCommands(orvo_ui::testing_support::makeKeys(family, count));
    DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
    queue.commands.reserve(count);
    std::vector<DrawCommand> reference;
    reference.reserve(count);
    std::vector<DrawCommand> copy(count);

    double ours = 0;
    double stable = 0;
    double key_pass = 0;
    double copying = 0;
    for (auto _ : state) {
        queue.commands.assign(input.begin(), input.end());
        Clock::time_point start = Clock::now();
        queue.sort();
        benchmark::ClobberMemory();
        const double this_sort = secondsSince(start);
        ours += this_sort;
        state.SetIterationTime(this_sort);

        reference.assign(input.begin(), input.end());
        start = Clock::now();
        std::stable_sort(reference.begin(), reference.end(), lessThan);
        benchmark::ClobberMemory();
        stable += secondsSince(start);

        start = Clock::now();
        std::int64_t key_sum = 0;
        for (const DrawCommand& command : queue.commands) {
            key_sum += command.draw_order;
        }
        benchmark::DoNotOptimize(key_sum);
        key_pass += secondsSince(start);

        start = Clock::now();
        std::copy(input.begin(), input.end(), copy.begin());
        benchmark::ClobberMemory();
        copying += secondsSince(start);
    }
    if (!std::is_sorted(queue.commands.begin(), queue.commands.end(), lessThan)) {
        state.SkipWithError("DrawQueue::sort left the queue unsorted");
    }
    state.counters["vs_stable_sort"] = ours / stable;
    state.counters["vs_key_pass"] = ours / key_pass;
    state.counters["vs_copy"] = ours / copying;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void registerSort(const char* name, KeyFamily family) {
    benchmark::RegisterBenchmark(name, sortAgainstBaselines, family)
        ->RangeMultiplier(10)
        ->Range(100, 100000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

const bool sort_benchmarks_registered = [] {
    registerSort("DrawQueueSort/random", KeyFamily::random);
    registerSort("DrawQueueSort/sorted", KeyFamily::sorted);
    registerSort("DrawQueueSort/reversed", KeyFamily::strictly_descending);
    registerSort("DrawQueueSort/eight_layers", KeyFamily::eight_layers);
    registerSort("DrawQueueSort/nearly_sorted", KeyFamily::nearly_sorted);
    return true;
}();

// Refilling a cleared queue (no allocation once grown) beside std::vector::push_back into a
// reserved vector, both pushing the same commands.
void refillAgainstVector(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<DrawCommand> input = orvo_ui::testing_support::makeCommands(
        orvo_ui::testing_support::makeKeys(KeyFamily::random, count));
    DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
    std::vector<DrawCommand> vector;
    vector.reserve(count);
    for (const DrawCommand& command : input) {
        if (!queue.push(command)) {
            state.SkipWithError("push failed");
            return;
        }
    }
    double ours = 0;
    double standard = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        queue.clear();
        for (const DrawCommand& command : input) {
            benchmark::DoNotOptimize(queue.push(command));
        }
        benchmark::ClobberMemory();
        const double this_refill = secondsSince(start);
        ours += this_refill;
        state.SetIterationTime(this_refill);

        start = Clock::now();
        vector.clear();
        for (const DrawCommand& command : input) {
            vector.push_back(command);
        }
        benchmark::ClobberMemory();
        standard += secondsSince(start);
    }
    state.counters["vs_vector_push_back"] = ours / standard;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(refillAgainstVector)
    ->Name("DrawQueueRefill")
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
