// Colours, draw commands, the draw queue and its sort, pixel snapping.
#include "std_stable_sort.hpp"  // first: see there

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "draw_sort_inputs.hpp"
#include "leak_checking_resource.hpp"
#include "orvo_ui_draw.hpp"
#include "test_support.hpp"

namespace orvo_ui {
namespace {

using selfcheck::LeakCheckingResource;
using testing_support::KeyFamily;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

void expectColor(Color actual, float r, float g, float b, float a) {
    EXPECT_SAME(actual.r, r);
    EXPECT_SAME(actual.g, g);
    EXPECT_SAME(actual.b, b);
    EXPECT_SAME(actual.a, a);
}

DrawCommand lineWithOrder(std::int32_t order, double width = 1) {
    return DrawCommand::drawLine(Vec2::zero(), Vec2::init(1, 1), width, Color::white(), order);
}

std::vector<std::int32_t> ordersOf(const DrawQueue& queue) {
    std::vector<std::int32_t> orders;
    for (const DrawCommand& command : queue.commands) {
        orders.push_back(command.draw_order);
    }
    return orders;
}

std::vector<double> widthsOf(const DrawQueue& queue) {
    std::vector<double> widths;
    for (const DrawCommand& command : queue.commands) {
        widths.push_back(command.line_width);
    }
    return widths;
}

// --- Colours ---------------------------------------------------------------------------------

TEST(Color, PresetsAreExact) {
    expectColor(Color::white(), 1, 1, 1, 1);
    expectColor(Color::black(), 0, 0, 0, 1);
    expectColor(Color::transparent(), 0, 0, 0, 0);
}

TEST(Color, LerpInterpolatesAlphaAndExtrapolates) {
    expectColor(Color::lerp(Color::black(), Color::white(), 0.5f), 0.5f, 0.5f, 0.5f, 1);
    expectColor(Color::lerp(Color::black(), Color::white(), 2), 2, 2, 2, 1);
    expectColor(Color::lerp(Color::black(), Color::white(), -1), -1, -1, -1, 1);
    expectColor(Color::lerp(Color::transparent(), Color::white(), 0.5f), 0.5f, 0.5f, 0.5f, 0.5f);
    expectColor(Color::lerp(Color::white(), Color::transparent(), 0.25f), 0.75f, 0.75f, 0.75f,
                0.75f);
}

TEST(Color, LerpAtOneIsAPlusBMinusAInFloat) {
    // 1e-8f - 1.0f rounds to -1.0f in 32 bits, so the end value is lost: 0, not 1e-8.
    const Color from{1.0f, 0.25f, 1.0f, 1.0f};
    const Color to{1e-8f, 0.75f, 1e-8f, 1.0f};
    expectColor(Color::lerp(from, to, 1), 0, 0.75f, 0, 1);
    expectColor(Color::lerp(from, to, 0), 1.0f, 0.25f, 1.0f, 1.0f);
}

TEST(Color, NanPropagates) {
    expectColor(Color::lerp(Color::white(), Color::white(), nanf), nanf, nanf, nanf, nanf);
    expectColor(Color::lerp(Color::black(), Color{nanf, 1, 1, 1}, 0.5f), nanf, 0.5f, 0.5f, 1);
    constexpr float inff = std::numeric_limits<float>::infinity();
    // inf - inf is NaN, even at t = 0.
    expectColor(Color::lerp(Color{inff, 0, 0, 0}, Color{inff, 0, 0, 0}, 0), nanf, 0, 0, 0);
}

// --- Draw commands ---------------------------------------------------------------------------

void expectFixedFields(const DrawCommand& command) {
    EXPECT_SAME(command.clip_rect, Rect::init(-1e10, -1e10, 1e10, 1e10));
    EXPECT_EQ(command.text_ptr, nullptr);
    EXPECT_EQ(command.text_len, 0u);
    EXPECT_SAME(command.font_size, 16.0);
    EXPECT_SAME(command.slice_left, 0.0);
    EXPECT_SAME(command.slice_top, 0.0);
    EXPECT_SAME(command.slice_right, 0.0);
    EXPECT_SAME(command.slice_bottom, 0.0);
}

TEST(DrawCommand, QuadStoresEveryArgumentAsGiven) {
    const DrawCommand quad = DrawCommand::drawQuad(
        Vec2::init(10, 20), Vec2::init(-100, -50), Color{2.0f, -0.5f, 0, 1}, 7,
        Vec2::init(0.9, 0.8), Vec2::init(0.1, 0.2), -3, BlendMode::premultiplied);
    EXPECT_EQ(quad.primitive_type, DrawPrimitiveType::quad);
    EXPECT_EQ(quad.draw_order, -3);
    EXPECT_EQ(quad.blend_mode, BlendMode::premultiplied);
    EXPECT_SAME(quad.position, Vec2::init(10, 20));
    EXPECT_SAME(quad.size, Vec2::init(-100, -50));
    expectColor(quad.color, 2.0f, -0.5f, 0, 1);
    EXPECT_EQ(quad.texture_id, 7u);
    EXPECT_SAME(quad.uv_min, Vec2::init(0.9, 0.8));
    EXPECT_SAME(quad.uv_max, Vec2::init(0.1, 0.2));
    EXPECT_SAME(quad.line_start, Vec2::zero());
    EXPECT_SAME(quad.line_end, Vec2::zero());
    EXPECT_SAME(quad.line_width, 1.0);
    expectFixedFields(quad);

    const DrawCommand odd =
        DrawCommand::drawQuad(Vec2::init(nan, -inf), Vec2::zero(), Color::black(), 0, Vec2::zero(),
                              Vec2::zero(), int32_min, BlendMode::additive);
    EXPECT_SAME(odd.position, Vec2::init(nan, -inf));
    EXPECT_EQ(odd.draw_order, int32_min);
    EXPECT_EQ(odd.blend_mode, BlendMode::additive);
}

TEST(DrawCommand, LineFillsItsFixedFields) {
    const DrawCommand line =
        DrawCommand::drawLine(Vec2::init(10, 20), Vec2::init(110, 70), 3, Color::black(), 4);
    EXPECT_EQ(line.primitive_type, DrawPrimitiveType::line);
    EXPECT_EQ(line.draw_order, 4);
    EXPECT_EQ(line.blend_mode, BlendMode::alpha);
    EXPECT_SAME(line.position, Vec2::init(10, 20));
    EXPECT_SAME(line.size, Vec2::zero());
    expectColor(line.color, 0, 0, 0, 1);
    EXPECT_EQ(line.texture_id, 0u);
    EXPECT_SAME(line.uv_min, Vec2::zero());
    EXPECT_SAME(line.uv_max, Vec2::init(1, 1));
    EXPECT_SAME(line.line_start, Vec2::init(10, 20));
    EXPECT_SAME(line.line_end, Vec2::init(110, 70));
    EXPECT_SAME(line.line_width, 3.0);
    expectFixedFields(line);

    for (const double width : {0.0, -2.0, nan}) {
        const DrawCommand point =
            DrawCommand::drawLine(Vec2::init(5, 5), Vec2::init(5, 5), width, Color::white(), 0);
        EXPECT_SAME(point.line_width, width);
        EXPECT_SAME(point.line_start, point.line_end);
        EXPECT_SAME(point.size, Vec2::zero());
    }
}

// --- Draw queue ------------------------------------------------------------------------------

TEST(DrawQueue, NewQueueHoldsNoStorage) {
    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);
    EXPECT_EQ(queue.allocator.resource(), &resource);
    EXPECT_EQ(queue.commands.get_allocator().resource(), &resource);
    EXPECT_EQ(queue.len(), 0u);
    queue.sort();
    queue.clear();
    EXPECT_EQ(queue.len(), 0u);
    queue.deinit();
    EXPECT_EQ(resource.allocationCount(), 0u);
}

TEST(DrawQueue, SortOrdersByDrawOrderKeepingPushOrderOfTies) {
    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);
    // Widths name the push position.
    const std::pair<std::int32_t, double> pushed[] = {
        {1, 0}, {0, 1}, {1, 2}, {-1, 3}, {int32_max, 4}, {int32_min, 5}, {0, 6}, {1, 7}};
    for (const auto& [order, width] : pushed) {
        ASSERT_TRUE(queue.push(lineWithOrder(order, width)));
    }
    queue.sort();
    EXPECT_EQ(ordersOf(queue),
              (std::vector<std::int32_t>{int32_min, -1, 0, 0, 1, 1, 1, int32_max}));
    EXPECT_EQ(widthsOf(queue), (std::vector<double>{5, 3, 1, 6, 0, 2, 7, 4}));

