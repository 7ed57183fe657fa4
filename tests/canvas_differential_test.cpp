// The canvas's layout pass against the literal one, on randomized canvases: random trees with
// earlier, later, own and missing parents, id gaps, ids rewritten by the host (duplicates and 0
// among them), and NaN and infinite transforms, viewports and starting rectangles. Every
// rectangle must match bit for bit (NaN-aware, sign-aware). The pass's parent index is checked
// on its own against a forward scan, on id arrays rewritten in every way the host can, and at
// the capacity of its table, where the pass falls back to the forward scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "canvas_reference.hpp"
#include "orvo_ui_canvas.hpp"
#include "orvo_ui_parent_index.hpp"
#include "test_support.hpp"

namespace orvo_ui {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class RandomCanvas {
  public:
    explicit RandomCanvas(std::uint64_t seed) : rng_(seed) {}

    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    std::uint64_t below(std::uint64_t n) {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
    }
    double uniform(double lo, double hi) { return std::uniform_real_distribution(lo, hi)(rng_); }

    /// Mostly ordinary values, now and then one that IEEE arithmetic treats specially.
    double special(double ordinary) {
        if (!chance(0.08)) {
            return ordinary;
        }
        constexpr double specials[] = {nan, inf, -inf, -0.0, 0.0, 1e308, -1e308, 5e-324};
        return specials[below(std::size(specials))];
    }
    double anchor() {
        constexpr double usual[] = {0.0, 0.5, 1.0, 0.25};
        return special(chance(0.7) ? usual[below(std::size(usual))] : uniform(-1, 2));
    }
    double offset() { return special(chance(0.3) ? 0.0 : uniform(-200, 200)); }
    Rect rect() { return Rect::init(offset(), offset(), offset(), offset()); }

    void build(UiCanvas& canvas, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (chance(0.05)) {
                canvas.next_id += 1 + below(4);  // ids used up by failed creations
            }
            const std::uint64_t next = canvas.next_id;
            const std::uint64_t roll = below(100);
            std::uint64_t parent = 0;
            if (roll < 55) {
                parent = 1 + below(next - 1 + (next == 1));  // earlier, or a gap's id
            } else if (roll < 65) {
                parent = next + 1 + below(20);  // later
            } else if (roll < 70) {
                parent = next;  // itself
            } else if (roll < 75) {
                parent = std::uniform_int_distribution<std::uint64_t>()(rng_);  // missing
            } else if (roll < 85) {
                parent = 0;
            } else {
                ASSERT_TRUE(canvas.createElement("e").has_value());
                setUp(canvas.elements.back());
                continue;
            }
            ASSERT_TRUE(canvas.createChild(parent, "e").has_value());
            setUp(canvas.elements.back());
        }
    }

    void setUp(UiElement& element) {
        element.transform.anchors = Anchors{anchor(), anchor(), anchor(), anchor()};
        element.transform.offsets = Offsets{offset(), offset(), offset(), offset()};
        if (chance(0.2)) {
            element.computed_rect = rect();  // left by the host or an earlier pass
        }
    }

    /// The host writes ids: zeros, duplicates of other elements, arbitrary values, swaps.
    void rewriteIds(UiCanvas& canvas) {
        auto& elements = canvas.elements;
        if (elements.empty()) {
            return;
        }
        const std::uint64_t edits = 1 + below(4);
        for (std::uint64_t e = 0; e < edits; ++e) {
            UiElement& target = elements[below(elements.size())];
            switch (below(5)) {
                case 0:
                    target.id = 0;
                    break;
                case 1:
                    target.id = elements[below(elements.size())].id;
                    break;
                case 2:
                    target.id = below(canvas.next_id + 5);
                    break;
                case 3:
                    std::swap(target.id, elements[below(elements.size())].id);
                    break;
                default:
                    target.parent_id = elements[below(elements.size())].id;
                    break;
            }
        }
    }

  private:
    std::mt19937_64 rng_;
};

bool idsAscend(const UiCanvas& canvas) {
    for (std::size_t i = 1; i < canvas.elements.size(); ++i) {
        if (canvas.elements[i].id <= canvas.elements[i - 1].id) {
            return false;
        }
    }
    return true;
}

