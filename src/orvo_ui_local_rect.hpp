// orvo_ui_local_rect (internal, not installed): the edge arithmetic of a local rectangle, inline
// so that the layout pass computes it without a call. UiTransform2d::computeLocalRect is this
// function; the pass uses it directly.
#pragma once

#include "orvo_ui_transform.hpp"

namespace orvo_ui::detail {

/// Each edge is (parent edge + anchor * parent extent) + offset, with right and bottom measured
/// from the parent's left and top edges. Each product is rounded before it is added and each sum
/// runs left to right: this is what makes the edges bit-exact (the library is built with
/// -ffp-contract=off, so no product is fused into a multiply-add). The result is complete before
/// the caller stores it, so `parent` may be the very rectangle it is stored over.
inline Rect localRect(const Anchors& anchors, const Offsets& offsets, const Rect& parent) noexcept {
    const double pw = parent.right - parent.left;
    const double ph = parent.bottom - parent.top;
    return Rect{
        (parent.left + anchors.left * pw) + offsets.left,
        (parent.top + anchors.top * ph) + offsets.top,
        (parent.left + anchors.right * pw) + offsets.right,
        (parent.top + anchors.bottom * ph) + offsets.bottom,
    };
}

}  // namespace orvo_ui::detail
