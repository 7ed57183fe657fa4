// orvo_ui_interactable: the interaction state machine of one widget and its lists of state actions.
//
// An `Interactable` keeps three flags (hovered, pressed, enabled), derives an `InteractableState`
// from them, selects the list of state actions that belongs to that state and calls the host's
// callbacks on hover start, hover end, press and release. The host drives it: nothing else in the
// library calls these operations, and the canvas keeps its own hover and press tracking.
//
// A state action describes one change that a widget asks for an element when it enters a state;
// the library stores and hands out actions, it never carries them out. Everything here is a plain
// value with its storage inside itself: nothing allocates, fails, logs or keeps global state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "orvo_ui_canvas.hpp"
#include "orvo_ui_draw.hpp"
#include "orvo_ui_transform.hpp"

namespace orvo_ui {

// ---------------------------------------------------------------------------------------------
// State actions

/// The kind of a `StateAction`; the value is the index of its alternative.
enum class StateActionKind : std::uint8_t {
    color = 0,
    alpha = 1,
    sprite = 2,
    font = 3,
    visibility = 4,
    projective_transform = 5,
};

/// Give element `target_id` the colour `color`.
struct ColorAction {
    std::uint64_t target_id;
    Color color;
};

/// Give element `target_id` the opacity `alpha` (not clamped).
struct AlphaAction {
    std::uint64_t target_id;
    float alpha;
};

/// Show cell `cell_index` of the sprite at `sprite_path` on element `target_id`.
/// The path bytes are borrowed: the host keeps them alive while the action may be read.
struct SpriteAction {
    std::uint64_t target_id;
    std::string_view sprite_path;
    std::uint32_t cell_index;
};

/// Draw element `target_id`'s text with the font at `font_path` and effect `effect_index`.
/// The path bytes are borrowed: the host keeps them alive while the action may be read.
struct FontAction {
    std::uint64_t target_id;
    std::string_view font_path;
    std::uint32_t effect_index;
};

/// Show (`visible` true) or hide element `target_id`.
struct VisibilityAction {
    std::uint64_t target_id;
    bool visible;
};

/// Apply the 3 by 3 projective matrix `m` (three rows of three) to element `target_id`.
struct ProjectiveTransformAction {
    std::uint64_t target_id;
    std::array<std::array<float, 3>, 3> m;
};

/// One state action: exactly one of the six payloads, named by `kind()`. Nothing validates a
/// payload. A default-constructed action is the all-zero colour action (target 0, colour
/// (0, 0, 0, 0)).
struct StateAction : std::variant<ColorAction, AlphaAction, SpriteAction, FontAction,
                                  VisibilityAction, ProjectiveTransformAction> {
    using std::variant<ColorAction, AlphaAction, SpriteAction, FontAction, VisibilityAction,
                       ProjectiveTransformAction>::variant;

    /// The kind of the payload this action holds.
    constexpr StateActionKind kind() const noexcept {
        return static_cast<StateActionKind>(index());
    }
};

/// Up to eight state actions, stored by value inside the list; it never grows. Slots from `count`
/// on hold the all-zero colour action. Copying a list copies all eight slots; path bytes stay
/// borrowed.
struct StateActionList {
    static constexpr std::uint32_t capacity = 8;

    std::array<StateAction, capacity> actions;
    std::uint32_t count;  ///< slots in use, from slot 0; at most 8

    /// An empty list: `count` 0, every slot the all-zero colour action.
    static StateActionList init() noexcept;

    /// Stores a copy of `action` in the next free slot; on a full list the action is dropped
    /// silently (the earliest eight stay, nothing is overwritten).
    void add(StateAction action) noexcept;