    queue.sort();  // sorted already: nothing moves
    EXPECT_EQ(widthsOf(queue), (std::vector<double>{5, 3, 1, 6, 0, 2, 7, 4}));

    queue.clear();
    ASSERT_TRUE(queue.push(lineWithOrder(42, 9)));
    queue.sort();
    EXPECT_EQ(ordersOf(queue), (std::vector<std::int32_t>{42}));
    EXPECT_EQ(widthsOf(queue), (std::vector<double>{9}));
}

TEST(DrawQueue, ClearKeepsStorageAndDeinitGivesItBack) {
    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.push(lineWithOrder(i)));
    }
    const std::uint64_t allocations = resource.allocationCount();
    const DrawCommand* const storage = queue.commands.data();
    queue.clear();
    EXPECT_EQ(queue.len(), 0u);
    EXPECT_EQ(resource.liveBlocks(), 1u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.push(lineWithOrder(-i)));
    }
    EXPECT_EQ(resource.allocationCount(), allocations);
    EXPECT_EQ(queue.commands.data(), storage);
    EXPECT_EQ(queue.len(), 100u);

    queue.deinit();
    EXPECT_EQ(resource.liveBlocks(), 0u);
    EXPECT_EQ(queue.len(), 0u);
    EXPECT_EQ(queue.commands.capacity(), 0u);
}

