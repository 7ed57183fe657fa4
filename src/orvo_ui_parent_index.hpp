// orvo_ui_parent_index (internal, not installed): the first element holding a parent id, for the
// layout pass over a canvas whose ids the host has edited (records erased, ids set to 0, copied
// or moved), in bounded stack memory and never slower than a forward scan.
//
// Cost model, for n elements:
// - While element i holds first_id + i, as the canvas hands ids out, the pass takes each parent
//   from its slot and nothing here runs.
// - Past that prefix the pass scans the front of the array for parents while those scans stay
//   short and few (a tiny canvas, a few early containers); then, on a canvas longer than a batch,
//   it builds the index, and on a shorter one it takes a single `ParentBatch`.
// - `ParentIndex::build` reads each id once. The elements whose ids ascend along the array are
//   the ordered ones; id 0 is never looked up; the rest (ids copied from other records, ids moved
//   above or below their neighbours) are outliers, at most `outlier_capacity`, kept sorted in a
//   table with a filter in front. The ordered ids fall into `bucket_count` buckets of equal
//   width by value, and each bucket keeps a straight line from id to position that its elements
//   lie on or just after: erased records and id gaps bend the line (its slope follows them), ids
//   retired to 0 leave it straight. A lookup reads its bucket and probes the window the line
//   leaves: the one element at the line when it is exact, as for records erased evenly or ids
//   retired anywhere; up to `probe_width` elements at once; a binary search of a wider window of
//   ascending ids. A window that also holds 0 or ids out of order, or a bucket that no line fits,
//   is scanned forward, stopping at the first holder as the literal reading does. An id that the
//   filter says an outlier may hold costs a binary search of the table.
// - Past `outlier_capacity` outliers (ids reversed, shuffled, thousands of copies) the build
//   stops and `ParentBatch` takes over: the parents of `ParentBatch::batch_parents` elements at a
//   time are found by one forward scan that stops once each of them is found, at most
//   n / batch_parents scans where the literal reading makes one per element.
// Stack: `ParentIndex` 28 KiB, `ParentBatch` 17 KiB, one at a time; the whole pass at most 32 KiB,
// 29 KiB measured (31 KiB unoptimised) by tests/stack_usage_test.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>

#include "orvo_ui_canvas.hpp"

namespace orvo_ui::detail {

/// The answer of a lookup that finds no element.
inline constexpr std::size_t parent_not_found = std::numeric_limits<std::size_t>::max();

class ParentIndex {
  public:
    /// Outliers the table holds; `build` fails past this many.
    static constexpr std::size_t outlier_capacity = 1024;
    /// Buckets of the ordered ids.
    static constexpr std::size_t bucket_count = 1792;
    /// Longest canvas the index takes (positions are held in 32-bit signed arithmetic).
    static constexpr std::size_t max_elements = std::numeric_limits<std::int32_t>::max();
    /// Windows of up to this many positions are read at once, without a search.
    static constexpr std::size_t probe_width = 4;
    static constexpr std::size_t not_found = parent_not_found;

    /// Indexes nothing until `build`. The elements' ids must not change while the index is used.
    explicit ParentIndex(std::span<const UiElement> elements) noexcept : elements_(elements) {}

    /// Sorts the elements into ordered ones and outliers and buckets the ordered ids. False when
    /// that takes more than `outlier_capacity` outliers (or the canvas is longer than
    /// `max_elements`); the index is then unusable.
    bool build() noexcept;

    /// The index of the first element whose id is `id` (not 0), or `not_found`.
    std::size_t find(std::uint64_t id) const noexcept;

    /// When no outlier may hold `id` (not 0) and its bucket's line is exact: the one position
    /// where an element can hold it (and is then the first to). Else `not_found`. Reads no
    /// element, so the caller can check it with a branch that the processor predicts and runs
    /// past, the parent's rectangle on its way already.
    std::size_t onlyPlace(std::uint64_t id) const noexcept;

    /// How many outliers `build` set apart.
    std::size_t outliers() const noexcept { return outlier_count_; }

    /// False: no outlier holds `id`, so an element holding it is an ordered one, the only one.
    /// True: an outlier may.
    bool mayBeOutlier(std::uint64_t id) const noexcept {
        const auto [first, second] = filterBits(id);
        return ((filter_[first / 64] >> (first % 64)) & (filter_[second / 64] >> (second % 64)) &
                1u) != 0;
    }

  private:
    // ---- Outliers

