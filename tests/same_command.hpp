// Field-by-field equality of two draw commands, with the floating-point fields compared by the
// caller's rule (bit for bit, or NaN-aware), so that padding bytes never take part.
#pragma once

#include "orvo_ui_draw.hpp"

namespace orvo_ui::testing_support {

/// `same(x, y)` compares two values of one floating-point type, Vec2 or Rect.
template <typename Same>
bool sameCommand(const DrawCommand& a, const DrawCommand& b, Same same) {
    return a.primitive_type == b.primitive_type && a.draw_order == b.draw_order &&
           a.blend_mode == b.blend_mode && same(a.clip_rect, b.clip_rect) &&
           same(a.position, b.position) && same(a.size, b.size) && same(a.color.r, b.color.r) &&
           same(a.color.g, b.color.g) && same(a.color.b, b.color.b) && same(a.color.a, b.color.a) &&
           a.texture_id == b.texture_id && same(a.uv_min, b.uv_min) && same(a.uv_max, b.uv_max) &&
           same(a.line_start, b.line_start) && same(a.line_end, b.line_end) &&
           same(a.line_width, b.line_width) && a.text_ptr == b.text_ptr &&
           a.text_len == b.text_len && same(a.font_size, b.font_size) &&
           same(a.slice_left, b.slice_left) && same(a.slice_top, b.slice_top) &&
           same(a.slice_right, b.slice_right) && same(a.slice_bottom, b.slice_bottom);
}

}  // namespace orvo_ui::testing_support
