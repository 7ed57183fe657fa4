#include "orvo_ui_canvas.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>

#include "orvo_ui_append.hpp"
#include "orvo_ui_invariant.hpp"
#include "orvo_ui_local_rect.hpp"
#include "orvo_ui_parent_index.hpp"

namespace orvo_ui {

UiElement UiElement::init(std::uint64_t id, std::string_view name) noexcept {
    return UiElement{
        .id = id,
        .name = name,
        .transform = UiTransform2d::initDefault(),
        .state = ElementState::normal,
        .visible = true,
        .enabled = true,
        .interactable = false,
        .computed_rect = Rect::init(0.0, 0.0, 0.0, 0.0),
        .draw_order = 0,
        .parent_id = 0,
        .user_data = 0,
    };
}

bool UiElement::hitTest(Vec2 point) const noexcept {
    if (!visible || !enabled || !interactable) {
        return false;
    }
    // Ordered comparisons: a NaN on either side fails them, and so does an inverted rectangle.
    return point.x >= computed_rect.left && point.x <= computed_rect.right &&
           point.y >= computed_rect.top && point.y <= computed_rect.bottom;
}

UiCanvas::UiCanvas(std::pmr::polymorphic_allocator<> alloc, Rect viewport_rect) noexcept
    : elements(alloc), viewport(viewport_rect), allocator(alloc) {}

UiCanvas UiCanvas::init(std::pmr::polymorphic_allocator<> alloc, Rect viewport_rect) noexcept {
    return UiCanvas(alloc, viewport_rect);
}

UiCanvas& UiCanvas::operator=(UiCanvas&& other) noexcept {
    // polymorphic_allocator cannot be assigned, so the canvas is rebuilt in place from `other`;
    // the element storage moves along with the allocator that owns it.
    if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
    }
    return *this;
}

void UiCanvas::deinit() noexcept {
    // Swapping with an empty array over the same resource frees the whole capacity.
    std::pmr::vector<UiElement>(elements.get_allocator()).swap(elements);
}

namespace {

std::expected<std::uint64_t, Error> storeNewElement(UiCanvas& canvas, std::uint64_t parent_id,
                                                    std::string_view name) noexcept {
    detail::checkInvariant(canvas.next_id != std::numeric_limits<std::uint64_t>::max(),
                           "UiCanvas: next_id holds the largest id, no id is left to hand out");
    const std::uint64_t id = canvas.next_id;
    // The id is used up before the append, so a failed creation never hands it out again.
    canvas.next_id = id + 1;
    UiElement element = UiElement::init(id, name);
    element.parent_id = parent_id;
    if (auto appended = detail::tryAppend(canvas.elements, element); !appended) {
        return std::unexpected(appended.error());
    }
    return id;
}

}  // namespace

std::expected<std::uint64_t, Error> UiCanvas::createElement(std::string_view name) noexcept {
    // The constant 1, not the id of whatever element comes first.
    return storeNewElement(*this, elements.empty() ? 0 : 1, name);
}

std::expected<std::uint64_t, Error> UiCanvas::createChild(std::uint64_t parent_id,
                                                          std::string_view name) noexcept {
    return storeNewElement(*this, parent_id, name);
}

UiElement* UiCanvas::findElement(std::uint64_t id) noexcept {
    for (UiElement& element : elements) {
        if (element.id == id) {
            return &element;
        }
    }
    return nullptr;
}

const UiElement* UiCanvas::findElement(std::uint64_t id) const noexcept {
    for (const UiElement& element : elements) {
        if (element.id == id) {
            return &element;
        }
    }
    return nullptr;
}

namespace {

/// All ones when `set`, else 0: selects without a branch.
constexpr std::size_t mask(bool set) noexcept {
    return std::size_t{0} - static_cast<std::size_t>(set);
}

/// Before it builds an index, the pass finds parents by forward scans, reading at most
/// `scan_allowance` elements in all plus `scan_per_element` for each element it lays out: on
/// small canvases, for parents among the first elements (a few containers) and for a few parents
/// deep in a canvas of roots, that costs less than an index, and a scan cut short when the
/// allowance runs out costs little beside the pass.
constexpr std::size_t scan_allowance = 8192;
constexpr std::size_t scan_per_element = 2;

/// `first` when `pick_first`, else `second`, by arithmetic rather than a branch: compilers turn
/// a plain `?:` here into one, which mispredicts when missing parents come at random (the pass
/// then takes twice as long over a few containers half of whose ids are retired).
const Rect* choose(bool pick_first, const Rect* first, const Rect* second) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(first);
    const auto b = reinterpret_cast<std::uintptr_t>(second);
    const std::uintptr_t pick = std::uintptr_t{0} - static_cast<std::uintptr_t>(pick_first);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the one of two valid pointers, on purpose.
    return reinterpret_cast<const Rect*>(b ^ ((a ^ b) & pick));
}

