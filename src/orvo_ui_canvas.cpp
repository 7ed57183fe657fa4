#include "orvo_ui_canvas.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <span>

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

UiCanvas::UiCanvas(std::pmr::polymorphic_allocator<> allocator, Rect viewport) noexcept
    : elements(allocator),
      viewport(viewport),
      next_id(1),
      hovered_id(0),
      pressed_id(0),
      allocator(allocator) {}

UiCanvas UiCanvas::init(std::pmr::polymorphic_allocator<> allocator, Rect viewport) noexcept {
    return UiCanvas(allocator, viewport);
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
    try {
        canvas.elements.push_back(element);
    } catch (const std::bad_alloc&) {
        return std::unexpected(Error::OutOfMemory);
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
// stands at that moment, so the result depends only on which element a parent id resolves to:
// the first one holding that id. While the ids ascend strictly over a prefix of the array, an id
// occurs at most once there, and an id found in that prefix is its first occurrence. Without
// gaps left by failed creations the element with id p sits exactly at index p - first_id, and
// never beyond it, so that slot is tried before a binary search.
class ParentLookup {
  public:
    explicit ParentLookup(std::span<UiElement> elements) noexcept
        : elements_(elements), ascending_end_(elements.empty() ? 0 : 1) {}

    /// Extends the ascending prefix over index `i`; false when the ids stop ascending there.
    bool extendTo(std::size_t i) noexcept {
        if (i < ascending_end_) {
            return true;
        }
        if (elements_[i].id <= elements_[i - 1].id) {
            return false;
        }
        ascending_end_ = i + 1;
        return true;
    }

    /// Resolves `parent_id` (not 0) like a forward scan for its first occurrence would. Sets
    /// `exact` to false, and returns nullptr, when the ids turn out not to ascend over the
    /// whole array, in which case only such a scan gives the answer.
    const UiElement* find(std::uint64_t parent_id, bool& exact) noexcept {
        exact = true;
        if (const UiElement* found = findInPrefix(parent_id)) {
            return found;
        }
        if (ascending_end_ == elements_.size()) {
            return nullptr;
        }
        // Not in the ascending prefix: only once the whole array is known to ascend does that
        // mean the id is absent. Checked at most once per pass.
        while (ascending_end_ < elements_.size()) {
            if (!extendTo(ascending_end_)) {
                exact = false;
                return nullptr;
            }
        }
        return findInPrefix(parent_id);
    }

  private:
    const UiElement* findInPrefix(std::uint64_t parent_id) const noexcept {
        const std::uint64_t first_id = elements_[0].id;
        if (parent_id < first_id) {
            return nullptr;
        }
        const std::uint64_t slot = parent_id - first_id;
        std::size_t end = ascending_end_;
        if (slot < end) {
            if (elements_[slot].id == parent_id) {
                return &elements_[slot];
            }
            end = static_cast<std::size_t>(slot);  // ids ascend by at least 1 per index
        }
        const auto begin = elements_.begin();
        const auto it = std::lower_bound(
            begin, begin + static_cast<std::ptrdiff_t>(end), parent_id,
            [](const UiElement& element, std::uint64_t id) { return element.id < id; });
        if (it != begin + static_cast<std::ptrdiff_t>(end) && it->id == parent_id) {
            return &*it;
        }
        return nullptr;
    }

    std::span<UiElement> elements_;
    std::size_t ascending_end_;  // ids ascend strictly over [0, ascending_end_)
};

}  // namespace

void UiCanvas::updateLayout() noexcept {
    const std::span<UiElement> all(elements);
    ParentLookup lookup(all);
    std::size_t i = 0;
    for (; i < all.size(); ++i) {
        if (!lookup.extendTo(i)) {
            break;
        }
        UiElement& element = all[i];
        Rect parent_rect = viewport;
        if (element.parent_id != 0) {
            bool exact = true;
            const UiElement* parent = lookup.find(element.parent_id, exact);
            if (!exact) {
                break;
            }
            if (parent != nullptr) {
                parent_rect = parent->computed_rect;
            }
        }
        element.computed_rect = element.transform.computeLocalRect(parent_rect);
    }
    // The ids do not ascend: the rest of the pass resolves each parent by a forward scan.
    for (; i < all.size(); ++i) {
        UiElement& element = all[i];
        Rect parent_rect = viewport;
        if (element.parent_id != 0) {
            if (const UiElement* parent = findElement(element.parent_id)) {
                parent_rect = parent->computed_rect;
            }
        }
        element.computed_rect = element.transform.computeLocalRect(parent_rect);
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
