#include "orvo_ui_draw.hpp"