/// Two passes over `canvas` give, bit for bit, what two literal passes over a copy give.
void expectLiteralLayout(UiCanvas& canvas) {
    std::vector<UiElement> reference(canvas.elements.begin(), canvas.elements.end());
    for (int pass = 0; pass < 2; ++pass) {
        canvas.updateLayout();
        testing_support::literalUpdateLayout(reference, canvas.viewport);
        for (std::size_t i = 0; i < reference.size(); ++i) {
            ASSERT_TRUE(testing_support::sameValue(canvas.elements[i].computed_rect,
                                                   reference[i].computed_rect))
                << "pass " << pass << ", element " << i << " (id " << reference[i].id << ", parent "
                << reference[i].parent_id << "): " << canvas.elements[i].computed_rect
                << " instead of " << reference[i].computed_rect;
            ASSERT_EQ(canvas.elements[i].id, reference[i].id);
            ASSERT_EQ(canvas.elements[i].parent_id, reference[i].parent_id);
        }
    }
}

TEST(UiCanvasLayoutDifferential, MatchesTheLiteralPassBitForBit) {
    constexpr std::uint64_t scenarios = 3000;
    int ascending = 0;
    int not_ascending = 0;
    for (std::uint64_t seed = 1; seed <= scenarios; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        RandomCanvas random(seed);
        const Rect viewport = random.chance(0.1) ? random.rect() : Rect::fromSize(0, 0, 800, 600);
        UiCanvas canvas = UiCanvas::init(std::pmr::new_delete_resource(), viewport);
        const std::size_t count = seed % 500 == 0 ? 2000 : random.below(160);
        ASSERT_NO_FATAL_FAILURE(random.build(canvas, count));
        if (random.chance(0.3)) {
            random.rewriteIds(canvas);
        }
        (idsAscend(canvas) ? ascending : not_ascending) += 1;

        ASSERT_NO_FATAL_FAILURE(expectLiteralLayout(canvas));
    }
    // Both ways of resolving parents were exercised.
    EXPECT_GT(ascending, 1000);
    EXPECT_GT(not_ascending, 300);
}

// Past an id the host retired near the front, the pass scans for parents while that costs less
// than an index: all the way on a tiny canvas and for a few deep children on a canvas of roots;
// until the scans' allowance runs out on canvases at and just past one batch's length (then one
// batch, or the index) and on a long canvas of roots at a missing parent near the front.
TEST(UiCanvasLayoutDifferential, ScansForParentsUntilAnIndexCostsLess) {
    struct Case {
        const char* name;
        std::size_t count;
        bool roots;  // every element a root but the last few
    };
    const Case cases[] = {
        {"tiny", 40, false},
        {"one batch long", 512, false},
        {"one past a batch", 513, false},
        {"roots, a few deep children", 6000, true},
        {"roots, a missing parent near the front", 20'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomCanvas random(c.count);
        UiCanvas canvas =
            UiCanvas::init(std::pmr::new_delete_resource(), Rect::fromSize(0, 0, 800, 600));
        ASSERT_NO_FATAL_FAILURE(random.build(canvas, c.count));
        auto& elements = canvas.elements;
        if (c.roots) {
            for (UiElement& element : elements) {
                element.parent_id = 0;
            }
            for (std::size_t k = 1; k <= 3; ++k) {
                elements[elements.size() - k].parent_id = elements[elements.size() - 10 * k].id;
            }
            if (c.count > 10'000) {
                elements[100].parent_id = canvas.next_id + 1000;
            }
        }
        elements[1].id = 0;
        ASSERT_NO_FATAL_FAILURE(expectLiteralLayout(canvas));
    }
}

// ---------------------------------------------------------------------------------------------
// The parent index

using detail::ParentIndex;
constexpr std::uint64_t max_id = std::numeric_limits<std::uint64_t>::max();

std::vector<UiElement> elementsWithIds(const std::vector<std::uint64_t>& ids) {
    std::vector<UiElement> elements;
    elements.reserve(ids.size());
    for (const std::uint64_t id : ids) {
        elements.push_back(UiElement::init(id, "e"));
    }
    return elements;
}

/// The first holder of every id, as a forward scan finds it.
std::unordered_map<std::uint64_t, std::size_t> firstHolders(
    const std::vector<UiElement>& elements) {
    std::unordered_map<std::uint64_t, std::size_t> holders;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        holders.try_emplace(elements[i].id, i);
    }
    return holders;
}

