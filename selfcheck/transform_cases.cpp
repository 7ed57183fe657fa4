// Named cases of orvo_ui_transform.
#include <cmath>
#include <numbers>

#include "checks.hpp"
#include "named_cases.hpp"
#include "orvo_ui_transform.hpp"

namespace orvo_ui::selfcheck::transform_cases {
namespace {

// The 800 x 600 parent rect that every transform case lays out in.
constexpr Rect screen = Rect::fromSize(0, 0, 800, 600);

// A failed ASSERT here returns only from this helper; each caller makes this its last statement,
// so nothing runs after a failure.
void expectLocalRect(const UiTransform2d& transform, double left, double top, double width,
                     double height) {
    const Rect rect = transform.computeLocalRect(screen);
    ORVO_ASSERT_WITHIN(rect.left, left, 1e-10);
    ORVO_ASSERT_WITHIN(rect.top, top, 1e-10);
    ORVO_ASSERT_WITHIN(rect.width(), width, 1e-10);
    ORVO_ASSERT_WITHIN(rect.height(), height, 1e-10);
}

}  // namespace

void vec2Lerp(LeakCheckingResource&) {
    const Vec2 a = Vec2::init(0, 0);
    const Vec2 b = Vec2::init(10, 20);
    const Vec2 mid = Vec2::lerp(a, b, 0.5);
    ORVO_ASSERT_WITHIN(mid.x, 5.0, 1e-10);
    ORVO_ASSERT_WITHIN(mid.y, 10.0, 1e-10);
}

void rectWidthAndHeight(LeakCheckingResource&) {
    const Rect rect = Rect::fromSize(10, 20, 100, 200);
    ORVO_ASSERT_WITHIN(rect.width(), 100.0, 1e-10);
    ORVO_ASSERT_WITHIN(rect.height(), 200.0, 1e-10);
}

void anchorsStretchFillsParent(LeakCheckingResource&) {
    // Stretch anchors with zero offsets are expected to fill the whole parent.
    expectLocalRect(UiTransform2d::init(Anchors::stretch(), Offsets::zero()), 0, 0, 800, 600);
}

void anchorsCenterPositionsAtCenter(LeakCheckingResource&) {
    // A 100 x 50 rect centred in 800 x 600 has left (800 - 100) / 2 = 350 and top (600 - 50) / 2 =
    // 275.
    expectLocalRect(UiTransform2d::init(Anchors::center(), Offsets::fromSize(100, 50)), 350, 275,
                    100, 50);
}

void transformAnchorWithOffset(LeakCheckingResource&) {
    // All-zero anchors pin to the parent's top-left corner, so the offsets give left 10, top 20,
    // width 110 - 10 = 100 and height 70 - 20 = 50.
    UiTransform2d transform = UiTransform2d::init(
        Anchors{0, 0, 0, 0}, Offsets{.left = 10, .top = 20, .right = 110, .bottom = 70});
    transform.pivot = Pivot::topLeft();
    expectLocalRect(transform, 10, 20, 100, 50);
}

void transformRotationPreservesSize(LeakCheckingResource&) {
    UiTransform2d transform = UiTransform2d::init(Anchors::center(), Offsets::fromSize(100, 50));
    // A rotation of pi / 4 radians (45 degrees) turns the rect, but the length of its top edge
    // should stay 100.
    transform.rotation = std::numbers::pi / 4;
    const RectPoints points = transform.computeTransformedPoints(screen);
    // The distance between the two top corners is the top edge's length, whatever the angle.
    const double dx = points.top_right.x - points.top_left.x;
    const double dy = points.top_right.y - points.top_left.y;
    // The tolerance is looser here than the 1e-10 used elsewhere, because the rotated corners pass
    // through trigonometric rounding.
    ORVO_ASSERT_WITHIN(std::sqrt(dx * dx + dy * dy), 100.0, 1e-6);
}

void transformScaleStretches(LeakCheckingResource&) {
    UiTransform2d transform = UiTransform2d::init(Anchors::center(), Offsets::fromSize(100, 50));
    transform.scale = Vec2::init(2, 3);
    const RectPoints points = transform.computeTransformedPoints(screen);
    // An x scale of 2 is expected to stretch the 100-wide top edge to 200.
    ORVO_ASSERT_WITHIN(std::fabs(points.top_right.x - points.top_left.x), 200.0, 1e-6);
}

}  // namespace orvo_ui::selfcheck::transform_cases
