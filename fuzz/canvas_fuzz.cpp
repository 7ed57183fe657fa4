// Differential fuzzer of the canvas: element store, layout pass, hit testing and pointer routing.
//
// The input bytes drive creations with any parent (0, earlier, later, the element's own id, a
// missing one), creations whose allocation fails, host writes of every element field (transforms
// with NaN and infinities, flags, ids, parent ids, computed_rect, state), of the viewport and of
// the hovered and pressed ids, layout passes, input events of every kind and lookups. A plain,
// literal model of the canvas rules runs alongside; after every step the ids, every element field
// (rectangles bit for bit, NaN-aware), the states, hovered_id, pressed_id and every result must
// agree, and nothing may be left allocated at the end.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas_reference.hpp"
#include "fuzz_support.hpp"
#include "orvo_ui_canvas.hpp"

namespace {

using namespace orvo_ui;
using fuzz::ByteReader;
using fuzz::sameBits;
using fuzz::sameValue;
using selfcheck::LeakCheckingResource;

// Enough elements for every capacity of the layout pass's parent lookup: its outlier table, its
// buckets, and the batches of its fallback scans.
constexpr std::size_t kMaxElements = 5000;
// Element comparisons that the literal layout passes of one input may make, in all.
constexpr std::uint64_t kLayoutWork = 120'000'000;

// ---------------------------------------------------------------------------------------------
// The model: the canvas rules written out literally, over a plain array of element records.

struct Model {
    // Records in creation order; checkAll compares them slot by slot with canvas.elements, so the
    // model must keep the same order and erase the same slots as the canvas.
    std::vector<UiElement> elements;
    Rect viewport{};
    // The next id to hand out. It starts at 1 because 0 stands for "none" in hovered_id,
    // pressed_id and parent ids.
    std::uint64_t next_id = 1;
    std::uint64_t hovered_id = 0;
    std::uint64_t pressed_id = 0;

    // Every field is set explicitly, including the zero ones, so any canvas default that differs
    // shows up in checkAll. Scale is the only transform field that starts at 1 rather than 0.
    static UiElement newElement(std::uint64_t id, std::string_view name, std::uint64_t parent) {
        UiElement element{};
        element.id = id;
        element.name = name;
        element.transform.anchors = Anchors{0.0, 0.0, 0.0, 0.0};
        element.transform.offsets = Offsets{0.0, 0.0, 0.0, 0.0};
        element.transform.pivot = Pivot{0.0, 0.0};
        element.transform.rotation = 0.0;
        element.transform.scale = Vec2{1.0, 1.0};
        element.transform.scale_to_device = ScaleToDeviceMode::none;
        element.state = ElementState::normal;
        element.visible = true;
        element.enabled = true;
        element.interactable = false;
        element.computed_rect = Rect{0.0, 0.0, 0.0, 0.0};
        element.draw_order = 0;
        element.parent_id = parent;
        element.user_data = 0;
        return element;
    }

    /// The id handed out; `stored` false models an append that ran out of memory.
    std::uint64_t create(std::uint64_t parent, std::string_view name, bool stored) {
        // The id is taken even when nothing is stored. For example, with next_id 5, a creation
        // that runs out of memory still returns 5 and leaves next_id at 6, and the next creation
        // gets 6.
        const std::uint64_t id = next_id;
        next_id = next_id + 1;
        if (stored) {
            elements.push_back(newElement(id, name, parent));
        }
        return id;
    }

    // The parent that createElement gets: 0 while the store is empty, otherwise the literal id 1,
    // whether or not an element with id 1 is still stored.
    std::uint64_t parentForCreateElement() const { return elements.empty() ? 0 : 1; }

