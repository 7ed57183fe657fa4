// The interaction state machine over every flag combination and event, the callbacks' arguments
// and timing, the action lists' cap and borrowing, and the invariant checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "orvo_ui_interactable.hpp"
#include "test_support.hpp"

namespace orvo_ui {

// Lets gtest print a state by name in failure messages. The index is the enum's underlying value,
// so the names must stay in enumerator order; a value past the ten names, such as the 10 or 255 of
// the death test below, prints as "state 10" instead of reading past the array.
std::ostream& operator<<(std::ostream& out, InteractableState state) {
    constexpr const char* names[] = {"normal",      "hover",       "pressed",      "disabled",
                                     "drag_normal", "drag_valid",  "drag_invalid", "expanded",
                                     "drop_valid",  "drop_invalid"};
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? out << names[index] : out << "state " << index;
}

namespace {

// Used by PointsPassWithoutChecks to show that non-finite press and release points are stored and
// passed on as given.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// A log of callback calls. Callbacks carry no context, so the recorders reach the log (and the
// interactable under test, to see what it holds at the moment of the call) through globals.

enum class Callback { none, hover_start, hover_end, pressed, released };

// The three booleans the state machine reads, gathered so that one EXPECT_EQ compares them
// together through the defaulted == and a failure prints all three.
struct Flags {
    bool enabled;
    bool pressed;
    bool hovered;
    friend bool operator==(Flags, Flags) = default;
};

// An omitted part means false, so "enabled, hovered" is enabled, not pressed, hovered.
std::ostream& operator<<(std::ostream& out, Flags f) {
    return out << (f.enabled ? "enabled" : "disabled") << (f.pressed ? ", pressed" : "")
               << (f.hovered ? ", hovered" : "");
}

// Indexes by underlying value with no bounds check; only the five enumerators are ever printed.
std::ostream& operator<<(std::ostream& out, Callback callback) {
    constexpr const char* names[] = {"none", "hover_start", "hover_end", "pressed", "released"};
    return out << names[static_cast<std::size_t>(callback)];
}

// Maps is_handling_events to enabled, is_pressed to pressed and is_hover to hovered, in that
// order.
Flags flagsOf(const Interactable& widget) {
    return Flags{widget.is_handling_events, widget.is_pressed, widget.is_hover};
}

// One entry per callback invocation. element_id and point are the arguments the callback received;
// the *_seen fields are a snapshot of the interactable taken inside the call, which shows whether
// the handler had already written its new values when it called out.
struct Call {
    Callback callback;
    std::uint64_t element_id;
    Vec2 point;
    // What the interactable held when the callback ran.
    InteractableState state_seen;
    Flags flags_seen;
    Vec2 pressed_point_seen;
};

// Globals because an ActionCallback is a plain function of (element id, point) with no context
// pointer. SetUp clears the log and points `observed` at the fixture's widget.
std::vector<Call> call_log;
// Null outside the fixture, so a recorder reached from a test without the fixture logs the call
// but leaves the *_seen fields value-initialised instead of dereferencing.
Interactable* observed = nullptr;

// Each Callback value instantiates a separate function with the ActionCallback signature, so the
// four callbacks get distinct pointers and the log knows which one fired from the template
// argument alone.
template <Callback which>
void record(std::uint64_t element_id, Vec2 point) {
    // The snapshot fields start value-initialised and are filled only while an interactable is
    // observed.
    Call call{which, element_id, point, {}, {}, {}};
    if (observed != nullptr) {
        call.state_seen = observed->state;
        call.flags_seen = flagsOf(*observed);
        call.pressed_point_seen = observed->pressed_point;
    }
    call_log.push_back(call);
}

/// An interactable whose four callbacks write to the log, observed through `observed`.
class InteractableTest : public testing::Test {
  protected:
    // Resets the widget to id 42 and installs the four recorders. The state-table test also calls
    // SetUp itself once per cell, so every cell starts from a fresh widget and an empty log.
    void SetUp() override {
        call_log.clear();
        widget = Interactable::init(42);
        widget.hover_start_callback = record<Callback::hover_start>;
        widget.hover_end_callback = record<Callback::hover_end>;
        widget.pressed_callback = record<Callback::pressed>;
        widget.released_callback = record<Callback::released>;
        // Points at the fixture member, whose address does not change when a test reassigns
        // `widget` with init, so the recorders keep seeing the current widget.
        observed = &widget;
    }
    // Cleared so that a later test without the fixture cannot write through a pointer to a
    // destroyed fixture.
    void TearDown() override { observed = nullptr; }

