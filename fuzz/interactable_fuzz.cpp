// Differential fuzzer of the interactable state machine.
//
// The input bytes drive a sequence of event operations (hover start and end, press and release at
// any point, NaN and infinities included, loss of active status, enabling and disabling), direct
// host writes of every field, callback installs and action list adds. A plain model of the state
// table runs alongside; after every step every field, every result and every callback call (which
// function, element id, point bits) must agree. Some callbacks change the interactable through the
// host's own reference, which checks that an operation touches nothing after its callback.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_support.hpp"
#include "orvo_ui_interactable.hpp"

namespace {

using namespace orvo_ui;
using fuzz::ByteReader;
using fuzz::sameBits;

// ---------------------------------------------------------------------------------------------
// Callbacks. They get no context, so the harness keeps the interactable under test and the log of
// calls at file scope, set up afresh for each input.

struct Call {
    // Index into kFunctions of the recording callback that ran, so 0 to 7. kNoop never appears
    // here, because noopActionCallback does not record.
    int function;
    // The element id exactly as the caller passed it, read before the callback itself may change
    // element_id.
    std::uint64_t element_id;
    // The point the caller passed. checkAll compares it by bits, so NaN payloads and the sign of
    // zero must match too.
    Vec2 point;
};

/// The calls of one step; an operation calls at most one callback.
struct CallLog {
    // Four slots; calls past the fourth are counted but not stored, so a surplus still shows up in
    // checkAll's count comparison.
    std::array<Call, 4> calls{};
    std::size_t count = 0;

    // Keeps incrementing count even when the array is full, so an operation that calls too many
    // callbacks is caught by count rather than silently truncated.
    void add(Call call) noexcept {
        if (count < calls.size()) {
            calls[count] = call;
        }
        ++count;
    }
};

// Points at the local Interactable of the current LLVMFuzzerTestOneInput run; recording callbacks
// dereference it, so they may only run while it is set.
Interactable* g_subject = nullptr;
// Cleared after every step, so it holds only the calls of the step being checked.
CallLog g_log;

// -1 so that `u8 % 9 - 1` maps byte value 0 to the no-op and 1 to 8 onto functions 0 to 7.
constexpr int kNoop = -1;  // the callback field holds noopActionCallback
constexpr int kFunctionCount = 8;

// Functions 0 to 3 only record. The others also change the interactable once the operation has
// made all of its own changes: 4 flips is_hover, 5 sets is_pressed and writes state expanded,
// 6 calls lostActiveStatus, 7 disables and moves element_id on by one.
template <int F>
void recordingCallback(std::uint64_t element_id, Vec2 point) {
    // Logged before any change, so the recorded element_id is the argument, not the incremented
    // value function 7 writes afterwards.
    g_log.add(Call{F, element_id, point});
    Interactable& subject = *g_subject;
    // Each branch below is mirrored case by case in Model::call; changing one without the other
    // makes every input that installs it diverge.
    if constexpr (F == 4) {
        subject.is_hover = !subject.is_hover;
    } else if constexpr (F == 5) {
        subject.is_pressed = true;
        subject.state = InteractableState::expanded;
    } else if constexpr (F == 6) {
        subject.lostActiveStatus();
    } else if constexpr (F == 7) {
        subject.setEnabled(false);
        subject.element_id += 1;
    }
}

// Indexed by the same F as the template argument; checkAll and the install step both look up
// pointers here, so model and library agree on which function a field holds.
constexpr std::array<ActionCallback, kFunctionCount> kFunctions = {
    recordingCallback<0>, recordingCallback<1>, recordingCallback<2>, recordingCallback<3>,
    recordingCallback<4>, recordingCallback<5>, recordingCallback<6>, recordingCallback<7>,
};

// ---------------------------------------------------------------------------------------------
// The model

struct ModelList {
    // Slots past count keep whatever was last written; checkList compares every slot, not just the
    // first count, so the library must keep stale slots the same way.
    std::array<StateAction, StateActionList::capacity> slots{};  // all-zero colour actions
    std::uint32_t count = 0;

