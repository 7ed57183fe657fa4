#include "orvo_ui_interactable.hpp"
