// The named cases of every module, defined in <module>_cases.cpp and listed in main.cpp's table.
#pragma once

#include "leak_checking_resource.hpp"

namespace orvo_ui::selfcheck {

namespace interactable_cases {
// Every case takes the resource, even where it is unused, so that all of them fit CaseFunction and
// a single table.
void initDefaults(LeakCheckingResource&);
void handleHoverStart(LeakCheckingResource&);
void handleHoverEnd(LeakCheckingResource&);
void handlePress(LeakCheckingResource&);
void handleRelease(LeakCheckingResource&);
void lostActiveStatus(LeakCheckingResource&);
void disabled(LeakCheckingResource&);
void computeState(LeakCheckingResource&);
void actionListAddAndIterate(LeakCheckingResource&);
void actionListOverflowCappedAt8(LeakCheckingResource&);
void stateToElementState(LeakCheckingResource&);
}  // namespace interactable_cases

namespace canvas_cases {
// The canvas cases that build a UiCanvas allocate through the resource they are given, and the
// element-only cases ignore it.
void elementInit(LeakCheckingResource&);
void elementHitTestInside(LeakCheckingResource&);
void elementHitTestOutside(LeakCheckingResource&);
void elementHitTestDisabled(LeakCheckingResource&);
void canvasCreateElements(LeakCheckingResource&);
void canvasFindElement(LeakCheckingResource&);
void canvasInputRoutingMouseMove(LeakCheckingResource&);
void canvasInputRoutingClick(LeakCheckingResource&);
void canvasUpdateLayout(LeakCheckingResource&);
}  // namespace canvas_cases

namespace transform_cases {
// The transform cases do pure geometry on values and never touch the resource.
void vec2Lerp(LeakCheckingResource&);
void rectWidthAndHeight(LeakCheckingResource&);
void anchorsStretchFillsParent(LeakCheckingResource&);
void anchorsCenterPositionsAtCenter(LeakCheckingResource&);
void transformAnchorWithOffset(LeakCheckingResource&);
void transformRotationPreservesSize(LeakCheckingResource&);
void transformScaleStretches(LeakCheckingResource&);
}  // namespace transform_cases

namespace draw_cases {
// Of the draw cases, only the two DrawQueue cases allocate, and their storage must be released
// before they return.
void colorLerp(LeakCheckingResource&);
void colorTransparent(LeakCheckingResource&);
void drawCommandDrawQuad(LeakCheckingResource&);
void drawCommandDrawLine(LeakCheckingResource&);
void drawQueuePushAndSort(LeakCheckingResource&);
void drawQueueClear(LeakCheckingResource&);
void roundToPixelIdentityAtScale1(LeakCheckingResource&);
void roundToPixelRoundsAtScale2(LeakCheckingResource&);
}  // namespace draw_cases

}  // namespace orvo_ui::selfcheck
