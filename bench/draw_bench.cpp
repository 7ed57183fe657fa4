// The draw queue's sort and refill against their peers and baselines, in one run.
//
// Each sort benchmark sorts, in the same iteration and always in the queue's own storage (the
// input copied in untimed before every sort), with DrawQueue::sort, std::stable_sort and, when
// Boost is found at configure time, boost::sort::spinsort and boost::sort::flat_stable_sort; it
// also times a bare pass that reads every key. The counters give the ratios of DrawQueue::sort to
// each. Targets: <= 1.0x every peer at 1,000 to 1,000,000 commands on random keys, eight layers,
// descending keys in runs of three and nearly sorted keys; <= 0.5x std::stable_sort on 1,000
// random keys; sorted input <= 1.5x the key pass.
#include "../tests/std_stable_sort.hpp"  // first: see there

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory_resource>
#include <vector>

#if defined(ORVO_UI_BENCH_BOOST_SORT)
#include <boost/sort/flat_stable_sort/flat_stable_sort.hpp>
#include <boost/sort/spinsort/spinsort.hpp>
#endif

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

using Commands = std::pmr::vector<DrawCommand>;

/// One sort under test: its counter name and how it sorts the queue's storage.
struct Peer {
    const char* counter;
    void (*sort)(Commands&);
};

const Peer peers[] = {
    {"vs_stable_sort", [](Commands& c) { std::stable_sort(c.begin(), c.end(), lessThan); }},
#if defined(ORVO_UI_BENCH_BOOST_SORT)
    {"vs_spinsort", [](Commands& c) { boost::sort::spinsort(c.begin(), c.end(), lessThan); }},
    {"vs_flat_stable_sort",
     [](Commands& c) { boost::sort::flat_stable_sort(c.begin(), c.end(), lessThan); }},
#endif
};
constexpr std::size_t peer_count = std::size(peers);

void sortAgainstPeers(benchmark::State& state, KeyFamily family) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<DrawCommand> input =
        orvo_ui::testing_support::makeCommands(orvo_ui::testing_support::makeKeys(family, count));
    DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
    queue.commands.reserve(count);

    double ours = 0;
    double theirs[peer_count] = {};
    double key_pass = 0;
    bool sorted = true;
    for (auto _ : state) {
        queue.commands.assign(input.begin(), input.end());
        Clock::time_point start = Clock::now();
        queue.sort();
        benchmark::ClobberMemory();
        const double this_sort = secondsSince(start);
        ours += this_sort;
        state.SetIterationTime(this_sort);
        sorted &= std::is_sorted(queue.commands.begin(), queue.commands.end(), lessThan);

        start = Clock::now();
        std::int64_t key_sum = 0;
        for (const DrawCommand& command : queue.commands) {
            key_sum += command.draw_order;
        }
        benchmark::DoNotOptimize(key_sum);
        key_pass += secondsSince(start);

        for (std::size_t p = 0; p < peer_count; ++p) {
            queue.commands.assign(input.begin(), input.end());
            start = Clock::now();
            peers[p].sort(queue.commands);
            benchmark::ClobberMemory();
            theirs[p] += secondsSince(start);
        }
    }
    if (!sorted) {
        state.SkipWithError("DrawQueue::sort left the queue unsorted");
    }
    for (std::size_t p = 0; p < peer_count; ++p) {
        state.counters[peers[p].counter] = ours / theirs[p];
    }
    state.counters["vs_key_pass"] = ours / key_pass;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void registerSort(const char* name, KeyFamily family) {
    benchmark::RegisterBenchmark(name, sortAgainstPeers, family)
        ->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

const bool sort_benchmarks_registered = [] {
    registerSort("DrawQueueSort/random", KeyFamily::random);
    registerSort("DrawQueueSort/eight_layers", KeyFamily::eight_layers);
    registerSort("DrawQueueSort/descending_ties", KeyFamily::reversed);
    registerSort("DrawQueueSort/nearly_sorted", KeyFamily::nearly_sorted);
    registerSort("DrawQueueSort/sorted", KeyFamily::sorted);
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
