// Named cases of orvo_ui_canvas.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "checks.hpp"
#include "named_cases.hpp"
#include "orvo_ui_canvas.hpp"

namespace orvo_ui::selfcheck::canvas_cases {
namespace {

/// The canvas every canvas case works on: the runner's allocator, an 800 x 600 viewport, and
/// exactly one deinit on every way out of the case.
class CaseCanvas {
  public:
    // The canvas is built in the member initialiser from the case's allocator, so every allocation
    // the canvas makes is counted by the runner's leak check.
    explicit CaseCanvas(LeakCheckingResource& allocator)
        : canvas(UiCanvas::init(&allocator, Rect::fromSize(0, 0, 800, 600))) {}
    // Copy construction and assignment are deleted, so each CaseCanvas is the only object that
    // calls deinit on its canvas.
    CaseCanvas(const CaseCanvas&) = delete;
    CaseCanvas& operator=(const CaseCanvas&) = delete;
    // This runs when a failed ASSERT_* returns early from the case, so the canvas's memory is
    // released before the runner counts live blocks.
    ~CaseCanvas() { canvas.deinit(); }

    UiCanvas canvas;
};

/// Element 1 of a canvas whose first creation succeeded; its absence is a broken invariant.
UiElement& elementOne(UiCanvas& canvas) {
    // findElement returns nullptr when no element has the id.
    UiElement* element = canvas.findElement(1);
    if (element == nullptr) {
        std::fprintf(stderr, "invariant violated: element 1 missing after a successful creation\n");
        // The helper returns a reference, and GoogleTest's ASSERT_* macros can only be used in
        // functions returning void, so a missing element aborts the process instead.
        std::abort();
    }
    return *element;
}

// The element covers x 10 to 110 and y 20 to 70, reading fromSize as left, top, width and height,
// the order the width and height case checks; the three hit-test cases probe it.
UiElement hitTestElement() {
    UiElement element = UiElement::init(1, "button");
    element.computed_rect = Rect::fromSize(10, 20, 100, 50);
    element.interactable = true;
    return element;
}

/// The routing set-up: one interactable element at (100, 100, 300, 150), no layout pass.
void addButton(UiCanvas& canvas) {
    const auto id = canvas.createElement("button");
    // A failed ASSERT here returns only from addButton, which is why its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(id.has_value()) << "createElement: OutOfMemory";
    // On a fresh canvas the first created element gets id 1, as the create-elements case checks.
    UiElement& button = elementOne(canvas);
    button.computed_rect = Rect::fromSize(100, 100, 200, 50);
    button.interactable = true;
}

// Button, key and delta are zero, so only the event type and position carry meaning.
InputEvent pointerEvent(InputEventType type, double x, double y) {
    return InputEvent{
        .event_type = type, .position = Vec2::init(x, y), .button = 0, .key = 0, .delta = 0};
}

}  // namespace

void elementInit(LeakCheckingResource&) {
    const UiElement element = UiElement::init(1, "button");
    ASSERT_EQ(element.id, 1u);
    ASSERT_TRUE(element.visible);
    // A new element is not interactable until it is set so, as addButton and hitTestElement do.
    ASSERT_FALSE(element.interactable);
}

void elementHitTestInside(LeakCheckingResource&) {
    // (50, 40) lies inside x 10 to 110 and y 20 to 70.
    ASSERT_TRUE(hitTestElement().hitTest(Vec2::init(50, 40)));
}

void elementHitTestOutside(LeakCheckingResource&) {
    // (200, 200) lies past the right edge at 110 and the bottom edge at 70.
    ASSERT_FALSE(hitTestElement().hitTest(Vec2::init(200, 200)));
}

void elementHitTestDisabled(LeakCheckingResource&) {
    UiElement element = hitTestElement();
    // The element stays interactable and the point is the inside one, so enabled alone decides the
    // false result.
    element.enabled = false;
    ASSERT_FALSE(element.hitTest(Vec2::init(50, 40)));
}

void canvasCreateElements(LeakCheckingResource& allocator) {
    CaseCanvas scope(allocator);
    UiCanvas& canvas = scope.canvas;
    const auto root = canvas.createElement("root");
    ASSERT_TRUE(root.has_value()) << "createElement: OutOfMemory";
    const auto child = canvas.createChild(*root, "child");
    ASSERT_TRUE(child.has_value()) << "createChild: OutOfMemory";
    // Ids count from 1 in creation order, so the child made second gets 2.
    ASSERT_EQ(*root, 1u);
    ASSERT_EQ(*child, 2u);
    ASSERT_EQ(canvas.size(), 2u);
}

void canvasFindElement(LeakCheckingResource& allocator) {
    CaseCanvas scope(allocator);
    UiCanvas& canvas = scope.canvas;
    ASSERT_TRUE(canvas.createElement("root").has_value()) << "createElement: OutOfMemory";
    const UiElement* found = canvas.findElement(1);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->name, std::string_view("root"));
}

void canvasInputRoutingMouseMove(LeakCheckingResource& allocator) {
    CaseCanvas scope(allocator);
    UiCanvas& canvas = scope.canvas;
    ASSERT_NO_FATAL_FAILURE(addButton(canvas));
    // (150, 120) lies inside the button's x 100 to 300 and y 100 to 150.
    ASSERT_TRUE(canvas.handleInput(pointerEvent(InputEventType::mouse_move, 150, 120)));
    ASSERT_EQ(canvas.hovered_id, 1u);
}

void canvasInputRoutingClick(LeakCheckingResource& allocator) {
    CaseCanvas scope(allocator);
    UiCanvas& canvas = scope.canvas;
    ASSERT_NO_FATAL_FAILURE(addButton(canvas));
    // This move's result is not checked here; the mouse-move case checks it.
    canvas.handleInput(pointerEvent(InputEventType::mouse_move, 150, 120));
    ASSERT_TRUE(canvas.handleInput(pointerEvent(InputEventType::mouse_down, 150, 120)));
    ASSERT_EQ(canvas.pressed_id, 1u);
    ASSERT_TRUE(canvas.handleInput(pointerEvent(InputEventType::mouse_up, 150, 120)));
    // After release pressed_id goes back to 0, which no element has because ids start at 1.
    ASSERT_EQ(canvas.pressed_id, 0u);
}

void canvasUpdateLayout(LeakCheckingResource& allocator) {
    CaseCanvas scope(allocator);
    UiCanvas& canvas = scope.canvas;
    ASSERT_TRUE(canvas.createElement("root").has_value()) << "createElement: OutOfMemory";
    canvas.updateLayout();
    // After a layout pass the root's left edge is expected at the canvas's left, 0.
    ORVO_ASSERT_WITHIN(elementOne(canvas).computed_rect.left, 0.0, 1e-10);
}

}  // namespace orvo_ui::selfcheck::canvas_cases
