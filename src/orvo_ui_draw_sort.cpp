// The stable sort of the draw queue.
//
// A command is over 200 bytes, so the cost lies in moving records, not in comparing keys. The
// sort therefore decides where records go from their keys first and moves each record as few
// times as it can:
// - an ascending queue costs one pass over the keys; a non-ascending one is reversed, and each
//   group of equal keys in it reversed back, which keeps ties in push order;
// - blocks of up to block_len commands are ordered through packed (key, position) pairs in a
//   stack scratch, and each record is then moved once, along the cycles of the permutation;
// - sorted neighbouring runs are merged as soon as both are, depth first. A merge first skips
//   the records already in place at both ends; when every remaining right record belongs before
//   every remaining left one it is a rotation; if one side fits the scratch it is merged through
//   the scratch; runs that barely overlap (nearly sorted input) or have one short side are cut
//   by binary search into two smaller merges, put side by side by one short rotation, so that
//   records move in sequence; if the whole rest fits a one-bit-per-position plan (which side
//   each output position takes from), every record moves once along the plan's cycles;
//   otherwise the merge is cut in two as well.
// No heap, no failure. Comparisons O(n log n); record moves O(n log n) while merges fit the
// plan, O(n log^2 n) beyond.
//
// Stack: at most 16 KiB, every frame below the caller's counted, in optimised builds (g++ 12 and
// clang 19 at -O2 and -O3 on x86-64, g++ 12 on i386), and 20 KiB unoptimised; measured up to 4M
// commands by tests/stack_usage_test.cpp. Blocks and merges are taken in turn in one frame,
// without recursion, and no step holds a scratch while another runs. The deepest chain is one
// step's frame (a scratch of at most scratch_bytes, a held record, saved registers) under the
// frame that chooses the step and under the merge's recursion: three pointers a level (40 to 80
// bytes), one level per halving of the merge, at most about log2(n / 128) levels (15 at 4M
// commands). A block's 13 KiB of pairs sit under std::sort's recursion instead, which is at most
// 2 log2(block_len) levels deep. At 4M commands the chain takes about 15,300 bytes (15,500 on
// i386); each doubling of the queue adds one level of the merge, so the bound holds far past any
// queue that fits in memory.
#include "orvo_ui_draw_sort.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>