/// Ascending ids from `first`, with a gap now and then when `gaps` (failed creations).
std::vector<std::uint64_t> handedOut(RandomCanvas& random, std::size_t count, std::uint64_t first,
                                     bool gaps) {
    std::vector<std::uint64_t> ids(count);
    std::uint64_t next = first;
    for (std::uint64_t& id : ids) {
        if (gaps && random.chance(0.05)) {
            next += 1 + random.below(3);
        }
        id = next++;
    }
    return ids;
}

/// One host write of the kinds the index must sort out, at `at`; `run` > 1 writes that many
/// neighbouring ids in one go.
enum class IdWrite { zero, earlier_id, later_id, above_all, below_all, arbitrary, swap, count };

void writeIds(RandomCanvas& random, std::vector<std::uint64_t>& ids, std::size_t at, IdWrite kind,
              std::size_t run, std::uint64_t& above) {
    const std::size_t n = ids.size();
    for (std::size_t k = at; k < std::min(n, at + run); ++k) {
        switch (kind) {
            case IdWrite::zero:
                ids[k] = 0;
                break;
            case IdWrite::earlier_id:
                ids[k] = ids[random.below(k + 1)];
                break;
            case IdWrite::later_id:
                ids[k] = ids[k + random.below(n - k)];
                break;
            case IdWrite::above_all:
                ids[k] = random.chance(0.5) ? above++ : max_id - random.below(run);
                break;
            case IdWrite::below_all:
                ids[k] = 1 + random.below(2);
                break;
            case IdWrite::arbitrary:
                ids[k] = random.below(ids.back() + 10);
                break;
            case IdWrite::swap:
            case IdWrite::count:
                std::swap(ids[k], ids[random.below(n)]);
                break;
        }
    }
}

/// Every id that matters: those held, their neighbours, those written over, and a few others.
void expectFindsLikeAForwardScan(const std::vector<UiElement>& elements, const ParentIndex& index,
                                 RandomCanvas& random) {
    std::vector<std::uint64_t> queries = {1, 2, max_id, max_id - 1};
    for (const UiElement& element : elements) {
        queries.insert(queries.end(), {element.id - 1, element.id, element.id + 1});
    }
    for (int k = 0; k < 20; ++k) {
        queries.push_back(random.below(max_id));
    }
    const auto holders = firstHolders(elements);
    for (const std::uint64_t id : queries) {
        if (id != 0) {
            const auto holder = holders.find(id);
            ASSERT_EQ(index.find(id),
                      holder == holders.end() ? ParentIndex::not_found : holder->second)
                << "id " << id;
        }
    }
}

TEST(ParentIndex, FindsTheFirstHolderOfEveryIdAfterAnyRewrite) {
    int indexed_with_outliers = 0;
    int over_capacity = 0;
    for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        RandomCanvas random(seed);
        // Now and then a canvas with writes to about as many ids as the table holds, or more.
        const bool big = seed % 10 == 0;
        constexpr std::size_t capacity = ParentIndex::outlier_capacity;
        const std::size_t count = 1 + random.below(big ? 3 * capacity : 300);
        // Ids near the top of the range make id - index and the slots wrap around.
        const std::uint64_t first = random.chance(0.2) ? max_id - random.below(2 * count) : 1;
        std::vector<std::uint64_t> ids = handedOut(random, count, first, random.chance(0.3));
        std::uint64_t above = ids.back() + 1;
        const std::uint64_t writes = random.below(big && random.chance(0.5) ? capacity : 12);
        for (std::uint64_t w = 0; w < writes; ++w) {
            const auto kind = static_cast<IdWrite>(random.below(std::size_t(IdWrite::count)));
            const std::size_t run = random.chance(0.2) ? 2 + random.below(10) : 1;
            writeIds(random, ids, random.below(count), kind, run, above);
        }
        const std::vector<UiElement> elements = elementsWithIds(ids);
        ParentIndex index(elements);
        if (!index.build()) {
            ++over_capacity;
            continue;
        }
        indexed_with_outliers += index.outliers() > 0;
        ASSERT_NO_FATAL_FAILURE(expectFindsLikeAForwardScan(elements, index, random));
    }
    EXPECT_GT(indexed_with_outliers, 500);
    EXPECT_GT(over_capacity, 10);
}

