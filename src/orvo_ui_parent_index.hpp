// orvo_ui_parent_index (internal, not installed): resolves parent ids for the layout pass without
// allocating, when the host has rewritten some ids.
//
// The canvas hands out ascending ids, so its array is sorted by id until the host writes one.
// Rewritten ids (zeros, duplicates, ids moved out of order) leave the array sorted except at a few
// elements. `ParentIndex::build` splits the elements, in one scan, into the ordered ones (ids
// strictly ascending along the array) and at most `capacity` outliers, kept in a table on the
// stack sorted by id. Elements with id 0 belong to neither: a parent id of 0 means the viewport and
// is never looked up. `ParentIndex::find` then answers which element is the first holding an id,
// from the element at the id's slot, the table and, only when the ordered ids have gaps, a binary
// search over the ordered elements.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "orvo_ui_canvas.hpp"

namespace orvo_ui::detail {

class ParentIndex {
  public:
    /// Outliers the table holds; `build` fails past this many.
    static constexpr std::size_t capacity = 320;
    /// `find`'s answer when no element holds the id.
    static constexpr std::size_t not_found = std::numeric_limits<std::size_t>::max();

    /// Indexes nothing until `build`. The elements' ids must not change while the index is used.
    explicit ParentIndex(std::span<const UiElement> elements) noexcept : elements_(elements) {}

    /// Splits the elements into ordered ones and outliers. False when that takes more than
    /// `capacity` outliers; the index is then unusable.
    bool build() noexcept;

    /// The index of the first element whose id is `id` (not 0), or `not_found`.
    std::size_t find(std::uint64_t id) const noexcept {
        const std::uint64_t slot = id - base_;
        // No outlier holds `id`, so the element at its slot is an ordered one, the only one.
        if (slot < elements_.size() && elements_[static_cast<std::size_t>(slot)].id == id &&
            !mayBeOutlier(id)) [[likely]] {
            return static_cast<std::size_t>(slot);
        }
        return findSlow(id);
    }

    /// How many outliers `build` set apart.
    std::size_t outliers() const noexcept { return outlier_count_; }

    /// False: no outlier holds `id`, so an element holding it is an ordered one, the only one.
    /// True: an outlier may.
    bool mayBeOutlier(std::uint64_t id) const noexcept {
        const unsigned bit = filterBit(id);
        return ((filter_[bit / 64] >> (bit % 64)) & 1u) != 0;
    }

  private:
    struct Outlier {
        std::uint64_t id;
        std::size_t index;
    };

    static constexpr unsigned filter_bits_log2 = 12;
    static constexpr std::size_t filter_words = (std::size_t{1} << filter_bits_log2) / 64;

    static unsigned filterBit(std::uint64_t id) noexcept {
        return static_cast<unsigned>((id * 0x9E3779B97F4A7C15u) >> (64 - filter_bits_log2));
    }
    [[gnu::noinline]] std::size_t findSlow(std::uint64_t id) const noexcept {
        const std::uint64_t slot = id - base_;
        const bool at_slot =
            slot < elements_.size() && elements_[static_cast<std::size_t>(slot)].id == id;
        const std::size_t outlier = mayBeOutlier(id) ? firstOutlier(id) : not_found;
        if (at_slot) {
            // An element at the slot before every outlier holding the id is not one of them, so it
            // is the ordered element holding it and comes first.
            const auto slot_index = static_cast<std::size_t>(slot);
            if (slot_index < outlier) {
                return slot_index;
            }
            if (slot_exact_) {
                return outlier;  // the only place an ordered holder could be is past it
            }
        } else if (slot_exact_) {
            return outlier;  // no ordered element holds the id
        }
        return std::min(outlier, findOrdered(id, outlier));
    }
    /// The first outlier holding `id`, or `not_found`.
    std::size_t firstOutlier(std::uint64_t id) const noexcept;
    bool isOutlier(std::size_t index) const noexcept;
    /// The first ordered element at or after `index`, or the element count.
    std::size_t nextOrdered(std::size_t index) const noexcept;
    /// The ordered element holding `id` before `limit`, or `not_found`.
    std::size_t findOrdered(std::uint64_t id, std::size_t limit) const noexcept;