    /// An outlier's id and position, sorted by both. Three 32-bit words rather than a 64-bit id
    /// and a position: the table is most of the pass's stack.
    struct Outlier {
        std::uint32_t id_high;
        std::uint32_t id_low;
        std::uint32_t index;

        std::uint64_t id() const noexcept { return (std::uint64_t{id_high} << 32) | id_low; }
        friend bool operator<(const Outlier& a, const Outlier& b) noexcept {
            return std::tie(a.id_high, a.id_low, a.index) < std::tie(b.id_high, b.id_low, b.index);
        }
    };
    static constexpr unsigned filter_bits_log2 = 13;

    /// Two bits per outlier: with a full table, one id in twenty passes the filter.
    static std::array<unsigned, 2> filterBits(std::uint64_t id) noexcept {
        const std::uint64_t hash = id * 0x9E3779B97F4A7C15u;
        constexpr std::uint64_t mask = (std::uint64_t{1} << filter_bits_log2) - 1;
        return {static_cast<unsigned>(hash >> (64 - filter_bits_log2)),
                static_cast<unsigned>((hash >> (64 - 2 * filter_bits_log2)) & mask)};
    }
    bool setApart(std::size_t index) noexcept;
    /// The first outlier holding `id`, or `not_found`.
    std::size_t firstOutlier(std::uint64_t id) const noexcept;
    bool isOutlier(std::size_t index) const noexcept;

    // ---- Position models

    /// Offsets and slopes are fixed point: a slope is positions per 2^pre_ ids, times 2^14.
    static constexpr unsigned slope_bits = 14;
    static constexpr unsigned fraction_shift = slope_bits - 8;
    static constexpr std::uint8_t empty = 255;      ///< the width of a bucket without elements
    static constexpr std::uint8_t unbounded = 254;  ///< the width of one that no line fits
    /// Widths below this are held exactly; wider ones in steps of wide_step, up to max_width.
    static constexpr std::size_t exact_widths = 128;
    static constexpr std::size_t wide_step = 128;
    static constexpr std::size_t max_width = (unbounded - exact_widths) * wide_step;

    /// A bucket's line, read in one load: the ordered element holding the id `offset` past the
    /// bucket's first id lies in [line, line + spread], where
    /// line = base + ((scaled(offset, slope) + fraction * 2^fraction_shift) >> slope_bits).
    struct Model {
        std::int32_t base;
        std::uint16_t slope;
        std::uint8_t fraction;  // of a position, in 1/256
        std::uint8_t width;     // the spread, coded; or empty or unbounded

        std::size_t spread() const noexcept {
            return width < exact_widths ? width
                                        : (std::size_t{width} - (exact_widths - 1)) * wide_step;
        }
        std::int64_t line(std::int64_t scaled_offset) const noexcept {
            return base +
                   ((scaled_offset + (std::int64_t{fraction} << fraction_shift)) >> slope_bits);
        }
    };
    /// `offset` (past a bucket's first id) times `slope`, in 1/2^slope_bits of a position.
    std::int64_t scaled(std::uint64_t offset, std::uint16_t slope) const noexcept {
        return static_cast<std::int64_t>((offset >> pre_) * slope);
    }
    /// `positions` per `ids` (not 0) as a slope.
    std::uint16_t slopeFor(std::uint64_t positions, std::uint64_t ids) const noexcept;
    static constexpr unsigned min_shift = 4;
    static unsigned shiftFor(std::uint64_t span) noexcept;

    // ---- The scan

    /// Ordered elements found together: [begin, end) holds 0 or position + offset, ids at both
    /// ends, `count` of them.
    struct Run {
        std::size_t begin;
        std::size_t end;
        std::uint64_t offset;
        std::size_t count;
        bool zeros;  // some element of the run holds 0
    };
    /// The runs holding the newest ordered elements, oldest first.
    class RunRing {
      public:
        bool empty() const noexcept { return count_ == 0; }
        std::size_t ordered() const noexcept { return ordered_; }
        const Run& oldest() const noexcept {
            return runs_[(newest_ + runs_.size() + 1 - count_) % runs_.size()];
        }
        std::size_t newestPosition() const noexcept { return runs_[newest_].end - 1; }
        /// The position of the k-th newest ordered element (0 the newest), k < ordered().
        std::size_t recent(std::span<const UiElement> elements, std::size_t k) const noexcept;
        void push(const Run& run) noexcept;
        void popOldest() noexcept;
        /// Takes the newest ordered element out.
        void dropNewest(std::span<const UiElement> elements) noexcept;

