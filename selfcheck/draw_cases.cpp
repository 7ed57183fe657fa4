// Named cases of orvo_ui_draw: not built yet.
