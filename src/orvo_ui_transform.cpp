/*
 * Computes an element's geometry in two stages. computeLocalRect turns anchors and offsets into an
 * axis-aligned rectangle through detail::localRect, and computeTransformedPoints then scales and
 * rotates that rectangle's four corners about the pivot.
 */
#include "orvo_ui_transform.hpp"

#include <cmath>

#include "orvo_ui_local_rect.hpp"

namespace orvo_ui {

// Must keep the exact expression of Vec2::lerp's consteval branch, so constant and runtime results
// carry the same bits.
Vec2 detail::lerpVec2(Vec2 a, Vec2 b, double t) noexcept {
    return Vec2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

UiTransform2d UiTransform2d::initDefault() noexcept {
    return UiTransform2d{
        .anchors = Anchors::default_(),
        .offsets = Offsets::zero(),
        .pivot = Pivot::topLeft(),
        .rotation = 0.0,
        .scale = Vec2::init(1.0, 1.0),
        .scale_to_device = ScaleToDeviceMode::none,
    };
}

UiTransform2d UiTransform2d::init(Anchors anchors, Offsets offsets) noexcept {
    // Starting from initDefault keeps pivot, rotation, scale and mode equal to the defaults.
    UiTransform2d transform = initDefault();
    transform.anchors = anchors;
    transform.offsets = offsets;
    return transform;
}

Rect UiTransform2d::computeLocalRect(Rect parent) const noexcept {
    return detail::localRect(anchors, offsets, parent);
}

namespace {

// Scales the offset from the pivot, rotates it, then adds the pivot back. For example, corner (10,
// 0), pivot (0, 0), scale (2, 1) and a quarter turn give dx 20, dy 0, so the result is about (0,
// 20).
Vec2 scaleAndRotateAbout(Vec2 corner, Vec2 pivot_pt, Vec2 scale, double cos_r,
                         double sin_r) noexcept {
    const double dx = (corner.x - pivot_pt.x) * scale.x;
    const double dy = (corner.y - pivot_pt.y) * scale.y;
    const double rx = cos_r * dx - sin_r * dy;
    const double ry = sin_r * dx + cos_r * dy;
    return Vec2{rx + pivot_pt.x, ry + pivot_pt.y};
}

}  // namespace

RectPoints UiTransform2d::computeTransformedPoints(Rect parent) const noexcept {
    const Rect rect = computeLocalRect(parent);
    // Pivot (0.5, 0.5) on left 10 with width 20 puts x at 20.
    const Vec2 pivot_pt{rect.left + pivot.x * rect.width(), rect.top + pivot.y * rect.height()};
    // Computed once and shared by all four corners.
    const double cos_r = std::cos(rotation);
    const double sin_r = std::sin(rotation);
    return RectPoints{
        .top_left = scaleAndRotateAbout({rect.left, rect.top}, pivot_pt, scale, cos_r, sin_r),
        .top_right = scaleAndRotateAbout({rect.right, rect.top}, pivot_pt, scale, cos_r, sin_r),
        .bottom_left = scaleAndRotateAbout({rect.left, rect.bottom}, pivot_pt, scale, cos_r, sin_r),
        .bottom_right =
            scaleAndRotateAbout({rect.right, rect.bottom}, pivot_pt, scale, cos_r, sin_r),
    };
}

}  // namespace orvo_ui
