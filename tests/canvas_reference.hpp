// The layout pass written out literally, as the reference that the canvas's own pass must match
// bit for bit: creation order, each parent found by a forward scan for the first element holding
// its id, read as it stands at that moment.
#pragma once

#include <span>

#include "orvo_ui_canvas.hpp"

namespace orvo_ui::testing_support {

/// What UiCanvas::updateLayout must compute, at O(n) per parented element.
inline void literalUpdateLayout(std::span<UiElement> elements, Rect viewport) noexcept {
    for (UiElement& element : elements) {
        Rect parent_rect = viewport;
        if (element.parent_id != 0) {
            for (const UiElement& candidate : elements) {
                if (candidate.id == element.parent_id) {
                    parent_rect = candidate.computed_rect;
                    break;
                }
            }
        }
        element.computed_rect = element.transform.computeLocalRect(parent_rect);
    }
}

}  // namespace orvo_ui::testing_support
