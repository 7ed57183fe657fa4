// Named cases of orvo_ui_interactable.
#include "checks.hpp"
#include "named_cases.hpp"
#include "orvo_ui_interactable.hpp"

namespace orvo_ui::selfcheck::interactable_cases {

void initDefaults(LeakCheckingResource&) {
    // A fresh widget is not hovered or pressed, yet it handles events, so the presses in later
    // cases are accepted.
    const Interactable widget = Interactable::init(1);
    ASSERT_EQ(widget.element_id, 1u);
    ASSERT_EQ(widget.state, InteractableState::normal);
    ASSERT_FALSE(widget.is_hover);
    ASSERT_FALSE(widget.is_pressed);
    ASSERT_TRUE(widget.is_handling_events);
}

void handleHoverStart(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    // Starting a hover sets both the flag and the derived state.
    widget.handleHoverStart();
    ASSERT_TRUE(widget.is_hover);
    ASSERT_EQ(widget.state, InteractableState::hover);
}

void handleHoverEnd(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    widget.handleHoverStart();
    // Ending the hover with nothing pressed returns the state to normal.
    widget.handleHoverEnd();
    ASSERT_FALSE(widget.is_hover);
    ASSERT_EQ(widget.state, InteractableState::normal);
}

void handlePress(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    // An accepted press returns true and records where it happened in pressed_point.
    ASSERT_TRUE(widget.handlePressed(Vec2::init(100, 200)));
    ASSERT_TRUE(widget.is_pressed);
    ASSERT_EQ(widget.state, InteractableState::pressed);
    ORVO_ASSERT_WITHIN(widget.pressed_point.x, 100.0, 1e-10);
}

void handleRelease(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    // The press result is discarded; the press case checks it.
    static_cast<void>(widget.handlePressed(Vec2::init(100, 200)));
    // Releasing with no hover active is expected to return the state to normal, not to hover.
    ASSERT_TRUE(widget.handleReleased(Vec2::init(100, 200)));
    ASSERT_FALSE(widget.is_pressed);
    ASSERT_EQ(widget.state, InteractableState::normal);
}

void lostActiveStatus(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    static_cast<void>(widget.handlePressed(Vec2::init(100, 200)));
    // Losing active status clears both the pressed flag and the hover flag at once.
    widget.lostActiveStatus();
    ASSERT_FALSE(widget.is_pressed);
    ASSERT_FALSE(widget.is_hover);
    ASSERT_EQ(widget.state, InteractableState::normal);
}

void disabled(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    // Disabling clears is_handling_events, and the press that follows is expected to be refused.
    widget.setEnabled(false);
    ASSERT_FALSE(widget.is_handling_events);
    ASSERT_EQ(widget.state, InteractableState::disabled);
    ASSERT_FALSE(widget.handlePressed(Vec2::init(100, 200)));
}

void computeState(LeakCheckingResource&) {
    Interactable widget = Interactable::init(1);
    // The flags are set directly, bypassing the handlers; each one added outranks those before it,
    // so pressed wins over hover and disabled wins over pressed.
    ASSERT_EQ(widget.computeState(), InteractableState::normal);
    widget.is_hover = true;
    ASSERT_EQ(widget.computeState(), InteractableState::hover);
    widget.is_pressed = true;
    ASSERT_EQ(widget.computeState(), InteractableState::pressed);
    widget.is_handling_events = false;
    ASSERT_EQ(widget.computeState(), InteractableState::disabled);
}

void actionListAddAndIterate(LeakCheckingResource&) {
    StateActionList list = StateActionList::init();
    // Actions of different kinds share one list, and items() is expected to return them in the
    // order they were added.
    list.add(ColorAction{.target_id = 1, .color = Color::white()});
    list.add(AlphaAction{.target_id = 2, .alpha = 0.5f});
    ASSERT_EQ(list.count, 2u);
    const std::span<const StateAction> items = list.items();
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(items[0].kind(), StateActionKind::color);
    ASSERT_EQ(items[1].kind(), StateActionKind::alpha);
}

void actionListOverflowCappedAt8(LeakCheckingResource&) {
    StateActionList list = StateActionList::init();
    // Ten adds go in, but count stops at 8, so the last two are dropped without any error being
    // reported.
    for (int i = 0; i < 10; ++i) {
        list.add(VisibilityAction{.target_id = 0, .visible = true});
    }
    ASSERT_EQ(list.count, 8u);
}

void stateToElementState(LeakCheckingResource&) {
    // Each of the four interactable states maps to the element state of the same name.
    ASSERT_EQ(toElementState(InteractableState::normal), ElementState::normal);
    ASSERT_EQ(toElementState(InteractableState::hover), ElementState::hover);
    ASSERT_EQ(toElementState(InteractableState::pressed), ElementState::pressed);
    ASSERT_EQ(toElementState(InteractableState::disabled), ElementState::disabled);
}

}  // namespace orvo_ui::selfcheck::interactable_cases
