// orvo_ui_canvas: the element store, the layout pass, hit testing and pointer routing.
//
// A `UiCanvas` stores the elements of one interface by value, in creation order, and hands out
// their ids (1, 2, 3, ... in creation order, never reused; 0 means "none"). The hierarchy is flat:
// each element names its parent by id in `parent_id`, which is never validated. `updateLayout`
// computes every element's `computed_rect` in one pass in creation order; `handleInput` turns
// pointer events into hover and press state.
//
// Only creating an element allocates. Layout, lookups and input handling allocate nothing and
// cannot fail; NaN and infinities pass through unchanged and inverted rectangles stay inverted.
#pragma once

#include <cstdint>
#include <expected>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "orvo_ui_error.hpp"
#include "orvo_ui_transform.hpp"

namespace orvo_ui {

/// The state an element shows. The canvas writes only normal, hover and pressed.
enum class ElementState : std::uint8_t {
    normal = 0,
    hover = 1,
    pressed = 2,
    disabled = 3,
    active = 4,
};

/// One interface element, a plain value. The host may set any field through the pointer that
/// `UiCanvas::findElement` returns.
struct UiElement {
    std::uint64_t id;         ///< 0 only when the host writes it; the canvas hands out 1 upward
    std::string_view name;    ///< borrowed: the host keeps the bytes alive
    UiTransform2d transform;  ///< read by UiCanvas::updateLayout
    ElementState state;       ///< written by UiCanvas::handleInput
    bool visible;             ///< read by hitTest
    bool enabled;             ///< read by hitTest
    bool interactable;        ///< read by hitTest; false on a new element
    Rect computed_rect;       ///< canvas coordinates; written by UiCanvas::updateLayout
    std::int32_t draw_order;  ///< carried, read by no operation
    std::uint64_t parent_id;  ///< 0 = laid out against the viewport
    std::uint64_t user_data;  ///< carried, read by no operation

    /// Visible, enabled, not interactable, state normal, the default transform, a zero
    /// `computed_rect`, no parent. Any id is accepted.
    static UiElement init(std::uint64_t id, std::string_view name) noexcept;

    /// True when `visible`, `enabled` and `interactable` are all set and `point` lies inside
    /// `computed_rect`, edges and corners included. The rectangle is taken as stored: an inverted
    /// one is never hit, and a NaN coordinate never hits.
    bool hitTest(Vec2 point) const noexcept;
};

/// The kind of an input event. Only the three mouse kinds are handled.
enum class InputEventType : std::uint8_t {
    mouse_move = 0,
    mouse_down = 1,
    mouse_up = 2,
    key_down = 3,
    key_up = 4,
    scroll = 5,
    touch = 6,
};

/// One input event, built by the host. Only `event_type` and `position` are read.
struct InputEvent {
    InputEventType event_type;
    Vec2 position;  ///< canvas coordinates, y down
    std::uint32_t button = 0;
    std::uint32_t key = 0;
    double delta = 0.0;
};

/// The element store of one interface. Owns its element array through the allocator given to
/// `init`. Movable, not copyable.
struct UiCanvas {
    std::pmr::vector<UiElement> elements;  ///< creation order
    Rect viewport;              ///< parent rectangle of top-level elements and of missing parents
    std::uint64_t next_id = 1;  ///< the id the next creation takes, failed or not
    std::uint64_t hovered_id = 0;                 ///< 0 = nothing hovered
    std::uint64_t pressed_id = 0;                 ///< 0 = nothing pressed
    std::pmr::polymorphic_allocator<> allocator;  ///< a copy of the allocator given to init

    /// An empty canvas with `next_id` 1. Allocates nothing.
    static UiCanvas init(std::pmr::polymorphic_allocator<> allocator, Rect viewport) noexcept;

    UiCanvas(UiCanvas&& other) noexcept = default;
    /// Takes over `other`'s elements, fields and allocator.
    UiCanvas& operator=(UiCanvas&& other) noexcept;
    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;
    /// Releases the element storage, like deinit.
    ~UiCanvas() = default;

    /// Gives the element storage back to the allocator, leaving no elements. Element names are
    /// the host's and are not touched; no other field changes.
    void deinit() noexcept;

    /// Appends an element with the id `next_id` and returns that id. Its parent is 0 when the
    /// canvas holds no element, else the constant 1 (whether or not element 1 exists).
    /// On `Error::OutOfMemory` nothing is stored, but the id is used up all the same.
    /// Aborts when `next_id` already holds the largest 64-bit value.
    std::expected<std::uint64_t, Error> createElement(std::string_view name) noexcept;

    /// As createElement, with the given `parent_id` stored unchecked: 0 makes a top-level element;
    /// a missing, later or the element's own id are all accepted.
    std::expected<std::uint64_t, Error> createChild(std::uint64_t parent_id,
                                                    std::string_view name) noexcept;

    /// The first element (in creation order) whose id is `id`, or nullptr. The pointer is into
    /// the element array: it is invalidated by the next creation and by deinit.
    UiElement* findElement(std::uint64_t id) noexcept;
    const UiElement* findElement(std::uint64_t id) const noexcept;

    /// The number of stored elements; failed creations do not count.
    std::uint64_t size() const noexcept { return elements.size(); }

    /// One pass in creation order: each element's `computed_rect` becomes its transform's local
    /// rectangle in its parent's `computed_rect` as it stands at that moment (already updated when
    /// the parent comes earlier, from before the pass when it comes later or is the element
    /// itself), or in `viewport` when `parent_id` is 0 or names no element. With duplicate ids the
    /// first element holding the id is the parent. Allocates nothing and takes at most 32 KiB of
    /// stack (29 KiB measured, 31 KiB unoptimised), most of it for the index that finds parents
    /// once the host has erased records or written ids. Never slower than a forward scan for
    /// every parent; within a few times the pass over the canvas as created for erased records,
    /// ids set to 0 and up to 1,000 ids copied or moved out of order.
    void updateLayout() noexcept;

    /// Routes one event and returns whether it hovered (mouse_move), pressed (mouse_down) or
    /// released (mouse_up) an element:
    /// - mouse_move: the last created element that `position` hits takes `hover` and becomes
    ///   `hovered_id` (0 when nothing is hit); the previously hovered element, if another one and
    ///   still in `hover`, goes back to `normal`.
    /// - mouse_down: the element of `hovered_id` takes `pressed` and becomes `pressed_id`; the
    ///   position is not tested again.
    /// - mouse_up: the element of `pressed_id` takes `hover` when `position` hits it, else
    ///   `normal`; `pressed_id` becomes 0 in every case.
    /// - key_down, key_up, scroll, touch: nothing changes; false.
    /// Aborts on an `event_type` outside the seven kinds.
    bool handleInput(InputEvent event) noexcept;

  private:
    UiCanvas(std::pmr::polymorphic_allocator<> alloc, Rect viewport_rect) noexcept;
};

}  // namespace orvo_ui
