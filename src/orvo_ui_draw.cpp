/*
 * Builds colours and draw commands and manages the draw queue's storage. Quads and lines are
 * returned by value with every field filled, so other kinds' fields hold fixed values. Pushes go
 * through tryAppend, which reports OutOfMemory instead of throwing. Move assignment rebuilds the
 * target in place so storage and allocator travel together. Sorting hands the vector to a stable
 * sort keyed on draw_order.
 */
#include "orvo_ui_draw.hpp"

#include <cmath>
#include <memory>

#include "orvo_ui_append.hpp"
#include "orvo_ui_draw_sort.hpp"

namespace orvo_ui {

Color detail::lerpColor(Color a, Color b, float t) noexcept {
    // Each channel is computed in float: with a.r 0.2, b.r 0.6 and t 0.5 the result is 0.2 + 0.5 *
    // 0.4 = 0.4.
    return Color{a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b),
                 a.a + t * (b.a - a.a)};
}

DrawCommand DrawCommand::drawQuad(Vec2 pos, Vec2 sz, Color clr, std::uint32_t tex_id,
                                  Vec2 uv_min_val, Vec2 uv_max_val, std::int32_t order,
                                  BlendMode blend) noexcept {
    return DrawCommand{
        .primitive_type = DrawPrimitiveType::quad,
        .draw_order = order,
        .blend_mode = blend,
        .clip_rect = Rect::init(-1e10, -1e10, 1e10, 1e10),
        .position = pos,
        .size = sz,
        .color = clr,
        .texture_id = tex_id,
        .uv_min = uv_min_val,
        .uv_max = uv_max_val,
        .line_start = Vec2::zero(),
        .line_end = Vec2::zero(),
        .line_width = 1.0,
        .text_ptr = nullptr,
        .text_len = 0,
        .font_size = 16.0,
        .slice_left = 0.0,
        .slice_top = 0.0,
        .slice_right = 0.0,
        .slice_bottom = 0.0,
    };
}

DrawCommand DrawCommand::drawLine(Vec2 start, Vec2 end, double width, Color clr,
                                  std::int32_t order) noexcept {
    return DrawCommand{
        .primitive_type = DrawPrimitiveType::line,
        .draw_order = order,
        .blend_mode = BlendMode::alpha,
        .clip_rect = Rect::init(-1e10, -1e10, 1e10, 1e10),
        .position = start,
        .size = Vec2::zero(),
        .color = clr,
        .texture_id = 0,
        .uv_min = Vec2::zero(),
        .uv_max = Vec2::init(1.0, 1.0),
        .line_start = start,
        .line_end = end,
        .line_width = width,
        .text_ptr = nullptr,
        .text_len = 0,
        .font_size = 16.0,
        .slice_left = 0.0,
        .slice_top = 0.0,
        .slice_right = 0.0,
        .slice_bottom = 0.0,
    };
}

DrawQueue& DrawQueue::operator=(DrawQueue&& other) noexcept {
    // A pmr vector's own move assignment keeps the target's allocator and may have to copy (and
    // allocate) when the two differ; here the target takes over the source's storage and
    // allocator instead, which never allocates.
    if (this != &other) {
        // Destroying first frees this queue's own commands through its own allocator; the
        // defaulted noexcept move constructor then takes over other's storage and allocator.
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
    }
    return *this;
}

std::expected<void, Error> DrawQueue::push(DrawCommand cmd) noexcept {
    return detail::tryAppend(commands, cmd);
}

void DrawQueue::deinit() noexcept {
    // The local vector shares the allocator and gets the storage by swap, and frees it at scope
    // end, leaving commands empty with no capacity, unlike clear.
    std::pmr::vector<DrawCommand> released(commands.get_allocator());
    released.swap(commands);
}

double roundToPixel(double coord, double scale) noexcept {
    // Worked example: coord 10.3 at scale 2 gives round(20.6) = 21, then 21 / 2 = 10.5.
    return std::round(coord * scale) / scale;
}

void DrawQueue::sort() noexcept {
    detail::stableSortByDrawOrder(commands);
}

}  // namespace orvo_ui