    /// Index of the first element with `id`, or -1.
    std::ptrdiff_t find(std::uint64_t id) const {
        // A linear scan that returns the first match. Ids can repeat after host edits, and every
        // later record with the same id is ignored.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].id == id) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }

    // All three flags must be set. The point tests are written as negated comparisons, so a NaN
    // coordinate or a NaN edge fails them. Every edge counts as inside.
    static bool hit(const UiElement& element, Vec2 point) {
        if (!element.visible) {
            return false;
        }
        if (!element.enabled) {
            return false;
        }
        if (!element.interactable) {
            return false;
        }
        if (!(point.x >= element.computed_rect.left)) {
            return false;
        }
        if (!(point.x <= element.computed_rect.right)) {
            return false;
        }
        if (!(point.y >= element.computed_rect.top)) {
            return false;
        }
        return point.y <= element.computed_rect.bottom;
    }

    // The literal pass is quadratic in the element count; step charges its cost against
    // kLayoutWork before calling it.
    void updateLayout() { testing_support::literalUpdateLayout(elements, viewport); }

    // Returns whether the event was handled. Only mouse_move, mouse_down and mouse_up change any
    // state.
    bool handleInput(InputEventType type, Vec2 position) {
        switch (type) {
            case InputEventType::mouse_move: {
                std::uint64_t new_hovered = 0;
                // The scan runs from the last record back to the first, so the latest record wins
                // where boxes overlap. If slots 0 and 2 both contain the point, slot 2's id is
                // hovered.
                for (std::size_t i = elements.size(); i > 0; --i) {
                    UiElement& element = elements[i - 1];
                    if (hit(element, position)) {
                        new_hovered = element.id;
                        // The state becomes hover whatever it was before, pressed included.
                        element.state = ElementState::hover;
                        break;
                    }
                }
                // The previously hovered element falls back to normal only if its first record is
                // still in hover. A pressed element stays pressed, and an id with no record is
                // skipped.
                if (hovered_id != 0 && hovered_id != new_hovered) {
                    const std::ptrdiff_t previous = find(hovered_id);
                    if (previous >= 0 &&
                        elements[static_cast<std::size_t>(previous)].state == ElementState::hover) {
                        elements[static_cast<std::size_t>(previous)].state = ElementState::normal;
                    }
                }
                // With no hit, hovered_id becomes 0 and the event counts as unhandled.
                hovered_id = new_hovered;
                return new_hovered != 0;
            }
            case InputEventType::mouse_down: {
                // Pressing goes by hovered_id, not by the position. A hovered id with no record
                // gives false and leaves pressed_id as it was.
                if (hovered_id == 0) {
                    return false;
                }
                const std::ptrdiff_t found = find(hovered_id);
                if (found < 0) {
                    return false;
                }
                UiElement& element = elements[static_cast<std::size_t>(found)];
                element.state = ElementState::pressed;
                pressed_id = element.id;
                return true;
            }
            case InputEventType::mouse_up: {
                // pressed_id is cleared on both paths. The released element becomes hover if the
                // release point still hits it, otherwise normal. hovered_id is not touched.
                const std::ptrdiff_t found = pressed_id == 0 ? -1 : find(pressed_id);
                if (found < 0) {
                    pressed_id = 0;
                    return false;
                }
                UiElement& element = elements[static_cast<std::size_t>(found)];
                element.state = hit(element, position) ? ElementState::hover : ElementState::normal;
                pressed_id = 0;
                return true;
            }
            // Every other event type, such as the values up to 6 that step casts, changes nothing
            // and reports false.
            default:
                return false;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Comparison

bool sameTransform(const UiTransform2d& a, const UiTransform2d& b) {
    // Each transform double is compared with sameBits, scale as one Vec2, and the device mode by
    // plain equality.
    return sameBits(a.anchors.left, b.anchors.left) && sameBits(a.anchors.top, b.anchors.top) &&
           sameBits(a.anchors.right, b.anchors.right) &&
           sameBits(a.anchors.bottom, b.anchors.bottom) &&
           sameBits(a.offsets.left, b.offsets.left) && sameBits(a.offsets.top, b.offsets.top) &&
           sameBits(a.offsets.right, b.offsets.right) &&
           sameBits(a.offsets.bottom, b.offsets.bottom) && sameBits(a.pivot.x, b.pivot.x) &&
           sameBits(a.pivot.y, b.pivot.y) && sameBits(a.rotation, b.rotation) &&
           sameBits(a.scale, b.scale) && a.scale_to_device == b.scale_to_device;
}

// Compares the whole canvas with the model after each step. The canvas's own size() must also
// match the length of its element vector.
void checkAll(std::size_t step, const UiCanvas& canvas, const Model& model) {
    if (canvas.size() != model.elements.size() || canvas.elements.size() != canvas.size()) {
        fuzz::diverged(step, "size");
    }
    if (canvas.next_id != model.next_id) {
        fuzz::diverged(step, "next_id");
    }
    if (canvas.hovered_id != model.hovered_id) {
        fuzz::diverged(step, "hovered_id");
    }
    if (canvas.pressed_id != model.pressed_id) {
        fuzz::diverged(step, "pressed_id");
    }
    if (!sameBits(canvas.viewport, model.viewport)) {
        fuzz::diverged(step, "viewport");
    }
    // Records are compared slot by slot, so the same records in another order still diverge.
    for (std::size_t i = 0; i < model.elements.size(); ++i) {
        const UiElement& actual = canvas.elements[i];
        const UiElement& expected = model.elements[i];
        if (actual.id != expected.id) {
            fuzz::diverged(step, "element id");
        }
        // Names are compared by pointer and length, so the canvas must hold the very view it was
        // given, not a copy of the text.
        if (actual.name.data() != expected.name.data() ||
            actual.name.size() != expected.name.size()) {
            fuzz::diverged(step, "element name");
        }
        if (!sameTransform(actual.transform, expected.transform)) {
            fuzz::diverged(step, "element transform");
        }
        if (actual.state != expected.state) {
            fuzz::diverged(step, "element state");
        }
        if (actual.visible != expected.visible || actual.enabled != expected.enabled ||
            actual.interactable != expected.interactable) {
            fuzz::diverged(step, "element flags");
        }
        // computed_rect is compared by value with sameValue, not bit for bit like the transform
        // fields.
        if (!sameValue(actual.computed_rect, expected.computed_rect)) {
            fuzz::diverged(step, "computed_rect");
        }
        if (actual.draw_order != expected.draw_order || actual.parent_id != expected.parent_id ||
            actual.user_data != expected.user_data) {
            fuzz::diverged(step, "draw_order, parent_id or user_data");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading operations

/// An id of any kind: 0, a stored element's, the next one (a new element's own), a later one, a
/// missing large one, or anything.
std::uint64_t readId(ByteReader& in, const Model& model) {
    // Three selector values in eight pick a stored id. For example, with next_id 10, case 5 and a
    // byte of 6 give 10 + 1 + 2 = 13, and case 6 with a byte of 7 gives 10 − 1 − 3 = 6.
    const std::uint8_t selector = in.u8();
    switch (selector % 8) {
        case 0:
            return 0;
        case 1:
        case 2:
        case 3:
            if (!model.elements.empty()) {
                return model.elements[in.u8() % model.elements.size()].id;
            }
            return 1;
        case 4:
            return model.next_id;
        case 5:
            return model.next_id + 1 + in.u8() % 4;
        case 6:
            return model.next_id - 1 - in.u8() % 4;  // earlier ids, gaps among them
        default:
            return in.interestingId();
    }
}

// Each coordinate is read in its own statement, so the bytes go to left, top, right and bottom in
// that fixed order. Argument evaluation order would not guarantee this.
Rect readRect(ByteReader& in) {
    Rect rect{};
    rect.left = in.interestingDouble();
    rect.top = in.interestingDouble();
    rect.right = in.interestingDouble();
    rect.bottom = in.interestingDouble();
    return rect;
}

// x is read before y, for the same reason as in readRect.
Vec2 readPoint(ByteReader& in) {
    const double x = in.interestingDouble();
    const double y = in.interestingDouble();
    return Vec2{x, y};
}

// Maps a byte onto one of the 13 transform doubles by modulo. Step sends only bytes whose
// remainder modulo 14 is not 13; for example, 14 selects anchors.top.
double* transformField(UiTransform2d& transform, std::uint8_t which) {
    double* const fields[] = {
        &transform.anchors.left,   &transform.anchors.top,    &transform.anchors.right,
        &transform.anchors.bottom, &transform.offsets.left,   &transform.offsets.top,
        &transform.offsets.right,  &transform.offsets.bottom, &transform.pivot.x,
        &transform.pivot.y,        &transform.rotation,       &transform.scale.x,
        &transform.scale.y,
    };
    return fields[which % std::size(fields)];
}

// resource is declared before canvas, so it is built first and destroyed last, and the canvas
// allocates from it for its whole life.
struct Subject {
    LeakCheckingResource resource;
    UiCanvas canvas;
    Model model;
    std::uint64_t layout_work = 0;

    explicit Subject(Rect viewport) : canvas(UiCanvas::init(&resource, viewport)) {
        model.viewport = viewport;
    }
};

// At kMaxElements the creation is skipped without reading any bytes. For createChild the parent is
// read first, then the name.
void create(std::size_t step, ByteReader& in, Subject& s, bool child, bool fail) {
    if (s.model.elements.size() >= kMaxElements) {
        return;
    }
    const std::uint64_t parent = child ? readId(in, s.model) : s.model.parentForCreateElement();
    const std::string_view name = in.text(8);
    // The count is taken before the failure is armed, so nextAllocationFailed can tell whether
    // this creation actually requested storage.
    const std::uint64_t requests_before = s.resource.allocationCount();
    if (fail) {
        fuzz::failNextAllocation(s.resource);
    }
    const std::expected<std::uint64_t, Error> result =
        child ? s.canvas.createChild(parent, name) : s.canvas.createElement(name);
    // An armed failure counts only if an allocation was attempted. A creation that fits in the
    // existing capacity succeeds, and the model stores it as usual.
    const bool ran_out = fail && fuzz::nextAllocationFailed(s.resource, requests_before);
    const std::uint64_t id = s.model.create(parent, name, !ran_out);
    if (ran_out) {
        // On a failed allocation the model has still used up the id but stored no record, matching
        // the canvas.
        if (result.has_value() || result.error() != Error::OutOfMemory) {
            fuzz::diverged(step, "a failed allocation must give OutOfMemory");
        }
    } else if (!result.has_value() || *result != id) {
        fuzz::diverged(step, "creation result");
    }
}

/// A small deterministic generator for the bulk operations, seeded from the input.
struct SplitMix {
    std::uint64_t state;
    // The standard splitmix64 step: add the golden-ratio constant, then two xor-shift-multiply
    // rounds and a final xor-shift.
    std::uint64_t next() noexcept {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // n must be nonzero; the modulo biases slightly toward small values.
    std::size_t below(std::size_t n) noexcept { return static_cast<std::size_t>(next() % n); }
};

/// Many creations at once, as a UI builds a screen: each parent an earlier element's id (any,
/// one of the first few, or the newest), 0, or a later or missing one.
constexpr std::string_view grown_name = "grown";

// The seed comes from two bytes and the count from one: a byte of 3 asks for 64 + 48 = 112
// creations, and the most is 64 + 255 × 16 = 4144. Divergence here is reported as step 0.
void grow(ByteReader& in, Subject& s) {
    SplitMix random{in.u8() + (std::uint64_t{in.u8()} << 8)};
    const std::size_t wanted = 64 + (std::size_t{in.u8()} << 4);
    const std::uint8_t shape = in.u8();
    for (std::size_t k = 0; k < wanted && s.model.elements.size() < kMaxElements; ++k) {
        const std::vector<UiElement>& elements = s.model.elements;
        std::uint64_t parent = 0;
        if (!elements.empty()) {
            const std::size_t n = elements.size();
            // Adding a draw in 0..7 to shape and reducing modulo 6 makes cases 0 and 1 come up
            // most often.
            switch ((shape + random.below(8)) % 6) {
                case 0:
                case 1:
                    parent = elements[random.below(n)].id;
                    break;
                case 2:
                    parent = elements[random.below(std::min<std::size_t>(n, 16))].id;
                    break;
                case 3:
                    parent = elements[n - 1 - random.below(std::min<std::size_t>(n, 4))].id;
                    break;
                case 4:
                    // next_id is still the new element's own id here, so the parent is the element
                    // itself or one of the next two ids.
                    parent = s.model.next_id + random.below(3);  // itself or later
                    break;
                default:
                    break;  // top level
            }
        }
        // The model takes the id first, so the canvas's answer can be checked against it.
        const std::uint64_t id = s.model.create(parent, grown_name, true);
        const std::expected<std::uint64_t, Error> created =
            s.canvas.createChild(parent, grown_name);
        if (!created.has_value() || *created != id) {
            fuzz::diverged(0, "creation result");
        }
    }
}

/// An edit of many ids at once, as hosts make them: records erased, ids retired to 0, ids
/// copied from other records, ids moved above the rest, reversed or shuffled, next_id moved far.
void editMany(ByteReader& in, Subject& s) {
    // Both stores are edited directly and identically, bypassing the canvas's own functions.
    std::vector<UiElement>& model = s.model.elements;
    std::pmr::vector<UiElement>& canvas = s.canvas.elements;
    if (model.empty()) {
        return;
    }
    SplitMix random{in.u8() + (std::uint64_t{in.u8()} << 8)};
    const std::size_t n = model.size();
    // Ranges from 2 to 65.
    const std::size_t every = 2 + in.u8() % 64;
    // from lies in [0, n) and length in [1, n − from], so from + length never passes n.
    const std::size_t from = random.below(n);
    const std::size_t length = 1 + random.below(n - from);
    const auto both = [&](std::size_t i, std::uint64_t id) { model[i].id = canvas[i].id = id; };
    switch (in.u8() % 8) {
        case 0: {  // erase every `every`-th record, or at random
            const bool at_random = in.flag();
            std::size_t i = 0;
            // i counts calls to the predicate, one per record in order. Resetting i and restoring
            // the generator before the second erase_if makes it pick exactly the slots the first
            // one did.
            const auto erase = [&](const UiElement&) {
                const std::size_t at = i++;
                // Without randomness, with every = 4 the records at slots 2, 6, 10 and so on are
                // erased.
                return at_random ? random.below(every) == 0 : at % every == every / 2;
            };
            const SplitMix replay = random;
            std::erase_if(model, erase);
            i = 0;
            random = replay;
            std::erase_if(canvas, erase);
            break;
        }
        case 1:  // retire a run of ids
            for (std::size_t i = from; i < from + length; ++i) {
                both(i, 0);
            }
            break;
        case 2: {  // retire every `every`-th id, or at random
            const bool at_random = in.flag();
            // The fixed pattern always retires slot 0, since 0 % every is 0.
            for (std::size_t i = 0; i < n; ++i) {
                if (at_random ? random.below(every) == 0 : i % every == 0) {
                    both(i, 0);
                }
            }
            break;
        }
        case 3:  // copy ids from other records
            for (std::size_t k = 0; k < length; ++k) {
                // Copying ids creates duplicates. find and findElement then see only the first
                // copy.
                both(random.below(n), model[random.below(n)].id);
            }
            break;
        case 4:  // move ids above the rest
            for (std::size_t k = 0; k < length; ++k) {
                // These ids lie above next_id, so later creations can hand out an id that is
                // already in the store.
                both(random.below(n), s.model.next_id + random.below(1u << 20));
            }
            break;
        case 5:  // reverse a range of ids
            for (std::size_t i = from, j = from + length - 1; i < j; ++i, --j) {
                const std::uint64_t id = model[i].id;
                both(i, model[j].id);
                both(j, id);
            }
            break;
        case 6:  // shuffle a range of ids
            // A Fisher–Yates shuffle confined to [from, from + length).
            for (std::size_t i = from + length - 1; i > from; --i) {
                const std::size_t j = from + random.below(i - from + 1);
                const std::uint64_t id = model[i].id;
                both(i, model[j].id);
                both(j, id);
            }
            break;
        default: {  // ids used up far ahead: later ids lie far above the rest
            // Short of the largest id, at which a creation aborts.
            constexpr std::uint64_t ceiling =
                std::numeric_limits<std::uint64_t>::max() - (1u << 20);
            // The draw is shifted right by 0 to 63 bits, and min caps the move at ceiling. For
            // example, with next_id at ceiling − 5 and a large jump, next_id becomes exactly
            // ceiling.
            const std::uint64_t jump = random.next() >> (in.u8() % 64);
            if (s.model.next_id < ceiling) {
                s.canvas.next_id = s.model.next_id =
                    s.model.next_id + std::min(jump, ceiling - s.model.next_id);
            }
            break;
        }
    }
}

void step(std::size_t index, ByteReader& in, Subject& s) {
    UiCanvas& canvas = s.canvas;
    Model& model = s.model;
    // Operations 5 to 9 and 11 write one element. With an empty store they return before the slot
    // byte is read.
    const std::uint8_t op = in.u8() % 18;
    // The operations that write one element pick it by its slot.
    const bool needs_element = op >= 5 && op <= 11 && op != 10;
    if (needs_element && model.elements.empty()) {
        return;
    }
    const std::size_t slot = needs_element ? in.u8() % model.elements.size() : 0;
    switch (op) {
        case 0:
            create(index, in, s, false, false);
            break;
        case 1:
            create(index, in, s, true, false);
            break;
        case 2:
            create(index, in, s, in.flag(), true);
            break;
        case 3: {
            // The literal pass is quadratic: each input gets a budget of its comparisons.
            const std::uint64_t work = std::uint64_t{model.elements.size()} * model.elements.size();
            if (s.layout_work + work > kLayoutWork) {
                break;
            }
            s.layout_work += work;
            canvas.updateLayout();
            model.updateLayout();
            break;
        }
        case 4: {
            // button, key and delta reach only the canvas. The model sees just the type and
            // position, so the canvas result must not depend on the other fields.
            const auto type = static_cast<InputEventType>(in.u8() % 7);
            InputEvent event{.event_type = type, .position = readPoint(in)};
            event.button = in.u8();
            event.key = in.u8();
            event.delta = in.interestingDouble();
            const bool result = canvas.handleInput(event);
            if (result != model.handleInput(type, event.position)) {
                fuzz::diverged(index, "handleInput result");
            }
            break;
        }
        case 5: {  // one transform field, or the device mode
            const std::uint8_t which = in.u8();
            // One byte value in 14 selects the device mode; every other value selects a double
            // field.
            if (which % 14 == 13) {
                const auto mode = static_cast<ScaleToDeviceMode>(in.u8() % 7);
                canvas.elements[slot].transform.scale_to_device = mode;
                model.elements[slot].transform.scale_to_device = mode;
            } else {
                const double value = in.interestingDouble();
                *transformField(canvas.elements[slot].transform, which) = value;
                *transformField(model.elements[slot].transform, which) = value;
            }
            break;
        }
        case 6: {
            const std::uint8_t which = in.u8() % 3;
            const bool value = in.flag();
            UiElement& a = canvas.elements[slot];
            UiElement& b = model.elements[slot];
            (which == 0 ? a.visible : which == 1 ? a.enabled : a.interactable) = value;
            (which == 0 ? b.visible : which == 1 ? b.enabled : b.interactable) = value;
            break;
        }
        case 7:
            // The written id may be 0, a duplicate, this element's own id or an absent one.
            canvas.elements[slot].id = model.elements[slot].id = readId(in, model);
            break;
        case 8:
            canvas.elements[slot].parent_id = model.elements[slot].parent_id = readId(in, model);
            break;
        case 9:
            // Layout may overwrite this later; until then hit tests use the value written here.
            canvas.elements[slot].computed_rect = model.elements[slot].computed_rect = readRect(in);
            break;
        case 10:
            canvas.viewport = model.viewport = readRect(in);
            break;
        case 11: {  // a box that the pointer can find: anchors, offsets and interactable
            UiTransform2d& a = canvas.elements[slot].transform;
            UiTransform2d& b = model.elements[slot].transform;
            // A braced list evaluates its elements left to right, so the four bytes go to left,
            // top, right and bottom in order.
            a.anchors = b.anchors = Anchors{in.interestingDouble(), in.interestingDouble(),
                                            in.interestingDouble(), in.interestingDouble()};
            a.offsets = b.offsets = Offsets{in.interestingDouble(), in.interestingDouble(),
                                            in.interestingDouble(), in.interestingDouble()};
            canvas.elements[slot].interactable = model.elements[slot].interactable = true;
            const auto state = static_cast<ElementState>(in.u8() % 5);
            canvas.elements[slot].state = model.elements[slot].state = state;
            const std::int32_t draw_order = in.i32();
            canvas.elements[slot].draw_order = model.elements[slot].draw_order = draw_order;
            const std::uint64_t user_data = in.u8();
            canvas.elements[slot].user_data = model.elements[slot].user_data = user_data;
            break;
        }
        case 12: {  // lookups
            const std::uint64_t id = readId(in, model);
            // Both overloads must return the canvas record in the slot the model's first match
            // names, or null when there is none.
            const std::ptrdiff_t expected = model.find(id);
            const UiElement* found = canvas.findElement(id);
            const UiElement* found_const = std::as_const(canvas).findElement(id);
            const UiElement* wanted = expected < 0 ? nullptr : canvas.elements.data() + expected;
            if (found != wanted || found_const != wanted) {
                fuzz::diverged(index, "findElement");
            }
            if (!model.elements.empty()) {
                const std::size_t which = in.u8() % model.elements.size();
                const Vec2 point = readPoint(in);
                // A random slot's hitTest must agree with the model's hit, NaN coordinates
                // included.
                if (canvas.elements[which].hitTest(point) !=
                    Model::hit(model.elements[which], point)) {
                    fuzz::diverged(index, "hitTest");
                }
            }
            break;
        }
        case 13:
            if (in.flag()) {
                canvas.hovered_id = model.hovered_id = readId(in, model);
            } else {
                canvas.pressed_id = model.pressed_id = readId(in, model);
            }
            break;
        case 14:  // ids used up, as by failed creations
            // Advances next_id by 1 to 4, so the skipped ids are never handed out.
            canvas.next_id = model.next_id = model.next_id + 1 + in.u8() % 4;
            break;
        case 16:
            grow(in, s);
            break;
        case 17:
            editMany(in, s);
            break;
        case 15: {  // the canvas moved away and back
            // A move-construction followed by a move-assignment back. The checkAll that follows
            // requires all state to survive both moves.
            UiCanvas moved = std::move(canvas);
            canvas = std::move(moved);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    // A leading flag picks a viewport from the input, otherwise 800 by 600.
    const Rect viewport = in.flag() ? readRect(in) : Rect{0.0, 0.0, 800.0, 600.0};
    {
        // The inner scope ends Subject, and with it the leak-checking resource, before the
        // function returns.
        Subject subject(viewport);
        // Step 0 checks the freshly built canvas against the model's defaults before any operation
        // runs.
        checkAll(0, subject.canvas, subject.model);
        for (std::size_t index = 1; !in.empty(); ++index) {
            step(index, in, subject);
            checkAll(index, subject.canvas, subject.model);
        }
        // deinit must release every block by itself; liveBlocks is checked before Subject's
        // destructor runs.
        subject.canvas.deinit();
        if (subject.resource.liveBlocks() != 0) {
            fuzz::diverged(0, "deinit left storage allocated");
        }
    }
    return 0;
}
