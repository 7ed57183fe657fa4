// orvo_ui_transform: 2-D geometry value types and the anchor-and-offset layout transform.
//
// Coordinates are 64-bit floats with x growing to the right and y growing downward. Angles are in
// radians. Every type here is a plain value; nothing allocates, fails or validates its input: NaN
// and infinities are carried through the arithmetic, inverted rectangles stay inverted.
//
// Results are exact to the last bit on every platform: each product and sum is rounded on its own.
// The helpers below give the same bits whatever the host compiles them with (-ffp-contract,
// -march, optimisation level): where a product feeds a sum, the runtime path calls into the
// library, whose own sources are built so that no product is fused into a multiply-add.
#pragma once

#include <cstdint>

namespace orvo_ui {

/// A point, a size (x = width, y = height), per-axis factors or a displacement.
struct Vec2;

namespace detail {
/// Vec2::lerp outside constant evaluation, compiled with the library's flags.
Vec2 lerpVec2(Vec2 a, Vec2 b, double t) noexcept;
}  // namespace detail

struct Vec2 {
    double x;
    double y;

    static constexpr Vec2 init(double x, double y) noexcept { return Vec2{x, y}; }
    static constexpr Vec2 zero() noexcept { return Vec2{0.0, 0.0}; }

    /// a + t * (b - a) per component, in that order of operations; `t` is not clamped, so at t = 1
    /// the result is a + (b - a), which need not equal b.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, double t) noexcept {
        if consteval {
            return Vec2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        } else {
            return detail::lerpVec2(a, b, t);
        }
    }
};

/// A point of an element's own rectangle as fractions of its width (x) and height (y):
/// (0, 0) is the top-left corner, (1, 1) the bottom-right one. Not clamped.
struct Pivot {
    double x;
    double y;

    static constexpr Pivot topLeft() noexcept { return Pivot{0.0, 0.0}; }
};

/// An axis-aligned rectangle given by its four edges. Never normalised: a right edge left of the
/// left edge gives a negative width, and stays where it was put.
struct Rect {
    double left;
    double top;
    double right;
    double bottom;

    static constexpr Rect init(double l, double t, double r, double b) noexcept {
        return Rect{l, t, r, b};
    }
    /// Top-left corner (x, y) and size (w, h): the edges x, y, x + w, y + h.
    static constexpr Rect fromSize(double x, double y, double w, double h) noexcept {
        return Rect{x, y, x + w, y + h};
    }

    /// right - left, signed.
    constexpr double width() const noexcept { return right - left; }
    /// bottom - top, signed.
    constexpr double height() const noexcept { return bottom - top; }
};

/// Where each edge of an element is anchored, as a fraction of the parent rectangle: `left` and
/// `right` of its width from its left edge, `top` and `bottom` of its height from its top edge.
struct Anchors {
    double left;
    double top;
    double right;
    double bottom;

    /// (0, 0, 0, 0): every edge at the parent's top-left corner.
    static constexpr Anchors default_() noexcept { return Anchors{0.0, 0.0, 0.0, 0.0}; }
    /// (0, 0, 1, 1): each edge on the parent's edge of the same name.
    static constexpr Anchors stretch() noexcept { return Anchors{0.0, 0.0, 1.0, 1.0}; }
    /// 0.5 on every edge: every edge at the parent's centre.
    static constexpr Anchors center() noexcept { return Anchors{0.5, 0.5, 0.5, 0.5}; }
};

/// The signed distance of each edge from its anchored position, in parent units. All four are
/// added: a positive `left` moves the left edge right, a positive `right` moves the right
/// edge right.
struct Offsets {
    double left;
    double top;
    double right;
    double bottom;

    static constexpr Offsets zero() noexcept { return Offsets{0.0, 0.0, 0.0, 0.0}; }
    /// A w by h box centred on the anchor point: (-(w / 2), -(h / 2), w / 2, h / 2).
    static constexpr Offsets fromSize(double w, double h) noexcept {
        return Offsets{-(w / 2.0), -(h / 2.0), w / 2.0, h / 2.0};
    }
};

/// How an element would adapt to the device. Carried in every transform; no operation applies it.
enum class ScaleToDeviceMode : std::uint8_t {
    none = 0,
    uniform_scale_to_fit = 1,
    uniform_scale_to_fill = 2,
    uniform_scale_to_fit_width = 3,
    uniform_scale_to_fit_height = 4,
    stretch_to_fit = 5,
    projective = 6,
};

/// Where the four corners of an element's local rectangle go once pivot, scale and rotation are
/// applied. Named after the corners before the transform, not after where they end up.
struct RectPoints {
    Vec2 top_left;
    Vec2 top_right;
    Vec2 bottom_left;
    Vec2 bottom_right;
};

/// The layout description of one element.
struct UiTransform2d {
    Anchors anchors;  ///< read by computeLocalRect
    Offsets offsets;  ///< read by computeLocalRect
    Pivot pivot;      ///< centre of scale and rotation, read by computeTransformedPoints only
    double rotation;  ///< radians; positive turns +x towards +y (clockwise on screen)
    Vec2 scale;       ///< per-axis factors, read by computeTransformedPoints only
    ScaleToDeviceMode scale_to_device;  ///< carried, read by no operation

    /// Default anchors and offsets (a zero-size box at the parent's top-left corner), pivot at the
    /// top-left, rotation 0, scale (1, 1), mode `none`.
    static UiTransform2d initDefault() noexcept;
    /// The given anchors and offsets; every other field as in initDefault.
    static UiTransform2d init(Anchors anchors, Offsets offsets) noexcept;

    /// The element's unrotated, unscaled rectangle in the coordinate space of `parent`. Reads only
    /// `anchors` and `offsets`. Each edge is (parent edge + anchor * parent extent) + offset, with
    /// right and bottom measured from the parent's left and top edges.
    Rect computeLocalRect(Rect parent) const noexcept;

    /// The four corners of the local rectangle, each scaled and then rotated about the pivot point
    /// (the pivot taken on the unscaled local rectangle). One cosine and one sine per call.
    RectPoints computeTransformedPoints(Rect parent) const noexcept;
};

}  // namespace orvo_ui
