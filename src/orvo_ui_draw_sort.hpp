// The draw queue's stable sort, internal to the library (not installed): `DrawQueue::sort` is
// the only public way in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "orvo_ui_draw.hpp"

namespace orvo_ui::detail {

/// Stack scratch of each step of the sort; no step holds one while another runs.
inline constexpr std::size_t sort_scratch_bytes = std::size_t{15} * 1024;
/// Longest range the first pass orders as one block, through a packed 64-bit pair per record.
inline constexpr std::size_t sort_block_len = sort_scratch_bytes / sizeof(std::uint64_t);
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
/// and uses at most 16 KiB of stack scratch along any call chain.
void stableSortByDrawOrder(std::span<DrawCommand> commands) noexcept;

}  // namespace orvo_ui::detail