    std::span<const UiElement> elements_;
    /// id - index of the first ordered element; of every ordered one when `slot_exact_`.
    std::uint64_t base_ = 0;
    bool slot_exact_ = false;
    std::size_t outlier_count_ = 0;
    std::array<std::uint64_t, filter_words> filter_{};
    std::array<Outlier, capacity> outliers_;  // [0, outlier_count_) sorted by (id, index)
};

inline bool ParentIndex::build() noexcept {
    // The ordered elements are chosen in one scan. An element whose id is above the newest ordered
    // one joins them. One that is not is an outlier, unless it shows that the newest few ordered
    // elements are the outliers: ids moved above the rest, which the following ids stay below.
    // Those are then set apart (up to `depth` of them, the ring below) and the element joins.
    constexpr std::size_t depth = 8;
    constexpr std::size_t lookahead = 4;      // elements examined past a conflict, zeros skipped
    std::array<std::size_t, depth> recent{};  // ring of the newest ordered elements' indices
    std::size_t recent_count = 0;
    std::size_t newest = depth - 1;  // ring position of the newest
    std::size_t ordered_count = 0;
    // Whether every ordered element sits at id - base_: tracked through those that are not.
    std::size_t first_ordered = not_found;
    bool first_set_apart = false;
    std::size_t off_slot = 0;

    const std::size_t count = elements_.size();
    const auto idAt = [&](std::size_t index) { return elements_[index].id; };
    const auto offset = [&](std::size_t index) {
        return idAt(index) - static_cast<std::uint64_t>(index);
    };
    // The k-th newest ordered element (k = 0 the newest), k < recent_count.
    const auto recentIndex = [&](std::size_t k) { return recent[(newest + depth - k) % depth]; };
    const auto setApart = [&](std::size_t index) {
        if (outlier_count_ == capacity) {
            return false;
        }
        outliers_[outlier_count_++] = Outlier{idAt(index), index};
        return true;
    };

    for (std::size_t i = 0; i < count; ++i) {
        if (recent_count > 0) {
            // Most elements hold the id after the newest ordered one, as the canvas handed out.
            const std::size_t run_begin = i;
            for (std::uint64_t next_id = idAt(recentIndex(0)) + 1;
                 i < count && idAt(i) == next_id && next_id != 0; ++i, ++next_id) {
            }
            if (i != run_begin) {
                const std::size_t run = i - run_begin;
                for (std::size_t k = run - std::min(run, depth); k < run; ++k) {
                    newest = (newest + 1) % depth;
                    recent[newest] = run_begin + k;
                }
                recent_count = std::min(recent_count + run, depth);
                ordered_count += run;
                if (offset(run_begin) != base_) {
                    off_slot += run;  // one offset for the whole run
                }
                if (i == count) {
                    break;
                }
            }
        }
        const std::uint64_t id = idAt(i);
        if (id == 0) {
            continue;
        }
        if (recent_count > 0 && id <= idAt(recentIndex(0))) {
            // The smallest number of newest ordered elements whose removal lets `id` follow.
            std::size_t drop = 1;
            while (drop < recent_count && idAt(recentIndex(drop)) >= id) {
                ++drop;
            }
            bool displaces = drop < recent_count || recent_count == ordered_count;
            if (displaces) {
                // The next ids must fall between `id` and the oldest of those elements, as the
                // ids after ones moved above the rest do.
                std::size_t next = i + 1;
                while (next < count && next <= i + lookahead && idAt(next) == 0) {
                    ++next;
                }
                displaces =
                    next < count && idAt(next) > id && idAt(next) <= idAt(recentIndex(drop - 1));
            }
            if (!displaces) {
                if (!setApart(i)) {
                    return false;
                }
                continue;
            }
            for (std::size_t k = 0; k < drop; ++k) {
                const std::size_t index = recentIndex(0);
                if (!setApart(index)) {
                    return false;
                }
                if (index == first_ordered) {
                    first_set_apart = true;
                } else if (offset(index) != base_) {
                    --off_slot;
                }
                newest = (newest + depth - 1) % depth;
                --recent_count;
                --ordered_count;
            }
        }
        newest = (newest + 1) % depth;
        recent[newest] = i;
        recent_count = std::min(recent_count + 1, depth);
        ++ordered_count;
        if (first_ordered == not_found) {
            first_ordered = i;
            base_ = offset(i);
        } else if (offset(i) != base_) {
            ++off_slot;
        }
    }
    slot_exact_ = ordered_count == 0 || (!first_set_apart && off_slot == 0);

    const auto outliers = std::span(outliers_).first(outlier_count_);
    std::sort(outliers.begin(), outliers.end(), [](const Outlier& a, const Outlier& b) {
        return a.id != b.id ? a.id < b.id : a.index < b.index;
    });
    for (const Outlier& outlier : outliers) {
        const unsigned bit = filterBit(outlier.id);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    return true;
}

inline std::size_t ParentIndex::firstOutlier(std::uint64_t id) const noexcept {
    const auto outliers = std::span(outliers_).first(outlier_count_);
    const auto it = std::lower_bound(outliers.begin(), outliers.end(), id,
                                     [](const Outlier& o, std::uint64_t v) { return o.id < v; });
    return it != outliers.end() && it->id == id ? it->index : not_found;
}

inline bool ParentIndex::isOutlier(std::size_t index) const noexcept {
    const std::uint64_t id = elements_[index].id;
    if (!mayBeOutlier(id)) {
        return false;
    }
    const auto outliers = std::span(outliers_).first(outlier_count_);
    const auto it = std::lower_bound(outliers.begin(), outliers.end(), Outlier{id, index},
                                     [](const Outlier& a, const Outlier& b) {
                                         return a.id != b.id ? a.id < b.id : a.index < b.index;
                                     });
    return it != outliers.end() && it->id == id && it->index == index;
}

inline std::size_t ParentIndex::nextOrdered(std::size_t index) const noexcept {
    while (index < elements_.size() && (elements_[index].id == 0 || isOutlier(index))) {
        ++index;
    }
    return index;
}

inline std::size_t ParentIndex::findOrdered(std::uint64_t id, std::size_t limit) const noexcept {
    // Lower bound over the positions, each probe moved on to the next ordered element: the ordered
    // element at or after a position holds an id that grows with the position.
    const std::size_t end = std::min(limit, elements_.size());
    std::size_t low = 0;
    std::size_t high = end;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::size_t probe = nextOrdered(middle);
        if (probe < high && elements_[probe].id < id) {
            low = probe + 1;
        } else {
            high = middle;
        }
    }
    const std::size_t found = nextOrdered(low);
    return found < end && elements_[found].id == id ? found : not_found;
}

}  // namespace orvo_ui::detail