TEST(DrawQueue, FailedPushLeavesTheQueueAsItWas) {
    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);

    resource.failAllocation(0);
    const auto first = queue.push(lineWithOrder(1));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), Error::OutOfMemory);
    EXPECT_EQ(queue.len(), 0u);
    EXPECT_EQ(resource.liveBlocks(), 0u);

    resource.failAllocation(LeakCheckingResource::no_failure);
    while (queue.len() < 5 || queue.len() < queue.commands.capacity()) {
        ASSERT_TRUE(queue.push(lineWithOrder(static_cast<std::int32_t>(queue.len()))));
    }
    const std::vector<std::int32_t> orders = ordersOf(queue);
    const DrawCommand* const storage = queue.commands.data();
    const std::size_t capacity = queue.commands.capacity();

    resource.failAllocation(resource.allocationCount());
    const auto full = queue.push(lineWithOrder(-7));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), Error::OutOfMemory);
    EXPECT_EQ(queue.len(), orders.size());
    EXPECT_EQ(ordersOf(queue), orders);
    EXPECT_EQ(queue.commands.data(), storage);
    EXPECT_EQ(queue.commands.capacity(), capacity);
    EXPECT_EQ(resource.liveBlocks(), 1u);

    resource.failAllocation(LeakCheckingResource::no_failure);
    ASSERT_TRUE(queue.push(lineWithOrder(-7)));  // the queue still works afterwards
    EXPECT_EQ(queue.commands.back().draw_order, -7);
}

TEST(DrawQueue, PushStoresAnIndependentCopy) {
    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);
    DrawCommand command = lineWithOrder(3, 2);
    ASSERT_TRUE(queue.push(command));
    command.draw_order = 99;
    command.line_width = 50;
    EXPECT_EQ(queue.commands[0].draw_order, 3);
    EXPECT_SAME(queue.commands[0].line_width, 2.0);

    // Pushing an element of the queue itself survives the growth that moves it.
    while (queue.len() < queue.commands.capacity()) {
        ASSERT_TRUE(queue.push(lineWithOrder(0)));
    }
    ASSERT_TRUE(queue.push(queue.commands[0]));
    EXPECT_EQ(queue.commands.back().draw_order, 3);
    EXPECT_SAME(queue.commands.back().line_width, 2.0);
}

TEST(DrawQueue, MoveHandsOverStorageAndAllocator) {
    LeakCheckingResource first_resource;
    LeakCheckingResource second_resource;
    DrawQueue source = DrawQueue::init(&first_resource);
    ASSERT_TRUE(source.push(lineWithOrder(1)));
    DrawQueue moved(std::move(source));
    EXPECT_EQ(moved.len(), 1u);

    DrawQueue target = DrawQueue::init(&second_resource);
    ASSERT_TRUE(target.push(lineWithOrder(2)));
    const std::uint64_t allocations = first_resource.allocationCount();
    target = std::move(moved);
    EXPECT_EQ(second_resource.liveBlocks(), 0u);  // the target's own storage went back
    EXPECT_EQ(first_resource.allocationCount(), allocations);
    EXPECT_EQ(target.allocator.resource(), &first_resource);
    EXPECT_EQ(target.commands.get_allocator().resource(), &first_resource);
    EXPECT_EQ(ordersOf(target), std::vector<std::int32_t>{1});
    target.deinit();
    EXPECT_EQ(first_resource.liveBlocks(), 0u);
}

// --- The sort against std::stable_sort -------------------------------------------------------

class DrawQueueSortMatchesStableSort
    : public testing::TestWithParam<std::tuple<KeyFamily, std::size_t>> {};

