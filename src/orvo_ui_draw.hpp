// orvo_ui_draw: not built yet.
#pragma once