namespace orvo_ui::detail {
namespace {

constexpr std::size_t scratch_bytes = sort_scratch_bytes;
constexpr std::size_t block_len = sort_block_len;
constexpr std::size_t buffer_records = sort_buffer_records;
/// 64-bit words of each bit set of a merge plan: source bits, done bits and a 16-bit count of
/// source bits before each word.
constexpr std::size_t plan_words = sort_plan_capacity / 64;
constexpr std::size_t plan_capacity = sort_plan_capacity;
/// A merge whose runs overlap by at most 1/sparse_overlap_share of its shorter run is cut at the
/// overlap rather than walked along a plan.
constexpr std::size_t sparse_overlap_share = sort_sparse_overlap_share;
/// A merge with a side of at most this many records is cut at that side's middle.
constexpr std::size_t short_side_records = sort_short_side_records;

// A position within a block fits the low half of a pair.
static_assert(block_len <= std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1);
static_assert(plan_capacity <= std::numeric_limits<std::uint16_t>::max());
static_assert(buffer_records >= 1);

inline bool less(const DrawCommand& a, const DrawCommand& b) noexcept {
    return DrawQueue::SortContext::lessThan({}, a, b);
}

/// The draw order mapped to an unsigned key of the same order (INT32_MIN -> 0).
inline std::uint32_t unsignedKey(const DrawCommand& command) noexcept {
    return std::bit_cast<std::uint32_t>(command.draw_order) ^ 0x8000'0000u;
}

// Steps kept in frames of their own, which last only while they run: inlined, their scratch,
// held records and saved registers would stay in a frame that outlives them (each level of the
// recursive merge, or the sort's entry for the whole sort).
#if defined(__GNUC__) || defined(__clang__)
#define ORVO_UI_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define ORVO_UI_OUT_OF_LINE __declspec(noinline)
#else
#define ORVO_UI_OUT_OF_LINE
#endif

/// Steps of a cycle walk fetched ahead of the record moves.
constexpr int prefetch_distance = 16;

/// Asks for the cache lines of a record that is about to be read and then overwritten.
inline void prefetchRecord(const DrawCommand* record) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (std::size_t offset = 0; offset < sizeof(DrawCommand); offset += 64) {
        __builtin_prefetch(bytes + offset, 1);
    }
    __builtin_prefetch(bytes + sizeof(DrawCommand) - 1, 1);
#else
    (void)record;
#endif
}

/// First record in [first, last) that `value` is less than.
DrawCommand* upperBound(DrawCommand* first, DrawCommand* last, const DrawCommand& value) noexcept {
    auto count = static_cast<std::size_t>(last - first);
    while (count > 0) {
        const std::size_t half = count / 2;
        if (less(value, first[half])) {
            count = half;
        } else {
            first += half + 1;
            count -= half + 1;
        }
    }
    return first;
}

/// First record in [first, last) that is not less than `value`.
DrawCommand* lowerBound(DrawCommand* first, DrawCommand* last, const DrawCommand& value) noexcept {
    auto count = static_cast<std::size_t>(last - first);
    while (count > 0) {
        const std::size_t half = count / 2;
        if (less(first[half], value)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

/// Reverses the non-ascending run [first, last) into ascending order, stably: the whole run is
/// reversed, then each group of equal keys, which the first reversal put in reverse push order.
ORVO_UI_OUT_OF_LINE void reverseStably(DrawCommand* first, DrawCommand* last) noexcept {
    std::reverse(first, last);
    for (DrawCommand* group = first; group != last;) {
        DrawCommand* group_end = group + 1;
        while (group_end != last && !less(*group, *group_end)) {
            ++group_end;
        }
        std::reverse(group, group_end);
        group = group_end;
    }
}

/// Moves every record of one cycle of a permutation to its place, each once: the record at
/// `source(k)` belongs at k, `from` is `source(start)` and differs from `start`. `placed(k)` is
/// told each position of the cycle once it holds its record; `source` is never asked about a
/// placed position.
template <typename Source, typename Placed>
void moveAlongCycle(DrawCommand* first, std::size_t start, std::size_t from, const Source& source,
                    const Placed& placed) noexcept {
    const DrawCommand held = first[start];
    // The walk jumps around the range; a second cursor some steps ahead on the same cycle
    // fetches the records before the walk reaches them.
    std::size_t ahead = from;
    for (int step = 0; step < prefetch_distance && ahead != start; ++step) {
        ahead = source(ahead);
        prefetchRecord(first + ahead);
    }
    std::size_t target = start;
    do {
        first[target] = first[from];
        placed(target);
        target = from;
        from = source(target);
        if (ahead != start) {
            ahead = source(ahead);
            prefetchRecord(first + ahead);
        }
    } while (from != start);
    first[target] = held;
    placed(target);
}

/// Orders a block of at most block_len records: sorts packed (key, position) pairs, whose
/// positions make equal keys keep their order, then moves every misplaced record once along the
/// cycles of the permutation.
ORVO_UI_OUT_OF_LINE void sortBlock(DrawCommand* first, std::size_t count) noexcept {
    std::array<std::uint64_t, block_len> pairs;
    bool ordered = true;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = unsignedKey(first[i]);
        ordered &= key >= previous;
        previous = key;
        pairs[i] = (std::uint64_t{key} << 32) | i;
    }
    if (ordered) {
        return;
    }
    std::sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count));

    // pairs[i] now names the record that belongs at i; a visited position is set to its own index.
    const auto source = [&pairs](std::size_t k) noexcept -> std::size_t {
        return static_cast<std::uint32_t>(pairs[k]);
    };
    const auto placed = [&pairs](std::size_t k) noexcept { pairs[k] = k; };
    for (std::size_t start = 0; start < count; ++start) {
        if (const std::size_t from = source(start); from != start) {
            moveAlongCycle(first, start, from, source, placed);
        }
    }
}

/// Rotates [first, last) so that `middle` comes first, neither side empty.
/// Through the scratch when one side fits it, else along the rotation's cycles (each record
/// moves once).
ORVO_UI_OUT_OF_LINE void rotateRecords(DrawCommand* first, DrawCommand* middle,
                                       DrawCommand* last) noexcept {
    const auto left = static_cast<std::size_t>(middle - first);
    const auto right = static_cast<std::size_t>(last - middle);
    if (std::min(left, right) <= buffer_records) {
        std::array<DrawCommand, buffer_records> buffer;
        if (left <= right) {
            std::copy(first, middle, buffer.begin());
            std::copy(middle, last, first);
            std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(left),
                      first + right);
        } else {
            std::copy(middle, last, buffer.begin());
            std::copy_backward(first, middle, last);
            std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(right), first);
        }
        return;
    }
    // Position k takes the record from k + left (modulo the length). Each cycle strides across
    // the whole range, so a cursor prefetch_distance steps ahead fetches the records it reads.
    const std::size_t total = left + right;
    const auto next = [left, total](std::size_t k) noexcept {
        return k >= total - left ? k - (total - left) : k + left;
    };
    const std::size_t cycles = std::gcd(total, left);
    for (std::size_t start = 0; start < cycles; ++start) {
        const DrawCommand held = first[start];
        std::size_t ahead = start;
        for (int step = 0; step < prefetch_distance; ++step) {
            ahead = next(ahead);
            prefetchRecord(first + ahead);
        }
        std::size_t target = start;
        for (std::size_t from = next(target); from != start; from = next(target)) {
            first[target] = first[from];
            target = from;
            ahead = next(ahead);
            prefetchRecord(first + ahead);
        }
        first[target] = held;
    }
}

