// The canvas's per-frame work against its baselines, each pair timed in the same iteration, with
// the ratio reported as a counter:
// - updateLayout on a realistic tree (created depth first, every element the child of an earlier
//   one) against the floor: a bare loop over an identical canvas that computes the same
//   rectangles with the arithmetic written out inline and each parent at a position worked out
//   beforehand (its results are checked once to be bit-identical). Target: vs_floor <= 1.2.
// - updateLayout after the edits hosts make to `elements` (records erased, ids retired to 0,
//   both, an id gap before a retired run, up to 1,000 ids copied or moved above the rest; and
//   whole rewrites: ids reversed, shuffled, 10,000 copies) against the pass over the same tree
//   as created, at 100,000 and 1,000,000 elements (whole rewrites at 100,000), for three trees:
//   parents that are open ancestors anywhere earlier (created depth first), parents among the
//   first 16 elements, and parents anywhere earlier at random. Target: vs_as_created <= 3 but
//   for the whole rewrites.
// - the same edits against the literal pass (a forward scan per parent) over a copy, one pass
//   each at 100,000 elements (the literal one takes seconds), and on small canvases of 40 to
//   1,000 elements, its rectangles checked to be bit-identical. Target: vs_literal <= 1.
// - the literal pass on its own, for scale;
// - a mouse_move that hits nothing against a bare loop reading the same fields of the same array.
// Each reports its time per element ("per_element"). On a shared machine compare medians of an
// interleaved run: --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory_resource>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "../tests/canvas_reference.hpp"
#include "orvo_ui_canvas.hpp"