struct IsolatedWriteCase {
    const char* name;
    IdWrite kind;
    std::size_t run;       ///< neighbouring ids written together
    std::size_t outliers;  ///< what each such write may cost the table
};

// Rewrites far apart from each other take one table entry per id written, zeros none, so the
// table holds as many rewritten ids as its capacity; a run of ids moved above the rest costs its
// length, up to the depth the index looks back.
TEST(ParentIndex, EachIsolatedRewriteCostsOneEntryAtMost) {
    const IsolatedWriteCase cases[] = {
        {"zero", IdWrite::zero, 1, 0},
        {"zeros", IdWrite::zero, 6, 0},
        {"earlier id", IdWrite::earlier_id, 1, 1},
        {"later id", IdWrite::later_id, 1, 1},
        {"above all", IdWrite::above_all, 1, 1},
        {"three above all", IdWrite::above_all, 3, 3},
        {"seven above all", IdWrite::above_all, 7, 7},
        {"below all", IdWrite::below_all, 1, 1},
    };
    for (const IsolatedWriteCase& c : cases) {
        for (const bool gaps : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (gaps ? ", with gaps" : ""));
            RandomCanvas random(7);
            const std::size_t spacing = c.run + 12;
            const std::size_t writes = 40;
            std::vector<std::uint64_t> ids = handedOut(random, writes * spacing, 1, gaps);
            std::uint64_t above = ids.back() + 1;
            for (std::size_t w = 0; w < writes; ++w) {
                // Within each block of `spacing` elements, clear of its edges.
                writeIds(random, ids, w * spacing + 3 + random.below(spacing - c.run - 6), c.kind,
                         c.run, above);
            }
            const std::vector<UiElement> elements = elementsWithIds(ids);
            ParentIndex index(elements);
            ASSERT_TRUE(index.build());
            EXPECT_LE(index.outliers(), writes * c.outliers);
            ASSERT_NO_FATAL_FAILURE(expectFindsLikeAForwardScan(elements, index, random));
        }
    }
}

/// A tree as a UI builds it (each element the child of an open ancestor), with some parents
/// later, missing or the element itself, and ids of isolated elements rewritten: `outliers` of
/// them to other elements' ids or above every other, as many again to 0.
UiCanvas rewrittenTree(RandomCanvas& random, std::size_t count, std::size_t outliers, bool gaps) {
    UiCanvas canvas =
        UiCanvas::init(std::pmr::new_delete_resource(), Rect::fromSize(0, 0, 800, 600));
    std::vector<std::uint64_t> open;
    for (std::size_t i = 0; i < count; ++i) {
        if (gaps && random.chance(0.02)) {
            canvas.next_id += 1 + random.below(3);
        }
        if (open.size() > 1 && random.chance(0.25)) {
            open.resize(1 + random.below(open.size() - 1));
        }
        std::uint64_t parent = open.empty() ? 0 : open.back();
        if (random.chance(0.05)) {
            parent = canvas.next_id + random.below(3);  // itself or later
        }
        const std::uint64_t id = canvas.createChild(parent, "e").value();
        random.setUp(canvas.elements.back());
        if (open.size() < 12 && random.chance(0.6)) {
            open.push_back(id);
        }
    }
    // Isolated positions: one in each block of 4, at most one write per block.
    std::vector<std::size_t> blocks(count / 4);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b] = b;
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937_64(random.below(max_id)));
    std::uint64_t above = canvas.next_id + 100;
    for (std::size_t w = 0; w < 2 * outliers && w < blocks.size(); ++w) {
        UiElement& element = canvas.elements[blocks[w] * 4 + 1];
        switch (w % 4) {
            case 0:
            case 2:
                element.id = 0;
                break;
            case 1:  // the id of an element that keeps it (none at 1 mod 4 is written)
                element.id = canvas.elements[4 * random.below(count / 4)].id;
                break;
            default:
                element.id = above++;
                break;
        }
    }
    return canvas;
}