/// Computed completely before it is stored: the parent may be the element itself.
void layOut(UiElement& element, const Rect& parent_rect) noexcept {
    element.computed_rect =
        detail::localRect(element.transform.anchors, element.transform.offsets, parent_rect);
}

/// Parents already found, by id: ids do not change during the pass, and parents repeat (a
/// panel's children, a few containers).
class ParentMemo {
  public:
    static constexpr std::size_t none = detail::parent_not_found;

    /// The entry for `id` (not 0): its `at` is the first holder's index when its `id` is `id`.
    struct Entry {
        std::uint64_t id = 0;  // 0: empty (0 is never looked up)
        std::size_t at = none;
    };
    Entry& entry(std::uint64_t id) noexcept {
        return entries_[static_cast<std::size_t>((id * 0x9E3779B97F4A7C15u) >> (64 - bits))];
    }

  private:
    static constexpr unsigned bits = 5;
    std::array<Entry, std::size_t{1} << bits> entries_{};
};

/// The pass from element `i` on, parents found through the index; false, with nothing laid out,
/// when the canvas has more outliers than the index holds. Out of line: the index lives in this
/// frame only.
[[gnu::noinline]] bool layOutIndexed(std::span<UiElement> elements, std::size_t i,
                                     const Rect& viewport, ParentMemo& memo) noexcept {
    detail::ParentIndex index(elements);
    if (!index.build()) {
        return false;
    }
    UiElement* const data = elements.data();
    const std::size_t count = elements.size();
    // Most parents lie where the ids around them put them: near this element, at the slot that
    // the newest element's id minus its position gives (erased records and id gaps change that
    // offset now and then, ids retired to 0 never); an element found there holding the parent's
    // id is its only holder when no outlier may hold that id. Further off, where their bucket's
    // exact line puts them, if it is exact (then no other element can hold the id). Both are
    // checked by branches, which the processor predicts and runs past, loading the parent's
    // rectangle at once. Other parents go to the index.
    const bool outliers = index.outliers() > 0;
    std::uint64_t offset = 0;
    constexpr std::uint64_t near = 256;  // elements back from this one
    constexpr std::size_t none = detail::ParentIndex::not_found;
    for (; i < count; ++i) {
        UiElement& element = data[i];
        // A mask, not a branch: ids retired to 0 at random would mispredict one.
        offset += (element.id - static_cast<std::uint64_t>(i) - offset) & mask(element.id != 0);
        std::size_t at = none;
        if (const std::uint64_t parent_id = element.parent_id; parent_id != 0) {
            // Only near the element: a probe further off would more often miss the cache, and
            // the offset more often be another than the parent's.
            const std::uint64_t slot = parent_id - offset;
            if (slot < count && i - slot < near && data[slot].id == parent_id &&
                !(outliers && index.mayBeOutlier(parent_id))) {
                at = static_cast<std::size_t>(slot);
            } else {
                ParentMemo::Entry& known = memo.entry(parent_id);
                if (known.id != parent_id) {
                    std::size_t found = none;
                    if (const std::size_t place = index.onlyPlace(parent_id); place != none) {
                        if (data[place].id == parent_id) {
                            found = place;
                        }
                    } else {
                        found = index.find(parent_id);
                    }
                    known = ParentMemo::Entry{parent_id, found};
                }
                at = known.at;
            }
        }
        // Picked without a branch (a missing parent may come as often as a found one) and
        // without a round trip through memory (the parent is often the element just laid out).
        const bool found = at != none;
        const Rect* const found_rect = &data[at & mask(found)].computed_rect;
        layOut(element, *choose(found, found_rect, &viewport));
    }
    return true;
}

/// The pass from element `i` on, parents found in batches by shared forward scans.
[[gnu::noinline]] void layOutBatched(std::span<UiElement> elements, std::size_t i,
                                     const Rect& viewport) noexcept {
    detail::ParentBatch batch(elements);
    while (i < elements.size()) {
        const std::size_t end = batch.resolve(i);
        for (; i < end; ++i) {
            UiElement& element = elements[i];
            const Rect* parent_rect = &viewport;
            if (element.parent_id != 0) {
                if (const std::size_t at = batch.holder(element.parent_id);
                    at != detail::ParentBatch::not_found) {
                    parent_rect = &elements[at].computed_rect;
                }
            }
            layOut(element, *parent_rect);
        }
    }
}

}  // namespace