namespace orvo_ui {
namespace {

constexpr Rect screen = Rect::fromSize(0, 0, 1920, 1080);

void perElement(benchmark::State& state, std::int64_t count) {
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// A tree as a UI builds it: depth first, panels holding rows holding widgets. Each element's
/// parent is an open ancestor of the previous element, so parents lie earlier in the array.
UiCanvas buildTree(std::size_t count) {
    UiCanvas canvas = UiCanvas::init(std::pmr::new_delete_resource(), screen);
    canvas.elements.reserve(count);
    std::mt19937_64 rng(42);
    std::vector<std::uint64_t> open;  // ancestors that may still receive children
    for (std::size_t i = 0; i < count; ++i) {
        if (open.size() > 1 && rng() % 4 == 0) {
            open.resize(1 + rng() % (open.size() - 1));  // close some panels
        }
        const std::uint64_t parent = open.empty() ? 0 : open.back();
        const std::uint64_t id = canvas.createChild(parent, "element").value();
        UiElement& element = canvas.elements.back();
        switch (rng() % 3) {
            case 0:
                element.transform = UiTransform2d::init(Anchors::stretch(), Offsets{4, 4, -4, -4});
                break;
            case 1:
                element.transform =
                    UiTransform2d::init(Anchors::center(), Offsets::fromSize(120, 32));
                break;
            default:
                element.transform = UiTransform2d::init(
                    Anchors{0, 0, 0, 0}, Offsets{8, 8.0 * static_cast<double>(rng() % 16), 200,
                                                 8.0 * static_cast<double>(rng() % 16) + 24});
                break;
        }
        if (open.empty() || (open.size() < 12 && rng() % 3 != 0)) {
            open.push_back(id);
        }
    }
    return canvas;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool sameRects(const UiCanvas& a, const UiCanvas& b) {
    if (a.elements.size() != b.elements.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        if (std::memcmp(&a.elements[i].computed_rect, &b.elements[i].computed_rect, sizeof(Rect)) !=
            0) {
            return false;
        }
    }
    return true;
}

/// Index of each element's parent, or -1 for the viewport: what the floor looks up per element.
std::vector<std::ptrdiff_t> parentPositions(const UiCanvas& canvas) {
    std::unordered_map<std::uint64_t, std::ptrdiff_t> first_holder;
    for (std::size_t i = canvas.elements.size(); i-- > 0;) {
        first_holder[canvas.elements[i].id] = static_cast<std::ptrdiff_t>(i);
    }
    std::vector<std::ptrdiff_t> positions(canvas.elements.size(), -1);
    for (std::size_t i = 0; i < canvas.elements.size(); ++i) {
        const std::uint64_t parent_id = canvas.elements[i].parent_id;
        if (const auto it = first_holder.find(parent_id);
            parent_id != 0 && it != first_holder.end()) {
            positions[i] = it->second;
        }
    }
    return positions;
}

/// The same rectangles as updateLayout, with nothing else: parents at known positions, the edge
/// arithmetic written out here.
void floorPass(UiCanvas& canvas, const std::vector<std::ptrdiff_t>& parent_positions) {
    UiElement* const elements = canvas.elements.data();
    const std::size_t count = canvas.elements.size();
    const Rect viewport = canvas.viewport;
    for (std::size_t i = 0; i < count; ++i) {
        const std::ptrdiff_t p = parent_positions[i];
        const Rect& parent = p < 0 ? viewport : elements[p].computed_rect;
        const Anchors& a = elements[i].transform.anchors;
        const Offsets& o = elements[i].transform.offsets;
        const double pw = parent.right - parent.left;
        const double ph = parent.bottom - parent.top;
        elements[i].computed_rect = Rect{
            (parent.left + a.left * pw) + o.left,
            (parent.top + a.top * ph) + o.top,
            (parent.left + a.right * pw) + o.right,
            (parent.top + a.bottom * ph) + o.bottom,
        };
    }
}

/// Times `first` and `second` in the same iterations, alternating which runs first; the manual
/// time is `first`'s and the counter `ratio_name` is first / second.
template <typename First, typename Second>
void timePair(benchmark::State& state, const char* ratio_name, First first, Second second) {
    double first_total = 0;
    double second_total = 0;
    bool first_leads = true;
    for (auto _ : state) {
        const auto timeFirst = [&] {
            const Clock::time_point start = Clock::now();
            first();
            benchmark::ClobberMemory();
            const double seconds = secondsSince(start);
            first_total += seconds;
            state.SetIterationTime(seconds);
        };
        const auto timeSecond = [&] {
            const Clock::time_point start = Clock::now();
            second();
            benchmark::ClobberMemory();
            second_total += secondsSince(start);
        };
        if (first_leads) {
            timeFirst();
            timeSecond();
        } else {
            timeSecond();
            timeFirst();
        }
        first_leads = !first_leads;
    }
    state.counters[ratio_name] = first_total / second_total;
}

void BM_UpdateLayoutVsFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildTree(count);
    UiCanvas floor_canvas = buildTree(count);
    const std::vector<std::ptrdiff_t> parent_positions = parentPositions(floor_canvas);
    canvas.updateLayout();
    floorPass(floor_canvas, parent_positions);
    if (!sameRects(canvas, floor_canvas)) {
        state.SkipWithError("the floor computes other rectangles than updateLayout");
        return;
    }
    timePair(
        state, "vs_floor", [&] { canvas.updateLayout(); },
        [&] { floorPass(floor_canvas, parent_positions); });
    perElement(state, state.range(0));
}

/// Which earlier elements the tree's parents are.
enum class Tree : std::int64_t {
    nested,            ///< buildTree: an open ancestor, anywhere earlier
    random_earlier,    ///< any earlier element, uniformly
    early_containers,  ///< one of the first 16 elements
};

/// A tree of `count` elements whose parents are `tree`'s; `gap_at` leaves one id unused (a failed
/// creation) before that position.
UiCanvas buildCanvas(std::size_t count, Tree tree, std::size_t gap_at = SIZE_MAX) {
    if (tree == Tree::nested && gap_at == SIZE_MAX) {
        return buildTree(count);
    }
    UiCanvas canvas = UiCanvas::init(std::pmr::new_delete_resource(), screen);
    canvas.elements.reserve(count);
    std::mt19937_64 rng(43);
    UiCanvas nested = buildTree(tree == Tree::nested ? count : 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (i == gap_at) {
            ++canvas.next_id;
        }
        std::uint64_t parent = 0;
        if (tree == Tree::nested) {
            // The same shape as buildTree, each parent shifted past the gap.
            parent = nested.elements[i].parent_id;
            parent += parent > gap_at ? 1 : 0;
        } else if (i > 0) {
            const std::size_t span =
                tree == Tree::random_earlier ? i : std::min<std::size_t>(i, 16);
            parent = canvas.elements[rng() % span].id;
        }
        static_cast<void>(canvas.createChild(parent, "element").value());
        canvas.elements.back().transform =
            tree == Tree::nested
                ? nested.elements[i].transform
                : UiTransform2d::init(Anchors{0.1, 0.1, 0.9, 0.9}, Offsets{1, 2, -3, -4});
    }
    return canvas;
}

/// What the host did to `elements` after creating the tree.
enum class Edit : std::int64_t {
    none,
    erase_every_10th,
    erase_every_100th,
    erase_every_1000th,
    erase_random_10pc,
    retire_run_1pc,
    retire_run_10pc,
    retire_run_90pc,
    retire_alternate,
    retire_random_50pc,
    retire_random_90pc,
    erase_and_retire,   ///< every 10th erased, then half of the rest retired at random
    gap_then_run_10pc,  ///< one unused id, then a run of retired ids
    gap_then_run_90pc,
    duplicate_1000,  ///< 1,000 ids set to other elements' ids
    above_1000,      ///< 1,000 ids moved above every other
    mixed_1000,      ///< 1,000 ids: duplicated, moved above, retired in turn
    reversed,        ///< the ids in reverse order along the array
    shuffled,
    duplicate_10000,
};

constexpr const char* edit_names[] = {"none",
                                      "erase_every_10th",
                                      "erase_every_100th",
                                      "erase_every_1000th",
                                      "erase_random_10pc",
                                      "retire_run_1pc",
                                      "retire_run_10pc",
                                      "retire_run_90pc",
                                      "retire_alternate",
                                      "retire_random_50pc",
                                      "retire_random_90pc",
                                      "erase_and_retire",
                                      "gap_then_run_10pc",
                                      "gap_then_run_90pc",
                                      "duplicate_1000",
                                      "above_1000",
                                      "mixed_1000",
                                      "reversed",
                                      "shuffled",
                                      "duplicate_10000"};
constexpr const char* tree_names[] = {"nested", "random_earlier", "early_containers"};

/// Sets the ids of `writes` distinct random elements: 0, another element's id or one above every
/// other, by `kind` (0, 1, 2) or in turn (3).
void writeIds(UiCanvas& canvas, std::size_t writes, int kind, std::mt19937_64& rng) {
    const std::size_t count = canvas.elements.size();
    std::vector<bool> taken(count);
    std::uint64_t above = canvas.next_id + 1000;
    for (std::size_t w = 0; w < writes; ++w) {
        std::size_t at = 0;
        do {
            at = static_cast<std::size_t>(rng() % count);
        } while (taken[at]);
        taken[at] = true;
        switch (kind == 3 ? static_cast<int>(w % 3) : kind) {
            case 0:
                canvas.elements[at].id = 0;
                break;
            case 1: {
                std::size_t from = at;
                while (from == at || taken[from]) {
                    from = static_cast<std::size_t>(rng() % count);  // an id not rewritten
                }
                canvas.elements[at].id = canvas.elements[from].id;
                break;
            }
            default:
                canvas.elements[at].id = above++;
                break;
        }
    }
}

template <typename Pick>
void eraseWhere(UiCanvas& canvas, Pick pick) {
    std::size_t i = 0;
    std::erase_if(canvas.elements, [&](const UiElement&) { return pick(i++); });
}

void retireRun(UiCanvas& canvas, std::size_t from, double share) {
    const auto run = static_cast<std::size_t>(share * static_cast<double>(canvas.elements.size()));
    for (std::size_t i = from; i < from + run && i < canvas.elements.size(); ++i) {
        canvas.elements[i].id = 0;
    }
}

void retireRandom(UiCanvas& canvas, double share, std::mt19937_64& rng) {
    std::bernoulli_distribution retire(share);
    for (UiElement& element : canvas.elements) {
        element.id = retire(rng) ? 0 : element.id;
    }
}

UiCanvas editedCanvas(std::size_t count, Tree tree, Edit edit) {
    const std::size_t gap_at = count / 20;
    const bool gap = edit == Edit::gap_then_run_10pc || edit == Edit::gap_then_run_90pc;
    UiCanvas canvas = buildCanvas(count, tree, gap ? gap_at : SIZE_MAX);
    std::mt19937_64 rng(1234);
    std::bernoulli_distribution tenth(0.1);
    switch (edit) {
        case Edit::none:
            break;
        case Edit::erase_every_10th:
            eraseWhere(canvas, [](std::size_t i) { return i % 10 == 5; });
            break;
        case Edit::erase_every_100th:
            eraseWhere(canvas, [](std::size_t i) { return i % 100 == 50; });
            break;
        case Edit::erase_every_1000th:
            eraseWhere(canvas, [](std::size_t i) { return i % 1000 == 500; });
            break;
        case Edit::erase_random_10pc:
            eraseWhere(canvas, [&](std::size_t i) { return i > 0 && tenth(rng); });
            break;
        case Edit::retire_run_1pc:
            retireRun(canvas, gap_at, 0.01);
            break;
        case Edit::retire_run_10pc:
        case Edit::gap_then_run_10pc:
            retireRun(canvas, gap_at, 0.1);
            break;
        case Edit::retire_run_90pc:
        case Edit::gap_then_run_90pc:
            retireRun(canvas, gap_at, 0.9);
            break;
        case Edit::retire_alternate:
            for (std::size_t i = 1; i < canvas.elements.size(); i += 2) {
                canvas.elements[i].id = 0;
            }
            break;
        case Edit::retire_random_50pc:
            retireRandom(canvas, 0.5, rng);
            break;
        case Edit::retire_random_90pc:
            retireRandom(canvas, 0.9, rng);
            break;
        case Edit::erase_and_retire:
            eraseWhere(canvas, [](std::size_t i) { return i % 10 == 5; });
            retireRandom(canvas, 0.5, rng);
            break;
        case Edit::duplicate_1000:
            writeIds(canvas, 1000, 1, rng);
            break;
        case Edit::above_1000:
            writeIds(canvas, 1000, 2, rng);
            break;
        case Edit::mixed_1000:
            writeIds(canvas, 1000, 3, rng);
            break;
        case Edit::reversed:
            for (std::size_t i = 0, j = canvas.elements.size() - 1; i < j; ++i, --j) {
                std::swap(canvas.elements[i].id, canvas.elements[j].id);
            }
            break;
        case Edit::shuffled: {
            std::vector<std::uint64_t> ids;
            for (const UiElement& element : canvas.elements) {
                ids.push_back(element.id);
            }
            std::shuffle(ids.begin(), ids.end(), rng);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                canvas.elements[i].id = ids[i];
            }
            break;
        }
        case Edit::duplicate_10000:
            writeIds(canvas, 10'000, 1, rng);
            break;
    }
    return canvas;
}

void labelShape(benchmark::State& state) {
    state.SetLabel(std::string(tree_names[state.range(1)]) + "/" + edit_names[state.range(2)]);
}

/// updateLayout on an edited canvas against the pass over the same tree as created.
void BM_UpdateLayoutEdited(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto tree = static_cast<Tree>(state.range(1));
    UiCanvas edited = editedCanvas(count, tree, static_cast<Edit>(state.range(2)));
    UiCanvas as_created = buildCanvas(count, tree);
    timePair(
        state, "vs_as_created", [&] { edited.updateLayout(); }, [&] { as_created.updateLayout(); });
    perElement(state, state.range(0));
    labelShape(state);
}

/// updateLayout on an edited canvas against the literal pass over a copy of it, once each.
void BM_UpdateLayoutEditedVsLiteral(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto tree = static_cast<Tree>(state.range(1));
    UiCanvas edited = editedCanvas(count, tree, static_cast<Edit>(state.range(2)));
    UiCanvas literal = editedCanvas(count, tree, static_cast<Edit>(state.range(2)));
    timePair(
        state, "vs_literal", [&] { edited.updateLayout(); },
        [&] { testing_support::literalUpdateLayout(literal.elements, literal.viewport); });
    if (!sameRects(edited, literal)) {
        state.SkipWithError("updateLayout computes other rectangles than the literal pass");
    }
    labelShape(state);
}

void editedShapes(benchmark::internal::Benchmark* bench, std::initializer_list<std::int64_t> counts,
                  Edit last) {
    bench->ArgNames({"n", "tree", "edit"});
    for (const std::int64_t count : counts) {
        for (std::int64_t tree = 0; tree < 3; ++tree) {
            for (std::int64_t edit = 0; edit <= static_cast<std::int64_t>(last); ++edit) {
                bench->Args({count, tree, edit});
            }
        }
    }
}

void BM_UpdateLayoutLiteral(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildTree(count);
    for (auto _ : state) {
        testing_support::literalUpdateLayout(canvas.elements, canvas.viewport);
        benchmark::DoNotOptimize(canvas.elements.data());
        benchmark::ClobberMemory();
    }
    perElement(state, state.range(0));
}

/// `count` interactable buttons scattered over the screen, none of them under `miss`.
UiCanvas buildButtons(std::size_t count, Vec2 miss) {
    UiCanvas canvas = UiCanvas::init(std::pmr::new_delete_resource(), screen);
    canvas.elements.reserve(count);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> x(0, 1800);
    std::uniform_real_distribution<double> y(0, 1040);
    for (std::size_t i = 0; i < count; ++i) {
        static_cast<void>(canvas.createElement("button").value());
        UiElement& button = canvas.elements.back();
        button.interactable = true;
        do {
            button.computed_rect = Rect::fromSize(x(rng), y(rng), 120, 40);
        } while (button.hitTest(miss));
    }
    return canvas;
}

constexpr Vec2 pointer = Vec2::init(960, 540);

void BM_MouseMoveMiss(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildButtons(count, pointer);
    InputEvent event{.event_type = InputEventType::mouse_move, .position = pointer};
    for (auto _ : state) {
        benchmark::DoNotOptimize(event);
        benchmark::DoNotOptimize(canvas.handleInput(event));
    }
    if (canvas.hovered_id != 0) {
        state.SkipWithError("the pointer hit an element");
    }
    perElement(state, state.range(0));
}

void BM_MouseMoveMissBareLoop(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildButtons(count, pointer);
    const UiElement* const elements = canvas.elements.data();
    Vec2 point = pointer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(point);
        std::uint64_t hit = 0;
        for (std::size_t i = count; i-- > 0;) {
            const UiElement& e = elements[i];
            if (e.visible && e.enabled && e.interactable && point.x >= e.computed_rect.left &&
                point.x <= e.computed_rect.right && point.y >= e.computed_rect.top &&
                point.y <= e.computed_rect.bottom) {
                hit = e.id;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
    perElement(state, state.range(0));
}

BENCHMARK(BM_UpdateLayoutVsFloor)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Arguments: elements, tree (0 nested, 1 random earlier, 2 early containers), edit (see Edit).
BENCHMARK(BM_UpdateLayoutEdited)->Apply([](auto* bench) {
    editedShapes(bench, {100'000}, Edit::duplicate_10000);
}) -> UseManualTime() -> Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateLayoutEdited)->Apply([](auto* bench) {
    editedShapes(bench, {1'000'000}, Edit::mixed_1000);
}) -> UseManualTime() -> Unit(benchmark::kMicrosecond);
// The literal pass takes seconds at 100,000 elements: one pass each.
BENCHMARK(BM_UpdateLayoutEditedVsLiteral)->Apply([](auto* bench) {
    editedShapes(bench, {100'000}, Edit::duplicate_10000);
}) -> Iterations(1) -> UseManualTime() -> Unit(benchmark::kMillisecond);
// Small canvases, where an index's fixed costs weigh most: every edit but the 1,000 writes.
BENCHMARK(BM_UpdateLayoutEditedVsLiteral)->Apply([](auto* bench) {
    bench->ArgNames({"n", "tree", "edit"});
    for (const std::int64_t count : {40, 300, 513, 1'000}) {
        for (std::int64_t tree = 0; tree < 3; ++tree) {
            for (std::int64_t edit = 0; edit <= static_cast<std::int64_t>(Edit::shuffled); ++edit) {
                const auto kind = static_cast<Edit>(edit);
                if (kind != Edit::duplicate_1000 && kind != Edit::above_1000 &&
                    kind != Edit::mixed_1000) {
                    bench->Args({count, tree, edit});
                }
            }
        }
    }
}) -> UseManualTime() -> Unit(benchmark::kMicrosecond);
// Quadratic: at 100,000 elements one pass takes seconds, so it runs once.
BENCHMARK(BM_UpdateLayoutLiteral)->Arg(1'000)->Arg(10'000);
BENCHMARK(BM_UpdateLayoutLiteral)->Arg(100'000)->Iterations(1);
BENCHMARK(BM_MouseMoveMiss)->Arg(1'000)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_MouseMoveMissBareLoop)->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace
}  // namespace orvo_ui
