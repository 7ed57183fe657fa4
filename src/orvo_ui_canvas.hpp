// orvo_ui_canvas: not built yet.
#pragma once
