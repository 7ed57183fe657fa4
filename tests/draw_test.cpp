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
#include "orvo_ui_draw_sort.hpp"
#include "same_command.hpp"
#include "same_value.hpp"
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

/// Sorts `input` in a queue and expects std::stable_sort's result, field by field; also that the
/// sort allocated nothing.
void expectSortsLikeStableSort(const std::vector<DrawCommand>& input) {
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

    ASSERT_EQ(queue.len(), input.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const DrawCommand& got = queue.commands[i];
        if (!testing_support::sameCommand(got, expected[i], [](auto x, auto y) {
                return testing_support::sameValue(x, y);
            })) {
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

class DrawQueueSortMatchesStableSort
    : public testing::TestWithParam<std::tuple<KeyFamily, std::size_t>> {};

TEST_P(DrawQueueSortMatchesStableSort, WithoutAllocating) {
    const auto [family, count] = GetParam();
    expectSortsLikeStableSort(
        testing_support::makeCommands(testing_support::makeKeys(family, count)));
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

constexpr std::size_t block_len = detail::sort_block_len;
constexpr std::size_t plan_capacity = detail::sort_plan_capacity;
constexpr std::size_t buffer_records = detail::sort_buffer_records;

// Sizes around one block and two, merges that fit the scratch, the plan and neither.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawQueueSortMatchesStableSort,
                         testing::Combine(testing::ValuesIn(all_families),
                                          testing::Values<std::size_t>(
                                              0, 1, 2, 3, 7, 17, 18, 100, 1000, block_len - 1,
                                              block_len, block_len + 1, 2 * block_len,
                                              2 * block_len + 1, 4 * block_len + 3, 10000, 40000)),
                         sortCaseName);
INSTANTIATE_TEST_SUITE_P(
    Largest, DrawQueueSortMatchesStableSort,
    testing::Combine(testing::Values(KeyFamily::random, KeyFamily::eight_layers,
                                     KeyFamily::reversed, KeyFamily::nearly_sorted),
                     testing::Values<std::size_t>(2 * plan_capacity + 5)),
    sortCaseName);

// Two ascending halves of equal length, so that the last step is one merge of exactly the runs
// given; the records already in place at either end drop out of it first. Every half is longer
// than a block, and ties between the halves are frequent.
struct MergeCase {
    const char* name;
    std::size_t half;
    std::int32_t (*left)(std::size_t i, std::size_t half);
    std::int32_t (*right)(std::size_t j, std::size_t half);
};

std::int32_t index(std::size_t i) {
    return static_cast<std::int32_t>(i);
}

/// The left half's last `count` keys above every right key but the last `mid` ones, the rest
/// below them all.
template <std::size_t count>
std::int32_t highTail(std::size_t i, std::size_t h) {
    return i + count < h ? index(i) - 3 * index(h) : index(h + i);
}
/// The right half's first `count` keys in [0, count), the rest above every left key.
template <std::size_t count>
std::int32_t lowHead(std::size_t j, std::size_t h) {
    return j < count ? index(j) : 4 * index(h) + index(j);
}
/// The right half's first `count` keys spread over a left half of 0, 1, 2, ..., the rest above.
template <std::size_t count>
std::int32_t spreadHead(std::size_t j, std::size_t h) {
    return j < count ? index(j * 2) : index(h + j);
}
/// The left half's last `count` keys spread over a right half of 0, 1, 2, ..., the rest below.
template <std::size_t count>
std::int32_t spreadTail(std::size_t i, std::size_t h) {
    return i + count < h ? index(i) - index(h) : index((i + count - h) * 2 + 2);
}
/// Runs that overlap in `count` records each way: the left half's last `count` keys spread over
/// the right half's body, the right half's first `count` keys over the left half's body (with
/// ties both ways). Pair with sparseHead of the same count.
template <std::size_t count>
std::int32_t sparseTail(std::size_t i, std::size_t h) {
    return i + count < h ? index(2 * i) : index(2 * (h + (i + count - h) * (h / count)));
}
template <std::size_t count>
std::int32_t sparseHead(std::size_t j, std::size_t h) {
    return j < count ? index(2 * j * (h / count)) : index(2 * (h + j));
}
std::int32_t ascending(std::size_t i, std::size_t /*half*/) {
    return index(i);
}

constexpr std::size_t s = buffer_records;

const MergeCase merge_cases[] = {
    // Every position alternates: the plan holds the whole merge, just not, or half of it.
    {"interleaved_at_plan_capacity", plan_capacity / 2 + 1, ascending, ascending},
    {"interleaved_past_plan_capacity", plan_capacity / 2 + 2, ascending, ascending},
    {"split_interleaved", plan_capacity + 3, ascending, ascending},
    // Too long for the plan with the right side the longer one: split at the right's middle.
    {"split_longer_right", plan_capacity,
     [](std::size_t i, std::size_t h) {
         return i < h / 2 ? index(i) - 3 * index(h) : index(i - h / 2) * 2 + 1;
     },
     ascending},
    // Too long for the plan, the runs overlapping in a few hundred records at the cut only.
    {"split_barely_overlapping", plan_capacity,
     [](std::size_t i, std::size_t h) {
         return i + 100 < h ? index(i) : index(h) + 3 * index(i + 100 - h);
     },
     [](std::size_t j, std::size_t h) {
         return j < 100 ? index(j * (h / 100)) : index(h) + index(j);
     }},
    // One side just short enough for the scratch, or one record longer.
    {"short_right_through_scratch", block_len, ascending, spreadHead<s>},
    {"short_right_past_scratch", block_len, ascending, spreadHead<s + 1>},
    {"short_left_through_scratch", block_len, spreadTail<s>, ascending},
    {"short_left_past_scratch", block_len, spreadTail<s + 1>, ascending},
    // One side short enough to be cut at its middle into halves that fit the scratch, or longer.
    {"short_right_cut_at_its_middle", block_len, ascending, spreadHead<2 * s>},
    {"short_right_past_cut", block_len, ascending, spreadHead<2 * s + 1>},
    {"short_left_cut_at_its_middle", block_len, spreadTail<2 * s>, ascending},
    {"short_left_past_cut", block_len, spreadTail<2 * s + 1>, ascending},
    // Runs overlapping in a few records each way (nearly sorted): cut at the overlap, whose
    // smaller merges go through the scratch, are cut again or take the plan; or overlapping in
    // too many for that cut, and merged by the plan.
    {"sparse_overlap_through_scratch", block_len, sparseTail<s>, sparseHead<s>},
    {"sparse_overlap_cut_again", block_len, sparseTail<2 * s>, sparseHead<2 * s>},
    {"sparse_overlap_by_plan", block_len, sparseTail<block_len / 8>, sparseHead<block_len / 8>},
    {"dense_overlap_by_plan", block_len, sparseTail<block_len / 3>, sparseHead<block_len / 3>},
    {"sparse_overlap_split", plan_capacity, sparseTail<s + 3>, sparseHead<s + 3>},
    // Every remaining right record belongs before every remaining left one: a rotation, through
    // the scratch when a side fits it, else along cycles (one, or as many as a side is long).
    {"rotation_short_left", block_len, highTail<s>, lowHead<3 * s>},
    {"rotation_short_right", block_len, highTail<3 * s>, lowHead<s>},
    {"rotation_one_cycle", block_len, highTail<4 * s + 2>, lowHead<4 * s - 5>},
    {"rotation_equal_sides", block_len, highTail<4 * s>, lowHead<4 * s>},
    {"rotation_whole_halves", plan_capacity,
     [](std::size_t i, std::size_t h) { return index(h + i); }, ascending},
    // The last right key equals the first left one: a tie, so a merge and not a rotation.
    {"rotation_but_a_tie", block_len, [](std::size_t i, std::size_t h) { return index(h - 1 + i); },
     ascending},
};

TEST(DrawQueueSort, MergesOfTwoRunsLikeStableSort) {
    for (const MergeCase& merge : merge_cases) {
        SCOPED_TRACE(merge.name);
        std::vector<std::int32_t> keys;
        for (std::size_t i = 0; i < merge.half; ++i) {
            keys.push_back(merge.left(i, merge.half));
        }
        for (std::size_t j = 0; j < merge.half; ++j) {
            keys.push_back(merge.right(j, merge.half));
        }
        ASSERT_TRUE(std::is_sorted(keys.begin(), keys.begin() + index(merge.half)));
        ASSERT_TRUE(std::is_sorted(keys.begin() + index(merge.half), keys.end()));
        expectSortsLikeStableSort(testing_support::makeCommands(keys));
    }
}

TEST(DrawQueueSort, NonAscendingRunsReverseStably) {
    // Descending with runs of ties, from the first key or after equal leading keys, spanning the
    // queue or followed by more commands.
    const std::vector<std::vector<std::int32_t>> cases = {
        {5, 5, 5, 3, 3, 1},
        {5, 3, 3, 3, 1, 1},
        {2, 2, 1, 0, 0, 7, 1, 7},
        {9, 9, 9, 9},
    };
    for (const std::vector<std::int32_t>& keys : cases) {
        expectSortsLikeStableSort(testing_support::makeCommands(keys));
    }
    for (const std::size_t count : {block_len - 1, block_len + 1, plan_capacity + 3}) {
        std::vector<std::int32_t> keys = testing_support::makeKeys(KeyFamily::reversed, count);
        expectSortsLikeStableSort(testing_support::makeCommands(keys));
        keys.push_back(0);  // a leading run that ends one short of the queue
        keys.push_back(-2000);
        expectSortsLikeStableSort(testing_support::makeCommands(keys));
    }
}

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
