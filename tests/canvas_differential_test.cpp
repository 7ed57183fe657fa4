// The canvas's layout pass against the literal one, on randomized canvases: random trees with
// earlier, later, own and missing parents, id gaps, ids rewritten by the host (duplicates and 0
// among them), and NaN and infinite transforms, viewports and starting rectangles. Every
// rectangle must match bit for bit (NaN-aware, sign-aware).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "canvas_reference.hpp"
#include "orvo_ui_canvas.hpp"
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

        std::vector<UiElement> reference(canvas.elements.begin(), canvas.elements.end());
        for (int pass = 0; pass < 2; ++pass) {
            canvas.updateLayout();
            testing_support::literalUpdateLayout(reference, canvas.viewport);
            for (std::size_t i = 0; i < reference.size(); ++i) {
                ASSERT_TRUE(testing_support::sameValue(canvas.elements[i].computed_rect,
                                                       reference[i].computed_rect))
                    << "pass " << pass << ", element " << i << " (id " << reference[i].id
                    << ", parent " << reference[i].parent_id
                    << "): " << canvas.elements[i].computed_rect << " instead of "
                    << reference[i].computed_rect;
                ASSERT_EQ(canvas.elements[i].id, reference[i].id);
                ASSERT_EQ(canvas.elements[i].parent_id, reference[i].parent_id);
            }
        }
    }
    // Both ways of resolving parents were exercised.
    EXPECT_GT(ascending, 1000);
    EXPECT_GT(not_ascending, 300);
}

}  // namespace
}  // namespace orvo_ui
