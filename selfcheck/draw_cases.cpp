// Named cases of orvo_ui_draw.
#include <array>
#include <cstdint>

#include "checks.hpp"
#include "named_cases.hpp"
#include "orvo_ui_draw.hpp"

namespace orvo_ui::selfcheck::draw_cases {
namespace {

// Every field but the draw order is fixed, so the queue cases differ only in the value that sort
// uses.
DrawCommand unitLine(std::int32_t order) {
    return DrawCommand::drawLine(Vec2::zero(), Vec2::init(1, 1), 1, Color::white(), order);
}

}  // namespace

void colorLerp(LeakCheckingResource&) {
    // Halfway from black to white each colour channel is expected at 0.5, while alpha is expected
    // at 1.0.
    const Color mid = Color::lerp(Color::black(), Color::white(), 0.5f);
    // Float literals are needed because ORVO_ASSERT_WITHIN takes all three values as one
    // floating-point type.
    ORVO_ASSERT_WITHIN(mid.r, 0.5f, 1e-6f);
    ORVO_ASSERT_WITHIN(mid.g, 0.5f, 1e-6f);
    ORVO_ASSERT_WITHIN(mid.a, 1.0f, 1e-6f);
}

void colorTransparent(LeakCheckingResource&) {
    ORVO_ASSERT_WITHIN(Color::transparent().a, 0.0f, 1e-6f);
}

void drawCommandDrawQuad(LeakCheckingResource&) {
    const DrawCommand quad =
        DrawCommand::drawQuad(Vec2::init(10, 20), Vec2::init(100, 50), Color::white(), 1,
                              Vec2::init(0, 0), Vec2::init(1, 1), 0, BlendMode::alpha);
    ASSERT_EQ(quad.primitive_type, DrawPrimitiveType::quad);
    ORVO_ASSERT_WITHIN(quad.position.x, 10.0, 1e-10);
    ORVO_ASSERT_WITHIN(quad.size.x, 100.0, 1e-10);
}

void drawCommandDrawLine(LeakCheckingResource&) {
    const DrawCommand line =
        DrawCommand::drawLine(Vec2::init(0, 0), Vec2::init(100, 100), 2, Color::white(), 0);
    ASSERT_EQ(line.primitive_type, DrawPrimitiveType::line);
    ORVO_ASSERT_WITHIN(line.line_width, 2.0, 1e-10);
}

void drawQueuePushAndSort(LeakCheckingResource& allocator) {
    // The queue's destructor releases its storage on every early return of a failed check.
    DrawQueue queue = DrawQueue::init(&allocator);
    // The orders are pushed out of sequence, so sort has to reorder them; a push result without a
    // value is treated as out of memory.
    for (const std::int32_t order : {10, 0, 5}) {
        ASSERT_TRUE(queue.push(unitLine(order)).has_value()) << "OutOfMemory";
    }
    ASSERT_EQ(queue.len(), 3u);
    // After sorting, the commands are expected in ascending draw_order: 0, then 5, then 10.
    queue.sort();
    ASSERT_EQ(queue.commands[0].draw_order, 0);
    ASSERT_EQ(queue.commands[1].draw_order, 5);
    ASSERT_EQ(queue.commands[2].draw_order, 10);
    queue.deinit();
}

void drawQueueClear(LeakCheckingResource& allocator) {
    DrawQueue queue = DrawQueue::init(&allocator);
    ASSERT_TRUE(queue.push(unitLine(0)).has_value()) << "OutOfMemory";
    // The queue must still be deinitialised after clear, because the runner fails the case if any
    // block is still live.
    queue.clear();
    ASSERT_EQ(queue.len(), 0u);
    queue.deinit();
}

void roundToPixelIdentityAtScale1(LeakCheckingResource&) {
    // At scale 1 the whole number 5 is expected back unchanged.
    ORVO_ASSERT_WITHIN(roundToPixel(5, 1), 5.0, 1e-10);
}

void roundToPixelRoundsAtScale2(LeakCheckingResource&) {
    // 5.3 lies between the half-pixel steps 5.0 and 5.5 that scale 2 gives, and the expected
    // result is the nearer one, 5.5.
    ORVO_ASSERT_WITHIN(roundToPixel(5.3, 2), 5.5, 1e-10);
}

}  // namespace orvo_ui::selfcheck::draw_cases
