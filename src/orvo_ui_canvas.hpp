// orvo_ui_canvas: the element store, the layout pass, hit testing and pointer routing.
#pragma once

#include <cstdint>

namespace orvo_ui {

/// The state an element shows. The canvas writes only normal, hover and pressed.
enum class ElementState : std::uint8_t {
    normal = 0,
    hover = 1,
    pressed = 2,
    disabled = 3,
    active = 4,
};

}  // namespace orvo_ui