void UiCanvas::updateLayout() noexcept {
    UiElement* const data = elements.data();
    const std::size_t count = elements.size();
    if (count == 0) {
        return;
    }
    // As the canvas hands ids out, element i holds first_id + i, so a parent id p sits at index
    // p - first_id. While that holds up to the element being laid out, a parent in that prefix is
    // found there with no further test. Anything else (an id gap, a rewritten id, a parent later
    // in the array) ends this loop and the rest of the pass looks parents up.
    const std::uint64_t first_id = data[0].id;
    std::uint64_t expected_id = first_id;
    std::size_t i = 0;
    for (; i < count; ++i, ++expected_id) {
        UiElement& element = data[i];
        if (element.id != expected_id) {
            break;
        }
        const Rect* parent_rect = &viewport;
        if (const std::uint64_t parent_id = element.parent_id; parent_id != 0) {
            // Wraps around for an id below first_id, which then fails the test.
            const std::uint64_t slot = parent_id - first_id;
            if (slot > i) {
                break;
            }
            parent_rect = &data[static_cast<std::size_t>(slot)].computed_rect;
        }
        layOut(element, *parent_rect);
    }
    if (i == count) {
        return;
    }
    // Then parents are found as the literal reading finds them, by forward scans from the front,
    // while those stay short and few; the first scan that would read past the allowance left
    // hands the rest of the pass to an index. A scan that reaches the end without a holder finds
    // the parent missing.
    ParentMemo memo;
    const UiElement* const front = data;
    const UiElement* const end = front + count;
    std::size_t allowance = scan_allowance;
    for (; i < count; ++i, allowance += scan_per_element) {
        UiElement& element = data[i];
        const Rect* parent_rect = &viewport;
        if (const std::uint64_t parent_id = element.parent_id; parent_id != 0) {
            ParentMemo::Entry& known = memo.entry(parent_id);
            if (known.id != parent_id) {
                const UiElement* const last = front + std::min(count, allowance);
                const UiElement* const holder = std::find_if(
                    front, last, [parent_id](const UiElement& e) { return e.id == parent_id; });
                if (holder == last && last != end) {
                    break;
                }
                const auto at = static_cast<std::size_t>(holder - front);
                allowance -= holder == last ? at : at + 1;  // elements read
                known = ParentMemo::Entry{parent_id, holder == last ? ParentMemo::none : at};
            }
            if (known.at != ParentMemo::none) {
                parent_rect = &data[known.at].computed_rect;
            }
        }
        layOut(element, *parent_rect);
    }
    if (i == count) {
        return;
    }
    const std::span<UiElement> all(data, count);
    // A canvas no longer than a batch takes one shared scan, which costs less than an index.
    if (count <= detail::ParentBatch::batch_parents || !layOutIndexed(all, i, viewport, memo)) {
        // Else too many ids out of order to index on the stack.
        layOutBatched(all, i, viewport);
    }
}

bool UiCanvas::handleInput(InputEvent event) noexcept {
    switch (event.event_type) {
        case InputEventType::mouse_move: {
            std::uint64_t new_hovered = 0;
            for (std::size_t i = elements.size(); i-- > 0;) {
                UiElement& element = elements[i];
                if (element.hitTest(event.position)) {
                    new_hovered = element.id;
                    element.state = ElementState::hover;
                    break;
                }
            }
            if (hovered_id != 0 && hovered_id != new_hovered) {
                UiElement* previous = findElement(hovered_id);
                if (previous != nullptr && previous->state == ElementState::hover) {
                    previous->state = ElementState::normal;
                }
            }
            hovered_id = new_hovered;
            return new_hovered != 0;
        }
        case InputEventType::mouse_down: {
            if (hovered_id == 0) {
                return false;
            }
            UiElement* element = findElement(hovered_id);
            if (element == nullptr) {
                return false;
            }
            element->state = ElementState::pressed;
            pressed_id = element->id;
            return true;
        }
        case InputEventType::mouse_up: {
            UiElement* element = pressed_id == 0 ? nullptr : findElement(pressed_id);
            pressed_id = 0;
            if (element == nullptr) {
                return false;
            }
            element->state =
                element->hitTest(event.position) ? ElementState::hover : ElementState::normal;
            return true;
        }
        case InputEventType::key_down:
        case InputEventType::key_up:
        case InputEventType::scroll:
        case InputEventType::touch:
            return false;
    }
    detail::invariantViolated("InputEvent: event_type is outside the seven kinds");
}

}  // namespace orvo_ui
