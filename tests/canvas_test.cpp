// The canvas: element ids and parents, running out of memory, the layout pass, hit testing and
// pointer routing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "leak_checking_resource.hpp"
#include "orvo_ui_canvas.hpp"
#include "orvo_ui_parent_index.hpp"
#include "test_support.hpp"

namespace orvo_ui {
namespace {

using selfcheck::LeakCheckingResource;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Rect::init takes left, top, right, bottom, and the layout tests compare stretched children
// against this value and against Rect::init(0, 0, 800, 600) alike, so both spell the same 800 by
// 600 rectangle at the origin.
constexpr Rect screen = Rect::fromSize(0, 0, 800, 600);

/// A canvas over a leak-checking resource; the fixture checks that nothing is left at the end.
class CanvasTest : public ::testing::Test {
  protected:
    // The canvas member would otherwise keep its element storage until after TearDown returns, so
    // deinit must come first for the leak check to see zero blocks. Tests that already call deinit
    // themselves show that a second call is harmless.
    void TearDown() override {
        canvas.deinit();
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }

    // On failure this records a test failure and returns 0 rather than calling value(), so the
    // rest of the test still runs with an id that names no element.
    std::uint64_t create(std::string_view name = "element") {
        const auto id = canvas.createElement(name);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    std::uint64_t createChild(std::uint64_t parent_id, std::string_view name = "child") {
        const auto id = canvas.createChild(parent_id, name);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    // A lookup miss hands back the throwaway missing element, so a test that writes through the
    // reference changes that element instead of dereferencing null.
    UiElement& element(std::uint64_t id) {
        UiElement* found = canvas.findElement(id);
        EXPECT_NE(found, nullptr) << "no element " << id;
        return found != nullptr ? *found : missing;
    }
    // This replaces the whole transform, so rotation and scale go back to the values that init
    // gives them as well.
    void place(std::uint64_t id, Anchors anchors, Offsets offsets) {
        element(id).transform = UiTransform2d::init(anchors, offsets);
    }

    // This member is declared before canvas, so it is destroyed after it. The canvas's storage is
    // therefore always given back to a resource that still exists.
    LeakCheckingResource memory;
    UiCanvas canvas = UiCanvas::init(&memory, screen);
    // Its id is 0, the value that means no parent, so a test that carries on after a failed lookup
    // does not touch a real element id.
    UiElement missing = UiElement::init(0, "missing");  // stands in for an element not found
};

// ---------------------------------------------------------------------------------------------
// Elements and the store

TEST(UiElement, InitSetsEveryField) {
    constexpr std::string_view name = "button";
    const UiElement element = UiElement::init(7, name);
    EXPECT_EQ(element.id, 7u);
    // Comparing data pointers shows the element keeps a view of the caller's characters. The
    // string must therefore outlive the element.
    EXPECT_EQ(element.name.data(), name.data()) << "the name is borrowed, not copied";
    EXPECT_EQ(element.name.size(), name.size());
    // The default transform collapses onto the parent's top-left corner. Given (1, 2, 3, 4), it
    // yields the zero-size rectangle (1, 2, 1, 2).
    EXPECT_SAME(element.transform.computeLocalRect(Rect::init(1, 2, 3, 4)), Rect::init(1, 2, 1, 2));
    EXPECT_SAME(element.transform.scale, Vec2::init(1, 1));
    EXPECT_EQ(element.state, ElementState::normal);
    EXPECT_TRUE(element.visible);
    EXPECT_TRUE(element.enabled);
    EXPECT_FALSE(element.interactable);
    EXPECT_SAME(element.computed_rect, Rect::init(0, 0, 0, 0));
    EXPECT_EQ(element.draw_order, 0);
    EXPECT_EQ(element.parent_id, 0u);
    EXPECT_EQ(element.user_data, 0u);
    // An empty name and id 0 are both accepted by init.
    EXPECT_EQ(UiElement::init(0, "").id, 0u);
}

TEST_F(CanvasTest, NewCanvasIsEmptyAndAllocatesNothing) {
    EXPECT_EQ(canvas.size(), 0u);
    // Ids start at 1, which leaves 0 free to mean no parent for parent_id and nothing for
    // hovered_id and pressed_id.
    EXPECT_EQ(canvas.next_id, 1u);
    EXPECT_EQ(canvas.hovered_id, 0u);
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_SAME(canvas.viewport, screen);
    EXPECT_EQ(canvas.allocator.resource(), &memory);
    EXPECT_EQ(canvas.elements.get_allocator().resource(), &memory);
    EXPECT_EQ(canvas.findElement(0), nullptr);
    EXPECT_EQ(canvas.findElement(1), nullptr);
    canvas.updateLayout();
    EXPECT_EQ(canvas.size(), 0u);
    // Neither construction nor a layout pass over no elements touches the resource: the count is
    // still zero after deinit.
    canvas.deinit();
    EXPECT_EQ(memory.allocationCount(), 0u);
}

TEST_F(CanvasTest, CreateElementHangsEveryLaterElementUnderElementOne) {
    // Ids come from next_id, one per creation, in the order of the calls.
    EXPECT_EQ(create(), 1u);
    EXPECT_EQ(create(), 2u);
    EXPECT_EQ(create(), 3u);
    EXPECT_EQ(canvas.next_id, 4u);
    EXPECT_EQ(canvas.size(), 3u);
    EXPECT_EQ(element(1).parent_id, 0u);
    EXPECT_EQ(element(2).parent_id, 1u);
    // After the first element, createElement always stores the constant 1 as the parent, whatever
    // was created last.
    EXPECT_EQ(element(3).parent_id, 1u) << "never chained under the previous element";
}

TEST_F(CanvasTest, CreateElementAfterAChildFirstStillUsesParentOne) {
    // The first element here is a child of 42, yet createElement still parents the next one under
    // 1. The rule depends only on whether the canvas is non-empty, not on element 1 being a root.
    EXPECT_EQ(createChild(42), 1u);
    EXPECT_EQ(create(), 2u);
    EXPECT_EQ(element(1).parent_id, 42u);
    EXPECT_EQ(element(2).parent_id, 1u);
}

TEST_F(CanvasTest, CreateChildStoresAnyParentUnchecked) {
    EXPECT_EQ(createChild(0), 1u);               // top-level
    EXPECT_EQ(createChild(99), 2u);              // names no element
    EXPECT_EQ(createChild(4), 3u);               // a future element
    // The argument is read before the call, when next_id already holds the id the new element is
    // about to get. Element 4 is therefore stored as its own parent.
    EXPECT_EQ(createChild(canvas.next_id), 4u);  // itself
    EXPECT_EQ(element(1).parent_id, 0u);
    EXPECT_EQ(element(2).parent_id, 99u);
    EXPECT_EQ(element(3).parent_id, 4u);
    EXPECT_EQ(element(4).parent_id, 4u);
    EXPECT_EQ(element(4).name, "child");
}

TEST_F(CanvasTest, FindElementPointsIntoTheArrayAndFindsTheFirstOfDuplicates) {
    create("a");
    create("b");
    create("c");
    // findElement returns a pointer into the element array itself, at the element's index, for
    // both the mutable and the const overload.
    EXPECT_EQ(canvas.findElement(2), &canvas.elements[1]);
    EXPECT_EQ(std::as_const(canvas).findElement(3), &canvas.elements[2]);
    EXPECT_EQ(canvas.findElement(0), nullptr);
    EXPECT_EQ(canvas.findElement(4), nullptr);

    // Two elements now hold id 2, and the scan from the front returns the one at index 1 ("b").
    canvas.elements[2].id = 2;
    EXPECT_EQ(canvas.findElement(2)->name, "b");
    // Id 0 is not special for lookup: an element that holds it is found like any other.
    canvas.elements[0].id = 0;
    EXPECT_EQ(canvas.findElement(0)->name, "a");
    // No element holds id 1 any more, so the lookup misses.
    EXPECT_EQ(std::as_const(canvas).findElement(1), nullptr);

    // Hidden and non-interactable elements are found too, and changes are seen by later calls.
    canvas.findElement(0)->visible = false;
    // Writes through the returned pointer land in the array and are seen by the next lookup.
    canvas.findElement(0)->parent_id = 2;
    EXPECT_FALSE(canvas.elements[0].visible);
    EXPECT_EQ(canvas.findElement(0)->parent_id, 2u);
}

TEST_F(CanvasTest, DeinitReleasesAndLeavesAnEmptyCanvasOverTheSameResource) {
    // Twenty creations are enough to make the canvas allocate at least once.
    for (int i = 0; i < 20; ++i) {
        create();
    }
    EXPECT_GT(memory.liveBlocks(), 0u);
    canvas.deinit();
    EXPECT_EQ(memory.liveBlocks(), 0u);
    EXPECT_EQ(canvas.size(), 0u);
    // The capacity drops to zero, so deinit gives the storage back rather than only emptying it,
    // while keeping the same resource.
    EXPECT_EQ(canvas.elements.capacity(), 0u);
    EXPECT_EQ(canvas.elements.get_allocator().resource(), &memory);
    // next_id is not reset, so ids handed out before deinit are never reused after it.
    EXPECT_EQ(canvas.next_id, 21u);
}

TEST(UiCanvas, DestructorAndMovesRelease) {
    LeakCheckingResource memory;
    LeakCheckingResource other_memory;
    {
        UiCanvas first = UiCanvas::init(&memory, screen);
        ASSERT_TRUE(first.createElement("a").has_value());
        // Move construction takes over the element, next_id and storage of first.
        UiCanvas moved(std::move(first));
        EXPECT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved.next_id, 2u);
        EXPECT_EQ(moved.findElement(1)->name, "a");

        UiCanvas target = UiCanvas::init(&other_memory, Rect::init(1, 2, 3, 4));
        ASSERT_TRUE(target.createElement("x").has_value());
        ASSERT_TRUE(target.createElement("y").has_value());
        // Move assignment releases the target's two elements back to other_memory and then takes
        // the viewport, resource and elements of moved.
        target = std::move(moved);
        EXPECT_EQ(other_memory.liveBlocks(), 0u) << "the replaced storage is given back";
        EXPECT_EQ(target.size(), 1u);
        EXPECT_SAME(target.viewport, screen);
        EXPECT_EQ(target.allocator.resource(), &memory);
        ASSERT_TRUE(target.createElement("b").has_value());
        // The two elements live in a single block of memory, so the growth for "b" left no second
        // block behind.
        EXPECT_EQ(memory.liveBlocks(), 1u);
    }
    EXPECT_EQ(memory.liveBlocks(), 0u);
    EXPECT_EQ(other_memory.liveBlocks(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Running out of memory

TEST_F(CanvasTest, FailedFirstCreationUsesUpIdOneAndLeavesParentOneDangling) {
    // failAllocation(n) makes the allocation with zero-based index n fail once, so here the very
    // first growth of the array fails.
    memory.failAllocation(0);
    const auto failed = canvas.createElement("lost");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), Error::OutOfMemory);
    EXPECT_EQ(canvas.size(), 0u);
    // The failed creation still used up id 1, so the next id is 2.
    EXPECT_EQ(canvas.next_id, 2u);
    EXPECT_EQ(memory.liveBlocks(), 0u);

    EXPECT_EQ(create("first"), 2u);
    EXPECT_EQ(create("second"), 3u);
    EXPECT_EQ(element(2).parent_id, 0u) << "the canvas was still empty";
    // Element 3 gets parent 1 because the canvas is no longer empty, even though id 1 was lost and
    // names nothing.
    EXPECT_EQ(element(3).parent_id, 1u) << "the constant 1, which names no element";

    canvas.viewport = Rect::init(10, 20, 810, 620);
    place(2, Anchors::center(), Offsets::zero());
    place(3, Anchors::stretch(), Offsets::zero());
    canvas.updateLayout();
    // Centre anchors with zero offsets give the viewport's midpoint as a zero-size rectangle: (10
    // + 810) / 2 = 410 and (20 + 620) / 2 = 320.
    EXPECT_SAME(element(2).computed_rect, Rect::init(410, 320, 410, 320));
    // The parent lookup for 1 finds nothing, so the stretched element covers the viewport.
    EXPECT_SAME(element(3).computed_rect, canvas.viewport) << "parent 1 missing: the viewport";
}

// Every allocation of a run of creations fails once, in turn: the failed creation stores nothing,
// uses up its id, and the canvas carries on as if the attempt had been an ordinary id gap.
TEST(UiCanvasOutOfMemory, AnyFailedGrowthLeavesTheCanvasIntactAndUsable) {
    constexpr int creations = 40;
    LeakCheckingResource counter;
    {
        UiCanvas canvas = UiCanvas::init(&counter, screen);
        for (int i = 0; i < creations; ++i) {
            // createChild(i) while next_id is i + 1 builds a chain in which each element is the
            // child of the one before it, and the first is top-level.
            ASSERT_TRUE(canvas.createChild(static_cast<std::uint64_t>(i), "e").has_value());
        }
    }
    // A clean run counts how many allocations the forty creations take. The loop below then fails
    // each of them in turn.
    const std::uint64_t allocations = counter.allocationCount();
    ASSERT_GT(allocations, 3u);

    for (std::uint64_t fail = 0; fail < allocations; ++fail) {
        SCOPED_TRACE(fail);
        LeakCheckingResource memory;
        memory.failAllocation(fail);
        {
            UiCanvas canvas = UiCanvas::init(&memory, screen);
            std::vector<std::uint64_t> stored;
            int failures = 0;
            for (int i = 0; i < creations; ++i) {
                // The id is captured before the call, because the call advances next_id whether it
                // succeeds or not.
                const std::uint64_t expected_id = canvas.next_id;
                const std::size_t size_before = canvas.size();
                const auto id = canvas.createChild(static_cast<std::uint64_t>(i), "e");
                EXPECT_EQ(canvas.next_id, expected_id + 1);
                if (id.has_value()) {
                    EXPECT_EQ(*id, expected_id);
                    stored.push_back(*id);
                } else {
                    EXPECT_EQ(id.error(), Error::OutOfMemory);
                    EXPECT_EQ(canvas.size(), size_before);
                    ++failures;
                }
            }
            // Only one allocation is set to fail, and later growth succeeds, so exactly one
            // creation in the run is lost.
            EXPECT_EQ(failures, 1);
            ASSERT_EQ(canvas.size(), stored.size());
            for (std::size_t i = 0; i < stored.size(); ++i) {
                EXPECT_EQ(canvas.elements[i].id, stored[i]);
                // Ids stay i + 1 even across the lost one, so each stored parent is its own id
                // minus one. A child of the lost id keeps pointing at it.
                EXPECT_EQ(canvas.elements[i].parent_id, stored[i] - 1);
            }
            canvas.updateLayout();
            // Forty attempts used up ids 1 to 40, the failed one included, so the next id is 41.
            EXPECT_EQ(canvas.createElement("after").value_or(0), creations + 1u);
        }
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Invariants

using UiCanvasDeathTest = CanvasTest;

TEST_F(UiCanvasDeathTest, CreatingWithTheLargestIdAborts) {
    create();
    // With next_id at the largest value, handing it out would leave no next id. Both creation
    // calls therefore abort instead.
    canvas.next_id = std::numeric_limits<std::uint64_t>::max();
    EXPECT_DEATH(static_cast<void>(canvas.createElement("x")), "next_id holds the largest id");
    EXPECT_DEATH(static_cast<void>(canvas.createChild(1, "x")), "next_id holds the largest id");
    // One below the largest value is still handed out, which leaves next_id holding the largest id
    // afterwards.
    canvas.next_id = std::numeric_limits<std::uint64_t>::max() - 1;
    EXPECT_EQ(create(), std::numeric_limits<std::uint64_t>::max() - 1);
}

TEST_F(UiCanvasDeathTest, UnknownEventTypeAborts) {
    // The event kinds are the values 0 to 6, so 7 is the first value out of range, and 255 below
    // is far outside it.
    const InputEvent bad{.event_type = static_cast<InputEventType>(7), .position = {0, 0}};
    EXPECT_DEATH(canvas.handleInput(bad), "event_type is outside the seven kinds");
    const InputEvent worse{.event_type = static_cast<InputEventType>(255), .position = {0, 0}};
    EXPECT_DEATH(canvas.handleInput(worse), "event_type is outside the seven kinds");
}

// ---------------------------------------------------------------------------------------------
// The layout pass

TEST_F(CanvasTest, LayoutChildOfEarlierParentSeesThisPass) {
    create("root");
    createChild(1, "box");
    place(1, Anchors::stretch(), Offsets::zero());
    place(2, Anchors::center(), Offsets::fromSize(100, 50));
    canvas.updateLayout();
    EXPECT_SAME(element(1).computed_rect, Rect::init(0, 0, 800, 600));
    // The box is centred in its parent, the root stretched over the screen. A 100 by 50 box
    // centred at (400, 300) spans (350, 275) to (450, 325).
    EXPECT_SAME(element(2).computed_rect, Rect::init(350, 275, 450, 325));
}

TEST_F(CanvasTest, LayoutChildBeforeParentSeesThePreviousPass) {
    create("root");
    // The parent 3 is created after this child, so it lies later in the array than the child.
    createChild(3, "early child");
    createChild(1, "parent");
    place(1, Anchors::stretch(), Offsets::zero());
    place(2, Anchors::stretch(), Offsets::zero());
    place(3, Anchors::center(), Offsets::fromSize(100, 50));
    canvas.updateLayout();
    EXPECT_SAME(element(3).computed_rect, Rect::init(350, 275, 450, 325));
    // When element 2 is laid out, element 3 still has its zero computed rectangle. Stretching over
    // (0, 0, 0, 0) gives zero.
    EXPECT_SAME(element(2).computed_rect, Rect::init(0, 0, 0, 0));
    canvas.updateLayout();
    // The second pass reads the rectangle that element 3 got in the first pass, so a child placed
    // before its parent lags one pass behind it.
    EXPECT_SAME(element(2).computed_rect, Rect::init(350, 275, 450, 325));
}

TEST_F(CanvasTest, LayoutSelfParentUsesItsOwnPreviousRectangle) {
    // Element 1 is its own parent. The lookup finds the element itself and reads its computed
    // rectangle from before this pass.
    createChild(canvas.next_id, "self");
    createChild(canvas.next_id, "default self");
    place(1, Anchors{0, 0, 0, 0}, Offsets{10, 20, 110, 70});
    canvas.updateLayout();
    // The first pass places it relative to its own zero rectangle, so the offsets come out
    // unchanged.
    EXPECT_SAME(element(1).computed_rect, Rect::init(10, 20, 110, 70));
    canvas.updateLayout();
    // Now the parent rectangle is (10, 20, 110, 70): 10 + 10 = 20, 20 + 20 = 40, 10 + 110 = 120
    // and 20 + 70 = 90. Each pass moves it again by its offsets.
    EXPECT_SAME(element(1).computed_rect, Rect::init(20, 40, 120, 90));
    canvas.viewport = Rect::init(50, 50, 60, 60);
    canvas.updateLayout();
    // A default transform on its own zero rectangle stays at zero, whatever the viewport.
    EXPECT_SAME(element(2).computed_rect, Rect::init(0, 0, 0, 0));
}

TEST_F(CanvasTest, LayoutTopLevelFollowsTheViewport) {
    create("root");
    createChild(0, "second top level");
    createChild(77, "missing parent");
    place(2, Anchors::stretch(), Offsets{1, 2, -3, -4});
    place(3, Anchors::stretch(), Offsets::zero());
    canvas.viewport = Rect::init(10, 20, 810, 620);
    canvas.updateLayout();
    // The root keeps its default transform, so it collapses onto the viewport's top-left corner.
    EXPECT_SAME(element(1).computed_rect, Rect::init(10, 20, 10, 20));
    // Stretch anchors add the offsets to the viewport's edges: 10 + 1, 20 + 2, 810 - 3 and 620 -
    // 4.
    EXPECT_SAME(element(2).computed_rect, Rect::init(11, 22, 807, 616));
    // Parent 77 names no element, so the element is laid out against the viewport like a top-level
    // one.
    EXPECT_SAME(element(3).computed_rect, Rect::init(10, 20, 810, 620));
    canvas.viewport = Rect::init(0, 0, 100, 100);
    canvas.updateLayout();
    // Against (0, 0, 100, 100) the same offsets give (1, 2, 97, 96).
    EXPECT_SAME(element(2).computed_rect, Rect::init(1, 2, 97, 96));
    EXPECT_SAME(element(3).computed_rect, Rect::init(0, 0, 100, 100));
}

TEST_F(CanvasTest, LayoutIgnoresFlagsAndState) {
    create("root");
    create("hidden");
    place(1, Anchors::stretch(), Offsets::zero());
    place(2, Anchors::center(), Offsets::fromSize(10, 10));
    element(1).visible = false;
    element(1).enabled = false;
    element(2).state = ElementState::disabled;
    canvas.updateLayout();
    EXPECT_SAME(element(1).computed_rect, Rect::init(0, 0, 800, 600));
    // Element 2 is a child of element 1 through createElement. Centring 10 by 10 in the 800 by 600
    // root gives (395, 295, 405, 305) even though the root is hidden and disabled.
    EXPECT_SAME(element(2).computed_rect, Rect::init(395, 295, 405, 305));
    EXPECT_EQ(element(2).state, ElementState::disabled);
}

TEST_F(CanvasTest, LayoutMissingParentUntilItIsCreated) {
    // No element holds id 3 yet, so this first pass lays the element out against the viewport.
    createChild(3, "waits for 3");
    place(1, Anchors::stretch(), Offsets::zero());
    canvas.updateLayout();
    EXPECT_SAME(element(1).computed_rect, screen);
    create();
    // Parent 0 makes element 3 top-level, and it now exists for element 1 to find.
    createChild(0);
    place(3, Anchors::center(), Offsets::fromSize(2, 2));
    canvas.updateLayout();  // element 3 comes later: element 1 sees its zero rectangle
    EXPECT_SAME(element(1).computed_rect, Rect::init(0, 0, 0, 0));
    canvas.updateLayout();
    // On this pass element 1 reads element 3's rectangle from the previous one. That is the
    // screen's centre widened by 1 each way: (399, 299, 401, 301).
    EXPECT_SAME(element(1).computed_rect, Rect::init(399, 299, 401, 301));
}

TEST_F(CanvasTest, LayoutAcrossIdGapsFromFailedCreations) {
    // Ids 1, 3, 4, 6 with parents 0, 1, 3, 4; 2 and 5 were used up by failed creations.
    create("1");
    // Moving next_id on by hand makes the same id gaps that failed creations leave.
    canvas.next_id = 3;
    createChild(1, "3");
    createChild(3, "4");
    canvas.next_id = 6;
    createChild(4, "6");
    // This element gets id 7, and its parent 5 names no element.
    createChild(5, "child of the lost 5");
    for (const std::uint64_t id : {1, 3, 4, 6}) {
        place(id, Anchors::stretch(), Offsets{1, 1, -1, -1});
    }
    place(7, Anchors::stretch(), Offsets::zero());
    canvas.updateLayout();
    // Each level insets its parent by 1 on every side: the screen gives (1, 1, 799, 599), then (2,
    // 2, 798, 598), and so on down the chain.
    EXPECT_SAME(element(1).computed_rect, Rect::init(1, 1, 799, 599));
    EXPECT_SAME(element(3).computed_rect, Rect::init(2, 2, 798, 598));
    EXPECT_SAME(element(4).computed_rect, Rect::init(3, 3, 797, 597));
    EXPECT_SAME(element(6).computed_rect, Rect::init(4, 4, 796, 596));
    // Parent 5 is missing, so element 7 stretches over the screen itself.
    EXPECT_SAME(element(7).computed_rect, screen);
}

TEST_F(CanvasTest, LayoutParentZeroIsTheViewportEvenWhenAnElementHasIdZero) {
    create("root");
    createChild(0, "top level");
    place(1, Anchors::center(), Offsets::zero());
    place(2, Anchors::stretch(), Offsets::zero());
    // The first element now holds id 0, but a parent_id of 0 skips the lookup and still means the
    // viewport.
    canvas.elements[0].id = 0;
    canvas.updateLayout();
    // The first element is top-level and centred with zero size: (400, 300).
    EXPECT_SAME(canvas.elements[0].computed_rect, Rect::init(400, 300, 400, 300));
    EXPECT_SAME(canvas.elements[1].computed_rect, screen);
}

TEST_F(CanvasTest, LayoutDuplicateIdsResolveToTheEarlierElement) {
    create("first");
    create("second");
    create("third");
    createChild(2, "child of the duplicates");
    place(1, Anchors::center(), Offsets::fromSize(10, 10));
    place(2, Anchors::center(), Offsets::fromSize(20, 20));
    place(3, Anchors::center(), Offsets::fromSize(40, 40));
    place(4, Anchors::stretch(), Offsets::zero());
    // The third element now shares id 2, but the second still comes first in the array.
    canvas.elements[2].id = 2;
    canvas.updateLayout();
    // The child stretches over the second element's 20 by 20 box centred at (400, 300).
    EXPECT_SAME(canvas.elements[3].computed_rect, Rect::init(390, 290, 410, 310));

    // Now the first element of the array holds id 2 as well: it is the parent.
    canvas.elements[0].id = 2;
    // The lookup now stops at index 0, so the child takes the 10 by 10 box instead.
    canvas.updateLayout();
    EXPECT_SAME(canvas.elements[3].computed_rect, Rect::init(395, 295, 405, 305));
}

TEST_F(CanvasTest, LayoutPropagatesNanAndInfinity) {
    create("root");
    create("child");
    place(1, Anchors::stretch(), Offsets{nan, 0, inf, 0});
    place(2, Anchors::stretch(), Offsets::zero());
    canvas.updateLayout();
    // NaN and infinite offsets pass straight into the edges they are added to, and the other edges
    // stay finite.
    EXPECT_SAME(element(1).computed_rect, Rect::init(nan, 0, inf, 600));
    // The child's right edge comes out NaN rather than inf, so a stretched child's right edge
    // depends on its parent's left edge as well.
    EXPECT_SAME(element(2).computed_rect, Rect::init(nan, 0, nan, 600));
}

TEST_F(CanvasTest, LayoutAllocatesNothing) {
    // Enough elements for more outliers than the index's table holds.
    const auto count = static_cast<int>(3 * detail::ParentIndex::outlier_capacity);
    for (int i = 0; i < count; ++i) {
        // The parents are spread out by multiplying by 7 modulo count + 200. Many of them
        // therefore name later elements or no element at all.
        createChild(static_cast<std::uint64_t>(i * 7 % (count + 200)));
    }
    // The count is taken after the elements are created, so only the layout passes are measured.
    const std::uint64_t before = memory.allocationCount();
    canvas.updateLayout();
    canvas.elements[50].id = 3;  // no longer ascending: the parents are indexed
    canvas.updateLayout();
    for (std::size_t i = 2; i < canvas.elements.size(); i += 2) {
        canvas.elements[i].id = 3;  // more ids out of order than the index holds: scanned
    }
    canvas.updateLayout();
    // None of the three passes allocates, whether ids are ascending, indexed or scanned.
    EXPECT_EQ(memory.allocationCount(), before);
}

// ---------------------------------------------------------------------------------------------
// Hit testing

struct HitCase {
    // A label that is printed with any failure, so the failing case can be told apart.
    const char* what;
    Rect rect;
    Vec2 point;
    bool hit;
};

// The box runs from (10, 20) to (110, 70). Points on the edges and corners hit, and any NaN makes
// every comparison false, so it misses.
TEST(UiElementHitTest, EdgesAreInclusiveAndNanNeverHits) {
    const Rect box = Rect::init(10, 20, 110, 70);
    const HitCase cases[] = {
        {"inside", box, {50, 40}, true},
        {"top-left corner", box, {10, 20}, true},
        {"bottom-right corner", box, {110, 70}, true},
        {"top-right corner", box, {110, 20}, true},
        {"bottom-left corner", box, {10, 70}, true},
        {"left edge", box, {10, 45}, true},
        {"bottom edge", box, {60, 70}, true},
        {"left of the left edge", box, {9.5, 40}, false},
        {"right of the right edge", box, {110.5, 40}, false},
        {"above", box, {50, 19.999}, false},
        {"below", box, {50, 70.001}, false},
        {"NaN x", box, {nan, 40}, false},
        {"NaN y", box, {50, nan}, false},
        {"NaN left", Rect::init(nan, 20, 110, 70), {50, 40}, false},
        {"NaN top", Rect::init(10, nan, 110, 70), {50, 40}, false},
        {"NaN right", Rect::init(10, 20, nan, 70), {50, 40}, false},
        {"NaN bottom", Rect::init(10, 20, 110, nan), {50, 40}, false},
        {"inverted horizontally", Rect::init(110, 20, 10, 70), {50, 40}, false},
        {"inverted vertically", Rect::init(10, 70, 110, 20), {50, 40}, false},
        {"zero size, its own point", Rect::init(5, 5, 5, 5), {5, 5}, true},
        {"zero size, next to it", Rect::init(5, 5, 5, 5), {5, 5.000001}, false},
        {"infinite rectangle", Rect::init(-inf, -inf, inf, inf), {1e300, -1e300}, true},
        {"infinite point", Rect::init(-inf, -inf, inf, inf), {inf, 0}, true},
    };
    for (const HitCase& c : cases) {
        // A fresh element is built for each case, and interactable is set because init leaves it
        // false.
        UiElement element = UiElement::init(1, "button");
        element.computed_rect = c.rect;
        element.interactable = true;
        EXPECT_EQ(element.hitTest(c.point), c.hit) << c.what;
    }
}

TEST(UiElementHitTest, EveryFlagMustBeSetButStateDoesNotMatter) {
    UiElement element = UiElement::init(1, "button");
    element.computed_rect = Rect::init(10, 20, 110, 70);
    const Vec2 inside = Vec2::init(50, 40);
    EXPECT_FALSE(element.hitTest(inside)) << "a new element is not interactable";
    element.interactable = true;
    EXPECT_TRUE(element.hitTest(inside));
    // The loop clears one flag at a time on a copy, so each check fails with the other flag still
    // set.
    for (bool UiElement::* flag : {&UiElement::visible, &UiElement::enabled}) {
        UiElement cleared = element;
        cleared.*flag = false;
        EXPECT_FALSE(cleared.hitTest(inside));
    }
    element.state = ElementState::disabled;
    // Only the flags are consulted, so a disabled state does not stop a hit.
    EXPECT_TRUE(element.hitTest(inside));
    element.transform.rotation = 1.0;
    element.transform.scale = Vec2::init(0, 0);
    // The test uses computed_rect as it stands, so a zero scale or a rotation does not change the
    // result.
    EXPECT_TRUE(element.hitTest(inside)) << "rotation and scale play no part";
}

// ---------------------------------------------------------------------------------------------
// Pointer routing

InputEvent move(double x, double y) {
    // The fields not named here take their defaults. The routing code reads only the kind and the
    // position for mouse events.
    return InputEvent{.event_type = InputEventType::mouse_move, .position = Vec2::init(x, y)};
}
InputEvent down(double x, double y) {
    return InputEvent{.event_type = InputEventType::mouse_down, .position = Vec2::init(x, y)};
}
InputEvent up(double x, double y) {
    return InputEvent{.event_type = InputEventType::mouse_up, .position = Vec2::init(x, y)};
}

/// Two interactable buttons side by side: A (id 1) at (0, 0, 100, 100), B (id 2) at
/// (100, 0, 200, 100), sharing the edge x = 100; a third, C (id 3), not interactable.
class RoutingTest : public CanvasTest {
  protected:
    void SetUp() override {
        create("A");
        create("B");
        create("C");
        button(1, Rect::init(0, 0, 100, 100));
        button(2, Rect::init(100, 0, 200, 100));
        // C is created last and covers the whole screen, but it is not interactable, so it never
        // catches the pointer.
        element(3).computed_rect = Rect::init(0, 0, 800, 600);
    }
    void button(std::uint64_t id, Rect rect) {
        element(id).computed_rect = rect;
        // Layout is not run in these tests, so the rectangles set here are the ones the hit tests
        // see.
        element(id).interactable = true;
    }
    ElementState state(std::uint64_t id) { return element(id).state; }

    UiElement& a() { return element(1); }
    UiElement& b() { return element(2); }
};

TEST_F(RoutingTest, PressInsideAndReleaseInside) {
    EXPECT_TRUE(canvas.handleInput(move(50, 50)));
    EXPECT_EQ(state(1), ElementState::hover);
    EXPECT_EQ(canvas.hovered_id, 1u);
    EXPECT_TRUE(canvas.handleInput(down(50, 50)));
    EXPECT_EQ(state(1), ElementState::pressed);
    EXPECT_EQ(canvas.pressed_id, 1u);
    // The release at (60, 60) still hits A, so A goes back to hover rather than to normal.
    EXPECT_TRUE(canvas.handleInput(up(60, 60)));
    EXPECT_EQ(state(1), ElementState::hover);
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_EQ(canvas.hovered_id, 1u);
    // A move that hits nothing returns false, and it resets the previously hovered element to
    // normal.
    EXPECT_FALSE(canvas.handleInput(move(500, 500)));
    EXPECT_EQ(state(1), ElementState::normal);
    EXPECT_EQ(canvas.hovered_id, 0u);
}

TEST_F(RoutingTest, PressThenLeave) {
    canvas.handleInput(move(50, 50));
    canvas.handleInput(down(50, 50));
    // Leaving clears hovered_id, while pressed_id and A's pressed state stay as they are.
    EXPECT_FALSE(canvas.handleInput(move(500, 500)));
    EXPECT_EQ(state(1), ElementState::pressed) << "leaving does not release";
    EXPECT_EQ(canvas.hovered_id, 0u);
    EXPECT_EQ(canvas.pressed_id, 1u);
    // The release misses A at (500, 500), so A goes to normal. The call still returns true because
    // a pressed element was found.
    EXPECT_TRUE(canvas.handleInput(up(500, 500)));
    EXPECT_EQ(state(1), ElementState::normal);
    EXPECT_EQ(canvas.pressed_id, 0u);
}

TEST_F(RoutingTest, MoveHitsTheLastCreatedAndTakesHoverFromAnyState) {
    // At x = 100 both A and B are hit, since edges are inclusive. The later element in the array
    // wins.
    EXPECT_TRUE(canvas.handleInput(move(100, 50))) << "the shared edge";
    EXPECT_EQ(canvas.hovered_id, 2u);
    EXPECT_EQ(state(1), ElementState::normal);

    // Overlap: B covers A entirely, whatever the draw orders say.
    button(2, Rect::init(0, 0, 100, 100));
    a().draw_order = 10;
    b().draw_order = -10;
    b().state = ElementState::disabled;
    // The disabled state and the draw orders are not read, so B, lying later in the array, takes
    // hover.
    EXPECT_TRUE(canvas.handleInput(move(50, 50)));
    EXPECT_EQ(canvas.hovered_id, 2u);
    EXPECT_EQ(state(2), ElementState::hover);
    EXPECT_EQ(state(1), ElementState::normal);

    // The same element again: hover again, nothing reset.
    b().state = ElementState::pressed;
    // Hovering the same element again sets hover over its pressed state, without the reset step
    // for a different element.
    EXPECT_TRUE(canvas.handleInput(move(51, 51)));
    EXPECT_EQ(state(2), ElementState::hover);
    EXPECT_EQ(canvas.hovered_id, 2u);
}

TEST_F(RoutingTest, MoveResetsOnlyAPreviouslyHoveredElementStillInHover) {
    canvas.handleInput(move(50, 50));
    EXPECT_TRUE(canvas.handleInput(move(150, 50)));
    EXPECT_EQ(state(1), ElementState::normal);
    EXPECT_EQ(state(2), ElementState::hover);
    EXPECT_EQ(canvas.hovered_id, 2u);

    b().state = ElementState::active;
    // Only an element still in hover is reset when the pointer leaves it, so B keeps active.
    EXPECT_TRUE(canvas.handleInput(move(50, 50)));
    EXPECT_EQ(state(2), ElementState::active) << "not in hover: keeps its state";

    canvas.handleInput(down(50, 50));
    EXPECT_TRUE(canvas.handleInput(move(150, 50)));
    // A pressed element that loses the pointer keeps its pressed state.
    EXPECT_EQ(state(1), ElementState::pressed);
    EXPECT_EQ(canvas.pressed_id, 1u);
}

TEST_F(RoutingTest, MoveOverNothing) {
    canvas.handleInput(move(50, 50));
    // C lies under the point but is not interactable, so the move hits nothing and clears the
    // hover.
    EXPECT_FALSE(canvas.handleInput(move(300, 300))) << "C is not interactable";
    EXPECT_EQ(canvas.hovered_id, 0u);
    EXPECT_EQ(state(1), ElementState::normal);
    EXPECT_EQ(state(3), ElementState::normal);

    EXPECT_FALSE(canvas.handleInput(move(nan, 50)));
    // No test is made against the viewport: a point outside it just fails every element's hit
    // test.
    EXPECT_FALSE(canvas.handleInput(move(-1e9, 50))) << "outside the viewport like any point";
}

TEST_F(CanvasTest, MoveOnAnEmptyCanvasOrOverFreshElements) {
    // With no elements, a stale hovered_id names nothing, and the move still clears it to 0.
    canvas.hovered_id = 5;
    EXPECT_FALSE(canvas.handleInput(move(0, 0)));
    EXPECT_EQ(canvas.hovered_id, 0u);

    create();
    createChild(1);
    EXPECT_FALSE(canvas.handleInput(move(0, 0))) << "new elements are not interactable";
    element(2).interactable = true;
    // An element that was never laid out has the zero rectangle at (0, 0). It contains only that
    // point, so (0.5, 0) misses.
    EXPECT_FALSE(canvas.handleInput(move(0.5, 0)));
    EXPECT_TRUE(canvas.handleInput(move(0, 0))) << "never laid out: the zero rectangle at (0, 0)";
    EXPECT_EQ(canvas.hovered_id, 2u);
}

TEST_F(CanvasTest, ChildOutsideItsInvisibleParentIsHitByItsOwnRectangle) {
    create("parent");
    create("child");
    place(1, Anchors::center(), Offsets::fromSize(10, 10));
    place(2, Anchors{0, 0, 0, 0}, Offsets{100, 100, 200, 200});
    element(1).visible = false;
    element(2).interactable = true;
    canvas.updateLayout();
    // The hidden parent lies at (395, 295, 405, 305), so the child's offsets place it at (495,
    // 395, 595, 495). (550, 450) falls inside the child but outside its parent.
    EXPECT_TRUE(canvas.handleInput(move(400 + 150, 300 + 150)));
    EXPECT_EQ(canvas.hovered_id, 2u);
}

TEST_F(RoutingTest, DownPressesTheHoveredElementWithoutTestingAgain) {
    // A press acts on hovered_id, so with nothing hovered it returns false and presses nothing.
    EXPECT_FALSE(canvas.handleInput(down(50, 50))) << "nothing hovered";
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_EQ(state(1), ElementState::normal);

    canvas.handleInput(move(50, 50));
    a().enabled = false;
    a().visible = false;
    // The press uses the hovered element as it stands. The position and the cleared flags are not
    // checked.
    EXPECT_TRUE(canvas.handleInput(down(5000, 5000)));
    EXPECT_EQ(state(1), ElementState::pressed);
    EXPECT_EQ(canvas.pressed_id, 1u);
    EXPECT_EQ(canvas.hovered_id, 1u);

    // A press elsewhere later leaves this pressed_id alone while nothing is hovered.
    canvas.handleInput(move(500, 500));
    // With nothing hovered, the press returns false and does not clear the earlier pressed_id.
    EXPECT_FALSE(canvas.handleInput(down(500, 500)));
    EXPECT_EQ(canvas.pressed_id, 1u);
}

TEST_F(RoutingTest, SecondDownWithoutUpPressesTheNewOneAndLeavesTheFirstPressed) {
    canvas.handleInput(move(50, 50));
    canvas.handleInput(down(50, 50));
    canvas.handleInput(move(150, 50));
    // pressed_id is overwritten without releasing A, so two elements are now in the pressed state.
    EXPECT_TRUE(canvas.handleInput(down(150, 50)));
    EXPECT_EQ(canvas.pressed_id, 2u);
    EXPECT_EQ(state(1), ElementState::pressed);
    EXPECT_EQ(state(2), ElementState::pressed);
    // The release only looks at pressed_id, so A stays pressed with no id left pointing at it.
    EXPECT_TRUE(canvas.handleInput(up(150, 50)));
    EXPECT_EQ(state(2), ElementState::hover);
    EXPECT_EQ(state(1), ElementState::pressed) << "only B is released";
}

TEST_F(RoutingTest, UpReleasesByHitTestAtTheReleasePosition) {
    // With nothing pressed, a release returns false and changes no state.
    EXPECT_FALSE(canvas.handleInput(up(50, 50))) << "nothing pressed";
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_EQ(state(1), ElementState::normal);

    canvas.handleInput(move(50, 50));
    canvas.handleInput(down(50, 50));
    a().enabled = false;
    // The release hit-tests the pressed element at the release position. With enabled cleared the
    // test fails, so A goes to normal, and the call still returns true.
    EXPECT_TRUE(canvas.handleInput(up(50, 50)));
    EXPECT_EQ(state(1), ElementState::normal) << "disabled: the hit test fails";
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_EQ(canvas.hovered_id, 1u);
}

TEST_F(RoutingTest, ReleaseIntoHoverWhileAnotherIsHoveredKeepsHover) {
    canvas.handleInput(move(50, 50));
    canvas.handleInput(down(50, 50));
    canvas.handleInput(move(150, 50));  // B hovered, A still pressed
    // A is hit at the release position, so it goes back to hover while hovered_id stays 2, and two
    // elements are in hover at once.
    EXPECT_TRUE(canvas.handleInput(up(50, 50)));
    EXPECT_EQ(state(1), ElementState::hover);
    EXPECT_EQ(canvas.hovered_id, 2u);
    // A move resets only the element named by hovered_id, so A keeps its hover.
    canvas.handleInput(move(500, 500));  // resets B only
    EXPECT_EQ(state(1), ElementState::hover);
    EXPECT_EQ(state(2), ElementState::normal);
}

TEST_F(RoutingTest, OtherEventKindsChangeNothing) {
    canvas.handleInput(move(50, 50));
    canvas.handleInput(down(50, 50));
    canvas.handleInput(move(150, 50));
    for (const InputEventType type : {InputEventType::key_down, InputEventType::key_up,
                                      InputEventType::scroll, InputEventType::touch}) {
        // The button, key and delta fields are filled in, so the case shows that these event kinds
        // are ignored even with data.
        const InputEvent event{.event_type = type,
                               .position = Vec2::init(50, 50),
                               .button = 1,
                               .key = 65,
                               .delta = 3.0};
        // These kinds return false and leave both ids and every state untouched.
        EXPECT_FALSE(canvas.handleInput(event));
        EXPECT_EQ(canvas.hovered_id, 2u);
        EXPECT_EQ(canvas.pressed_id, 1u);
        EXPECT_EQ(state(1), ElementState::pressed);
        EXPECT_EQ(state(2), ElementState::hover);
        EXPECT_EQ(state(3), ElementState::normal);
    }
}

TEST_F(RoutingTest, IdsThatNameNoElement) {
    a().state = ElementState::hover;
    // hovered_id names no element, so the press below finds nothing to press and returns false.
    canvas.hovered_id = 99;
    EXPECT_FALSE(canvas.handleInput(down(50, 50)));
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_TRUE(canvas.handleInput(move(150, 50)));
    EXPECT_EQ(canvas.hovered_id, 2u);
    // The reset step looks up hovered_id, and 99 is found nowhere, so A keeps the hover that was
    // set by hand.
    EXPECT_EQ(state(1), ElementState::hover) << "only the element of hovered_id is reset";

    canvas.pressed_id = 99;
    // A pressed_id that names no element makes the release return false, but pressed_id is still
    // cleared to 0.
    EXPECT_FALSE(canvas.handleInput(up(150, 50)));
    EXPECT_EQ(canvas.pressed_id, 0u);
    EXPECT_EQ(state(2), ElementState::hover);
}

}  // namespace
}  // namespace orvo_ui