/// Merges the sorted runs [first, middle) and [middle, last) when the shorter one fits the
/// scratch: it is copied out and merged back from its own end of the range.
ORVO_UI_OUT_OF_LINE void mergeThroughScratch(DrawCommand* first, DrawCommand* middle,
                                             DrawCommand* last) noexcept {
    std::array<DrawCommand, buffer_records> buffer;
    const auto left = static_cast<std::size_t>(middle - first);
    const auto right = static_cast<std::size_t>(last - middle);
    if (left <= right) {
        const DrawCommand* held = buffer.data();
        const DrawCommand* const held_end = std::copy(first, middle, buffer.begin());
        DrawCommand* out = first;
        DrawCommand* next = middle;
        while (held != held_end && next != last) {
            // A tie takes the left record first: it came first.
            *out++ = less(*next, *held) ? *next++ : *held++;
        }
        std::copy(held, held_end, out);
    } else {
        const DrawCommand* const held_begin = buffer.data();
        const DrawCommand* held = std::copy(middle, last, buffer.begin());
        DrawCommand* out = last;
        DrawCommand* next = middle;
        while (held != held_begin && next != first) {
            // From the back a tie takes the right record first: it came last.
            *--out = less(held[-1], next[-1]) ? *--next : *--held;
        }
        std::copy(held_begin, held, first);
    }
}

