// orvo_ui_selfcheck: runs the library's named cases in their fixed order.
#include "named_cases.hpp"
#include "runner.hpp"

namespace {

using orvo_ui::selfcheck::NamedCase;
namespace interactable = orvo_ui::selfcheck::interactable_cases;
namespace canvas = orvo_ui::selfcheck::canvas_cases;
namespace transform = orvo_ui::selfcheck::transform_cases;
namespace draw = orvo_ui::selfcheck::draw_cases;

// The table order is the order in which cases are registered and run; each module string becomes
// the GoogleTest suite "<module>.test". The cases are grouped as interactable, canvas, transform,
// then draw. Each function must have the CaseFunction signature declared in named_cases.hpp.
// Because the array is constexpr, the strings and function pointers are fixed at compile time, so
// the table needs no setup before main.
constexpr NamedCase case_table[] = {
    {"orvo_ui_interactable", "Interactable: init defaults", interactable::initDefaults},
    {"orvo_ui_interactable", "Interactable: handle hover start", interactable::handleHoverStart},
    {"orvo_ui_interactable", "Interactable: handle hover end", interactable::handleHoverEnd},
    {"orvo_ui_interactable", "Interactable: handle press", interactable::handlePress},
    {"orvo_ui_interactable", "Interactable: handle release", interactable::handleRelease},
    {"orvo_ui_interactable", "Interactable: lost active status", interactable::lostActiveStatus},
    {"orvo_ui_interactable", "Interactable: disabled", interactable::disabled},
    {"orvo_ui_interactable", "Interactable: compute state", interactable::computeState},
    {"orvo_ui_interactable", "StateActionList: add and iterate",
     interactable::actionListAddAndIterate},
    {"orvo_ui_interactable", "StateActionList: overflow capped at 8",
     interactable::actionListOverflowCappedAt8},
    {"orvo_ui_interactable", "InteractableState: to ElementState",
     interactable::stateToElementState},
    {"orvo_ui_canvas", "UiElement: init", canvas::elementInit},
    {"orvo_ui_canvas", "UiElement: hit test inside", canvas::elementHitTestInside},
    {"orvo_ui_canvas", "UiElement: hit test outside", canvas::elementHitTestOutside},
    {"orvo_ui_canvas", "UiElement: hit test disabled", canvas::elementHitTestDisabled},
    {"orvo_ui_canvas", "UiCanvas: create elements", canvas::canvasCreateElements},
    {"orvo_ui_canvas", "UiCanvas: find element", canvas::canvasFindElement},
    {"orvo_ui_canvas", "UiCanvas: input routing mouse move", canvas::canvasInputRoutingMouseMove},
    {"orvo_ui_canvas", "UiCanvas: input routing click", canvas::canvasInputRoutingClick},
    {"orvo_ui_canvas", "UiCanvas: update layout", canvas::canvasUpdateLayout},
    {"orvo_ui_transform", "Vec2: lerp", transform::vec2Lerp},
    {"orvo_ui_transform", "Rect: width and height", transform::rectWidthAndHeight},
    {"orvo_ui_transform", "Anchors: stretch fills parent", transform::anchorsStretchFillsParent},
    {"orvo_ui_transform", "Anchors: center positions at center",
     transform::anchorsCenterPositionsAtCenter},
    {"orvo_ui_transform", "UiTransform2d: anchor with offset",
     transform::transformAnchorWithOffset},
    {"orvo_ui_transform", "UiTransform2d: rotation preserves size",
     transform::transformRotationPreservesSize},
    {"orvo_ui_transform", "UiTransform2d: scale stretches", transform::transformScaleStretches},
    {"orvo_ui_draw", "Color: lerp", draw::colorLerp},
    {"orvo_ui_draw", "Color: transparent", draw::colorTransparent},
    {"orvo_ui_draw", "DrawCommand: drawQuad", draw::drawCommandDrawQuad},
    {"orvo_ui_draw", "DrawCommand: drawLine", draw::drawCommandDrawLine},
    {"orvo_ui_draw", "DrawQueue: push and sort", draw::drawQueuePushAndSort},
    {"orvo_ui_draw", "DrawQueue: clear", draw::drawQueueClear},
    {"orvo_ui_draw", "roundToPixel: identity at scale=1", draw::roundToPixelIdentityAtScale1},
    {"orvo_ui_draw", "roundToPixel: rounds at scale=2", draw::roundToPixelRoundsAtScale2},
};

}  // namespace

// argc and argv go through to GoogleTest, so its command-line flags, such as test filters, apply.
// The array converts to the runner's span, and the exit status is 0 or 1.
int main(int argc, char** argv) {
    return orvo_ui::selfcheck::runNamedCases(argc, argv, case_table);
}