/// The edits hosts make to `elements`, each over ids as the canvas handed them out.
enum class HostEdit {
    erase_every_10th,
    erase_every_1000th,
    erase_at_random,
    retire_run,
    retire_at_random,
    erase_and_retire,
    gap_then_retired_run,
    zeros_inserted,     // records with id 0 put in among the others: windows no line fits
    far_next_id,        // next_id moved far ahead halfway: a huge span of ids
    first_moved_above,  // the first and the last ids are outliers: the guessed range is off
    last_moved_below,
    ids_near_the_top,  // handed out up to the largest id
    copies_and_moves,
    all_retired,
};

struct HostEditCase {
    const char* name;
    HostEdit edit;
};

std::vector<std::uint64_t> editedIds(RandomCanvas& random, std::size_t count, HostEdit edit) {
    const bool top = edit == HostEdit::ids_near_the_top;
    std::vector<std::uint64_t> ids = handedOut(random, count, top ? max_id - count - 10 : 1,
                                               edit == HostEdit::gap_then_retired_run);
    std::vector<std::uint64_t> kept;
    const auto eraseWhere = [&](auto erase) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!erase(i)) {
                kept.push_back(ids[i]);
            }
        }
        ids.swap(kept);
    };
    switch (edit) {
        case HostEdit::erase_every_10th:
            eraseWhere([](std::size_t i) { return i % 10 == 5; });
            break;
        case HostEdit::erase_every_1000th:
            eraseWhere([](std::size_t i) { return i % 1000 == 500; });
            break;
        case HostEdit::erase_at_random:
            eraseWhere([&](std::size_t) { return random.chance(0.1); });
            break;
        case HostEdit::retire_run:
        case HostEdit::gap_then_retired_run:
            std::fill(ids.begin() + static_cast<std::ptrdiff_t>(count / 20),
                      ids.begin() + static_cast<std::ptrdiff_t>(count / 20 + count * 9 / 10), 0);
            break;
        case HostEdit::retire_at_random:
            for (std::uint64_t& id : ids) {
                id = random.chance(0.5) ? 0 : id;
            }
            break;
        case HostEdit::erase_and_retire:
            eraseWhere([&](std::size_t) { return random.chance(0.1); });
            for (std::uint64_t& id : ids) {
                id = random.chance(0.3) ? 0 : id;
            }
            break;
        case HostEdit::zeros_inserted:
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (random.chance(0.002)) {
                    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(i),
                               300 + random.below(300), 0);
                    i += 300;
                }
            }
            break;
        case HostEdit::far_next_id:
            for (std::size_t i = count / 2; i < ids.size(); ++i) {
                ids[i] += std::uint64_t{1} << 40;
            }
            break;
        case HostEdit::first_moved_above:
            ids.front() = max_id - 3;
            break;
        case HostEdit::last_moved_below:
            ids.back() = 2;
            break;
        case HostEdit::ids_near_the_top:
            break;
        case HostEdit::all_retired:
            std::fill(ids.begin(), ids.end(), 0);
            break;
        case HostEdit::copies_and_moves: {
            std::uint64_t above = ids.back() + 1;
            for (int w = 0; w < 300; ++w) {
                const auto kind = w % 2 == 0 ? IdWrite::earlier_id : IdWrite::above_all;
                writeIds(random, ids, random.below(ids.size()), kind, 1, above);
            }
            break;
        }
    }
    return ids;
}