    /// The actions in the order they were added (length `count`). Refers to the list's own
    /// storage: valid while the list lives and is unchanged. Aborts when `count` exceeds 8.
    std::span<const StateAction> items() const noexcept;
};

// ---------------------------------------------------------------------------------------------
// The interaction state machine

/// The state of an interactable. The operations write only normal, hover, pressed and disabled;
/// the drag, expanded and drop states are produced by no operation.
enum class InteractableState : std::uint8_t {
    normal = 0,
    hover = 1,
    pressed = 2,
    disabled = 3,
    drag_normal = 4,
    drag_valid = 5,
    drag_invalid = 6,
    expanded = 7,
    drop_valid = 8,
    drop_invalid = 9,
};

/// A host function called on an interactable's event with its `element_id` and a point.
/// No context travels with it; a host reaches its own data through its own means.
using ActionCallback = void (*)(std::uint64_t element_id, Vec2 point);

/// The callback for "no reaction": ignores both arguments.
void noopActionCallback(std::uint64_t element_id, Vec2 point) noexcept;

/// The interaction record of one widget. Plain public fields that the host may read and write;
/// it owns no storage and needs no release. Make it with `init`. A value-initialised one
/// (`Interactable{}`, designated initialisers) holds the no-op callbacks and zero in every other
/// field, so it starts disabled.
///
/// The event operations decide only by `is_handling_events`, `is_pressed` and `is_hover`, never
/// by the stored `state`. A callback runs as the last step of its operation, when every field
/// already holds its new value; the operation touches no field after it, so what the callback
/// changes through the host's own reference stays. An exception thrown by a callback passes
/// through unchanged.
struct Interactable {
    std::uint64_t element_id;  ///< handed to every callback; checked by nothing, 0 included
    InteractableState state;   ///< the output to the host
    bool is_hover;
    bool is_pressed;
    bool is_handling_events;          ///< the enabled flag; written by setEnabled
    bool is_handling_multi_touch;     ///< carried, read by no operation
    bool is_auto_activation_enabled;  ///< carried, read by no operation
    Vec2 pressed_point;               ///< point of the last accepted press; (0, 0) before the first
    std::int32_t pressed_multi_touch_index;  ///< carried, read by no operation
    StateActionList hover_state_actions;     ///< selected on entering hover
    StateActionList pressed_state_actions;   ///< selected on entering pressed
    StateActionList disabled_state_actions;  ///< selected on entering disabled
    // The callbacks must always hold a callable function; they start as the no-op one.
    ActionCallback hover_start_callback = noopActionCallback;
    ActionCallback hover_end_callback = noopActionCallback;
    ActionCallback pressed_callback = noopActionCallback;
    ActionCallback released_callback = noopActionCallback;
    std::string_view hover_start_action;       ///< borrowed; carried, read by no operation
    std::string_view hover_end_action;         ///< borrowed; carried, read by no operation
    std::string_view pressed_action;           ///< borrowed; carried, read by no operation
    std::string_view released_action;          ///< borrowed; carried, read by no operation
    std::string_view outside_released_action;  ///< borrowed; carried, read by no operation

    /// A new interactable for `element_id`: state normal, enabled, neither hovered nor pressed,
    /// not handling multi-touch, auto activation on, pressed point (0, 0), multi-touch index -1,
    /// three empty lists, every callback `noopActionCallback`, every action name empty.
    static Interactable init(std::uint64_t element_id) noexcept;

    /// The state the flags give: disabled when not handling events, else pressed when pressed,
    /// else hover when hovered, else normal.
    InteractableState computeState() const noexcept;

    /// Selects the action list of `new_state` (hover, pressed or disabled; none for the others)
    /// and carries out nothing. Aborts on a value outside the ten states.
    void applyStateActions(InteractableState new_state) const noexcept;

    /// Sets `is_hover`, recomputes `state`, then calls `hover_start_callback(element_id,
    /// pressed_point)`. Runs the same way while disabled.
    void handleHoverStart();

    /// Clears `is_hover`, recomputes `state`, then calls `hover_end_callback(element_id,
    /// pressed_point)`. Runs the same way while disabled.
    void handleHoverEnd();

    /// While enabled: sets `is_pressed`, stores `point` in `pressed_point`, recomputes `state`
    /// (pressed), calls `pressed_callback(element_id, point)` and returns true, also when already
    /// pressed. While disabled: returns false and changes and calls nothing.
    bool handlePressed(Vec2 point);

    /// Clears `is_pressed`, recomputes `state`, calls `released_callback(element_id, point)` and
    /// returns whether the interactable was pressed. Runs the same way while disabled or unpressed;
    /// `pressed_point` stays.
    bool handleReleased(Vec2 point);

    /// Clears `is_pressed` and `is_hover` and sets `state` to normal directly, also while
    /// disabled (which stays). Calls no callback.
    void lostActiveStatus() noexcept;

    /// Writes `is_handling_events`. Disabling clears both flags and sets `state` to disabled;
    /// enabling sets `state` to normal and keeps the flags, so `state` may disagree with them
    /// until the next hover, press or release. Calls no callback.
    void setEnabled(bool enabled) noexcept;
};

/// The element state of the same name for normal, hover, pressed and disabled; normal for the
/// other six. Never gives active. Aborts on a value outside the ten states.
ElementState toElementState(InteractableState state) noexcept;

static_assert(std::is_trivially_copyable_v<StateAction>);
static_assert(std::is_aggregate_v<ColorAction> && std::is_trivially_copyable_v<ColorAction>);
static_assert(std::is_aggregate_v<AlphaAction> && std::is_trivially_copyable_v<AlphaAction>);
static_assert(std::is_aggregate_v<SpriteAction> && std::is_trivially_copyable_v<SpriteAction>);
static_assert(std::is_aggregate_v<FontAction> && std::is_trivially_copyable_v<FontAction>);
static_assert(std::is_aggregate_v<VisibilityAction> &&
              std::is_trivially_copyable_v<VisibilityAction>);
static_assert(std::is_aggregate_v<ProjectiveTransformAction> &&
              std::is_trivially_copyable_v<ProjectiveTransformAction>);
static_assert(std::is_aggregate_v<StateActionList> &&
              std::is_trivially_copyable_v<StateActionList>);
static_assert(std::is_aggregate_v<Interactable> && std::is_trivially_copyable_v<Interactable>);
static_assert(sizeof(StateActionKind) == 1 && sizeof(InteractableState) == 1);

}  // namespace orvo_ui
