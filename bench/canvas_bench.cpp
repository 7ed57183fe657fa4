// The canvas's per-frame work against its baselines, measured in the same run:
// - updateLayout on a realistic tree (created depth first, every element the child of an earlier
//   one) against the literal pass (a forward scan per parent) and against the floor: a bare loop
//   that computes the same rectangles from parent positions worked out beforehand;
// - a mouse_move that hits nothing against a bare loop reading the same fields of the same array.
// Each reports its time per element ("per_element"). On a shared machine compare medians of an
// interleaved run: --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <random>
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

void BM_UpdateLayout(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildTree(count);
    for (auto _ : state) {
        canvas.updateLayout();
        benchmark::DoNotOptimize(canvas.elements.data());
        benchmark::ClobberMemory();
    }
    perElement(state, state.range(0));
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

void BM_UpdateLayoutFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    UiCanvas canvas = buildTree(count);
    // Index of each element's parent, or -1 for the viewport.
    std::vector<std::ptrdiff_t> parent_index(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const UiElement* parent = canvas.findElement(canvas.elements[i].parent_id);
        if (canvas.elements[i].parent_id != 0 && parent != nullptr) {
            parent_index[i] = parent - canvas.elements.data();
        }
    }
    UiElement* const elements = canvas.elements.data();
    for (auto _ : state) {
        const Rect viewport = canvas.viewport;
        for (std::size_t i = 0; i < count; ++i) {
            const std::ptrdiff_t p = parent_index[i];
            const Rect* parent_rect = p < 0 ? &viewport : &elements[p].computed_rect;
            elements[i].computed_rect = elements[i].transform.computeLocalRect(*parent_rect);
        }
        benchmark::DoNotOptimize(elements);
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

BENCHMARK(BM_UpdateLayout)->Arg(1'000)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_UpdateLayoutFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000);
// Quadratic: at 100,000 elements one pass takes seconds, so it runs once.
BENCHMARK(BM_UpdateLayoutLiteral)->Arg(1'000)->Arg(10'000);
BENCHMARK(BM_UpdateLayoutLiteral)->Arg(100'000)->Iterations(1);
BENCHMARK(BM_MouseMoveMiss)->Arg(1'000)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_MouseMoveMissBareLoop)->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace
}  // namespace orvo_ui
