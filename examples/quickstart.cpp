// One frame of a menu: a panel with two buttons, and a scripted click on the first button.
#include <cinttypes>
#include <cstdio>
#include "orvo_ui_canvas.hpp"
#include "orvo_ui_draw.hpp"
#include "orvo_ui_interactable.hpp"

using namespace orvo_ui;
using Id = std::uint64_t;  // element ids: 1, 2, 3, ... in creation order; 0 is "none"
struct Print {  // the host's callbacks: they get the element id and a point, nothing else
    static void hover(Id id, Vec2) { std::printf("hover   %" PRIu64 "\n", id); }
    static void press(Id id, Vec2 p) { std::printf("press   %" PRIu64 " %g,%g\n", id, p.x, p.y); }
    static void release(Id id, Vec2 p) { std::printf("release %" PRIu64 " %g,%g\n", id, p.x, p.y); }
};
int main() {
    UiCanvas canvas = UiCanvas::init({}, Rect::fromSize(0, 0, 800, 600));  // {}: default resource
    Interactable widgets[4] = {};  // one per element id; Interactable{} has no-op callbacks
    const Id panel = canvas.createChild(0, "panel").value();  // parent 0: top-level
    canvas.findElement(panel)->transform =
        UiTransform2d::init(Anchors::center(), Offsets::fromSize(300, 200));
    for (const double y : {20.0, 110.0}) {  // two buttons across the panel, 70 high
        const Id id = canvas.createChild(panel, "button").value();  // throws on OutOfMemory
        UiElement& button = *canvas.findElement(id);                // valid until the next creation
        button.transform = UiTransform2d::init(Anchors{0, 0, 1, 0}, Offsets{20, y, -20, y + 70});
        button.interactable = true;
        widgets[id] = Interactable::init(id);
        widgets[id].hover_start_callback = Print::hover;
        widgets[id].pressed_callback = Print::press;
        widgets[id].released_callback = Print::release;
    }
    DrawQueue queue = DrawQueue::init({});
    canvas.updateLayout();  // the frame
    for (InputEventType type :
         {InputEventType::mouse_move, InputEventType::mouse_down, InputEventType::mouse_up}) {
        const Id hovered = canvas.hovered_id, pressed = canvas.pressed_id;
        const InputEvent event{.event_type = type, .position = Vec2::init(400, 250)};
        canvas.handleInput(event);
        if (canvas.hovered_id != hovered) {  // the canvas calls nobody: the host tells the widgets
            widgets[hovered].handleHoverEnd();
            widgets[canvas.hovered_id].handleHoverStart();
        }
        if (canvas.pressed_id != pressed) {  // a release wherever it lands, a click or not
            widgets[pressed].handleReleased(event.position);
            widgets[canvas.pressed_id].handlePressed(event.position);
        }
        if (type == InputEventType::mouse_up && pressed != 0 &&
            canvas.findElement(pressed)->state == ElementState::hover)  // a click: released over it
            std::printf("click   %" PRIu64 "\n", pressed);
    }
    for (const UiElement& e : canvas.elements) {
        const Rect r = e.computed_rect;
        // Drawn from the widget: it stays pressed while the pointer moves, and shows disabled.
        const ElementState state = toElementState(widgets[e.id].state);
        const Color color = state == ElementState::hover ? Color::white() : Color::black();
        const DrawCommand quad = DrawCommand::drawQuad(
            Vec2::init(r.left, r.top), Vec2::init(r.width(), r.height()), color, 0, Vec2::zero(),
            Vec2::init(1, 1), e.draw_order, BlendMode::alpha);
        if (e.visible && !queue.push(quad))
            return 1;  // OutOfMemory
    }
    queue.sort();                                // by draw_order, stably
    for (const DrawCommand& c : queue.commands)  // what the renderer draws, in this order
        std::printf("quad    %g,%g %gx%g\n", c.position.x, c.position.y, c.size.x, c.size.y);
    queue.clear();  // keeps the storage: the next frame's pushes allocate nothing
}
