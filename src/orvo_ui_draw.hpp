// orvo_ui_draw: colours, draw commands, the draw queue and pixel snapping.
//
// The host turns what it displays into `DrawCommand` records, pushes them into a `DrawQueue`,
// sorts the queue by draw order and hands `commands` to its renderer; nothing here draws. Colours
// are four 32-bit floats with 1.0 as full intensity and are never clamped. The queue owns one
// block of command storage obtained through the allocator given to `DrawQueue::init`; clearing
// keeps that storage, so a queue refilled every frame stops allocating once it has grown, and
// sorting never allocates at all.
#pragma once

#include <cstdint>
#include <expected>
#include <memory_resource>
#include <vector>

#include "orvo_ui_error.hpp"
#include "orvo_ui_transform.hpp"

namespace orvo_ui {

struct Color;

namespace detail {
/// Color::lerp outside constant evaluation, compiled with the library's flags.
Color lerpColor(Color a, Color b, float t) noexcept;
}  // namespace detail

/// A colour of four 32-bit floats; 1.0 is full intensity (for `a`, fully opaque). Never clamped.
struct Color {
    float r;
    float g;
    float b;
    float a;

    static constexpr Color white() noexcept { return Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    /// Opaque black: alpha is 1.
    static constexpr Color black() noexcept { return Color{0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color transparent() noexcept { return Color{0.0f, 0.0f, 0.0f, 0.0f}; }

    /// a + t * (b - a) per component (r, g, b, then a), each step in 32-bit floats; `t` is not
    /// clamped, and at t = 1 the result is a + (b - a), which need not equal b.
    /// Exact whatever flags the host compiles it with (see orvo_ui_transform.hpp).
    static constexpr Color lerp(Color a, Color b, float t) noexcept {
        if consteval {
            return Color{a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b),
                         a.a + t * (b.a - a.a)};
        } else {
            return detail::lerpColor(a, b, t);
        }
    }
};

/// How the renderer blends a primitive (values fit in three bits).
enum class BlendMode : std::uint8_t {
    alpha = 0,
    additive = 1,
    multiply = 2,
    premultiplied = 3,
};

/// The kind of primitive a command describes (values fit in three bits). Only quads and lines
/// have constructors; the host fills the other kinds field by field.
enum class DrawPrimitiveType : std::uint8_t {
    quad = 0,
    line = 1,
    text = 2,
    triangle = 3,
    nine_slice = 4,
};

/// One primitive to draw. Every kind carries every field; the fields of other kinds hold the
/// constructors' fixed values. Only `draw_order` is read by the library (`DrawQueue::sort`); the
/// rest is for the host's renderer. The text is borrowed: the host keeps the bytes at `text_ptr`
/// alive for as long as the command, or a queued copy of it, may be read.
struct DrawCommand {
    DrawPrimitiveType primitive_type;
    std::int32_t draw_order;  ///< sort key, smallest first
    BlendMode blend_mode;
    Rect clip_rect;  ///< -1e10 to 1e10 on both axes from either constructor
    Vec2 position;   ///< a quad's position; a line's start point
    Vec2 size;       ///< a quad's width and height; (0, 0) for a line
    Color color;
    std::uint32_t texture_id;
    Vec2 uv_min;  ///< lower texture-coordinate corner
    Vec2 uv_max;  ///< upper texture-coordinate corner
    Vec2 line_start;
    Vec2 line_end;
    double line_width;
    const char* text_ptr;    ///< first byte of a borrowed text; nullptr when there is none
    std::uint64_t text_len;  ///< bytes at text_ptr
    double font_size;
    double slice_left;  ///< nine-slice insets
    double slice_top;
    double slice_right;
    double slice_bottom;

    /// A quad of every argument as given (nothing is ordered or validated); line fields zero with
    /// width 1, no text, font size 16, no slice insets.
    static DrawCommand drawQuad(Vec2 pos, Vec2 sz, Color clr, std::uint32_t tex_id, Vec2 uv_min_val,
                                Vec2 uv_max_val, std::int32_t order, BlendMode blend) noexcept;
    /// A line from `start` to `end` (also its `position`) with `size` (0, 0), blend mode alpha,
    /// texture 0 over uv (0, 0) to (1, 1), no text, font size 16, no slice insets.
    static DrawCommand drawLine(Vec2 start, Vec2 end, double width, Color clr,
                                std::int32_t order) noexcept;
};

/// Draw commands in push order until sorted. Owns its command storage, obtained through the
/// allocator given to `init` and given back by `deinit` or the destructor. Movable (the target
/// takes the source's storage and allocator), not copyable.
struct DrawQueue {
    /// The queued commands. A pointer, reference or span into it is invalidated by a push.
    std::pmr::vector<DrawCommand> commands;
    /// The allocator given to `init`; `commands` keeps its own copy of it.
    std::pmr::polymorphic_allocator<> allocator;

    /// The ordering of `sort`: by `draw_order` alone, as signed 32-bit integers.
    struct SortContext {
        static constexpr bool lessThan(SortContext, const DrawCommand& a,
                                       const DrawCommand& b) noexcept {
            return a.draw_order < b.draw_order;
        }
    };

    /// An empty queue bound to `allocator`. Allocates nothing.
    static DrawQueue init(std::pmr::polymorphic_allocator<> allocator) noexcept {
        return DrawQueue(allocator);
    }

    explicit DrawQueue(std::pmr::polymorphic_allocator<> alloc) noexcept
        : commands(alloc), allocator(alloc) {}
    DrawQueue(DrawQueue&&) noexcept = default;
    DrawQueue& operator=(DrawQueue&& other) noexcept;
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;
    ~DrawQueue() = default;

    /// Appends a copy of `cmd`. Fails only with OutOfMemory when larger storage cannot be
    /// obtained; the queue is then exactly as before (length, commands and storage).
    std::expected<void, Error> push(DrawCommand cmd) noexcept;

    /// The number of queued commands (not the capacity).
    std::uint64_t len() const noexcept { return commands.size(); }

    /// Empties the queue and keeps its storage: refilling to the former length allocates nothing.
    void clear() noexcept { commands.clear(); }

    /// Orders the commands by ascending `draw_order`, stably (equal orders keep their relative
    /// order). In place: allocates nothing, cannot fail, takes at most 16 KiB of stack in
    /// optimised builds (20 KiB unoptimised), and costs one pass over the keys when the queue is
    /// already sorted.
    void sort() noexcept;

    /// Gives the storage back; the queue is left empty without storage.
    void deinit() noexcept;
};

/// Snaps `coord` to the pixel grid of `scale`: round(coord * scale) / scale, halves away from
/// zero, the sign kept (so -0.4 at scale 1 gives -0.0). A zero, infinite or NaN scale gives NaN.
double roundToPixel(double coord, double scale) noexcept;

}  // namespace orvo_ui