// Each edit hosts make, on canvases from a few elements to a hundred thousand (buckets from one id
// wide to dozens, windows from exact to wide): every id is found where a forward scan finds it
// first.
TEST(ParentIndex, FindsTheFirstHolderAfterTheEditsHostsMake) {
    const HostEditCase cases[] = {
        {"erase every 10th", HostEdit::erase_every_10th},
        {"erase every 1000th", HostEdit::erase_every_1000th},
        {"erase at random", HostEdit::erase_at_random},
        {"retire a run", HostEdit::retire_run},
        {"retire at random", HostEdit::retire_at_random},
        {"erase and retire", HostEdit::erase_and_retire},
        {"a gap, then a retired run", HostEdit::gap_then_retired_run},
        {"runs of id 0 inserted", HostEdit::zeros_inserted},
        {"next_id moved far ahead", HostEdit::far_next_id},
        {"the first id moved above all", HostEdit::first_moved_above},
        {"the last id moved below all", HostEdit::last_moved_below},
        {"ids up to the largest", HostEdit::ids_near_the_top},
        {"copies and ids moved above", HostEdit::copies_and_moves},
        {"every id retired", HostEdit::all_retired},
    };
    for (const HostEditCase& c : cases) {
        for (const std::size_t count : {3, 700, 20'000, 100'000}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << count << " elements");
            RandomCanvas random(count);
            const std::vector<UiElement> elements =
                elementsWithIds(editedIds(random, count, c.edit));
            ParentIndex index(elements);
            ASSERT_TRUE(index.build());
            ASSERT_NO_FATAL_FAILURE(expectFindsLikeAForwardScan(elements, index, random));
        }
    }
}

// Right at the table's capacity the pass still indexes; one past it, it scans. Both match the
// literal pass, with ids handed out densely (parents found at their slots) and with gaps
// (parents found by binary search), and on canvases whose rewrites all fit easily.
TEST(UiCanvasLayoutDifferential, RewrittenIdsAtTheIndexCapacityMatchTheLiteralPass) {
    constexpr std::size_t capacity = ParentIndex::outlier_capacity;
    const std::size_t outlier_counts[] = {1, 16, capacity - 1, capacity, capacity + 1};
    for (const std::size_t outliers : outlier_counts) {
        for (const bool gaps : {false, true}) {
            SCOPED_TRACE(::testing::Message() << outliers << " outliers" << (gaps ? ", gaps" : ""));
            RandomCanvas random(outliers * 2 + gaps);
            UiCanvas canvas = rewrittenTree(random, 2 * 4 * capacity + 200, outliers, gaps);
            ParentIndex index(canvas.elements);
            const bool indexed = index.build();
            EXPECT_EQ(indexed, outliers <= capacity);
            ASSERT_NO_FATAL_FAILURE(expectLiteralLayout(canvas));
        }
    }
}

// Past the table's capacity (ids reversed, shuffled, thousands of copies) the pass finds parents
// in batches by shared forward scans: the same rectangles as the literal pass, with more distinct
// parents than one batch takes, missing parents, and parents later in the array.
TEST(UiCanvasLayoutDifferential, CanvasesPastTheIndexMatchTheLiteralPass) {
    const char* const rewrites[] = {"reversed", "shuffled", "copies"};
    for (int rewrite = 0; rewrite < 3; ++rewrite) {
        SCOPED_TRACE(rewrites[rewrite]);
        RandomCanvas random(static_cast<std::uint64_t>(40 + rewrite));
        UiCanvas canvas =
            rewrittenTree(random, 3 * detail::ParentBatch::batch_parents + 2500, 0, true);
        auto& elements = canvas.elements;
        if (rewrite == 0) {
            std::reverse(elements.begin(), elements.end());
            for (std::size_t i = 0, j = elements.size() - 1; i < j; ++i, --j) {
                std::swap(elements[i].parent_id, elements[j].parent_id);  // parents stay earlier
            }
        } else if (rewrite == 1) {
            std::vector<std::uint64_t> ids;
            for (const UiElement& element : elements) {
                ids.push_back(element.id);
            }
            std::shuffle(ids.begin(), ids.end(), std::mt19937_64(7));
            for (std::size_t i = 0; i < ids.size(); ++i) {
                elements[i].id = ids[i];
            }
        } else {
            for (int k = 0; k < 1500; ++k) {
                elements[random.below(elements.size())].id =
                    elements[random.below(elements.size())].id;
            }
        }
        ParentIndex index(elements);
        ASSERT_FALSE(index.build());
        ASSERT_NO_FATAL_FAILURE(expectLiteralLayout(canvas));
    }
}

}  // namespace
}  // namespace orvo_ui
