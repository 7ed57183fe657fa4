// The stack the library's bounded passes take, measured on a painted thread stack: bytes below
// the caller's frame, every frame of the call chain counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

#include "draw_sort_inputs.hpp"
#include "orvo_ui_canvas.hpp"
#include "orvo_ui_draw.hpp"
#include "orvo_ui_draw_sort.hpp"
#include "orvo_ui_parent_index.hpp"
#include "painted_stack.hpp"

namespace orvo_ui {
namespace {

using testing_support::KeyFamily;

// Sanitizers pad frames with redzones, keep shadow state and may move locals to heap-allocated
// fake frames, so their builds measure a different program: there the passes run but no figure
// is held.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Unoptimised code keeps every temporary in its frame and calls what optimised code inlines.
#if defined(__OPTIMIZE__)
constexpr std::size_t sort_stack_limit = std::size_t{16} * 1024;
#else
constexpr std::size_t sort_stack_limit = std::size_t{20} * 1024;
#endif
// The layout pass's figure holds in every build: its index is most of it.
constexpr std::size_t layout_stack_limit = std::size_t{32} * 1024;

/// Refills `queue` with one command per key (keeping its storage across refills).
void fill(DrawQueue& queue, const std::vector<std::int32_t>& keys) {
    queue.commands.clear();
    for (const std::int32_t key : keys) {
        queue.commands.push_back(DrawCommand::drawQuad(Vec2::zero(), Vec2::init(1, 1),
                                                       Color::white(), 0, Vec2::zero(),
                                                       Vec2::init(1, 1), key, BlendMode::alpha));
    }
}

TEST(StackUsage, DrawQueueSortOnEveryInputAndSize) {
    constexpr std::size_t block = detail::sort_block_len;
    constexpr std::size_t buffer = detail::sort_buffer_records;
    constexpr std::size_t short_side = detail::sort_short_side_records;
    constexpr std::size_t plan = detail::sort_plan_capacity;
    // About each capacity of the sort (a two-run queue of twice a capacity merges runs of it),
    // then up to four million commands, where the recursion is deepest.
    const std::size_t sizes[] = {
        2 * buffer + 1,
        2 * short_side + 1,
        block,
        block + 1,
        2 * block + 1,
        plan,
        plan + 1,
        2 * plan,
        2 * plan + 5,
        std::size_t{1} << 17,
        std::size_t{1} << 20,
        3000000,
        std::size_t{1} << 22,
    };
    const KeyFamily families[] = {KeyFamily::random, KeyFamily::eight_layers, KeyFamily::reversed,
                                  KeyFamily::nearly_sorted, KeyFamily::interleaved_halves};

    DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
    std::size_t deepest = 0;
    std::string deepest_case;
    for (const std::size_t size : sizes) {
        for (const KeyFamily family : families) {
            const std::string name =
                testing_support::familyName(family) + " of " + std::to_string(size);
            SCOPED_TRACE(name);
            fill(queue, testing_support::makeKeys(family, size));
            const std::size_t used = testing_support::runOnPaintedStack([&queue] { queue.sort(); });
            ASSERT_TRUE(std::is_sorted(queue.commands.begin(), queue.commands.end(),
                                       [](const DrawCommand& a, const DrawCommand& b) {
                                           return a.draw_order < b.draw_order;
                                       }));
            if (used > deepest) {
                deepest = used;
                deepest_case = name;
            }
            if (!sanitized) {
                EXPECT_LE(used, sort_stack_limit);
            }
        }
    }
    std::printf("DrawQueue::sort took at most %zu bytes of stack (%s); limit %zu%s\n", deepest,
                deepest_case.c_str(), sort_stack_limit, sanitized ? ", not held here" : "");
}

/// A canvas of `count` elements, each the child of a random earlier one, then edited as `edit`
/// says: each takes another way of finding parents.
enum class LayoutEdit {
    as_created,
    one_retired,
    erased_and_retired,
    copies,
    reversed,
    all_retired
};

UiCanvas editedCanvas(std::size_t count, LayoutEdit edit) {
    UiCanvas canvas =
        UiCanvas::init(std::pmr::new_delete_resource(), Rect::fromSize(0, 0, 800, 600));
    std::mt19937_64 random(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t parent = i == 0 ? 0 : canvas.elements[random() % i].id;
        static_cast<void>(canvas.createChild(parent, "e").value());
    }
    auto& elements = canvas.elements;
    switch (edit) {
        case LayoutEdit::as_created:  // no index
            break;
        case LayoutEdit::one_retired:  // the index, nearly idle
            elements[count / 2].id = 0;
            break;
        case LayoutEdit::erased_and_retired: {  // the index, its lines bent
            std::size_t i = 0;
            std::erase_if(elements, [&i](const UiElement&) { return i++ % 10 == 5; });
            for (UiElement& element : elements) {
                element.id = random() % 3 == 0 ? 0 : element.id;
            }
            break;
        }
        case LayoutEdit::copies:  // the index's table about full
            for (std::size_t k = 0; k + 24 < detail::ParentIndex::outlier_capacity; ++k) {
                elements[random() % elements.size()].id = elements[random() % elements.size()].id;
            }
            break;
        case LayoutEdit::reversed:  // past the table: batched scans
            for (std::size_t i = 0, j = elements.size() - 1; i < j; ++i, --j) {
                std::swap(elements[i].id, elements[j].id);
            }
            break;
        case LayoutEdit::all_retired:
            for (UiElement& element : elements) {
                element.id = 0;
            }
            break;
    }
    return canvas;
}

TEST(StackUsage, LayoutPassOnEveryWayOfFindingParents) {
    const char* const names[] = {"as created",         "one id retired",
                                 "erased and retired", "copies up to the table's capacity",
                                 "ids reversed",       "every id retired"};
    std::size_t deepest = 0;
    std::string deepest_case;
    for (const std::size_t count : {std::size_t{3}, std::size_t{5000}, std::size_t{100'000}}) {
        for (int edit = 0; edit < 6; ++edit) {
            const std::string name = std::string(names[edit]) + ", " + std::to_string(count);
            SCOPED_TRACE(name);
            UiCanvas canvas = editedCanvas(count, static_cast<LayoutEdit>(edit));
            const std::size_t used =
                testing_support::runOnPaintedStack([&canvas] { canvas.updateLayout(); });
            if (used > deepest) {
                deepest = used;
                deepest_case = name;
            }
            if (!sanitized) {
                EXPECT_LE(used, layout_stack_limit);
            }
        }
    }
    std::printf("UiCanvas::updateLayout took at most %zu bytes of stack (%s); limit %zu%s\n",
                deepest, deepest_case.c_str(), layout_stack_limit,
                sanitized ? ", not held here" : "");
}

}  // namespace
}  // namespace orvo_ui