      private:
        std::array<Run, 9> runs_{};  // at most `depth` runs (see build) and the one pushed
        std::size_t newest_ = 0;
        std::size_t count_ = 0;
        std::size_t ordered_ = 0;
    };
    /// The bucket being filled: for each slope tried, the smallest and largest
    /// position * 2^slope_bits - scaled(offset, slope) of its elements.
    struct OpenBucket {
        static constexpr std::size_t slopes = 2;  // all ordered elements', the previous bucket's
        std::size_t bucket = 0;
        std::uint64_t first_id = 0;  // the bucket's
        std::int64_t first_position = 0;
        std::int64_t last_position = 0;
        std::uint64_t first_element_id = 0;
        std::uint64_t last_element_id = 0;
        std::array<std::uint16_t, slopes> slope{};
        std::array<std::int64_t, slopes> low{};
        std::array<std::int64_t, slopes> high{};
    };

    std::uint64_t idAt(std::size_t index) const noexcept { return elements_[index].id; }
    void startBuckets(std::uint64_t low, std::uint64_t high, std::size_t first_position,
                      std::size_t last_position) noexcept;
    /// Feeds the ordered elements of `run` to the buckets, in array order.
    void feedRun(const Run& run) noexcept;
    /// Widens the open bucket's windows to hold `length` elements from `first`, holding 0 or
    /// consecutive ids from `id`.
    void fitSegment(std::size_t first, std::uint64_t id, std::size_t length) noexcept;
    /// Widens them to hold the element `id` at `position`.
    void fit(std::int64_t position, std::uint64_t id) noexcept;
    void openBucket(std::size_t bucket, std::size_t position, std::uint64_t id) noexcept;
    void closeBucket() noexcept;
    /// Buckets again from a scan over the array, for the ordered ids' actual range.
    void rebucket() noexcept;

    // ---- Lookups

    /// The positions [from, to) where an ordered element holding `id` can lie, below `limit`.
    struct Window {
        std::size_t from;
        std::size_t to;
    };
    Window window(std::uint64_t id, std::size_t limit) const noexcept;
    /// find past its common case: outliers, wide windows, windows at the array's ends.
    std::size_t findInWindow(std::uint64_t id) const noexcept;
    /// The lowest of the positions [from, from + width] (width < probe_width) holding `id`, else
    /// `otherwise`; the positions are read together.
    std::size_t probeWindow(std::uint64_t id, std::size_t from, std::size_t width,
                            std::size_t otherwise) const noexcept;
    /// The caller reads the rectangle of what it finds: it is asked for while the ids are
    /// compared, so that the two reads overlap.
    void prefetchRect(std::size_t index) const noexcept {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&elements_[index].computed_rect);
#else
        static_cast<void>(index);
#endif
    }

    std::span<const UiElement> elements_;
    std::size_t outlier_count_ = 0;
    std::array<Outlier, outlier_capacity> outliers_;  // [0, outlier_count_) sorted after build
    std::array<std::uint64_t, (std::size_t{1} << filter_bits_log2) / 64> filter_{};

    // Bucket b holds the ordered ids in [low_ + b * 2^shift_, low_ + (b + 1) * 2^shift_). No
    // ordered element holds an id outside [low_, high_] (none at all while both are 0), nor lies
    // at or after end_.
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
    unsigned shift_ = 0;
    std::uint64_t mask_ = 0;  // 2^shift_ - 1
    unsigned pre_ = 0;        // offsets within a bucket are cut to 18 bits
    std::size_t end_ = 0;
    bool junk_free_ = true;  // no 0 and no outlier among the ids: every window ascends
    std::array<Model, bucket_count> models_;

    // What bucketing needs while the scan runs.
    OpenBucket open_;
    std::size_t fed_ = 0;          // ordered elements fed
    std::uint64_t first_fed_ = 0;  // the first and the last one's ids
    std::uint64_t last_fed_ = 0;
    std::uint16_t overall_slope_ = 0;
    std::uint16_t previous_slope_ = 0;
    bool out_of_range_ = false;  // an ordered id fell outside [low_, high_]
};

/// Finds parents when the index cannot hold a canvas's outliers: the distinct parent ids of up to
/// `batch_parents` consecutive elements, all looked up by one forward scan.
class ParentBatch {
  public:
    static constexpr std::size_t batch_parents = 512;
    static constexpr std::size_t not_found = parent_not_found;

    explicit ParentBatch(std::span<const UiElement> elements) noexcept : elements_(elements) {}

    /// Takes the parent ids of the elements from `begin` on, up to `batch_parents` distinct ones,
    /// and finds the first holder of each. Returns the end of the batch.
    std::size_t resolve(std::size_t begin) noexcept;