/// The set bits of `bits`. std::popcount is a library call wherever the popcnt instruction is not
/// known at compile time; this stays inline, a dozen register steps.
#if defined(__POPCNT__) || defined(_MSC_VER)
inline std::size_t countOnes(std::uint64_t bits) noexcept {
    return static_cast<std::size_t>(std::popcount(bits));
}
#else
inline std::size_t countOnes(std::uint64_t bits) noexcept {
    bits -= (bits >> 1) & 0x5555'5555'5555'5555u;
    bits = (bits & 0x3333'3333'3333'3333u) + ((bits >> 2) & 0x3333'3333'3333'3333u);
    bits = (bits + (bits >> 4)) & 0x0f0f'0f0f'0f0f'0f0fu;
    return static_cast<std::size_t>((bits * 0x0101'0101'0101'0101u) >> 56);
}
#endif

/// Which side each output position of a merge takes from, with what a cycle walk needs.
struct MergePlan {
    std::array<std::uint64_t, plan_words> from_right;    ///< bit k: position k takes a right record
    std::array<std::uint64_t, plan_words> done;          ///< bit k: position k holds its record
    std::array<std::uint16_t, plan_words> right_before;  ///< set from_right bits in earlier words
};
static_assert(sizeof(MergePlan) <= scratch_bytes);

/// Merges the sorted runs [first, middle) and [middle, last), at most plan_capacity records in
/// all, the last left record above every right one: a pass over the keys writes the plan, then
/// every record moves once along the cycles of the permutation the plan describes.
ORVO_UI_OUT_OF_LINE void mergeByPlan(DrawCommand* first, DrawCommand* middle,
                                     DrawCommand* last) noexcept {
    MergePlan plan;
    const auto total = static_cast<std::size_t>(last - first);
    const std::size_t words = (total + 63) / 64;
    std::fill_n(plan.from_right.begin(), words, std::uint64_t{0});
    std::fill_n(plan.done.begin(), words, std::uint64_t{0});

    const DrawCommand* left = first;
    const DrawCommand* right = middle;
    std::size_t position = 0;
    std::uint64_t word = 0;
    while (left != middle && right != last) {
        const bool take_right = less(*right, *left);
        word |= std::uint64_t{take_right} << (position & 63);
        right += take_right;
        left += !take_right;
        if ((position & 63) == 63) {
            plan.from_right[position >> 6] = word;
            word = 0;
        }
        ++position;
    }
    // The merges given here end with a left record (the last left key is above every right
    // one), so the left run is the one left over, and its positions take no right record.
    if ((position & 63) != 0) {
        plan.from_right[position >> 6] = word;
    }
    std::uint16_t running = 0;
    for (std::size_t w = 0; w < words; ++w) {
        plan.right_before[w] = running;
        running = static_cast<std::uint16_t>(running + countOnes(plan.from_right[w]));
    }

    // The record that belongs at output position k: the (k - r)-th left record or the r-th right
    // record, r being the number of right takes before k.
    const auto source = [&plan, first, middle](std::size_t k) noexcept -> std::size_t {
        const std::uint64_t bits = plan.from_right[k >> 6];
        const std::uint64_t below = bits & ((std::uint64_t{1} << (k & 63)) - 1);
        const std::size_t rights_before = plan.right_before[k >> 6] + countOnes(below);
        return ((bits >> (k & 63)) & 1) != 0
                   ? static_cast<std::size_t>(middle - first) + rights_before
                   : k - rights_before;
    };
    const auto markDone = [&plan](std::size_t k) noexcept {
        plan.done[k >> 6] |= std::uint64_t{1} << (k & 63);
    };

    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t valid =
            (w + 1) * 64 <= total ? ~std::uint64_t{0} : (std::uint64_t{1} << (total & 63)) - 1;
        for (std::uint64_t pending = ~plan.done[w] & valid; pending != 0;
             pending = ~plan.done[w] & valid) {
            const std::size_t start = w * 64 + static_cast<std::size_t>(std::countr_zero(pending));
            moveAlongCycle(first, start, source(start), source, markDone);
        }
    }
}

/// How many of the first `output` records of the stable merge of [first, middle) and
/// [middle, last) come from the left run (a tie takes the left record first).
std::size_t leftTaken(const DrawCommand* first, const DrawCommand* middle, const DrawCommand* last,
                      std::size_t output) noexcept {
    const auto left = static_cast<std::size_t>(middle - first);
    const auto right = static_cast<std::size_t>(last - middle);
    // The smallest l whose right partner ends before the left record l: middle[k - l - 1] <
    // first[l]. Taking more left records only makes that truer.
    std::size_t low = output > right ? output - right : 0;
    std::size_t high = std::min(output, left);
    while (low < high) {
        const std::size_t l = low + (high - low) / 2;
        if (less(middle[output - l - 1], first[l])) {
            high = l;
        } else {
            low = l + 1;
        }
    }
    return low;
}

/// Where a merge of [first, middle) and [middle, last) was cut in two: the smaller merges are of
/// [first, left) with [left, split) and of [split, right) with [right, last), where split is
/// left + (right - middle). `left` is null when the merge was done outright.
struct Cut {
    DrawCommand* left;
    DrawCommand* right;
};

/// One step of the merge of the sorted runs [first, middle) and [middle, last): merges them
/// outright, or cuts the merge in two smaller ones, put side by side by a rotation, and says where.
ORVO_UI_OUT_OF_LINE Cut mergeOrCut(DrawCommand* first, DrawCommand* middle,
                                   DrawCommand* last) noexcept {
    if (first == middle || middle == last || !less(*middle, middle[-1])) {
        return {nullptr, nullptr};
    }
    // Left records not above the first right one, and right records not below the last left
    // one, are already where the merge puts them.
    first = upperBound(first, middle, *middle);
    last = lowerBound(middle, last, middle[-1]);
    if (less(last[-1], *first)) {
        // Every right record belongs before every left one.
        rotateRecords(first, middle, last);
        return {nullptr, nullptr};
    }
    const auto left = static_cast<std::size_t>(middle - first);
    const auto right = static_cast<std::size_t>(last - middle);
    if (std::min(left, right) <= buffer_records) {
        mergeThroughScratch(first, middle, last);
        return {nullptr, nullptr};
    }
    // A merge is cut in two smaller ones, put side by side by rotating the left records that
    // belong after the cut past the right ones that belong before it: cut_left left records
    // and cut_right right ones come first.
    std::size_t cut_left = 0;
    std::size_t cut_right = 0;
    const std::size_t shorter = std::min(left, right);
    // Cut after as many records as the left run holds: the overlap, left records that belong
    // after that many outputs, as many as right records that belong before them.
    const std::size_t other_left = leftTaken(first, middle, last, left);
    const std::size_t overlap = left - other_left;
    if (sparse_overlap_share * overlap <= shorter) {
        // Runs that barely overlap (nearly sorted input): rotating the overlap costs little,
        // and each smaller merge has a side of just the overlap, merged sequentially.
        cut_left = other_left;
        cut_right = overlap;
    } else if (shorter <= short_side_records) {
        // One short side: cut at its middle, so that each half fits the scratch.
        if (left <= right) {
            cut_left = left / 2;
            cut_right =
                static_cast<std::size_t>(lowerBound(middle, last, first[cut_left]) - middle);
        } else {
            cut_right = right / 2;
            cut_left =
                static_cast<std::size_t>(upperBound(first, middle, middle[cut_right]) - first);
        }
    } else if (left + right <= plan_capacity) {
        mergeByPlan(first, middle, last);
        return {nullptr, nullptr};
    } else {
        // The cut is at the middle of the output, or after the left run's length when that
        // rotates fewer records: runs that barely overlap then rotate just their overlap
        // (at most twice the shorter run), and each smaller merge has a side no longer than
        // that. A cut after k records, l of them left ones, rotates (left - l) + (k - l).
        const std::size_t cut = (left + right) / 2;
        cut_left = leftTaken(first, middle, last, cut);
        cut_right = cut - cut_left;
        if (2 * overlap < left + cut - 2 * cut_left) {
            cut_left = other_left;
            cut_right = overlap;
        }
    }
    DrawCommand* const left_cut = first + cut_left;
    DrawCommand* const right_cut = middle + cut_right;
    if (left_cut != middle && right_cut != middle) {
        rotateRecords(left_cut, middle, right_cut);
    }
    return {left_cut, right_cut};
}

/// Merges the adjacent sorted runs [first, middle) and [middle, last) in place, stably. Each
/// level of the recursion holds three pointers across one call: the steps run in frames of their
/// own, and it is not inlined into itself.
ORVO_UI_OUT_OF_LINE void mergeRuns(DrawCommand* first, DrawCommand* middle,
                                   DrawCommand* last) noexcept {
    for (;;) {
        const Cut cut = mergeOrCut(first, middle, last);
        if (cut.left == nullptr) {
            return;
        }
        // The smaller merges are [first, cut.left, split) and [split, cut.right, last). Recurse
        // into the shorter one, at most half the range, and continue with the longer one.
        DrawCommand* const split = cut.left + (cut.right - middle);
        DrawCommand* shorter_first = split;
        DrawCommand* shorter_middle = cut.right;
        DrawCommand* shorter_last = last;
        if (split - first < last - split) {
            shorter_first = first;
            shorter_middle = cut.left;
            shorter_last = split;
            first = split;
            middle = cut.right;
        } else {
            last = split;
            middle = cut.left;
        }
        mergeRuns(shorter_first, shorter_middle, shorter_last);
    }
}

/// The end of the ascending run that [base, base + run) begins (by draw order, the order of
/// `less`). Four steps at a time with one branch, about as fast as a bare pass over the keys.
std::size_t ascendingRun(const DrawCommand* base, std::size_t run, std::size_t count) noexcept {
    for (; run + 4 <= count; run += 4) {
        const std::int32_t k0 = base[run - 1].draw_order;
        const std::int32_t k1 = base[run].draw_order;
        const std::int32_t k2 = base[run + 1].draw_order;
        const std::int32_t k3 = base[run + 2].draw_order;
        const std::int32_t k4 = base[run + 3].draw_order;
        if ((k1 < k0) | (k2 < k1) | (k3 < k2) | (k4 < k3)) {
            break;
        }
    }
    while (run < count && !less(base[run], base[run - 1])) {
        ++run;
    }
    return run;
}

/// Sorts [first, last), of which [first, sorted_end) is already ascending, as a top-down merge
/// sort in equal halves would, depth first, so that the smaller merges run while their records
/// are still in cache, but without recursion: the range is 2^levels blocks of at most block_len
/// records (all of one length but for the last few, shorter), sorted left to right, and two
/// neighbouring sorted runs of 2^j blocks are merged as soon as the second is.
void sortRange(DrawCommand* first, DrawCommand* sorted_end, DrawCommand* last) noexcept {
    const auto count = static_cast<std::size_t>(last - first);
    unsigned levels = 0;
    while (((count - 1) >> levels) + 1 > block_len) {
        ++levels;
    }
    const std::size_t blocks = std::size_t{1} << levels;
    const std::size_t length = ((count - 1) >> levels) + 1;
    // Block b begins at b * length (below 2 * count, so it does not overflow), or at last.
    const auto start = [first, last, length](std::size_t b) noexcept {
        return first + std::min(b * length, static_cast<std::size_t>(last - first));
    };
    for (std::size_t b = 0; b < blocks; ++b) {
        DrawCommand* const block_end = start(b + 1);
        if (block_end > sorted_end) {
            DrawCommand* const block_first = start(b);
            sortBlock(block_first, static_cast<std::size_t>(block_end - block_first));
        }
        // The runs that end with this block: one of 2^j blocks for every low one bit of b.
        for (std::size_t run = 1; (b & run) != 0; run <<= 1) {
            mergeRuns(start(b + 1 - 2 * run), start(b + 1 - run), block_end);
        }
    }
}

}  // namespace

void stableSortByDrawOrder(std::span<DrawCommand> commands) noexcept {
    const std::size_t count = commands.size();
    if (count < 2) {
        return;
    }
    DrawCommand* const base = commands.data();

    // The leading run, its direction set by the first two unequal keys: ascending ends the sort
    // when it spans the queue; a non-ascending one is reversed stably.
    std::size_t run = 1;
    while (run < count && !less(base[run], base[run - 1]) && !less(base[run - 1], base[run])) {
        ++run;
    }
    if (run < count && less(base[run], base[run - 1])) {
        while (run < count && !less(base[run - 1], base[run])) {
            ++run;
        }
        reverseStably(base, base + run);
    } else {
        run = ascendingRun(base, run, count);
    }
    if (run == count) {
        return;
    }

    sortRange(base, base + run, base + count);
}

}  // namespace orvo_ui::detail
