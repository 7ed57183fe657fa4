#include "orvo_ui_canvas.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>

#include "orvo_ui_append.hpp"
#include "orvo_ui_invariant.hpp"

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

// The layout pass visits the elements in array order and reads each parent's rectangle as it
// stands at that moment, so its result depends only on which element a parent id resolves to: the
// first one holding that id. Over a prefix of the array whose ids ascend strictly, an id occurs at
// most once, and an id found there is its first occurrence in the whole array. In such a prefix
// the element with id p sits at index p - first_id or before it, and exactly there when no
// creation failed, so that slot is tried first and a binary search below it is the fallback.

/// Where a parent id resolves to, when the slot test of the pass did not settle it.
struct ParentSearch {
    const UiElement* parent;    ///< nullptr: no element holds the id (when `ascending`)
    std::size_t ascending_end;  ///< the ascending prefix, possibly grown to the whole array
    bool ascending;             ///< false: the ids stop ascending, only a forward scan can answer
};

const UiElement* searchAscending(std::span<const UiElement> prefix,
                                 std::uint64_t parent_id) noexcept {
    const std::uint64_t first_id = prefix.front().id;
    if (parent_id < first_id) {
        return nullptr;
    }
    const std::uint64_t slot = parent_id - first_id;
    std::size_t end = prefix.size();
    if (slot < end) {
        if (prefix[slot].id == parent_id) {
            return &prefix[slot];
        }
        end = static_cast<std::size_t>(slot);  // ids grow by at least 1 per index
    }
    const auto last = prefix.begin() + static_cast<std::ptrdiff_t>(end);
    const auto it = std::lower_bound(
        prefix.begin(), last, parent_id,
        [](const UiElement& element, std::uint64_t id) { return element.id < id; });
    return it != last && it->id == parent_id ? &*it : nullptr;
}

/// Resolves `parent_id` (not 0) when it is not at its slot in the ascending prefix
/// [0, ascending_end). An id missing from the prefix may still come later, so the rest of the
/// array is checked, at most once per pass: afterwards the prefix is the whole array.
[[gnu::noinline]] ParentSearch searchParent(std::span<const UiElement> elements,
                                            std::size_t ascending_end,
                                            std::uint64_t parent_id) noexcept {
    if (const UiElement* found = searchAscending(elements.first(ascending_end), parent_id)) {
        return {found, ascending_end, true};
    }
    if (ascending_end == elements.size()) {
        return {nullptr, ascending_end, true};
    }
    for (std::size_t i = ascending_end; i < elements.size(); ++i) {
        if (elements[i].id <= elements[i - 1].id) {
            return {nullptr, ascending_end, false};
        }
    }
    return {searchAscending(elements, parent_id), elements.size(), true};
}

}  // namespace

void UiCanvas::updateLayout() noexcept {
    UiElement* const data = elements.data();
    const std::size_t count = elements.size();
    const std::uint64_t first_id = count == 0 ? 0 : data[0].id;
    std::size_t ascending_end = count == 0 ? 0 : 1;  // ids ascend strictly over [0, ascending_end)
    std::size_t i = 0;
    for (; i < count; ++i) {
        UiElement& element = data[i];
        if (i == ascending_end) {
            if (element.id <= data[i - 1].id) {
                break;
            }
            ascending_end = i + 1;
        }
        // A pointer, not a copy: the rectangle is read once, as the argument below, before the
        // element's own rectangle is written (which matters when it is its own parent).
        const Rect* parent_rect = &viewport;
        const std::uint64_t parent_id = element.parent_id;
        if (parent_id != 0) {
            // Wraps around for an id below first_id, which then fails the bound test.
            const std::uint64_t slot = parent_id - first_id;
            if (slot < ascending_end && data[slot].id == parent_id) [[likely]] {
                parent_rect = &data[slot].computed_rect;
            } else {
                const ParentSearch search =
                    searchParent(std::span(data, count), ascending_end, parent_id);
                if (!search.ascending) {
                    break;
                }
                ascending_end = search.ascending_end;
                if (search.parent != nullptr) {
                    parent_rect = &search.parent->computed_rect;
                }
            }
        }
        element.computed_rect = element.transform.computeLocalRect(*parent_rect);
    }
    // The ids do not ascend: the rest of the pass resolves each parent by a forward scan.
    for (; i < count; ++i) {
        UiElement& element = data[i];
        const Rect* parent_rect = &viewport;
        if (element.parent_id != 0) {
            if (const UiElement* parent = findElement(element.parent_id)) {
                parent_rect = &parent->computed_rect;
            }
        }
        element.computed_rect = element.transform.computeLocalRect(*parent_rect);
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
