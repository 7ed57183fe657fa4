// orvo_ui_selfcheck: runs the library's named cases in their fixed order.
#include "named_cases.hpp"
#include "runner.hpp"

namespace {

using orvo_ui::selfcheck::NamedCase;
namespace transform = orvo_ui::selfcheck::transform_cases;
namespace draw = orvo_ui::selfcheck::draw_cases;

constexpr NamedCase case_table[] = {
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

int main(int argc, char** argv) {
    return orvo_ui::selfcheck::runNamedCases(argc, argv, case_table);
}
