// Tests of orvo_ui_canvas: not built yet.
