// orvo_ui_draw: colours, draw commands, the draw queue and pixel snapping.
#pragma once

namespace orvo_ui {

/// A colour of four 32-bit floats; 1.0 is full intensity (for `a`, fully opaque). Never clamped.
struct Color {
    float r;
    float g;
    float b;
    float a;

    static constexpr Color white() noexcept { return Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() noexcept { return Color{0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color transparent() noexcept { return Color{0.0f, 0.0f, 0.0f, 0.0f}; }

    /// a + t * (b - a) per component (r, g, b, then a), each step in 32-bit floats; `t` is not
    /// clamped, and at t = 1 the result is a + (b - a), which need not equal b.
    static constexpr Color lerp(Color a, Color b, float t) noexcept {
        return Color{a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b),
                     a.a + t * (b.a - a.a)};
    }
};

}  // namespace orvo_ui
