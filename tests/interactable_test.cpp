// Tests of orvo_ui_interactable: not built yet.