    // When full the action is dropped and count stays at capacity; the library's add must behave
    // identically or checkList reports a count or slot divergence.
    void add(const StateAction& action) {
        if (count < slots.size()) {
            slots[count] = action;
            count += 1;
        }
    }
};

// Order matches Model::callbacks, callbackField and the fields array in checkAll: hover start,
// hover end, pressed, released.
enum CallbackSlot : std::uint8_t { hover_start = 0, hover_end = 1, pressed = 2, released = 3 };

// Reference state table; every field mirrors one Interactable field and is compared in checkAll
// after each step.
struct Model {
    std::uint64_t element_id = 0;
    InteractableState state = InteractableState::normal;
    bool hover = false;
    bool pressed = false;
    bool enabled = true;
    bool multi_touch = false;
    bool auto_activation = true;
    Vec2 pressed_point{0.0, 0.0};
    // -1 at init; only the carried-field step writes it, and no operation may change it.
    std::int32_t multi_touch_index = -1;
    // Same order as listOf: 0 hover, 1 pressed, 2 disabled.
    std::array<ModelList, 3> lists{};  // hover, pressed, disabled
    std::array<int, 4> callbacks = {kNoop, kNoop, kNoop, kNoop};
    // Same order as nameField; default views have a null data pointer, so sameName expects the
    // library's init to leave them empty too.
    std::array<std::string_view, 5> names{};
    // Calls the model expects during the current step; the harness clears it together with g_log.
    CallLog expected_calls;

    // All fields but the id keep their defaults; checkAll at step 0 requires Interactable::init to
    // produce exactly these.
    static Model init(std::uint64_t id) {
        Model model;
        model.element_id = id;
        return model;
    }

    // Priority is disabled, then pressed, then hover. For example, enabled with pressed and hover
    // both true yields pressed; not enabled yields disabled whatever the other flags are.
    InteractableState computed() const {
        if (!enabled) {
            return InteractableState::disabled;
        }
        if (pressed) {
            return InteractableState::pressed;
        }
        if (hover) {
            return InteractableState::hover;
        }
        return InteractableState::normal;
    }

    // Leaves enabled alone and sets normal unconditionally, so a disabled model ends with state
    // normal rather than disabled.
    void lostActiveStatus() {
        pressed = false;
        hover = false;
        state = InteractableState::normal;
    }

    // Enabling sets state to normal without consulting hover or pressed, which may still be true
    // from host writes; disabling also clears both flags.
    void setEnabled(bool value) {
        enabled = value;
        if (!value) {
            pressed = false;
            hover = false;
            state = InteractableState::disabled;
        } else {
            state = InteractableState::normal;
        }
    }

    // Runs after the operation has finished its own updates, logging the current element_id, and
    // then applies the side effect that recordingCallback performs on the subject.
    void call(CallbackSlot slot, Vec2 point) {
        const int function = callbacks[slot];
        if (function == kNoop) {
            return;
        }
        expected_calls.add(Call{function, element_id, point});
        switch (function) {
            case 4:
                hover = !hover;
                break;
            case 5:
                pressed = true;
                state = InteractableState::expanded;
                break;
            case 6:
                lostActiveStatus();
                break;
            case 7:
                setEnabled(false);
                element_id += 1;
                break;
            default:
                break;
        }
    }

    // No enabled check: hovering a disabled model still sets hover, and computed() keeps state
    // disabled. The callback gets the stored pressed_point, not a new point.
    void hoverStart() {
        hover = true;
        state = computed();
        call(hover_start, pressed_point);
    }

    void hoverEnd() {
        hover = false;
        state = computed();
        call(hover_end, pressed_point);
    }

    // When disabled, returns false with no change and no callback; otherwise pressed_point takes
    // the new point before the callback sees it.
    bool press(Vec2 point) {
        if (!enabled) {
            return false;
        }
        pressed = true;
        pressed_point = point;
        state = computed();
        call(CallbackSlot::pressed, point);
        return true;
    }