TEST_P(DrawQueueSortMatchesStableSort, WithoutAllocating) {
    const auto [family, count] = GetParam();
    const std::vector<DrawCommand> input =
        testing_support::makeCommands(testing_support::makeKeys(family, count));
    std::vector<DrawCommand> expected = input;
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return DrawQueue::SortContext::lessThan({}, a, b);
    });

    LeakCheckingResource resource;
    DrawQueue queue = DrawQueue::init(&resource);
    queue.commands.assign(input.begin(), input.end());
    const std::uint64_t allocations = resource.allocationCount();
    queue.sort();
    EXPECT_EQ(resource.allocationCount(), allocations);

    ASSERT_EQ(queue.len(), count);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const DrawCommand& got = queue.commands[i];
        if (got.draw_order != expected[i].draw_order ||
            testing_support::pushIndexOf(got) != testing_support::pushIndexOf(expected[i])) {
            if (++mismatches <= 3) {
                ADD_FAILURE() << "position " << i << ": got order " << got.draw_order
                              << " from push " << testing_support::pushIndexOf(got)
                              << ", expected order " << expected[i].draw_order << " from push "
                              << testing_support::pushIndexOf(expected[i]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

constexpr KeyFamily all_families[] = {
    KeyFamily::random,        KeyFamily::sorted,
    KeyFamily::reversed,      KeyFamily::strictly_descending,
    KeyFamily::eight_layers,  KeyFamily::extremes,
    KeyFamily::nearly_sorted, KeyFamily::interleaved_halves,
};

std::string sortCaseName(const testing::TestParamInfo<std::tuple<KeyFamily, std::size_t>>& info) {
    return testing_support::familyName(std::get<0>(info.param)) + "_" +
           std::to_string(std::get<1>(info.param));
}

// Sizes around the block length (512), merges that fit the scratch, the plan and neither.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawQueueSortMatchesStableSort,
                         testing::Combine(testing::ValuesIn(all_families),
                                          testing::Values<std::size_t>(0, 1, 2, 3, 7, 17, 18, 100,
                                                                       511, 512, 513, 1000, 1531,
                                                                       4096, 10000, 40000)),
                         sortCaseName);
INSTANTIATE_TEST_SUITE_P(Largest, DrawQueueSortMatchesStableSort,
                         testing::Combine(testing::Values(KeyFamily::random,
                                                          KeyFamily::eight_layers,
                                                          KeyFamily::nearly_sorted),
                                          testing::Values<std::size_t>(100000)),
                         sortCaseName);

TEST(DrawQueueSort, EveryShortSequenceOfThreeKeys) {
    // Every key sequence over {0, 1, 2} up to length 8: ties, runs and descents in all positions.
    std::vector<DrawCommand> commands;
    for (std::size_t length = 0; length <= 8; ++length) {
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < length; ++i) {
            combinations *= 3;
        }
        for (std::size_t code = 0; code < combinations; ++code) {
            std::vector<std::int32_t> keys;
            for (std::size_t rest = code, i = 0; i < length; ++i, rest /= 3) {
                keys.push_back(static_cast<std::int32_t>(rest % 3));
            }
            DrawQueue queue = DrawQueue::init(std::pmr::new_delete_resource());
            for (const DrawCommand& command : testing_support::makeCommands(keys)) {
                ASSERT_TRUE(queue.push(command));
            }
            queue.sort();
            for (std::size_t i = 1; i < length; ++i) {
                const DrawCommand& a = queue.commands[i - 1];
                const DrawCommand& b = queue.commands[i];
                ASSERT_TRUE(a.draw_order < b.draw_order ||
                            (a.draw_order == b.draw_order &&
                             testing_support::pushIndexOf(a) < testing_support::pushIndexOf(b)))
                    << "keys code " << code << " of length " << length << " at " << i;
            }
        }
    }
}

// --- Pixel snapping --------------------------------------------------------------------------

TEST(RoundToPixel, Table) {
    struct Row {
        double coord;
        double scale;
        double expected;
    };
    const Row rows[] = {
        {5, 1, 5},
        {5.3, 2, 5.5},
        {2.5, 1, 3},
        {-2.5, 1, -3},
        {0.49999999999999994, 1, 0},
        {2.25, 2, 2.5},
        {-0.4, 1, -0.0},
        {5.3, -2, 5.5},
        {3.7, 0.5, 4},
        {5, 0, nan},
        {0, 0, nan},
        {nan, 1, nan},
        {1, nan, nan},
        {1, inf, nan},
        {inf, 2, inf},
        {-inf, 0.5, -inf},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "coord " << row.coord << ", scale " << row.scale);
        EXPECT_SAME(roundToPixel(row.coord, row.scale), row.expected);
    }
    EXPECT_TRUE(std::signbit(roundToPixel(-0.4, 1)));
    EXPECT_EQ(roundToPixel(-0.4, 1), 0.0);
}

}  // namespace
}  // namespace orvo_ui
