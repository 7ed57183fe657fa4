// Exact results of the geometry helpers, the layout rule and the corner points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "orvo_ui_transform.hpp"
#include "test_support.hpp"

namespace orvo_ui {
namespace {

// Quiet NaN and infinity feed the edge-case rows. Exact comparisons that may involve NaN go
// through EXPECT_SAME, which is NaN-aware, rather than through ==.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// Steps value down by one representable double per iteration, toward negative infinity. For
// example, ulpsBelow(0.1, 2) is the second double below 0.1. A count of zero or less returns value
// unchanged.
double ulpsBelow(double value, int count) {
    for (int i = 0; i < count; ++i) {
        value = std::nextafter(value, -inf);
    }
    return value;
}

// t is not clamped to 0..1, so t = 2 gives a + 2 * (b - a) = (20, 40) and t = -1 mirrors it to
// (-10, -20).
TEST(Vec2Lerp, ExtrapolatesWithoutClamping) {
    const Vec2 a = Vec2::init(0, 0);
    const Vec2 b = Vec2::init(10, 20);
    EXPECT_SAME(Vec2::lerp(a, b, 2), Vec2::init(20, 40));
    EXPECT_SAME(Vec2::lerp(a, b, -1), Vec2::init(-10, -20));
    EXPECT_SAME(Vec2::lerp(a, b, 0), a);
}

TEST(Vec2Lerp, AtOneGivesAPlusBMinusA) {
    const double x = Vec2::lerp(Vec2::init(0.7, 0), Vec2::init(0.1, 0), 1).x;
    EXPECT_NE(x, 0.1);
    EXPECT_SAME(x, ulpsBelow(0.1, 2));
}

// A NaN in b.x leaves y alone, and y is 0 + 20 * 0.5 = 10. A NaN t reaches both components.
TEST(Vec2Lerp, NanStaysInItsComponent) {
    EXPECT_SAME(Vec2::lerp(Vec2::zero(), Vec2::init(nan, 20), 0.5), Vec2::init(nan, 10));
    EXPECT_SAME(Vec2::lerp(Vec2::zero(), Vec2::init(10, 20), nan), Vec2::init(nan, nan));
}

// Inverted edges give negative sizes instead of being swapped, and NaN edges propagate. fromSize
// takes left, top, width and height, so (10, 20, 100, 50) ends at (110, 70).
TEST(GeometryHelpers, BuildAndMeasureWithoutNormalising) {
    EXPECT_SAME(Rect::init(10, 0, 0, 0).width(), -10.0);
    EXPECT_SAME(Rect::init(0, 20, 0, 5).height(), -15.0);
    EXPECT_SAME(Rect::init(0, 0, 0, 0).width(), 0.0);
    EXPECT_SAME(Rect::init(nan, 0, 1, 0).width(), nan);
    EXPECT_SAME(Rect::fromSize(10, 20, 100, 50), Rect::init(10, 20, 110, 70));

    // Offsets::fromSize centres the box on its anchor point, putting half the width and height on
    // each side.
    const Offsets box = Offsets::fromSize(100, 50);
    // The extra parentheses keep the commas inside the braces from splitting the macro arguments.
    EXPECT_EQ((std::array{box.left, box.top, box.right, box.bottom}),
              (std::array{-50.0, -25.0, 50.0, 25.0}));
    const Anchors stretch = Anchors::stretch();
    EXPECT_EQ((std::array{stretch.left, stretch.top, stretch.right, stretch.bottom}),
              (std::array{0.0, 0.0, 1.0, 1.0}));
    const Anchors center = Anchors::center();
    EXPECT_EQ((std::array{center.left, center.top, center.right, center.bottom}),
              (std::array{0.5, 0.5, 0.5, 0.5}));
    const Anchors none = Anchors::default_();
    EXPECT_EQ((std::array{none.left, none.top, none.right, none.bottom}),
              (std::array{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(Pivot::topLeft().x, 0.0);
    EXPECT_EQ(Pivot::topLeft().y, 0.0);

    // The helpers are constant expressions.
    static_assert(Rect::fromSize(1, 2, 3, 4).height() == 4.0);
    // static_assert only compiles if both helpers can run at compile time.
    static_assert(Vec2::lerp(Vec2::zero(), Vec2::init(2, 4), 0.5).y == 2.0);
}

// The default transform's local rectangle collapses to the parent's top-left corner, here (1, 2).
// That is what zero anchors and zero offsets give.
TEST(UiTransform2d, ConstructorsSetEveryField) {
    const UiTransform2d transform = UiTransform2d::initDefault();
    EXPECT_SAME(transform.computeLocalRect(Rect::init(1, 2, 3, 4)), Rect::init(1, 2, 1, 2));
    EXPECT_EQ(transform.pivot.x, 0.0);
    EXPECT_EQ(transform.pivot.y, 0.0);
    EXPECT_EQ(transform.rotation, 0.0);
    EXPECT_SAME(transform.scale, Vec2::init(1, 1));
    EXPECT_EQ(transform.scale_to_device, ScaleToDeviceMode::none);

    // init sets only anchors and offsets. The checks below confirm that rotation, scale and the
    // device mode still get their defaults.
    const UiTransform2d given =
        UiTransform2d::init(Anchors{0.1, 0.2, 0.3, 0.4}, Offsets{1, 2, 3, 4});
    EXPECT_EQ(given.anchors.left, 0.1);
    EXPECT_EQ(given.anchors.bottom, 0.4);
    EXPECT_EQ(given.offsets.top, 2.0);
    EXPECT_EQ(given.offsets.right, 3.0);
    EXPECT_EQ(given.rotation, 0.0);
    EXPECT_SAME(given.scale, Vec2::init(1, 1));
    EXPECT_EQ(given.scale_to_device, ScaleToDeviceMode::none);
}

// One case of the layout rule. what names the case in the failure message.
struct LocalRectRow {
    const char* what;
    Anchors anchors;
    Offsets offsets;
    Rect parent;
    Rect expected;
};

// At 2^53, adjacent doubles are 2 apart. In the left-to-right row, left is 2^53 + 0.5 * 2 + 1.
// Adding 1 to 2^53 rounds back to 2^53, and so does adding the next 1. Summing 1 + 1 first would
// give 2^53 + 2 instead.
constexpr double two53 = 9007199254740992.0;  // 2^53

// clang-format off: one case per row, the expected rectangle last.
const LocalRectRow local_rect_rows[] = {
    {"stretch fills the parent", {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 800, 600}, {0, 0, 800, 600}},
    {"centred box", {0.5, 0.5, 0.5, 0.5}, {-50, -25, 50, 25}, {0, 0, 800, 600},
     {350, 275, 450, 325}},
    {"offsets only", {0, 0, 0, 0}, {10, 20, 110, 70}, {0, 0, 800, 600}, {10, 20, 110, 70}},
    {"default transform", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 800, 600}, {0, 0, 0, 0}},
    {"default in an offset parent", {0, 0, 0, 0}, {0, 0, 0, 0}, {100, 50, 300, 250},
     {100, 50, 100, 50}},
    {"fractional anchors", {0.25, 0.5, 0.75, 1}, {1, 2, 3, 4}, {100, 50, 300, 250},
     {151, 152, 253, 254}},
    {"anchors outside 0 to 1", {-0.5, 0, 1.5, 1}, {0, 0, 0, 0}, {0, 0, 200, 100},
     {-100, 0, 300, 100}},
    {"crossing offsets", {0, 0, 0, 0}, {100, 0, 50, 0}, {0, 0, 800, 600}, {100, 0, 50, 0}},
    {"inverted parent", {0, 0, 1, 1}, {0, 0, 0, 0}, {800, 0, 0, 600}, {800, 0, 0, 600}},
    {"zero-size parent", {0.5, 0.5, 0.5, 0.5}, {-50, -25, 50, 25}, {10, 20, 10, 20},
     {-40, -5, 60, 45}},
    {"sums run left to right", {0.5, 0, 0.5, 0}, {1, 0, 1, 0}, {two53, 0, two53 + 2, 1},
     {two53, 0, two53, 0}},
    {"no fused multiply-add", {0.1, 0, 0.1, 0}, {0, 0, 0, 0}, {-0.3, 0, 2.7, 1},
     {0x1p-54, 0, 0x1p-54, 0}},
    {"infinite width, default", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, inf, 600}, {nan, 0, nan, 0}},
    {"infinite width, stretch", {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, inf, 600},
     {nan, 0, inf, 600}},
    {"NaN parent left", {0, 0, 1, 1}, {0, 0, 0, 0}, {nan, 0, 10, 10}, {nan, 0, nan, 10}},
    {"NaN parent right", {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, nan, 10}, {nan, 0, nan, 10}},
    {"NaN parent bottom", {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 10, nan}, {0, nan, 10, nan}},
    {"NaN anchor", {0, nan, 1, 1}, {0, 0, 0, 0}, {0, 0, 10, 10}, {0, nan, 10, 10}},
    {"NaN offset", {0, 0, 1, 1}, {0, 0, nan, 0}, {0, 0, 10, 10}, {0, 0, nan, 10}},
};
// clang-format on

TEST(UiTransform2d, ComputeLocalRectTable) {
    // The rows imply left = parent.left + anchors.left * (parent.right - parent.left) +
    // offsets.left, and likewise for the other edges. For the fractional row: 100 + 0.25 * 200 + 1
    // = 151. An infinite width with a zero anchor gives 0 * inf = NaN. The no-fused-multiply-add
    // row expects the product to be rounded before the addition.
    for (const LocalRectRow& row : local_rect_rows) {
        const UiTransform2d transform = UiTransform2d::init(row.anchors, row.offsets);
        EXPECT_SAME(transform.computeLocalRect(row.parent), row.expected) << row.what;
    }
}

// Stretch does not copy parent.right. The right edge is built as 16.1 + 1 * (100.2 - 16.1), which
// rounds to one double below 100.2.
TEST(UiTransform2d, RightEdgeIsLeftPlusWidth) {
    const Rect rect = UiTransform2d::init(Anchors::stretch(), Offsets::zero())
                          .computeLocalRect(Rect::init(16.1, 0, 100.2, 600));
    EXPECT_NE(rect.right, 100.2);
    EXPECT_SAME(rect.right, ulpsBelow(100.2, 1));
}

// Even a NaN scale and a projective device mode leave computeLocalRect untouched. Only anchors,
// offsets and the parent feed it.
TEST(UiTransform2d, PivotRotationScaleAndModeDoNotMoveTheLocalRect) {
    UiTransform2d transform = UiTransform2d::init(Anchors{0.25, 0.5, 0.75, 1}, Offsets{1, 2, 3, 4});
    const Rect parent = Rect::init(100, 50, 300, 250);
    const Rect plain = transform.computeLocalRect(parent);
    transform.pivot = Pivot{0.5, -3};
    transform.rotation = 1.25;
    transform.scale = Vec2::init(-2, nan);
    transform.scale_to_device = ScaleToDeviceMode::projective;
    EXPECT_SAME(transform.computeLocalRect(parent), plain);
}

// Expected corners for one pivot, rotation and scale applied to the centred box from
// cornersOfCentredBox.
struct CornerRow {
    Pivot pivot;
    double rotation;
    Vec2 scale;
    RectPoints expected;
};

// Centre anchors, a 100 by 50 box, an 800 by 600 parent: local rectangle (350, 275, 450, 325).
const CornerRow exact_corner_rows[] = {
    {{0, 0}, 0, {1, 1}, {{350, 275}, {450, 275}, {350, 325}, {450, 325}}},
    {{0, 0}, 0, {2, 3}, {{350, 275}, {550, 275}, {350, 425}, {550, 425}}},
    {{0, 0}, pi / 2, {1, 1}, {{350, 275}, {350, 375}, {300, 275}, {300, 375}}},
    {{0, 0}, pi, {1, 1}, {{350, 275}, {250, 275}, {350, 225}, {250, 225}}},
    {{0, 0}, -pi / 2, {1, 1}, {{350, 275}, {350, 175}, {400, 275}, {400, 175}}},
    {{0.5, 0.5}, pi / 2, {1, 1}, {{425, 250}, {425, 350}, {375, 250}, {375, 350}}},
    {{0.5, 0.5}, 0, {2, 3}, {{300, 225}, {500, 225}, {300, 375}, {500, 375}}},
    {{1, 1}, pi / 2, {1, 1}, {{500, 225}, {500, 325}, {450, 225}, {450, 325}}},
    {{0.5, 0.5}, 0, {0, 0}, {{400, 300}, {400, 300}, {400, 300}, {400, 300}}},
    {{0, 0}, 0, {-1, 1}, {{350, 275}, {250, 275}, {350, 325}, {250, 325}}},
    {{-1, 0}, 0, {2, 1}, {{450, 275}, {650, 275}, {450, 325}, {650, 325}}},
};

// The local rectangle is (350, 275, 450, 325). In the table, the pivot is a fraction of that
// rectangle: (0.5, 0.5) sits at (400, 300). Scale multiplies corner offsets from the pivot, and a
// positive rotation turns +x towards +y. Worked example: pivot (1, 1) is at (450, 325). Top-left's
// offset (-100, -50) turned a quarter turn becomes (50, -100), giving (500, 225).
RectPoints cornersOfCentredBox(Pivot pivot, double rotation, Vec2 scale) {
    UiTransform2d transform = UiTransform2d::init(Anchors::center(), Offsets::fromSize(100, 50));
    transform.pivot = pivot;
    transform.rotation = rotation;
    transform.scale = scale;
    return transform.computeTransformedPoints(Rect::fromSize(0, 0, 800, 600));
}

// Each corner is checked separately, so a failure shows which corner differs.
void expectCorners(const RectPoints& actual, const RectPoints& expected) {
    EXPECT_SAME(actual.top_left, expected.top_left);
    EXPECT_SAME(actual.top_right, expected.top_right);
    EXPECT_SAME(actual.bottom_left, expected.bottom_left);
    EXPECT_SAME(actual.bottom_right, expected.bottom_right);
}

// SCOPED_TRACE attaches the row's inputs to any failure inside expectCorners.
TEST(ComputeTransformedPoints, WorkedTableIsExact) {
    for (const CornerRow& row : exact_corner_rows) {
        SCOPED_TRACE(testing::Message() << "pivot (" << row.pivot.x << ", " << row.pivot.y
                                        << ") rotation " << row.rotation << " scale " << row.scale);
        expectCorners(cornersOfCentredBox(row.pivot, row.rotation, row.scale), row.expected);
    }
}

// pi / 4 has no exact sine or cosine, so these corners are compared against the closed form within
// 1e-12. For example, top-right is the pivot plus 100 * (cos, sin) = 50 * sqrt(2) on each axis.
// Top-left is the pivot itself and stays exact.
TEST(ComputeTransformedPoints, QuarterTurnMatchesClosedForm) {
    const RectPoints points = cornersOfCentredBox(Pivot::topLeft(), pi / 4, Vec2::init(1, 1));
    const double r2 = std::numbers::sqrt2;
    const Vec2 expected[] = {{350, 275},
                             {350 + 50 * r2, 275 + 50 * r2},
                             {350 - 25 * r2, 275 + 25 * r2},
                             {350 + 25 * r2, 275 + 75 * r2}};
    const Vec2 actual[] = {points.top_left, points.top_right, points.bottom_left,
                           points.bottom_right};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "corner " << i;
    }
    EXPECT_SAME(points.top_left, Vec2::init(350, 275));
}

TEST(ComputeTransformedPoints, RotationZeroRoundsThroughThePivot) {
    UiTransform2d transform = UiTransform2d::init(Anchors{0.1, 0, 0.7, 0}, Offsets::zero());
    transform.pivot = Pivot{0.5, 0.5};
    const RectPoints points = transform.computeTransformedPoints(Rect::fromSize(0, 0, 1, 1));
    EXPECT_SAME(points.top_left.x, ulpsBelow(0.1, 2));
    EXPECT_SAME(points.top_right.x, 0.7);
}

// With the pivot at top-left, that corner's offset from the pivot is zero. It stays at (350, 275)
// for every rotation and scale, zero scale included.
TEST(ComputeTransformedPoints, DefaultPivotKeepsTopLeftForAnyRotationAndScale) {
    for (const double rotation : {0.3, -2.0, 100.0}) {
        for (const Vec2 scale : {Vec2{2, 3}, Vec2{-1, 0.5}, Vec2{0, 0}}) {
            EXPECT_SAME(cornersOfCentredBox(Pivot::topLeft(), rotation, scale).top_left,
                        Vec2::init(350, 275));
        }
    }
}

// The default anchors and offsets give a zero-size rectangle at (10, 20). Every corner collapses
// there whatever the pivot, rotation or scale.
TEST(ComputeTransformedPoints, ZeroSizeRectStaysAPoint) {
    UiTransform2d transform = UiTransform2d::initDefault();
    transform.pivot = Pivot{0.5, 0.5};
    transform.rotation = 1;
    transform.scale = Vec2::init(3, -2);
    const RectPoints points = transform.computeTransformedPoints(Rect::fromSize(10, 20, 100, 50));
    expectCorners(points, {{10, 20}, {10, 20}, {10, 20}, {10, 20}});
}

// Even the pivot corner turns NaN. A zero offset times a NaN sine, cosine or scale is still NaN,
// and the cosine and sine of infinity are NaN.
TEST(ComputeTransformedPoints, NanAndInfinityReachEveryCorner) {
    const RectPoints all_nan{{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}};
    expectCorners(cornersOfCentredBox(Pivot::topLeft(), nan, {1, 1}), all_nan);
    expectCorners(cornersOfCentredBox(Pivot::topLeft(), inf, {1, 1}), all_nan);
    expectCorners(cornersOfCentredBox(Pivot::topLeft(), 0, {nan, 1}), all_nan);
    expectCorners(cornersOfCentredBox(Pivot{0, nan}, 0, {1, 1}), all_nan);
}

// Switching scale_to_device after the first call must leave every corner bit-for-bit the same.
TEST(ComputeTransformedPoints, ScaleToDeviceChangesNothing) {
    UiTransform2d transform = UiTransform2d::init(Anchors::center(), Offsets::fromSize(100, 50));
    transform.rotation = 0.5;
    const Rect parent = Rect::fromSize(0, 0, 800, 600);
    const RectPoints plain = transform.computeTransformedPoints(parent);
    transform.scale_to_device = ScaleToDeviceMode::uniform_scale_to_fill;
    expectCorners(transform.computeTransformedPoints(parent), plain);
}

}  // namespace
}  // namespace orvo_ui