    // No enabled check. The result is the pressed flag from before the call, and pressed_point is
    // left untouched, so the callback's point is the release point only.
    bool release(Vec2 point) {
        const bool was_pressed = pressed;
        pressed = false;
        state = computed();
        call(released, point);
        return was_pressed;
    }
};

// Only hover, pressed and disabled have their own element state; normal, expanded and every other
// value read by readState map to normal.
ElementState modelElementState(InteractableState state) {
    switch (state) {
        case InteractableState::hover:
            return ElementState::hover;
        case InteractableState::pressed:
            return ElementState::pressed;
        case InteractableState::disabled:
            return ElementState::disabled;
        default:
            return ElementState::normal;
    }
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool sameAction(const StateAction& a, const StateAction& b) {
    // Checking the variant index first guarantees that the std::get calls below match the active
    // alternative.
    if (a.index() != b.index() || a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
        case StateActionKind::color: {
            const auto& x = std::get<ColorAction>(a);
            const auto& y = std::get<ColorAction>(b);
            return x.target_id == y.target_id && sameBits(x.color.r, y.color.r) &&
                   sameBits(x.color.g, y.color.g) && sameBits(x.color.b, y.color.b) &&
                   sameBits(x.color.a, y.color.a);
        }
        case StateActionKind::alpha: {
            const auto& x = std::get<AlphaAction>(a);
            const auto& y = std::get<AlphaAction>(b);
            return x.target_id == y.target_id && sameBits(x.alpha, y.alpha);
        }
        case StateActionKind::sprite: {
            const auto& x = std::get<SpriteAction>(a);
            const auto& y = std::get<SpriteAction>(b);
            // Paths are compared by pointer and size, not content: both sides hold views into the
            // same input bytes, so a copy into other storage would count as a divergence.
            return x.target_id == y.target_id && x.sprite_path.data() == y.sprite_path.data() &&
                   x.sprite_path.size() == y.sprite_path.size() && x.cell_index == y.cell_index;
        }
        case StateActionKind::font: {
            const auto& x = std::get<FontAction>(a);
            const auto& y = std::get<FontAction>(b);
            return x.target_id == y.target_id && x.font_path.data() == y.font_path.data() &&
                   x.font_path.size() == y.font_path.size() && x.effect_index == y.effect_index;
        }
        case StateActionKind::visibility: {
            const auto& x = std::get<VisibilityAction>(a);
            const auto& y = std::get<VisibilityAction>(b);
            return x.target_id == y.target_id && x.visible == y.visible;
        }
        case StateActionKind::projective_transform: {
            const auto& x = std::get<ProjectiveTransformAction>(a);
            const auto& y = std::get<ProjectiveTransformAction>(b);
            if (x.target_id != y.target_id) {
                return false;
            }
            for (std::size_t row = 0; row < 3; ++row) {
                for (std::size_t column = 0; column < 3; ++column) {
                    if (!sameBits(x.m[row][column], y.m[row][column])) {
                        return false;
                    }
                }
            }
            return true;
        }
    }
    // Reached only for a kind outside the listed cases, which then never compares equal.
    return false;
}

void checkList(std::size_t step, const StateActionList& list, const ModelList& model) {
    if (list.count != model.count) {
        fuzz::diverged(step, "action list count");
    }
    // Loops over the full capacity, not list.count, so slots beyond the count must match too.
    for (std::size_t i = 0; i < model.slots.size(); ++i) {
        if (!sameAction(list.actions[i], model.slots[i])) {
            fuzz::diverged(step, "action list slot");
        }
    }
}

// Identity, not content: a name must be the very view the host stored.
bool sameName(std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
}

void checkAll(std::size_t step, const Interactable& subject, const Model& model) {
    if (subject.element_id != model.element_id) {
        fuzz::diverged(step, "element_id");
    }
    if (subject.state != model.state) {
        fuzz::diverged(step, "state");
    }
    if (subject.is_hover != model.hover || subject.is_pressed != model.pressed ||
        subject.is_handling_events != model.enabled) {
        fuzz::diverged(step, "is_hover, is_pressed or is_handling_events");
    }
    if (subject.is_handling_multi_touch != model.multi_touch ||
        subject.is_auto_activation_enabled != model.auto_activation ||
        subject.pressed_multi_touch_index != model.multi_touch_index) {
        fuzz::diverged(step, "a carried field changed");
    }
    if (!sameBits(subject.pressed_point, model.pressed_point)) {
        fuzz::diverged(step, "pressed_point");
    }
    checkList(step, subject.hover_state_actions, model.lists[0]);
    checkList(step, subject.pressed_state_actions, model.lists[1]);
    checkList(step, subject.disabled_state_actions, model.lists[2]);
    // Order matches callbackField and Model::callbacks.
    const std::array<ActionCallback, 4> fields = {
        subject.hover_start_callback, subject.hover_end_callback, subject.pressed_callback,
        subject.released_callback};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int function = model.callbacks[i];
        const ActionCallback expected =
            function == kNoop ? noopActionCallback : kFunctions[static_cast<std::size_t>(function)];
        if (fields[i] != expected) {
            fuzz::diverged(step, "callback field");
        }
    }
    if (!sameName(subject.hover_start_action, model.names[0]) ||
        !sameName(subject.hover_end_action, model.names[1]) ||
        !sameName(subject.pressed_action, model.names[2]) ||
        !sameName(subject.released_action, model.names[3]) ||
        !sameName(subject.outside_released_action, model.names[4])) {
        fuzz::diverged(step, "action name");
    }
    // Counts are compared even above the four stored entries, so an extra call beyond storage is
    // still detected.
    if (g_log.count != model.expected_calls.count) {
        fuzz::diverged(step, "number of callback calls");
    }
    // Bounded by the storage size as well, since count may exceed the four slots.
    for (std::size_t i = 0; i < g_log.count && i < g_log.calls.size(); ++i) {
        const Call& actual = g_log.calls[i];
        const Call& expected = model.expected_calls.calls[i];
        if (actual.function != expected.function) {
            fuzz::diverged(step, "callback called from the wrong field");
        }
        if (actual.element_id != expected.element_id || !sameBits(actual.point, expected.point)) {
            fuzz::diverged(step, "callback arguments");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading operations

Vec2 readPoint(ByteReader& in) {
    // Separate statements fix the order in which x and y are read from the input.
    const double x = in.interestingDouble();
    const double y = in.interestingDouble();
    return Vec2{x, y};
}

InteractableState readState(ByteReader& in) {
    // Any of ten raw values, written without validation, so the library sees states the operations
    // themselves never produce.
    return static_cast<InteractableState>(in.u8() % 10);
}

StateAction readAction(ByteReader& in) {
    // The target is read before the kind byte; changing this order changes which input bytes mean
    // what.
    const std::uint64_t target = in.interestingId();
    switch (in.u8() % 6) {
        case 0: {
            Color color{};
            color.r = in.interestingFloat();
            color.g = in.interestingFloat();
            color.b = in.interestingFloat();
            color.a = in.interestingFloat();
            return ColorAction{target, color};
        }
        case 1:
            return AlphaAction{target, in.interestingFloat()};
        case 2: {
            // The path is a view into the fuzz input, which stays valid for the whole run, as
            // sameAction's pointer comparison assumes.
            const std::string_view path = in.text(16);
            return SpriteAction{target, path, in.u32()};
        }
        case 3: {
            const std::string_view path = in.text(16);
            return FontAction{target, path, in.u32()};
        }
        case 4:
            return VisibilityAction{target, in.flag()};
        default: {
            // The matrix starts zeroed and is then filled row by row with nine floats.
            ProjectiveTransformAction action{target, {}};
            for (auto& row : action.m) {
                for (float& value : row) {
                    value = in.interestingFloat();
                }
            }
            return action;
        }
    }
}

// Any which of 2 or more selects the disabled list, matching index 2 of Model::lists.
StateActionList& listOf(Interactable& subject, std::size_t which) {
    switch (which) {
        case 0:
            return subject.hover_state_actions;
        case 1:
            return subject.pressed_state_actions;
        default:
            return subject.disabled_state_actions;
    }
}

ActionCallback& callbackField(Interactable& subject, std::size_t which) {
    switch (which) {
        case 0:
            return subject.hover_start_callback;
        case 1:
            return subject.hover_end_callback;
        case 2:
            return subject.pressed_callback;
        default:
            return subject.released_callback;
    }
}

std::string_view& nameField(Interactable& subject, std::size_t which) {
    switch (which) {
        case 0:
            return subject.hover_start_action;
        case 1:
            return subject.hover_end_action;
        case 2:
            return subject.pressed_action;
        case 3:
            return subject.released_action;
        default:
            return subject.outside_released_action;
    }
}

// One selector byte modulo 16 picks the operation; every other byte is read by the chosen case,
// and value 15 reinitialises both sides.
void step(std::size_t index, ByteReader& in, Interactable& subject, Model& model) {
    switch (in.u8() % 16) {
        case 0:
            subject.handleHoverStart();
            model.hoverStart();
            break;
        case 1:
            subject.handleHoverEnd();
            model.hoverEnd();
            break;
        case 2: {
            const Vec2 point = readPoint(in);
            const bool result = subject.handlePressed(point);
            // The subject runs first, so its callbacks log into g_log; the model builds its
            // expected calls separately.
            if (result != model.press(point)) {
                fuzz::diverged(index, "handlePressed result");
            }
            break;
        }
        case 3: {
            const Vec2 point = readPoint(in);
            const bool result = subject.handleReleased(point);
            if (result != model.release(point)) {
                fuzz::diverged(index, "handleReleased result");
            }
            break;
        }
        case 4:
            subject.lostActiveStatus();
            model.lostActiveStatus();
            break;
        case 5: {
            const bool enabled = in.flag();
            subject.setEnabled(enabled);
            model.setEnabled(enabled);
            break;
        }
        case 6: {  // the host writes one flag
            const std::uint8_t which = in.u8() % 5;
            const bool value = in.flag();
            switch (which) {
                case 0:
                    // The chained assignment writes the same value to both without recomputing
                    // state, so later operations face flags that may contradict the stored state.
                    subject.is_hover = model.hover = value;
                    break;
                case 1:
                    subject.is_pressed = model.pressed = value;
                    break;
                case 2:
                    subject.is_handling_events = model.enabled = value;
                    break;
                case 3:
                    subject.is_handling_multi_touch = model.multi_touch = value;
                    break;
                default:
                    subject.is_auto_activation_enabled = model.auto_activation = value;
                    break;
            }
            break;
        }
        case 7:
            // Writes the state directly, possibly one inconsistent with the flags.
            subject.state = model.state = readState(in);
            break;
        case 8:
            subject.element_id = model.element_id = in.interestingId();
            break;
        case 9:
            subject.pressed_point = model.pressed_point = readPoint(in);
            break;
        case 10: {  // install a callback
            const std::size_t which = in.u8() % 4;
            // Byte 0 or 9 gives 0 % 9 - 1 = -1, the no-op; byte 5 gives 5 - 1 = 4, the
            // hover-flipping callback.
            const int function = static_cast<int>(in.u8() % (kFunctionCount + 1)) - 1;
            callbackField(subject, which) = function == kNoop
                                                ? noopActionCallback
                                                : kFunctions[static_cast<std::size_t>(function)];
            model.callbacks[which] = function;
            break;
        }
        case 11: {
            const std::size_t which = in.u8() % 3;
            const StateAction action = readAction(in);
            // The same action goes to both lists, so overflow past capacity is dropped on both
            // sides.
            listOf(subject, which).add(action);
            model.lists[which].add(action);
            break;
        }
        case 12: {  // the host writes a count within the eight slots
            const std::size_t which = in.u8() % 3;
            // Ranges from 0 to capacity inclusive. With a capacity of 8, byte 20 gives 20 % 9 = 2.
            // Lowering the count keeps the old slot contents, and raising it exposes them again.
            const std::uint32_t count = in.u8() % (StateActionList::capacity + 1);
            listOf(subject, which).count = model.lists[which].count = count;
            break;
        }
        case 13: {  // queries
            // computeState is checked against the model's priority rule on whatever flags the host
            // may have written.
            if (subject.computeState() != model.computed()) {
                fuzz::diverged(index, "computeState");
            }
            const InteractableState state = readState(in);
            if (toElementState(state) != modelElementState(state)) {
                fuzz::diverged(index, "toElementState");
            }
            // The model has no counterpart, so the checkAll after this step requires the call to
            // leave every compared field unchanged.
            subject.applyStateActions(readState(in));
            for (std::size_t which = 0; which < 3; ++which) {
                const StateActionList& list = listOf(subject, which);
                const std::span<const StateAction> items = list.items();
                // The view must start at the action array itself and span exactly count entries.
                if (items.data() != list.actions.data() ||
                    items.size() != model.lists[which].count) {
                    fuzz::diverged(index, "items view");
                }
            }
            break;
        }
        case 14: {  // carried fields
            if (in.flag()) {
                // Any 32-bit value, negative ones included; no operation may change it afterwards.
                subject.pressed_multi_touch_index = model.multi_touch_index = in.i32();
            } else {
                const std::size_t which = in.u8() % 5;
                // Up to 12 input bytes, borrowed; sameName then requires the library to keep this
                // exact pointer.
                nameField(subject, which) = model.names[which] = in.text(12);
            }
            break;
        }
        default: {
            const std::uint64_t id = in.interestingId();
            // Assigns in place, so g_subject still points at this object; the model's call log is
            // replaced as well.
            subject = Interactable::init(id);
            model = Model::init(id);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    // The first bytes of the input choose the starting id for both sides.
    const std::uint64_t id = in.interestingId();
    Interactable subject = Interactable::init(id);
    Model model = Model::init(id);
    // Must be set before any step, since a recording callback dereferences it.
    g_subject = &subject;
    g_log = CallLog{};
    // Step 0 checks that the library's init agrees with the model before any operation runs.
    checkAll(0, subject, model);
    // Each step consumes at least its selector byte while input remains, so the loop ends once the
    // input is used up.
    for (std::size_t index = 1; !in.empty(); ++index) {
        step(index, in, subject, model);
        checkAll(index, subject, model);
        // Both logs are cleared only after the check, so each step is compared against its own
        // calls alone.
        g_log = CallLog{};
        model.expected_calls = CallLog{};
    }
    // Cleared because subject goes out of scope on return.
    g_subject = nullptr;
    return 0;
}
