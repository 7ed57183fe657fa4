// orvo_ui_interactable: not built yet.
#pragma once
