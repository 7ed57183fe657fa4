// The draw queue's sort allocates nothing at all: this executable replaces the global operator
// new and delete with counting versions and sorts inputs of every shape in between.
#include "std_stable_sort.hpp"  // first: see there

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <vector>

#include "draw_sort_inputs.hpp"
#include "orvo_ui_draw.hpp"

namespace {

// Only this test's main thread allocates while counting is on.
std::size_t global_allocations = 0;

// Counts every allocation, including failed ones, then rounds the size up to a multiple of the
// alignment, with at least one byte. For example, 0 bytes at alignment 16 gives 16, and 17 bytes
// gives 32. std::aligned_alloc needs a size that is a whole multiple of its alignment.
void* countedAllocate(std::size_t bytes, std::size_t alignment) {
    ++global_allocations;
    const std::size_t rounded =
        (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
    // Alignments up to that of std::max_align_t are already met by std::malloc. Larger ones go to
    // std::aligned_alloc.
    void* block = alignment <= alignof(std::max_align_t) ? std::malloc(rounded)
                                                         : std::aligned_alloc(alignment, rounded);
    // A throwing operator new must never return null, so a failed block becomes std::bad_alloc.
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(std::size_t bytes) {
    return countedAllocate(bytes, alignof(std::max_align_t));
}
void* operator new[](std::size_t bytes) {
    return countedAllocate(bytes, alignof(std::max_align_t));
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return countedAllocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return countedAllocate(bytes, static_cast<std::size_t>(alignment));
}
// The nothrow forms share the counting path and turn its std::bad_alloc into a null return.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(bytes, alignof(std::max_align_t));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Forwards to the scalar nothrow form, so each array allocation is counted exactly once.
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return operator new(bytes, std::nothrow);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(bytes, static_cast<std::size_t>(alignment));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
    return operator new(bytes, alignment, std::nothrow);
}
// Every block comes from std::malloc or std::aligned_alloc, so std::free releases it whatever size
// or alignment is passed. Releases are not counted, because the tests compare allocation counts
// only.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace orvo_ui {
namespace {

using testing_support::KeyFamily;

// makeKeys runs with its default seed, so a given family and count builds the same commands on
// every run.
std::vector<DrawCommand> commandsOf(KeyFamily family, std::size_t count) {
    return testing_support::makeCommands(testing_support::makeKeys(family, count));
}

// Expects std::stable_sort over 1000 random records to raise the count, which shows the replaced
// operators are reached. Without this, the zero difference checked below would prove nothing.
TEST(DrawQueueSortAllocations, TheCounterSeesStableSortsBuffer) {
    std::vector<DrawCommand> commands = commandsOf(KeyFamily::random, 1000);
    const std::size_t before = global_allocations;
    std::stable_sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
        return DrawQueue::SortContext::lessThan({}, a, b);
    });
    EXPECT_GT(global_allocations, before);
}

// Covers every key family at sizes from empty to 100000.
TEST(DrawQueueSortAllocations, NoneOnAnyInput) {
    constexpr KeyFamily families[] = {
        KeyFamily::random,        KeyFamily::sorted,
        KeyFamily::reversed,      KeyFamily::strictly_descending,
        KeyFamily::eight_layers,  KeyFamily::extremes,
        KeyFamily::nearly_sorted, KeyFamily::interleaved_halves,
    };
    for (const KeyFamily family : families) {
        for (const std::size_t count : {0u, 1u, 100u, 1000u, 10000u, 100000u}) {
            SCOPED_TRACE(testing_support::familyName(family) + " " + std::to_string(count));
            const std::vector<DrawCommand> input = commandsOf(family, count);
            // The queue uses std::pmr::new_delete_resource, so any allocation its sort made would
            // pass through the counted global operator new.
            DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
            queue.commands.assign(input.begin(), input.end());
            // The count is taken after the input and the queue's copy of it are built, so only the
            // sort itself is measured.
            const std::size_t before = global_allocations;
            queue.sort();
            EXPECT_EQ(global_allocations, before);
            // Also checks the order, so a sort that left the records unsorted could not pass on
            // its zero count alone.
            EXPECT_TRUE(std::is_sorted(queue.commands.begin(), queue.commands.end(),
                                       [](const auto& a, const auto& b) {
                                           return DrawQueue::SortContext::lessThan({}, a, b);
                                       }));
        }
    }
}

}  // namespace
}  // namespace orvo_ui