    /// The first holder of the parent id `id` (not 0) of an element of the batch, or `not_found`.
    std::size_t holder(std::uint64_t id) const noexcept { return holders_[slotOf(id)]; }

  private:
    static constexpr std::size_t slots = 2 * batch_parents;  // a power of two, half full at most
    static constexpr unsigned slots_log2 = 10;
    static_assert(slots == std::size_t{1} << slots_log2);
    static constexpr unsigned filter_bits_log2 = 12;

    /// The slot holding `id`, or the free one where it goes.
    std::size_t slotOf(std::uint64_t id) const noexcept {
        auto slot = static_cast<std::size_t>((id * 0x9E3779B97F4A7C15u) >> (64 - slots_log2));
        while (ids_[slot] != id && ids_[slot] != 0) {
            slot = (slot + 1) & (slots - 1);
        }
        return slot;
    }
    static unsigned filterBit(std::uint64_t id) noexcept {
        return static_cast<unsigned>((id * 0xC2B2AE3D27D4EB4Fu) >> (64 - filter_bits_log2));
    }

    std::span<const UiElement> elements_;
    std::array<std::uint64_t, slots> ids_;    // 0: a free slot (0 is never looked up)
    std::array<std::size_t, slots> holders_;  // the first holder, or not_found
    std::array<std::uint64_t, (std::size_t{1} << filter_bits_log2) / 64> filter_;
};

// ---------------------------------------------------------------------------------------------
// ParentIndex

inline bool ParentIndex::setApart(std::size_t index) noexcept {
    if (outlier_count_ == outlier_capacity) {
        return false;
    }
    const std::uint64_t id = idAt(index);
    outliers_[outlier_count_++] =
        Outlier{static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(id),
                static_cast<std::uint32_t>(index)};
    return true;
}

