/*
 * Implements a fixed-capacity list of state actions and the interaction state machine of one
 * element. Each event handler sets the hover and press flags, recomputes the state from them,
 * selects the matching action list and then calls the event's callback with the element id and a
 * point. Callbacks start as a no-op function, so the handlers call them without a null check.
 * toElementState folds the interaction states onto the four element states.
 */
#include "orvo_ui_interactable.hpp"

#include "orvo_ui_invariant.hpp"

namespace orvo_ui {

// ---------------------------------------------------------------------------------------------
// State actions

StateActionList StateActionList::init() noexcept {
    // Value-initialisation makes every slot the first alternative, zeroed: the all-zero colour
    // action.
    return StateActionList{};
}

void StateActionList::add(StateAction action) noexcept {
    // A full list drops the new action silently: the earlier entries stay and the caller gets no
    // error.
    if (count >= capacity) {
        return;
    }
    actions[count] = action;
    ++count;
}

std::span<const StateAction> StateActionList::items() const noexcept {
    // The count bounds the span handed out, so a count above capacity would expose memory past the
    // array.
    detail::checkInvariant(count <= capacity, "StateActionList::items: count exceeds the 8 slots");
    return std::span<const StateAction>(actions.data(), count);
}

// ---------------------------------------------------------------------------------------------
// The interaction state machine

void noopActionCallback(std::uint64_t /*element_id*/, Vec2 /*point*/) noexcept {}

Interactable Interactable::init(std::uint64_t element_id) noexcept {
    // A new element handles events and auto-activation, has no hover or press, and uses -1 as the
    // multi-touch index while no touch is pressed.
    return Interactable{
        .element_id = element_id,
        .state = InteractableState::normal,
        .is_hover = false,
        .is_pressed = false,
        .is_handling_events = true,
        .is_handling_multi_touch = false,
        .is_auto_activation_enabled = true,
        .pressed_point = Vec2::zero(),
        .pressed_multi_touch_index = -1,
        .hover_state_actions = StateActionList::init(),
        .pressed_state_actions = StateActionList::init(),
        .disabled_state_actions = StateActionList::init(),
        .hover_start_callback = noopActionCallback,
        .hover_end_callback = noopActionCallback,
        .pressed_callback = noopActionCallback,
        .released_callback = noopActionCallback,
        .hover_start_action = {},
        .hover_end_action = {},
        .pressed_action = {},
        .released_action = {},
        .outside_released_action = {},
    };
}

InteractableState Interactable::computeState() const noexcept {
    // Priority is disabled, then pressed, then hover. A disabled element reports disabled even if
    // a press flag is still set.
    if (!is_handling_events) {
        return InteractableState::disabled;
    }
    if (is_pressed) {
        return InteractableState::pressed;
    }
    if (is_hover) {
        return InteractableState::hover;
    }
    return InteractableState::normal;
}

void Interactable::applyStateActions(InteractableState new_state) const noexcept {
    // Only the selection happens here: the view is taken (which checks the list's count) and
    // nothing is carried out.
    switch (new_state) {
        case InteractableState::hover:
            static_cast<void>(hover_state_actions.items());
            return;
        case InteractableState::pressed:
            static_cast<void>(pressed_state_actions.items());
            return;
        case InteractableState::disabled:
            static_cast<void>(disabled_state_actions.items());
            return;
        case InteractableState::normal:
        case InteractableState::drag_normal:
        case InteractableState::drag_valid:
        case InteractableState::drag_invalid:
        case InteractableState::expanded:
        case InteractableState::drop_valid:
        case InteractableState::drop_invalid:
            return;
    }
    detail::invariantViolated("Interactable::applyStateActions: state outside InteractableState");
}

void Interactable::handleHoverStart() {
    is_hover = true;
    state = computeState();
    applyStateActions(state);
    // The hover callbacks get pressed_point, the point of the last press (zero before any press),
    // not a pointer position.
    hover_start_callback(element_id, pressed_point);
}

void Interactable::handleHoverEnd() {
    is_hover = false;
    state = computeState();
    applyStateActions(state);
    hover_end_callback(element_id, pressed_point);
}

bool Interactable::handlePressed(Vec2 point) {
    // A disabled element ignores the press: it returns false and changes neither state nor point,
    // and no callback runs.
    if (!is_handling_events) {
        return false;
    }
    is_pressed = true;
    pressed_point = point;
    state = computeState();
    applyStateActions(state);
    pressed_callback(element_id, point);
    return true;
}

bool Interactable::handleReleased(Vec2 point) {
    // A release always clears the press and runs the callback, even with no press pending. The
    // return value tells whether one was.
    const bool was_pressed = is_pressed;
    is_pressed = false;
    state = computeState();
    applyStateActions(state);
    released_callback(element_id, point);
    return was_pressed;
}

void Interactable::lostActiveStatus() noexcept {
    // Both flags are cleared and the state is set directly, and no callback runs.
    is_pressed = false;
    is_hover = false;
    state = InteractableState::normal;
    applyStateActions(state);
}

void Interactable::setEnabled(bool enabled) noexcept {
    is_handling_events = enabled;
    // Disabling clears hover and press, so a later enable starts with neither flag set.
    if (!enabled) {
        is_pressed = false;
        is_hover = false;
        state = InteractableState::disabled;
    } else {
        state = InteractableState::normal;
    }
    applyStateActions(state);
}

ElementState toElementState(InteractableState state) noexcept {
    switch (state) {
        case InteractableState::normal:
            return ElementState::normal;
        case InteractableState::hover:
            return ElementState::hover;
        case InteractableState::pressed:
            return ElementState::pressed;
        case InteractableState::disabled:
            return ElementState::disabled;
        // Drag, drop and expanded states have no element state of their own and show as normal.
        case InteractableState::drag_normal:
        case InteractableState::drag_valid:
        case InteractableState::drag_invalid:
        case InteractableState::expanded:
        case InteractableState::drop_valid:
        case InteractableState::drop_invalid:
            return ElementState::normal;
    }
    detail::invariantViolated("toElementState: state outside InteractableState");
}

}  // namespace orvo_ui
