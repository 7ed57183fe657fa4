// The draw queue's stable sort, internal to the library (not installed): `DrawQueue::sort` is
// the only public way in.
#pragma once

#include <span>

#include "orvo_ui_draw.hpp"

namespace orvo_ui::detail {

/// Orders `commands` by ascending `draw_order`, stably, in place. Allocates nothing, cannot fail,
/// and uses at most 16 KiB of stack scratch along any call chain.
void stableSortByDrawOrder(std::span<DrawCommand> commands) noexcept;

}  // namespace orvo_ui::detail