inline bool ParentIndex::build() noexcept {
    const std::size_t count = elements_.size();
    if (count > max_elements) {
        return false;
    }
    // The buckets need the ordered ids' range before the scan ends: the first and last ids that
    // are not 0 give it, unless one of them is an outlier (then the buckets are made again).
    std::size_t first = 0;
    while (first < count && idAt(first) == 0) {
        ++first;
    }
    std::size_t last = count;
    while (last > first && idAt(last - 1) == 0) {
        --last;
    }
    end_ = last;
    low_ = 0;  // no ordered element until one is fed
    high_ = 0;
    if (first == count) {
        return true;  // every id is 0: nothing is ever found
    }
    startBuckets(idAt(first), std::max(idAt(first), idAt(last - 1)), first, last - 1);

    // The ordered elements are chosen in one scan, a run at a time: elements from one whose id
    // is above the newest ordered one, each holding 0 or its position plus the same offset (as
    // the canvas hands ids out, and as retiring ids to 0 leaves them). An element whose id is
    // not above the newest ordered one is an outlier, unless it shows that the newest few ordered
    // elements are the outliers: ids moved above the rest, which the following ids stay below.
    // Those are then set apart (up to `depth` of them) and the element starts a run. The runs
    // holding the newest `depth` ordered elements wait in a ring; older ones can no longer be
    // set apart, and are fed to the buckets.
    constexpr std::size_t depth = 8;
    constexpr std::size_t lookahead = 4;  // elements examined past a conflict, zeros skipped
    // The scan reads one id in each record: the ids this far on are asked for ahead.
    constexpr std::size_t scan_ahead = 32;
    RunRing ring;
    std::size_t ordered_count = 0;
    for (std::size_t i = first; i < last;) {
        const std::uint64_t id = idAt(i);
        if (id == 0) {
            junk_free_ = false;
            ++i;
            continue;
        }
        if (ring.empty() || id > idAt(ring.newestPosition())) {
            const std::uint64_t offset = id - static_cast<std::uint64_t>(i);
            // No further than the largest id: the ids of a run ascend.
            const std::uint64_t ids_left = std::numeric_limits<std::uint64_t>::max() - id;
            const std::size_t run_last =
                ids_left < last - i ? i + static_cast<std::size_t>(ids_left) + 1 : last;
            std::size_t run_end = i + 1;  // in locals, not the record: kept in registers
            std::size_t held = 1;
            std::uint64_t zeros = 0;
            std::size_t q = i + 1;
            for (; q < run_last; ++q) {
                // One branch per element, and one that rarely changes: ids retired at random
                // would mispredict a branch on 0. A retired element is compared as if it held
                // the run's id (which is never 0: the run stops short of the largest id).
                const std::uint64_t expected = static_cast<std::uint64_t>(q) + offset;
#if defined(__GNUC__) || defined(__clang__)
                __builtin_prefetch(&elements_[std::min(q + scan_ahead, last - 1)].id);
#endif
                const std::uint64_t next = idAt(q);
                const bool zero = next == 0;
                if ((next | (expected & (std::uint64_t{0} - zero))) != expected) {
                    break;
                }
                run_end += (q + 1 - run_end) & (std::size_t{zero} - 1);  // q + 1 unless retired
                held += std::size_t{!zero};
                zeros |= std::uint64_t{zero};
            }
            const Run run{i, run_end, offset, held, zeros != 0};
            junk_free_ = junk_free_ && !run.zeros;
            i = q;  // past the ids retired after the run's last, too
            ordered_count += run.count;
            ring.push(run);
            // A run leaves the ring once the runs after it hold `depth` ordered elements.
            while (ring.ordered() - ring.oldest().count >= depth) {
                feedRun(ring.oldest());
                ring.popOldest();
            }
            continue;
        }
        junk_free_ = false;
        // The smallest number of newest ordered elements whose removal lets `id` follow.
        const std::size_t recent = std::min(ring.ordered(), depth);
        std::size_t drop = 1;
        while (drop < recent && idAt(ring.recent(elements_, drop)) >= id) {
            ++drop;
        }
        bool displaces = drop < recent || recent == ordered_count;
        if (displaces) {
            // The next ids must fall between `id` and the oldest of those elements, as the ids
            // after ones moved above the rest do.
            std::size_t next = i + 1;
            while (next < last && next <= i + lookahead && idAt(next) == 0) {
                ++next;
            }
            displaces = next < last && idAt(next) > id &&
                        idAt(next) <= idAt(ring.recent(elements_, drop - 1));
        }
        if (!displaces) {
            if (!setApart(i)) {
                return false;
            }
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < drop; ++k) {
            if (!setApart(ring.newestPosition())) {
                return false;
            }
            ring.dropNewest(elements_);
            --ordered_count;
        }
        // `id` now follows the newest ordered element: the next round takes it.
    }
    while (!ring.empty()) {
        feedRun(ring.oldest());  // the scan is over: these are ordered for good
        ring.popOldest();
    }

    const auto outliers = std::span(outliers_).first(outlier_count_);
    // A heap sort: unlike std::sort's recursion, it takes no stack beyond its own frame.
    std::make_heap(outliers.begin(), outliers.end());
    std::sort_heap(outliers.begin(), outliers.end());
    for (const Outlier& outlier : outliers) {
        for (const unsigned bit : filterBits(outlier.id())) {
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    // An ordered id outside the range the scan assumed, or a range much narrower than assumed
    // (its first or last id was an outlier): bucket the ordered ids by their actual range.
    // Some element is ordered: the first that is not 0 joins, and one is set apart only for
    // another that joins.
    if (out_of_range_ || shiftFor(last_fed_ - first_fed_) < shift_) {
        rebucket();
    } else {
        closeBucket();
    }
    return true;
}

inline void ParentIndex::RunRing::push(const Run& run) noexcept {
    newest_ = (newest_ + 1) % runs_.size();
    runs_[newest_] = run;
    ++count_;
    ordered_ += run.count;
}

inline void ParentIndex::RunRing::popOldest() noexcept {
    ordered_ -= oldest().count;
    --count_;
}

inline std::size_t ParentIndex::RunRing::recent(std::span<const UiElement> elements,
                                                std::size_t k) const noexcept {
    for (std::size_t r = 0;; ++r) {
        const Run& run = runs_[(newest_ + runs_.size() - r) % runs_.size()];
        if (k < run.count) {
            if (!run.zeros) {
                return run.end - 1 - k;
            }
            for (std::size_t q = run.end;; --q) {
                if (elements[q - 1].id != 0 && k-- == 0) {
                    return q - 1;
                }
            }
        }
        k -= run.count;
    }
}

inline void ParentIndex::RunRing::dropNewest(std::span<const UiElement> elements) noexcept {
    Run& run = runs_[newest_];
    --ordered_;
    if (--run.count == 0) {
        newest_ = (newest_ + runs_.size() - 1) % runs_.size();
        --count_;
        return;
    }
    do {
        --run.end;
    } while (elements[run.end - 1].id == 0);
}

inline unsigned ParentIndex::shiftFor(std::uint64_t span) noexcept {
    // Buckets of at least 2^min_shift ids: each costs a fit when it closes, and on a small
    // canvas narrower ones would cost that for nearly every element.
    unsigned shift = min_shift;
    while ((span >> shift) >= bucket_count) {
        ++shift;
    }
    return shift;
}

inline std::uint16_t ParentIndex::slopeFor(std::uint64_t positions,
                                           std::uint64_t ids) const noexcept {
    const double slope = static_cast<double>(positions) / static_cast<double>(ids) *
                         static_cast<double>(std::uint64_t{1} << (slope_bits + pre_));
    return slope >= 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(slope);
}

inline void ParentIndex::startBuckets(std::uint64_t low, std::uint64_t high,
                                      std::size_t first_position,
                                      std::size_t last_position) noexcept {
    low_ = low;
    high_ = high;
    shift_ = shiftFor(high_ - low_);
    mask_ = (std::uint64_t{1} << shift_) - 1;
    pre_ = shift_ > 18 ? shift_ - 18 : 0;
    // Only the buckets the range reaches: a small canvas pays for its own few.
    std::fill_n(models_.begin(), static_cast<std::size_t>((high_ - low_) >> shift_) + 1,
                Model{0, 0, 0, empty});
    fed_ = 0;
    out_of_range_ = false;
    overall_slope_ =
        high_ > low_ ? slopeFor(last_position - first_position, high_ - low_) : slopeFor(1, 1);
    previous_slope_ = overall_slope_;
}

inline void ParentIndex::openBucket(std::size_t bucket, std::size_t position,
                                    std::uint64_t id) noexcept {
    open_.bucket = bucket;
    open_.first_id = low_ + (std::uint64_t{bucket} << shift_);
    open_.first_position = static_cast<std::int64_t>(position);
    open_.first_element_id = id;
    open_.slope = {overall_slope_, previous_slope_};
    open_.low.fill(std::numeric_limits<std::int64_t>::max());
    open_.high.fill(std::numeric_limits<std::int64_t>::min());
}

inline void ParentIndex::fit(std::int64_t position, std::uint64_t id) noexcept {
    for (std::size_t k = 0; k < OpenBucket::slopes; ++k) {
        const std::int64_t above_line = position * (std::int64_t{1} << slope_bits) -
                                        scaled(id - open_.first_id, open_.slope[k]);
        open_.low[k] = std::min(open_.low[k], above_line);
        open_.high[k] = std::max(open_.high[k], above_line);
    }
}

inline void ParentIndex::feedRun(const Run& run) noexcept {
    // Element q of the run holds 0 or q + offset; its ends hold ids.
    std::size_t first = run.begin;
    while (first < run.end && !out_of_range_) {
        const std::uint64_t id = static_cast<std::uint64_t>(first) + run.offset;
        if (id - low_ > high_ - low_) {
            out_of_range_ = true;  // below low_ or above high_
            return;
        }
        const auto bucket = static_cast<std::size_t>((id - low_) >> shift_);
        if (fed_ == 0) {
            first_fed_ = id;
            openBucket(bucket, first, id);
        } else if (bucket != open_.bucket) {
            closeBucket();
            openBucket(bucket, first, id);
        }
        // The positions left in this bucket: up to its last id, and no further than high_.
        const std::uint64_t in_bucket = mask_ - ((id - low_) & mask_) + 1;
        const std::uint64_t in_range = high_ - id + 1;  // 0 only when the whole range is taken
        std::uint64_t take = std::min<std::uint64_t>(run.end - first, in_bucket);
        if (in_range != 0) {
            take = std::min(take, in_range);
        }
        fitSegment(first, id, static_cast<std::size_t>(take));
        first += static_cast<std::size_t>(take);
    }
}

inline void ParentIndex::fitSegment(std::size_t first, std::uint64_t id,
                                    std::size_t length) noexcept {
    const auto position = static_cast<std::int64_t>(first);
    const auto last = static_cast<std::int64_t>(length) - 1;
    if (pre_ == 0) {
        // Position minus line is a straight line plus a rounding step below 1, and a whole
        // number: the values at its ends bound it, whether or not they hold ids.
        fit(position, id);
        fit(position + last, id + static_cast<std::uint64_t>(last));
    } else {
        // Both grow along the run: the first position against the last line, and the other way
        // round, bound it.
        fit(position, id + static_cast<std::uint64_t>(last));
        fit(position + last, id);
    }
    open_.last_position = position + last;
    open_.last_element_id = id + static_cast<std::uint64_t>(last);
    last_fed_ = open_.last_element_id;
    fed_ += length;
}

inline void ParentIndex::closeBucket() noexcept {
    // For each slope: with d = position * 2^slope_bits - scaled offset between low and high,
    // the intercept c (line = (scaled offset + c) >> slope_bits) puts every element in
    // [line, line + width] when c <= low + 2^slope_bits - 1 and c >= high - width * 2^slope_bits.
    // The narrowest width whose range of c holds a multiple of 2^fraction_shift wins.
    constexpr std::int64_t one = std::int64_t{1} << slope_bits;
    constexpr std::int64_t step = std::int64_t{1} << fraction_shift;
    std::int64_t best_width = std::numeric_limits<std::int64_t>::max();
    std::int64_t best_intercept = 0;
    std::uint16_t best_slope = 0;
    for (std::size_t k = 0; k < OpenBucket::slopes; ++k) {
        std::int64_t width = (open_.high[k] - open_.low[k]) / one;
        std::int64_t intercept = open_.high[k] - width * one;
        intercept += (step - intercept % step) % step;  // rounded up to a multiple of step
        if (intercept > open_.low[k] + one - 1) {
            ++width;  // then every intercept from high - width * one on is a multiple away
            intercept -= one;
        }
        if (width < best_width) {
            best_width = width;
            best_intercept = intercept;
            best_slope = open_.slope[k];
        }
    }
    // The intercept split into whole positions and a fraction (floor division).
    const std::int64_t base =
        best_intercept >= 0 ? best_intercept / one : -((-best_intercept + one - 1) / one);
    const bool fits = best_width <= static_cast<std::int64_t>(max_width) &&
                      base >= std::numeric_limits<std::int32_t>::min() &&
                      base <= std::numeric_limits<std::int32_t>::max();
    const auto wide = static_cast<std::size_t>(best_width);
    const std::size_t code =
        wide < exact_widths ? wide : exact_widths - 1 + (wide + wide_step - 1) / wide_step;
    models_[open_.bucket] =
        fits ? Model{static_cast<std::int32_t>(base), best_slope,
                     static_cast<std::uint8_t>((best_intercept - base * one) / step),
                     static_cast<std::uint8_t>(code)}
             : Model{0, 0, 0, unbounded};
    if (open_.last_element_id > open_.first_element_id) {
        previous_slope_ =
            slopeFor(static_cast<std::uint64_t>(open_.last_position - open_.first_position),
                     open_.last_element_id - open_.first_element_id);
    }
}

inline void ParentIndex::rebucket() noexcept {
    const auto ordered = [this](std::size_t q) { return idAt(q) != 0 && !isOutlier(q); };
    std::size_t first = 0;
    while (!ordered(first)) {
        ++first;  // an ordered element exists: some were fed
    }
    std::size_t last = elements_.size();
    while (!ordered(last - 1)) {
        --last;
    }
    startBuckets(idAt(first), idAt(last - 1), first, last - 1);
    for (std::size_t q = first; q < last; ++q) {
        if (ordered(q)) {
            feedRun(Run{q, q + 1, idAt(q) - static_cast<std::uint64_t>(q), 1, false});
        }
    }
    closeBucket();
}

inline std::size_t ParentIndex::firstOutlier(std::uint64_t id) const noexcept {
    const auto outliers = std::span(outliers_).first(outlier_count_);
    const Outlier key{static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(id), 0};
    const auto it = std::lower_bound(outliers.begin(), outliers.end(), key);
    return it != outliers.end() && it->id() == id ? it->index : not_found;
}

inline bool ParentIndex::isOutlier(std::size_t index) const noexcept {
    const std::uint64_t id = idAt(index);
    if (!mayBeOutlier(id)) {
        return false;
    }
    const auto outliers = std::span(outliers_).first(outlier_count_);
    const Outlier key{static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(id),
                      static_cast<std::uint32_t>(index)};
    return std::binary_search(outliers.begin(), outliers.end(), key);
}

inline ParentIndex::Window ParentIndex::window(std::uint64_t id, std::size_t limit) const noexcept {
    const std::uint64_t offset = id - low_;
    if (offset > high_ - low_) {
        return {0, 0};  // no ordered element holds it
    }
    const auto bucket = static_cast<std::size_t>(offset >> shift_);
    const Model model = models_[bucket];
    if (model.width == empty) {
        return {0, 0};
    }
    std::size_t to = std::min(end_, limit);
    if (model.width == unbounded) {
        return {0, to};
    }
    const std::int64_t start = model.line(scaled(offset & mask_, model.slope));
    const auto spread = static_cast<std::int64_t>(model.spread());
    to = std::min(to, static_cast<std::size_t>(std::max<std::int64_t>(start + spread + 1, 0)));
    return {static_cast<std::size_t>(std::max<std::int64_t>(start, 0)), to};
}

inline std::size_t ParentIndex::onlyPlace(std::uint64_t id) const noexcept {
    const std::uint64_t offset = id - low_;
    if (mayBeOutlier(id) || offset > high_ - low_) {
        return not_found;
    }
    const Model model = models_[static_cast<std::size_t>(offset >> shift_)];
    const std::int64_t at = model.line(scaled(offset & mask_, model.slope));
    return model.width == 0 && at >= 0 && static_cast<std::size_t>(at) < end_
               ? static_cast<std::size_t>(at)
               : not_found;
}

inline std::size_t ParentIndex::find(std::uint64_t id) const noexcept {
    // Inline, the common case: no outlier holding the id, a window of at most probe_width
    // positions, read at once. No branch depends on whether the id is held: such a branch would
    // mispredict, and a misprediction also throws away the loads of the lookups after it.
    if (!mayBeOutlier(id)) {
        const std::uint64_t offset = id - low_;
        if (offset <= high_ - low_) {
            const Model model = models_[static_cast<std::size_t>(offset >> shift_)];
            const std::int64_t start = model.line(scaled(offset & mask_, model.slope));
            if (model.width < probe_width && start >= 0 &&
                static_cast<std::size_t>(start) + model.width < end_) {
                const auto from = static_cast<std::size_t>(start);
                if (model.width == 0) {
                    prefetchRect(from);
                    return idAt(from) == id ? from : not_found;
                }
                return probeWindow(id, from, model.width, not_found);
            }
        }
    }
    return findInWindow(id);
}

inline std::size_t ParentIndex::probeWindow(std::uint64_t id, std::size_t from, std::size_t width,
                                            std::size_t otherwise) const noexcept {
    std::size_t found = otherwise;
    for (std::size_t k = probe_width; k-- > 0;) {
        const std::size_t q = from + std::min(k, width);
        prefetchRect(q);
        found = idAt(q) == id ? q : found;  // the lowest match is kept
    }
    return found;
}

inline std::size_t ParentIndex::findInWindow(std::uint64_t id) const noexcept {
    // An outlier that comes first is the answer; ordered elements after it need no probe.
    const std::size_t best = mayBeOutlier(id) ? firstOutlier(id) : not_found;
    const auto [from, to] = window(id, best);
    if (to <= from) {
        return best;
    }
    if (to - from == 1) {
        prefetchRect(from);
        return idAt(from) == id ? from : best;
    }
    if (to - from <= probe_width) {
        return probeWindow(id, from, to - from - 1, best);
    }
    if (junk_free_) {
        // Ascending ids: a binary search. With branches: they let the processor run ahead into
        // the next lookups, where one without them would wait for each probe.
        std::size_t low = from;
        std::size_t length = to - from;
        while (length > 0) {
            const std::size_t half = length / 2;
            if (idAt(low + half) < id) {
                low += half + 1;
                length -= half + 1;
            } else {
                length = half;
            }
        }
        return low < to && idAt(low) == id ? low : best;
    }
    for (std::size_t q = from; q < to; ++q) {
        if (idAt(q) == id) {
            return q;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// ParentBatch

inline std::size_t ParentBatch::resolve(std::size_t begin) noexcept {
    ids_.fill(0);
    filter_.fill(0);
    std::size_t distinct = 0;
    std::size_t end = begin;
    for (; end < elements_.size(); ++end) {
        const std::uint64_t id = elements_[end].parent_id;
        if (id == 0) {
            continue;
        }
        if (const std::size_t slot = slotOf(id); ids_[slot] == 0) {
            if (distinct == batch_parents) {
                break;
            }
            ids_[slot] = id;
            holders_[slot] = not_found;
            const unsigned bit = filterBit(id);
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
            ++distinct;
        }
    }
    // One forward scan; the first element found holding an id is its first holder.
    std::size_t unresolved = distinct;
    for (std::size_t q = 0; q < elements_.size() && unresolved > 0; ++q) {
        const std::uint64_t id = elements_[q].id;
        const unsigned bit = filterBit(id);
        if (((filter_[bit / 64] >> (bit % 64)) & 1u) == 0 || id == 0) {
            continue;
        }
        if (const std::size_t slot = slotOf(id); ids_[slot] == id && holders_[slot] == not_found) {
            holders_[slot] = q;
            --unresolved;
        }
    }
    return end;
}

}  // namespace orvo_ui::detail
