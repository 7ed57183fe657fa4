// The draw queue's stable sort, internal to the library (not installed): `DrawQueue::sort` is
// the only public way in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "orvo_ui_draw.hpp"

namespace orvo_ui::detail {

/// Stack scratch of each merge and rotation step; no step holds one while another runs. With
/// the frames above it, the whole sort stays within 16 KiB of stack (see the source's banner).
inline constexpr std::size_t sort_scratch_bytes = std::size_t{14} * 1024;
/// Longest range the first pass orders as one block, through a packed 64-bit pair per record:
/// 13 KiB of pairs, below which std::sort recurses up to 2 log2(block_len) frames deep.
inline constexpr std::size_t sort_block_len = std::size_t{13} * 1024 / sizeof(std::uint64_t);
/// Whole records the scratch holds: a merge or rotation with a side this short goes through it.
inline constexpr std::size_t sort_buffer_records = sort_scratch_bytes / sizeof(DrawCommand);
/// Longest merge (after the records already in place at both ends) that moves every record once
/// along a plan of 18 bytes per 64 positions; longer ones are split by a rotation first.
inline constexpr std::size_t sort_plan_capacity =
    sort_scratch_bytes / (2 * sizeof(std::uint64_t) + sizeof(std::uint16_t)) * 64;
/// A merge whose runs overlap (left records that belong after as many outputs as the left run
/// holds) by at most a quarter of its shorter run is cut at the overlap: nearly sorted runs.
inline constexpr std::size_t sort_sparse_overlap_share = 4;
/// A merge with a side of at most this many records is cut at that side's middle.
inline constexpr std::size_t sort_short_side_records = 2 * sort_buffer_records;

/// Orders `commands` by ascending `draw_order`, stably, in place. Allocates nothing, cannot fail,
/// and takes at most 16 KiB of stack, every frame below the caller's counted, in optimised builds
/// (20 KiB unoptimised).
void stableSortByDrawOrder(std::span<DrawCommand> commands) noexcept;

}  // namespace orvo_ui::detail