    // Value-initialised here and replaced in SetUp before any test body runs.
    Interactable widget{};
};

// ---------------------------------------------------------------------------------------------
// The state table

enum class Event { hover_start, hover_end, press, release, lost_active_status, disable, enable };
// The column order of Row::cells and of event_names; the three arrays must stay in step, since the
// test indexes all of them by the same column.
constexpr Event events[] = {Event::hover_start, Event::hover_end,          Event::press,
                            Event::release,     Event::lost_active_status, Event::disable,
                            Event::enable};
// Indexed by column in the SCOPED_TRACE, so a failing cell names its event.
constexpr const char* event_names[] = {"hover start",        "hover end", "press", "release",
                                       "lost active status", "disable",   "enable"};

// none is expected for the handlers that return nothing; is_true and is_false stand for the bool
// of handlePressed and handleReleased.
enum class Result { none, is_true, is_false };

// The expected outcome of one event from one starting flag set: the state written, the result, the
// flags afterwards, and the one callback that fires; none means the log must stay empty.
struct Cell {
    InteractableState state;
    Result result;
    Flags flags;
    Callback callback;
};

// Flag sets: e/d = enabled/disabled, then p = pressed, h = hovered, _ = not.
constexpr Flags e__{true, false, false};
constexpr Flags e_h{true, false, true};
constexpr Flags ep_{true, true, false};
constexpr Flags eph{true, true, true};
constexpr Flags d__{false, false, false};
constexpr Flags d_h{false, false, true};
// Events alone never reach this set, since disabling clears pressed; the test writes the flags
// directly to cover it.
constexpr Flags dp_{false, true, false};  // disabled and pressed: only when the host writes flags
constexpr Flags dph{false, true, true};

using S = InteractableState;
using C = Callback;
// Short names that keep the table's columns aligned.
constexpr Result no_result = Result::none;
constexpr Result yes = Result::is_true;
constexpr Result no = Result::is_false;
// Written into `state` before each event: no operation may read it, every event but a refused
// press overwrites it, and a refused press must leave it.
constexpr S stale = S::expanded;

// One starting flag set and its seven outcomes. Example from the table: from e_h a press gives
// pressed, true, eph and the pressed callback, while a release gives hover, false, e_h and still
// calls released. From dp_ a press is refused (false, state left stale, no callback), but a
// release returns true, clears pressed and leaves state disabled.
struct Row {
    Flags before;
    Cell cells[7];  // in the order of `events`
};

// clang-format off
constexpr Row state_table[] = {
    {e__, {{S::hover,    no_result, e_h, C::hover_start}, {S::normal,   no_result, e__, C::hover_end},
           {S::pressed,  yes,       ep_, C::pressed},     {S::normal,   no,        e__, C::released},
           {S::normal,   no_result, e__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, e__, C::none}}},
    {e_h, {{S::hover,    no_result, e_h, C::hover_start}, {S::normal,   no_result, e__, C::hover_end},
           {S::pressed,  yes,       eph, C::pressed},     {S::hover,    no,        e_h, C::released},
           {S::normal,   no_result, e__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, e_h, C::none}}},
    {ep_, {{S::pressed,  no_result, eph, C::hover_start}, {S::pressed,  no_result, ep_, C::hover_end},
           {S::pressed,  yes,       ep_, C::pressed},     {S::normal,   yes,       e__, C::released},
           {S::normal,   no_result, e__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, ep_, C::none}}},
    {eph, {{S::pressed,  no_result, eph, C::hover_start}, {S::pressed,  no_result, ep_, C::hover_end},
           {S::pressed,  yes,       eph, C::pressed},     {S::hover,    yes,       e_h, C::released},
           {S::normal,   no_result, e__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, eph, C::none}}},
    {d__, {{S::disabled, no_result, d_h, C::hover_start}, {S::disabled, no_result, d__, C::hover_end},
           {stale,       no,        d__, C::none},        {S::disabled, no,        d__, C::released},
           {S::normal,   no_result, d__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, e__, C::none}}},
    {d_h, {{S::disabled, no_result, d_h, C::hover_start}, {S::disabled, no_result, d__, C::hover_end},
           {stale,       no,        d_h, C::none},        {S::disabled, no,        d_h, C::released},
           {S::normal,   no_result, d__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, e_h, C::none}}},
    {dp_, {{S::disabled, no_result, dph, C::hover_start}, {S::disabled, no_result, dp_, C::hover_end},
           {stale,       no,        dp_, C::none},        {S::disabled, yes,       d__, C::released},
           {S::normal,   no_result, d__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, ep_, C::none}}},
    {dph, {{S::disabled, no_result, dph, C::hover_start}, {S::disabled, no_result, dp_, C::hover_end},
           {stale,       no,        dph, C::none},        {S::disabled, yes,       d_h, C::released},
           {S::normal,   no_result, d__, C::none},        {S::disabled, no_result, d__, C::none},
           {S::normal,   no_result, eph, C::none}}},
};
// clang-format on

Result run(Interactable& widget, Event event, Vec2 press_point, Vec2 release_point) {
    // Dispatches one event to its handler; press_point reaches only handlePressed and
    // release_point only handleReleased, and the handlers that return nothing give Result::none.
    switch (event) {
        case Event::hover_start:
            widget.handleHoverStart();
            return Result::none;
        case Event::hover_end:
            widget.handleHoverEnd();
            return Result::none;
        case Event::press:
            return widget.handlePressed(press_point) ? Result::is_true : Result::is_false;
        case Event::release:
            return widget.handleReleased(release_point) ? Result::is_true : Result::is_false;
        case Event::lost_active_status:
            widget.lostActiveStatus();
            return Result::none;
        case Event::disable:
            widget.setEnabled(false);
            return Result::none;
        case Event::enable:
            widget.setEnabled(true);
            return Result::none;
    }
    // Not reached for the seven enumerators; it gives the function a return on every path.
    return Result::none;
}

// Walks all 8 rows times 7 events, 56 cells. Each cell forces the row's flags onto a fresh widget,
// marks pressed_point and state with known values, runs one event, and checks state, result,
// flags, untouched fields, and the single callback with its argument and snapshot.
TEST_F(InteractableTest, StateTableOverEveryFlagCombinationAndEvent) {
    // Three distinct points, so the log shows which one a callback received: hover callbacks get
    // the stored pressed_point, pressed gets the press argument, released gets the release
    // argument.
    const Vec2 earlier_press = Vec2::init(7, 8);
    const Vec2 press_point = Vec2::init(100, 200);
    const Vec2 release_point = Vec2::init(30, 40);

    for (const Row& row : state_table) {
        for (std::size_t column = 0; column < std::size(events); ++column) {
            SCOPED_TRACE(testing::Message()
                         << "flags before: " << row.before << "; event: " << event_names[column]);
            const Cell& expected = row.cells[column];
            // Reset by hand because the loop runs many cells inside one test; gtest's own SetUp
            // call covers only the first.
            SetUp();
            // Flags are written directly, which reaches combinations such as dp_ that no sequence
            // of events produces.
            widget.is_handling_events = row.before.enabled;
            widget.is_pressed = row.before.pressed;
            widget.is_hover = row.before.hovered;
            widget.pressed_point = earlier_press;
            // The stale value exposes which events write state: in the table only a refused press
            // leaves it in place.
            widget.state = stale;

            const Result result = run(widget, events[column], press_point, release_point);

            EXPECT_EQ(widget.state, expected.state);
            EXPECT_EQ(result, expected.result);
            EXPECT_EQ(flagsOf(widget), expected.flags);
            // pressed_point changes only on an accepted press; a refused press, a release and
            // every other event must leave earlier_press.
            const bool accepted_press = events[column] == Event::press && result == yes;
            EXPECT_SAME(widget.pressed_point, accepted_press ? press_point : earlier_press);
            // Carried fields are touched by no event.
            EXPECT_EQ(widget.element_id, 42u);
            // These fields belong to no event; the table checks that none of them changes.
            EXPECT_FALSE(widget.is_handling_multi_touch);
            EXPECT_TRUE(widget.is_auto_activation_enabled);
            EXPECT_EQ(widget.pressed_multi_touch_index, -1);

            // A cell without a callback ends here, after checking that nothing was logged.
            if (expected.callback == Callback::none) {
                EXPECT_TRUE(call_log.empty());
                continue;
            }
            // ASSERT rather than EXPECT, since front() below needs exactly one entry.
            ASSERT_EQ(call_log.size(), 1u);
            const Call& call = call_log.front();
            EXPECT_EQ(call.callback, expected.callback);
            EXPECT_EQ(call.element_id, 42u);
            switch (expected.callback) {
                case Callback::hover_start:
                case Callback::hover_end:
                    EXPECT_SAME(call.point, earlier_press);
                    break;
                case Callback::pressed:
                    EXPECT_SAME(call.point, press_point);
                    break;
                case Callback::released:
                    EXPECT_SAME(call.point, release_point);
                    break;
                case Callback::none:
                    break;
            }
            // The callback ran last: it already saw every new value.
            EXPECT_EQ(call.state_seen, expected.state);
            // flags_seen equal to the final flags means the flags were written before the callback
            // ran.
            EXPECT_EQ(call.flags_seen, expected.flags);
            // Compared with the widget's final pressed_point, already checked above against the
            // press or the earlier value.
            EXPECT_SAME(call.pressed_point_seen, widget.pressed_point);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Callbacks

TEST(InteractableInit, HoldsTheInitialValueOfEveryField) {
    // Checks every field init sets, then drives the default callbacks through a full hover, press
    // and release cycle.
    const Interactable widget = Interactable::init(7);
    EXPECT_EQ(widget.element_id, 7u);
    EXPECT_EQ(widget.state, InteractableState::normal);
    EXPECT_EQ(flagsOf(widget), (Flags{.enabled = true, .pressed = false, .hovered = false}));
    EXPECT_FALSE(widget.is_handling_multi_touch);
    EXPECT_TRUE(widget.is_auto_activation_enabled);
    EXPECT_SAME(widget.pressed_point, Vec2::init(0, 0));
    EXPECT_EQ(widget.pressed_multi_touch_index, -1);
    // All three action lists start with no entries.
    for (const StateActionList* list : {&widget.hover_state_actions, &widget.pressed_state_actions,
                                        &widget.disabled_state_actions}) {
        EXPECT_EQ(list->count, 0u);
    }
    // init installs the no-op callback in all four slots.
    for (ActionCallback callback : {widget.hover_start_callback, widget.hover_end_callback,
                                    widget.pressed_callback, widget.released_callback}) {
        EXPECT_EQ(callback, &noopActionCallback);
    }
    // Action names start as empty views.
    for (std::string_view name :
         {widget.hover_start_action, widget.hover_end_action, widget.pressed_action,
          widget.released_action, widget.outside_released_action}) {
        EXPECT_TRUE(name.empty());
    }
    // computeState derives the state from the flags; enabled, not pressed and not hovered gives
    // normal.
    EXPECT_EQ(widget.computeState(), InteractableState::normal);

    // The no-op callbacks can be driven through every event.
    Interactable quiet = widget;
    // Hover start, accepted press, accepted release (back to hover while hovered), then hover end,
    // which leaves normal.
    quiet.handleHoverStart();
    EXPECT_TRUE(quiet.handlePressed(Vec2::init(1, 2)));
    EXPECT_TRUE(quiet.handleReleased(Vec2::init(1, 2)));
    quiet.handleHoverEnd();
    EXPECT_EQ(quiet.state, InteractableState::normal);
}

// Without init the callbacks are still callable: a value-initialised record holds the no-op
// callbacks, and every event runs through them, disabled (as it starts) and enabled.
TEST(InteractableInit, ValueInitialisedRecordsHoldTheNoOpCallbacks) {
    // Value-initialised, is_handling_events is false, so the record starts disabled; blank runs
    // every event disabled and ends disabled, while enabled goes hover, pressed, hover and ends
    // normal.
    Interactable blank{};
    Interactable enabled{};
    enabled.is_handling_events = true;
    for (Interactable* widget : {&blank, &enabled}) {
        for (ActionCallback callback : {widget->hover_start_callback, widget->hover_end_callback,
                                        widget->pressed_callback, widget->released_callback}) {
            EXPECT_EQ(callback, &noopActionCallback);
        }
        widget->handleHoverStart();
        widget->handlePressed(Vec2::init(1, 2));
        widget->handleReleased(Vec2::init(1, 2));
        widget->handleHoverEnd();
    }
    // Disabled rows write disabled on hover end; the enabled record's hover end from hover writes
    // normal.
    EXPECT_EQ(blank.state, InteractableState::disabled);
    EXPECT_EQ(enabled.state, InteractableState::normal);
}

// Zero and the largest id both reach the callbacks unchanged, so no id value is reserved.
TEST_F(InteractableTest, AnyElementIdReachesTheCallbacksUnchanged) {
    for (const std::uint64_t id : {std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()}) {
        call_log.clear();
        widget.element_id = id;
        widget.handleHoverStart();
        static_cast<void>(widget.handlePressed(Vec2::zero()));
        static_cast<void>(widget.handleReleased(Vec2::zero()));
        widget.handleHoverEnd();
        ASSERT_EQ(call_log.size(), 4u);
        for (const Call& call : call_log) {
            EXPECT_EQ(call.element_id, id);
        }
    }
    // init keeps an id of zero as well.
    EXPECT_EQ(Interactable::init(0).element_id, 0u);
}

// A host callback that changes the interactable through the host's own pointer.
void disableFromCallback(std::uint64_t, Vec2) {
    // Runs inside handlePressed and changes the widget through the global pointer, not through any
    // argument.
    observed->setEnabled(false);
    observed->pressed_point = Vec2::init(-1, -1);
}
// Runs inside handleReleased and sets pressed and an unrelated state, to show the handler writes
// nothing after its callback returns.
void pressAgainFromCallback(std::uint64_t, Vec2) {
    observed->is_pressed = true;
    observed->state = InteractableState::drop_valid;
}
// Logs the call, then replaces its own slot with the no-op, so only the first hover start of a
// pair is logged.
void swapCallbackFromCallback(std::uint64_t element_id, Vec2 point) {
    record<Callback::hover_start>(element_id, point);
    observed->hover_start_callback = noopActionCallback;
}

// handlePressed returns true even though its callback disabled the widget: the result is fixed
// before the callback, and the callback's state, flags and point all survive.
TEST_F(InteractableTest, WhatACallbackChangesStaysAndTheResultIsFixedBeforeIt) {
    widget.pressed_callback = disableFromCallback;
    EXPECT_TRUE(widget.handlePressed(Vec2::init(5, 6)));
    EXPECT_EQ(widget.state, InteractableState::disabled);
    EXPECT_EQ(flagsOf(widget), d__);
    EXPECT_SAME(widget.pressed_point, Vec2::init(-1, -1));

    widget = Interactable::init(42);
    widget.released_callback = pressAgainFromCallback;
    // False because the widget was not pressed when the release arrived; the callback then sets
    // is_pressed, so the next release returns true.
    EXPECT_FALSE(widget.handleReleased(Vec2::init(5, 6)));  // was not pressed
    EXPECT_TRUE(widget.is_pressed);
    EXPECT_EQ(widget.state, InteractableState::drop_valid);
    EXPECT_TRUE(widget.handleReleased(Vec2::init(5, 6)));

    // The field is read at the moment of the call: a callback may replace itself.
    call_log.clear();
    // Reassigned in place, so `observed` still points at it.
    widget = Interactable::init(42);
    widget.hover_start_callback = swapCallbackFromCallback;
    widget.handleHoverStart();
    widget.handleHoverStart();
    // One entry: the second hover start reads the replaced slot and calls the no-op.
    EXPECT_EQ(call_log.size(), 1u);
}

// Hover callbacks receive the stored pressed_point. Traced: (0, 0) before any press; (5, 6) after
// the press; release, lostActiveStatus, a refused press while disabled and re-enabling each leave
// (5, 6); of two accepted presses the second, (-3, -4), replaces the first.
TEST_F(InteractableTest, HoverCallbacksGetTheLastAcceptedPressPoint) {
    std::vector<Vec2> hover_points;
    auto hoverTwice = [&] {
        call_log.clear();
        widget.handleHoverStart();
        widget.handleHoverEnd();
        ASSERT_EQ(call_log.size(), 2u);
        // Start and end of one pair receive the same stored point.
        EXPECT_SAME(call_log[0].point, call_log[1].point);
        hover_points.push_back(call_log[0].point);
    };

    hoverTwice();  // before any press
    static_cast<void>(widget.handlePressed(Vec2::init(5, 6)));
    hoverTwice();
    static_cast<void>(widget.handleReleased(Vec2::init(9, 9)));
    hoverTwice();
    widget.lostActiveStatus();
    hoverTwice();
    widget.setEnabled(false);
    EXPECT_FALSE(widget.handlePressed(Vec2::init(1, 1)));  // refused: stores nothing
    hoverTwice();
    widget.setEnabled(true);
    hoverTwice();
    static_cast<void>(widget.handlePressed(Vec2::init(3, 4)));
    static_cast<void>(widget.handlePressed(Vec2::init(-3, -4)));  // a second press replaces it
    hoverTwice();

    const std::vector<Vec2> expected = {{0, 0}, {5, 6}, {5, 6}, {5, 6}, {5, 6}, {5, 6}, {-3, -4}};
    ASSERT_EQ(hover_points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_SAME(hover_points[i], expected[i]) << "after step " << i;
    }
}

// NaN, infinities and negative zero are stored and handed to callbacks as given. The release swaps
// the coordinates so its point differs from the press point, and hover start returns the stored
// press point.
TEST_F(InteractableTest, PointsPassWithoutChecks) {
    for (const Vec2 point : {Vec2::init(nan, 1), Vec2::init(-inf, inf), Vec2::init(-0.0, nan)}) {
        call_log.clear();
        EXPECT_TRUE(widget.handlePressed(point));
        EXPECT_SAME(widget.pressed_point, point);
        EXPECT_TRUE(widget.handleReleased(Vec2::init(point.y, point.x)));
        widget.handleHoverStart();
        ASSERT_EQ(call_log.size(), 3u);
        EXPECT_SAME(call_log[0].point, point);
        EXPECT_SAME(call_log[1].point, Vec2::init(point.y, point.x));
        EXPECT_SAME(call_log[2].point, point);
    }
}

// ---------------------------------------------------------------------------------------------
// State out of step with the flags after lostActiveStatus and setEnabled

TEST_F(InteractableTest, LostActiveStatusWhileDisabledShowsNormalUntilTheNextEvent) {
    // Disabling writes disabled, then lostActiveStatus writes normal while the widget is still
    // disabled; computeState shows the flags say disabled. A refused press leaves that normal, and
    // the next hover start rewrites disabled.
    widget.setEnabled(false);
    widget.lostActiveStatus();
    EXPECT_EQ(widget.state, InteractableState::normal);
    EXPECT_FALSE(widget.is_handling_events);
    EXPECT_EQ(widget.computeState(), InteractableState::disabled);

    EXPECT_FALSE(widget.handlePressed(Vec2::init(1, 1)));
    EXPECT_EQ(widget.state, InteractableState::normal);  // a refused press writes nothing
    widget.handleHoverStart();
    EXPECT_EQ(widget.state, InteractableState::disabled);

    // lostActiveStatus writes normal again; the refused release then writes disabled.
    widget.lostActiveStatus();
    EXPECT_FALSE(widget.handleReleased(Vec2::init(1, 1)));
    EXPECT_EQ(widget.state, InteractableState::disabled);
}

// setEnabled(true) writes normal even while hovered or pressed, until the next event recomputes
// the state from the flags, as the hover start and the two releases show.
TEST_F(InteractableTest, EnablingShowsNormalUntilTheNextEvent) {
    widget.handleHoverStart();
    widget.setEnabled(true);
    EXPECT_EQ(widget.state, InteractableState::normal);
    EXPECT_TRUE(widget.is_hover);
    widget.handleHoverStart();
    EXPECT_EQ(widget.state, InteractableState::hover);

    widget.setEnabled(true);
    EXPECT_FALSE(widget.handleReleased(Vec2::init(1, 1)));
    EXPECT_EQ(widget.state, InteractableState::hover);

    widget = Interactable::init(42);
    EXPECT_TRUE(widget.handlePressed(Vec2::init(1, 1)));
    widget.setEnabled(true);
    EXPECT_EQ(widget.state, InteractableState::normal);
    EXPECT_TRUE(widget.is_pressed);
    EXPECT_TRUE(widget.handleReleased(Vec2::init(1, 1)));
    EXPECT_EQ(widget.state, InteractableState::normal);
}

// Disabling clears pressed, so the later release returns false and writes disabled, yet the
// released callback still fires.
TEST_F(InteractableTest, DisablingDropsThePendingPress) {
    EXPECT_TRUE(widget.handlePressed(Vec2::init(1, 1)));
    widget.setEnabled(false);
    call_log.clear();
    EXPECT_FALSE(widget.handleReleased(Vec2::init(2, 2)));
    EXPECT_EQ(widget.state, InteractableState::disabled);
    ASSERT_EQ(call_log.size(), 1u);
    EXPECT_EQ(call_log[0].callback, Callback::released);
}

// ---------------------------------------------------------------------------------------------
// Selection of the action list, shown through the list's count check: a list whose count is
// broken aborts as soon as it is selected, and is never touched when it is not.

Interactable withBrokenLists() {
    // A count of 9 exceeds the 8 slots, so reading a list aborts; the death tests use this to see
    // which list a state selects.
    Interactable widget = Interactable::init(1);
    widget.hover_state_actions.count = 9;
    widget.pressed_state_actions.count = 9;
    widget.disabled_state_actions.count = 9;
    return widget;
}

// normal and the drag, expanded and drop states select no list, so applyStateActions and events
// ending in normal survive with all three lists broken.
TEST(InteractableSelection, StatesWithoutAListSelectNothing) {
    Interactable widget = withBrokenLists();
    for (const InteractableState state : {S::normal, S::drag_normal, S::drag_valid, S::drag_invalid,
                                          S::expanded, S::drop_valid, S::drop_invalid}) {
        widget.applyStateActions(state);
    }
    widget.handleHoverEnd();  // enters normal
    widget.lostActiveStatus();
    widget.setEnabled(true);
    EXPECT_FALSE(widget.handleReleased(Vec2::zero()));
    EXPECT_EQ(widget.state, InteractableState::normal);
}

TEST(InteractableSelectionDeathTest, EnteringAStateSelectsItsList) {
    // The abort message that reading any broken list prints.
    const char* broken = "invariant violated: StateActionList::items: count exceeds the 8 slots";
    // Each of the three states reads its own list. EXPECT_DEATH runs the statement in a child
    // process, so the parent's objects stay as they were.
    EXPECT_DEATH(withBrokenLists().applyStateActions(S::hover), broken);
    EXPECT_DEATH(withBrokenLists().applyStateActions(S::pressed), broken);
    EXPECT_DEATH(withBrokenLists().applyStateActions(S::disabled), broken);

    Interactable only_hover_broken = Interactable::init(1);
    only_hover_broken.hover_state_actions.count = 9;
    // Hover start enters hover and reads the broken list.
    EXPECT_DEATH(only_hover_broken.handleHoverStart(), broken);
    EXPECT_TRUE(only_hover_broken.handlePressed(Vec2::zero()));  // pressed's list is sound
    // A hover start while pressed stays pressed, so the broken hover list is not read; the release
    // then enters hover and aborts.
    only_hover_broken.handleHoverStart();  // stays pressed: the hover list is not selected
    EXPECT_DEATH(static_cast<void>(only_hover_broken.handleReleased(Vec2::zero())), broken);

    Interactable only_pressed_broken = Interactable::init(1);
    only_pressed_broken.pressed_state_actions.count = 9;
    // An accepted press enters pressed and reads its broken list.
    EXPECT_DEATH(static_cast<void>(only_pressed_broken.handlePressed(Vec2::zero())), broken);
    only_pressed_broken.setEnabled(false);
    // Disabling read only the sound disabled list, and a refused press reads none.
    EXPECT_FALSE(only_pressed_broken.handlePressed(Vec2::zero()));  // refused: selects nothing

    Interactable only_disabled_broken = Interactable::init(1);
    only_disabled_broken.disabled_state_actions.count = 9;
    // Disabling enters disabled and reads its broken list.
    EXPECT_DEATH(only_disabled_broken.setEnabled(false), broken);
}

// 10 and 255 lie outside the ten states; both applyStateActions and toElementState abort, each
// with its own message.
TEST(InteractableStateDeathTest, ValuesOutsideTheTenStatesAbort) {
    const Interactable widget = Interactable::init(1);
    for (const std::uint8_t raw : {std::uint8_t{10}, std::uint8_t{255}}) {
        const auto state = static_cast<InteractableState>(raw);
        EXPECT_DEATH(widget.applyStateActions(state),
                     "invariant violated: Interactable::applyStateActions: state outside");
        EXPECT_DEATH(static_cast<void>(toElementState(state)),
                     "invariant violated: toElementState: state outside");
    }
}

// Only the four interaction states map to their own element state; the drag, expanded and drop
// states all map to normal.
TEST(InteractableState, MapsOntoElementStates) {
    const std::pair<InteractableState, ElementState> mapping[] = {
        {S::normal, ElementState::normal},       {S::hover, ElementState::hover},
        {S::pressed, ElementState::pressed},     {S::disabled, ElementState::disabled},
        {S::drag_normal, ElementState::normal},  {S::drag_valid, ElementState::normal},
        {S::drag_invalid, ElementState::normal}, {S::expanded, ElementState::normal},
        {S::drop_valid, ElementState::normal},   {S::drop_invalid, ElementState::normal},
    };
    for (const auto& [from, to] : mapping) {
        // A failing pair names its source state by its underlying number.
        EXPECT_EQ(toElementState(from), to) << "from " << static_cast<int>(from);
    }
}

// ---------------------------------------------------------------------------------------------
// State actions and action lists

StateAction visibility(std::uint64_t target_id) {
    // Builds an action whose target_id marks the order in which it was added.
    return VisibilityAction{.target_id = target_id, .visible = true};
}

// A default StateAction holds a ColorAction with target 0 and all channels 0. The ASSERT leaves
// only this helper early, before std::get would throw on another alternative.
void expectAllZeroColorAction(const StateAction& action) {
    ASSERT_EQ(action.kind(), StateActionKind::color);
    const ColorAction& color = std::get<ColorAction>(action);
    EXPECT_EQ(color.target_id, 0u);
    EXPECT_SAME(color.color.r, 0.0f);
    EXPECT_SAME(color.color.g, 0.0f);
    EXPECT_SAME(color.color.b, 0.0f);
    EXPECT_SAME(color.color.a, 0.0f);
}

// kind() follows the variant's alternative order, from color at 0 to projective_transform at 5.
TEST(StateAction, KindNamesTheAlternative) {
    const StateAction actions[] = {
        ColorAction{}, AlphaAction{},      SpriteAction{},
        FontAction{},  VisibilityAction{}, ProjectiveTransformAction{},
    };
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(actions[i].kind()), i);
    }
    EXPECT_EQ(StateActionKind::projective_transform, StateActionKind{5});
    expectAllZeroColorAction(StateAction{});
}

// init gives count 0, an empty view and all 8 slots in the default ColorAction.
TEST(StateActionList, NewListIsEmptyWithAllZeroSlots) {
    const StateActionList list = StateActionList::init();
    EXPECT_EQ(list.count, 0u);
    EXPECT_TRUE(list.items().empty());
    for (const StateAction& slot : list.actions) {
        expectAllZeroColorAction(slot);
    }
}

// Ten adds keep targets 1 to 8 and drop 9 and 10 instead of overwriting; items() is a view of the
// list's own slots.
TEST(StateActionList, KeepsTheEarliestEightInOrder) {
    StateActionList list = StateActionList::init();
    for (std::uint64_t target = 1; target <= 10; ++target) {
        list.add(visibility(target));
    }
    EXPECT_EQ(list.count, 8u);
    const std::span<const StateAction> items = list.items();
    EXPECT_EQ(items.data(), list.actions.data());  // a view of the list's own slots
    ASSERT_EQ(items.size(), 8u);
    for (std::uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(std::get<VisibilityAction>(items[i]).target_id, i + 1);
    }

    // A count above 8 is left alone by add.
    list.count = 9;
    // With count at 9, add neither writes nor counts, and slot 7 still holds target 8.
    list.add(visibility(99));
    EXPECT_EQ(list.count, 9u);
    EXPECT_EQ(std::get<VisibilityAction>(list.actions[7]).target_id, 8u);
}

// Payloads are kept as given, with no range checks: alpha 2.5, a NaN alpha, a negative channel and
// a negative zero in the matrix, while unused slots 4 to 7 keep the default.
TEST(StateActionList, StoresPayloadsUnchangedAndByValue) {
    StateActionList list = StateActionList::init();
    list.add(AlphaAction{.target_id = 0, .alpha = 2.5f});
    list.add(AlphaAction{.target_id = 3, .alpha = std::numeric_limits<float>::quiet_NaN()});
    const ProjectiveTransformAction skew{.target_id = 4,
                                         .m = {{{1, 0.5f, 0}, {0, 1, 0}, {0.25f, 0, -0.0f}}}};
    list.add(skew);
    list.add(ColorAction{.target_id = 5, .color = Color{-1, 2, 0.5f, 1}});
    ASSERT_EQ(list.items().size(), 4u);

    EXPECT_EQ(std::get<AlphaAction>(list.actions[0]).target_id, 0u);
    EXPECT_SAME(std::get<AlphaAction>(list.actions[0]).alpha, 2.5f);
    EXPECT_SAME(std::get<AlphaAction>(list.actions[1]).alpha,
                std::numeric_limits<float>::quiet_NaN());
    const auto& stored = std::get<ProjectiveTransformAction>(list.actions[2]);
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 3; ++col) {
            EXPECT_SAME(stored.m[row][col], skew.m[row][col]);
        }
    }
    EXPECT_SAME(std::get<ColorAction>(list.actions[3]).color.r, -1.0f);
    for (std::size_t slot = 4; slot < 8; ++slot) {
        expectAllZeroColorAction(list.actions[slot]);
    }

