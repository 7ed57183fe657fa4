// Tests of orvo_ui_draw: not built yet.
