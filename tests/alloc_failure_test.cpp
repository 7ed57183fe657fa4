// Allocation-failure sweep: each scenario runs once per allocation it makes, with exactly that
// allocation failing. The failing call must report OutOfMemory and leave its container exactly as
// it was, every later operation must work, and nothing may leak.
#include "std_stable_sort.hpp"  // first: see there

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "leak_checking_resource.hpp"
#include "orvo_ui_canvas.hpp"
#include "orvo_ui_draw.hpp"
#include "same_command.hpp"
#include "test_support.hpp"

namespace orvo_ui {
namespace {

using selfcheck::LeakCheckingResource;
using testing_support::sameValue;

bool sameElement(const UiElement& a, const UiElement& b) {
    return a.id == b.id && a.name.data() == b.name.data() && a.name.size() == b.name.size() &&
           sameValue(a.computed_rect, b.computed_rect) && a.state == b.state &&
           a.visible == b.visible && a.enabled == b.enabled && a.interactable == b.interactable &&
           a.draw_order == b.draw_order && a.parent_id == b.parent_id &&
           a.user_data == b.user_data && a.transform.anchors.left == b.transform.anchors.left &&
           a.transform.offsets.right == b.transform.offsets.right;
}

bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    return testing_support::sameCommand(a, b, [](auto x, auto y) { return sameValue(x, y); });
}

// --- Canvas -------------------------------------------------------------------------------

constexpr int canvas_elements = 300;

// What a scenario run saw: how many calls reported OutOfMemory, and how many allocations it made.
struct ScenarioRun {
    int failed_calls = 0;
    std::uint64_t allocations = 0;
};

// Runs `scenario` once with nothing failing, then once per allocation that run made with exactly
// that allocation failing; each failing run must see exactly one failed call and leak nothing.
// Returns the number of failure points swept.
template <typename Scenario>
std::uint64_t sweepAllocationFailures(Scenario scenario) {
    LeakCheckingResource clean;
    const ScenarioRun reference = scenario(clean);
    EXPECT_EQ(reference.failed_calls, 0);
    EXPECT_GT(reference.allocations, 0u);
    for (std::uint64_t k = 0; k < reference.allocations; ++k) {
        SCOPED_TRACE(testing::Message() << "failing allocation " << k);
        LeakCheckingResource resource;
        resource.failAllocation(k);
        EXPECT_EQ(scenario(resource).failed_calls, 1);
        EXPECT_EQ(resource.liveBlocks(), 0u);
    }
    return reference.allocations;
}

// Builds a canvas of `canvas_elements` elements (top-level ones, children of earlier elements,
// of themselves and of missing ids), checking after every creation against a model of what must
// be stored, and exercising layout and input between creations.
ScenarioRun runCanvasScenario(LeakCheckingResource& resource) {
    ScenarioRun run;
    static const char names[] = "element";
    UiCanvas canvas = UiCanvas::init(&resource, Rect::fromSize(0, 0, 800, 600));
    std::vector<std::uint64_t> stored_ids;
    for (int i = 0; i < canvas_elements; ++i) {
        const std::vector<UiElement> before(canvas.elements.begin(), canvas.elements.end());
        const std::uint64_t next_id = canvas.next_id;
        const std::uint64_t parent =
            i % 7 == 0           ? 0
            : i % 11 == 0        ? next_id       // its own parent
            : i % 13 == 0        ? next_id + 40  // not created yet
            : stored_ids.empty() ? 0
                                 : stored_ids[static_cast<std::size_t>(i) % stored_ids.size()];
        const auto created =
            i % 5 == 0 ? canvas.createElement(names) : canvas.createChild(parent, names);
        EXPECT_EQ(canvas.next_id, next_id + 1);
        if (!created) {
            ++run.failed_calls;
            EXPECT_EQ(created.error(), Error::OutOfMemory);
            EXPECT_EQ(canvas.size(), before.size());
            EXPECT_TRUE(std::ranges::equal(canvas.elements, before, sameElement));
            continue;
        }
        EXPECT_EQ(*created, next_id);
        stored_ids.push_back(*created);
        UiElement* element = canvas.findElement(*created);
        EXPECT_NE(element, nullptr);
        if (element == nullptr) {
            return run;
        }
        element->interactable = true;
        element->transform = UiTransform2d::init(Anchors::stretch(), Offsets{1, 1, -1, -1});
        if (i % 50 == 49) {
            canvas.updateLayout();
            canvas.handleInput(
                InputEvent{.event_type = InputEventType::mouse_move, .position = {400, 300}});
            canvas.handleInput(
                InputEvent{.event_type = InputEventType::mouse_down, .position = {400, 300}});
        }
    }
    EXPECT_EQ(canvas.size(), stored_ids.size());
    for (std::size_t i = 0; i < stored_ids.size(); ++i) {
        EXPECT_EQ(canvas.elements[i].id, stored_ids[i]);
    }
    canvas.updateLayout();
    EXPECT_TRUE(canvas.handleInput(
        InputEvent{.event_type = InputEventType::mouse_move, .position = {400, 300}}));
    run.allocations = resource.allocationCount();
    canvas.deinit();
    return run;
}

TEST(AllocationFailureSweep, Canvas) {
    const std::uint64_t swept = sweepAllocationFailures(runCanvasScenario);
    std::printf("canvas scenario: %llu failure points swept\n",
                static_cast<unsigned long long>(swept));
}

// --- Draw queue -----------------------------------------------------------------------------

constexpr int queue_rounds[] = {40, 300, 120, 700, 700, 1500, 10};

// Fills a queue over several clear-and-refill rounds of different lengths, sorting each round.
// A push that fails is checked to leave the queue as it was and is then retried.
ScenarioRun runQueueScenario(LeakCheckingResource& resource) {
    ScenarioRun run;
    static const char text[] = "label";
    DrawQueue queue = DrawQueue::init(&resource);
    int serial = 0;
    for (const int round_length : queue_rounds) {
        std::vector<DrawCommand> expected;
        for (int i = 0; i < round_length; ++i, ++serial) {
            DrawCommand cmd =
                serial % 3 == 0
                    ? DrawCommand::drawLine({0, 0}, {1, 1}, 2, Color::white(),
                                            (serial * 37) % 9 - 4)
                    : DrawCommand::drawQuad({1.0 * serial, 2}, {3, 4}, Color::black(),
                                            static_cast<std::uint32_t>(serial), {0, 0}, {1, 1},
                                            (serial * 17) % 5, BlendMode::additive);
            cmd.text_ptr = text;
            cmd.text_len = static_cast<std::uint64_t>(serial);
            const std::vector<DrawCommand> before(queue.commands.begin(), queue.commands.end());
            const DrawCommand* storage = queue.commands.data();
            const std::size_t capacity = queue.commands.capacity();
            auto pushed = queue.push(cmd);
            if (!pushed) {
                ++run.failed_calls;
                EXPECT_EQ(pushed.error(), Error::OutOfMemory);
                EXPECT_EQ(queue.len(), before.size());
                EXPECT_EQ(queue.commands.data(), storage);
                EXPECT_EQ(queue.commands.capacity(), capacity);
                EXPECT_TRUE(std::ranges::equal(queue.commands, before, sameCommand));
                pushed = queue.push(cmd);
                EXPECT_TRUE(pushed.has_value()) << "a retry after the failure must succeed";
            }
            expected.push_back(cmd);
        }
        queue.sort();
        std::ranges::stable_sort(expected, [](const DrawCommand& a, const DrawCommand& b) {
            return a.draw_order < b.draw_order;
        });
        EXPECT_TRUE(std::ranges::equal(queue.commands, expected, sameCommand));
        queue.clear();
    }
    run.allocations = resource.allocationCount();
    queue.deinit();
    return run;
}

TEST(AllocationFailureSweep, DrawQueue) {
    const std::uint64_t swept = sweepAllocationFailures(runQueueScenario);
    std::printf("draw queue scenario: %llu failure points swept\n",
                static_cast<unsigned long long>(swept));
}

}  // namespace
}  // namespace orvo_ui