    // Copying a list copies its slots: the copy is independent of the original.
    StateActionList copy = list;
    // Adding to the original leaves the copy at 4 entries with slot 4 still default.
    list.add(visibility(6));
    EXPECT_EQ(copy.count, 4u);
    expectAllZeroColorAction(copy.actions[4]);
}

// Paths are stored as views of the host's strings, while value fields are copied. The host must
// keep those strings alive and unchanged for as long as the list uses them, since a change shows
// through.
TEST(StateActionList, PathsStayBorrowed) {
    std::string sprite_bytes = "ui/button.png";
    std::string font_bytes = "fonts/body.ttf";
    StateAction sprite = SpriteAction{.target_id = 1, .sprite_path = sprite_bytes, .cell_index = 3};
    StateActionList list = StateActionList::init();
    list.add(sprite);
    list.add(FontAction{.target_id = 2, .font_path = font_bytes, .effect_index = 4});
    list.add(SpriteAction{.target_id = 3, .sprite_path = {}, .cell_index = 0});

    // Changing the caller's action afterwards leaves the stored copy as it was.
    std::get<SpriteAction>(sprite).cell_index = 99;
    // Changing the caller's action after add leaves the stored copy's index and path as they were.
    std::get<SpriteAction>(sprite).sprite_path = font_bytes;

    const auto& stored_sprite = std::get<SpriteAction>(list.items()[0]);
    const auto& stored_font = std::get<FontAction>(list.items()[1]);
    EXPECT_EQ(stored_sprite.cell_index, 3u);
    EXPECT_EQ(stored_font.effect_index, 4u);
    // The stored paths point at the host's bytes, not at copies of them.
    EXPECT_EQ(stored_sprite.sprite_path.data(), sprite_bytes.data());
    // Same pointer and length: the stored view points at the host's bytes, not at a copy.
    EXPECT_EQ(stored_sprite.sprite_path.size(), sprite_bytes.size());
    EXPECT_EQ(stored_font.font_path.data(), font_bytes.data());
    sprite_bytes[0] = 'U';
    EXPECT_EQ(stored_sprite.sprite_path, "Ui/button.png");
    EXPECT_TRUE(std::get<SpriteAction>(list.items()[2]).sprite_path.empty());
}

// A count of exactly 8 is valid; 9 and the largest uint32 value abort. The anchored pattern
// requires stderr to be that one line, optionally followed by an emulator's report of the signal.
TEST(StateActionListDeathTest, ItemsRefusesACountPastTheEightSlots) {
    StateActionList list = StateActionList::init();
    list.count = 8;
    EXPECT_EQ(list.items().size(), 8u);
    for (const std::uint32_t count : {9u, std::numeric_limits<std::uint32_t>::max()}) {
        list.count = count;
        // One line and nothing else; under an emulator, its own report of the abort follows.
        EXPECT_DEATH(static_cast<void>(list.items()),
                     "^orvo_ui: invariant violated: StateActionList::items: count exceeds the "
                     "8 slots\n(qemu: uncaught target signal [^\n]*\n)?$");
    }
}

}  // namespace
}  // namespace orvo_ui
