#include "orvo_ui_canvas.hpp"
