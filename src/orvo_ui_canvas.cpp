#include "orvo_ui_canvas.hpp"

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

/// Computed completely before it is stored: the parent may be the element itself.
void layOut(UiElement& element, const Rect& parent_rect) noexcept {
    element.computed_rect =
        detail::localRect(element.transform.anchors, element.transform.offsets, parent_rect);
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
    // in the array) ends this loop and the rest of the pass uses the index below.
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
    detail::ParentIndex index(std::span<const UiElement>(data, count));
    if (index.build()) {
        // As above, elements are checked as they are laid out: [clean_from, i] is a stretch in
        // which element j holds stretch_base + j (a gap in the ids starts a new stretch) and no
        // outlier shares its id, so each is the first holding its id. A parent there is taken
        // without a look at it; others go to the index.
        std::uint64_t stretch_base = 0;
        std::size_t clean_from = i + 1;
        for (; i < count; ++i) {
            UiElement& element = data[i];
            if (element.id == 0 || index.mayBeOutlier(element.id)) {
                clean_from = i + 1;
            } else if (const std::uint64_t offset = element.id - static_cast<std::uint64_t>(i);
                       offset != stretch_base || clean_from > i) {
                stretch_base = offset;
                clean_from = i;
            }
            const Rect* parent_rect = &viewport;
            if (const std::uint64_t parent_id = element.parent_id; parent_id != 0) {
                // Wraps around below clean_from, which then fails the test.
                const std::uint64_t from_clean = parent_id - stretch_base - clean_from;
                if (clean_from <= i && from_clean <= i - clean_from) {
                    parent_rect =
                        &data[clean_from + static_cast<std::size_t>(from_clean)].computed_rect;
                } else if (const std::size_t at = index.find(parent_id);
                           at != detail::ParentIndex::not_found) {
                    parent_rect = &data[at].computed_rect;
                }
            }
            layOut(element, *parent_rect);
        }
        return;
    }
    // Too many ids out of order to index on the stack: each parent is found by a forward scan.
    for (; i < count; ++i) {
        UiElement& element = data[i];
        const Rect* parent_rect = &viewport;
        if (element.parent_id != 0) {
            if (const UiElement* parent = findElement(element.parent_id)) {
                parent_rect = &parent->computed_rect;
            }
        }
        layOut(element, *parent_rect);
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
