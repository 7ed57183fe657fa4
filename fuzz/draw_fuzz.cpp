// Differential fuzzer of the draw queue and pixel snapping.
//
// The input bytes drive pushes (single commands from either constructor or filled field by field,
// and bulk pushes of up to a few thousand commands, or of about each of the sort's capacities,
// with constant, ascending, descending (strictly or in runs of ties), sawtooth or random draw
// orders, INT32_MIN and INT32_MAX among them), pushes whose allocation fails,
// sorts, clears, host writes of queued draw orders and moves of the queue. A copy of the queue is
// kept in a plain vector and sorted with std::stable_sort; after every step both must hold the
// same records field by field, bit for bit, in the same order. Every record carries a serial
// number, so a lost, duplicated or unstably ordered record shows. Also checked: the constructors'
// field tables, that a failed push leaves the queue exactly as it was (storage included), that
// clear keeps the storage, that sort allocates nothing at all (through the allocator or
// otherwise), and roundToPixel against its three steps (multiply, std::round, divide).
#include "std_stable_sort.hpp"  // first: it reads <algorithm> with a libstdc++ warning off

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fuzz_support.hpp"
#include "orvo_ui_draw.hpp"
#include "orvo_ui_draw_sort.hpp"
#include "same_command.hpp"

namespace {

using namespace orvo_ui;
using fuzz::ByteReader;
using fuzz::sameBits;
using fuzz::sameValue;
using selfcheck::LeakCheckingResource;

// Long enough for merges beyond the sort's plan, which it splits by rotation first.
constexpr std::size_t kMaxCommands = 2 * detail::sort_plan_capacity + 64;
/// Records pushed, sorted or compared that one input may cost; the rest of the input is ignored.
constexpr std::size_t kWorkBudget = 3 * kMaxCommands;

// Every heap allocation of the process is counted while `g_counting` is set, so that a sort that
// reaches for a temporary buffer is caught whichever allocator it uses.
bool g_counting = false;
std::size_t g_heap_allocations = 0;

void countAllocation(const volatile void* /*block*/, std::size_t /*size*/) {
    if (g_counting) {
        ++g_heap_allocations;
    }
}
void ignoreFree(const volatile void* /*block*/) {}

// ---------------------------------------------------------------------------------------------
// Comparison

bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    return testing_support::sameCommand(a, b, [](auto x, auto y) { return sameBits(x, y); });
}

/// Compares the length and every record, or only the last one when `all` is false (after steps
/// that can only have appended in place).
void check(std::size_t step, const DrawQueue& queue, const std::vector<DrawCommand>& model,
           bool all) {
    if (queue.len() != model.size() || queue.commands.size() != model.size()) {
        fuzz::diverged(step, "len");
    }
    for (std::size_t i = all ? 0 : model.size() - std::min<std::size_t>(model.size(), 1);
         i < model.size(); ++i) {
        if (!sameCommand(queue.commands[i], model[i])) {
            fuzz::diverged(step, "queued command (record, order or stability)");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The constructors' field tables

constexpr Rect kClip{-1e10, -1e10, 1e10, 1e10};

DrawCommand modelQuad(Vec2 pos, Vec2 sz, Color clr, std::uint32_t tex_id, Vec2 uv_min, Vec2 uv_max,
                      std::int32_t order, BlendMode blend) {
    DrawCommand command{};
    command.primitive_type = DrawPrimitiveType::quad;
    command.draw_order = order;
    command.blend_mode = blend;
    command.clip_rect = kClip;
    command.position = pos;
    command.size = sz;
    command.color = clr;
    command.texture_id = tex_id;
    command.uv_min = uv_min;
    command.uv_max = uv_max;
    command.line_start = Vec2{0.0, 0.0};
    command.line_end = Vec2{0.0, 0.0};
    command.line_width = 1.0;
    command.text_ptr = nullptr;
    command.text_len = 0;
    command.font_size = 16.0;
    command.slice_left = 0.0;
    command.slice_top = 0.0;
    command.slice_right = 0.0;
    command.slice_bottom = 0.0;
    return command;
}

DrawCommand modelLine(Vec2 start, Vec2 end, double width, Color clr, std::int32_t order) {
    DrawCommand command{};
    command.primitive_type = DrawPrimitiveType::line;
    command.draw_order = order;
    command.blend_mode = BlendMode::alpha;
    command.clip_rect = kClip;
    command.position = start;
    command.size = Vec2{0.0, 0.0};
    command.color = clr;
    command.texture_id = 0;
    command.uv_min = Vec2{0.0, 0.0};
    command.uv_max = Vec2{1.0, 1.0};
    command.line_start = start;
    command.line_end = end;
    command.line_width = width;
    command.text_ptr = nullptr;
    command.text_len = 0;
    command.font_size = 16.0;
    command.slice_left = 0.0;
    command.slice_top = 0.0;
    command.slice_right = 0.0;
    command.slice_bottom = 0.0;
    return command;
}

// ---------------------------------------------------------------------------------------------
// Reading operations

std::int32_t readOrder(ByteReader& in) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::uint8_t selector = in.u8();
    switch (selector % 8) {
        case 0:
            return kMin;
        case 1:
            return kMax;
        case 2:
            return kMin + 1;
        case 3:
            return kMax - 1;
        case 4:
            return in.i32();
        default:
            return static_cast<std::int32_t>(selector / 8) - 16;  // many equal small keys
    }
}

Vec2 readVec2(ByteReader& in) {
    const double x = in.interestingDouble();
    const double y = in.interestingDouble();
    return Vec2{x, y};
}

Color readColor(ByteReader& in) {
    Color color{};
    color.r = in.interestingFloat();
    color.g = in.interestingFloat();
    color.b = in.interestingFloat();
    color.a = in.interestingFloat();
    return color;
}

/// One command, from a constructor (checked against its table) or filled field by field.
DrawCommand readCommand(std::size_t step, ByteReader& in, std::uint32_t serial) {
    switch (in.u8() % 3) {
        case 0: {
            const Vec2 pos = readVec2(in);
            const Vec2 sz = readVec2(in);
            const Color clr = readColor(in);
            const Vec2 uv_min = readVec2(in);
            const Vec2 uv_max = readVec2(in);
            const std::int32_t order = readOrder(in);
            const auto blend = static_cast<BlendMode>(in.u8() % 4);
            const DrawCommand command =
                DrawCommand::drawQuad(pos, sz, clr, serial, uv_min, uv_max, order, blend);
            if (!sameCommand(command,
                             modelQuad(pos, sz, clr, serial, uv_min, uv_max, order, blend))) {
                fuzz::diverged(step, "drawQuad");
            }
            return command;
        }
        case 1: {
            const Vec2 start = readVec2(in);
            const Vec2 end = readVec2(in);
            const double width = in.interestingDouble();
            const Color clr = readColor(in);
            const std::int32_t order = readOrder(in);
            const DrawCommand command = DrawCommand::drawLine(start, end, width, clr, order);
            if (!sameCommand(command, modelLine(start, end, width, clr, order))) {
                fuzz::diverged(step, "drawLine");
            }
            DrawCommand numbered = command;
            numbered.text_len = serial;  // lines all have texture 0: the serial goes here
            return numbered;
        }
        default: {
            DrawCommand command{};
            command.primitive_type = static_cast<DrawPrimitiveType>(in.u8() % 5);
            command.draw_order = readOrder(in);
            command.blend_mode = static_cast<BlendMode>(in.u8() % 4);
            command.clip_rect = Rect{in.interestingDouble(), in.interestingDouble(),
                                     in.interestingDouble(), in.interestingDouble()};
            command.position = readVec2(in);
            command.size = readVec2(in);
            command.color = readColor(in);
            command.texture_id = serial;
            command.uv_min = readVec2(in);
            command.uv_max = readVec2(in);
            command.line_start = readVec2(in);
            command.line_end = readVec2(in);
            command.line_width = in.interestingDouble();
            command.text_ptr = in.text(8).data();
            command.text_len = serial;
            command.font_size = in.interestingDouble();
            command.slice_left = in.interestingDouble();
            command.slice_top = in.interestingDouble();
            command.slice_right = in.interestingDouble();
            command.slice_bottom = in.interestingDouble();
            return command;
        }
    }
}

/// A small deterministic generator for the keys of bulk pushes.
struct KeyGenerator {
    std::uint64_t state;

    std::uint32_t next() noexcept {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

struct Subject {
    LeakCheckingResource resource;
    DrawQueue queue;
    std::vector<DrawCommand>& model;
    std::uint32_t serial = 0;
    bool check_all = true;  ///< the step may have changed more than the last record
    std::size_t work = 0;   ///< spent of kWorkBudget

    explicit Subject(std::vector<DrawCommand>& model_storage)
        : queue(DrawQueue::init(&resource)), model(model_storage) {
        model.clear();
    }
};

void push(std::size_t step, Subject& s, const DrawCommand& command, bool fail) {
    const DrawCommand* const data_before = s.queue.commands.data();
    const std::size_t capacity_before = s.queue.commands.capacity();
    const std::uint64_t requests_before = s.resource.allocationCount();
    if (fail) {
        fuzz::failNextAllocation(s.resource);
    }
    s.work += 1;
    const std::expected<void, Error> result = s.queue.push(command);
    const bool ran_out = fail && fuzz::nextAllocationFailed(s.resource, requests_before);
    if (ran_out) {
        if (result.has_value() || result.error() != Error::OutOfMemory) {
            fuzz::diverged(step, "a failed allocation must give OutOfMemory");
        }
        if (s.queue.commands.data() != data_before ||
            s.queue.commands.capacity() != capacity_before) {
            fuzz::diverged(step, "a failed push changed the storage");
        }
        s.check_all = true;
        return;
    }
    if (s.queue.commands.capacity() != capacity_before) {
        s.check_all = true;  // the records moved to new storage
    }
    if (!result.has_value()) {
        fuzz::diverged(step, "push failed without a failed allocation");
    }
    if (s.model.size() < capacity_before && s.resource.allocationCount() != requests_before) {
        fuzz::diverged(step, "a push within the capacity allocated");
    }
    s.model.push_back(command);
}

void bulkPush(std::size_t step, ByteReader& in, Subject& s) {
    const bool huge = in.u8() >= 240;
    const std::size_t wide = std::size_t{in.u8()} | std::size_t{in.u8()} << 8;
    // A huge push lands within 32 commands of one of the sort's capacities, or of twice one.
    const std::size_t capacities[] = {detail::sort_block_len, 2 * detail::sort_block_len,
                                      detail::sort_plan_capacity / 2, detail::sort_plan_capacity,
                                      2 * detail::sort_plan_capacity};
    const std::size_t wanted =
        huge ? capacities[(wide >> 6) % std::size(capacities)] + wide % 64 - 32 : wide % 1200 + 1;
    const std::size_t count = std::min(wanted, kMaxCommands - s.model.size());
    const std::uint8_t pattern = in.u8() % 7;
    const std::int32_t base = readOrder(in);
    const std::uint32_t range = in.u8() % 16 + 1;
    KeyGenerator keys{in.u64()};
    DrawCommand command =
        DrawCommand::drawLine(Vec2{0.0, 0.0}, Vec2{1.0, 1.0}, 1.0, Color::white(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t order = base;
        switch (pattern) {
            case 0:  // every key equal
                break;
            case 1:  // ascending, wrapping around at the end of the range
                order = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                                  static_cast<std::uint32_t>(i));
                break;
            case 2:  // descending
                order = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) -
                                                  static_cast<std::uint32_t>(i));
                break;
            case 3:  // a sawtooth of equal keys
                order = static_cast<std::int32_t>(i % range);
                break;
            case 6:  // descending in runs of equal keys
                order = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) -
                                                  static_cast<std::uint32_t>(i / range));
                break;
            case 4:  // random within a small range: many equal keys
                order = static_cast<std::int32_t>(keys.next() % range) - 8;
                break;
            default: {  // random over the whole range, extremes among them
                const std::uint32_t value = keys.next();
                order = value % 7 == 0   ? std::numeric_limits<std::int32_t>::min()
                        : value % 7 == 1 ? std::numeric_limits<std::int32_t>::max()
                                         : static_cast<std::int32_t>(value * 2654435761u);
                break;
            }
        }
        command.draw_order = order;
        command.text_len = s.serial++;
        push(step, s, command, false);
    }
}

void step(std::size_t index, ByteReader& in, Subject& s) {
    const std::uint8_t op = in.u8() % 10;
    s.check_all = op == 2 || op == 3 || op == 4 || op == 9;
    switch (op) {
        case 0:
        case 1:
            if (s.model.size() < kMaxCommands) {
                const DrawCommand command = readCommand(index, in, s.serial++);
                push(index, s, command, false);
            }
            break;
        case 2:
            if (s.model.size() < kMaxCommands) {
                bulkPush(index, in, s);
            }
            break;
        case 3: {
            const std::uint64_t allocations_before = s.resource.allocationCount();
            const DrawCommand* const data_before = s.queue.commands.data();
            s.work += 2 * s.model.size();
            g_heap_allocations = 0;
            g_counting = true;
            s.queue.sort();
            g_counting = false;
            if (g_heap_allocations != 0 || s.resource.allocationCount() != allocations_before ||
                s.queue.commands.data() != data_before) {
                fuzz::diverged(index, "sort allocated or moved the storage");
            }
            std::stable_sort(s.model.begin(), s.model.end(),
                             [](const DrawCommand& a, const DrawCommand& b) {
                                 return DrawQueue::SortContext::lessThan({}, a, b);
                             });
            break;
        }
        case 4: {
            const DrawCommand* const data_before = s.queue.commands.data();
            const std::size_t capacity_before = s.queue.commands.capacity();
            s.queue.clear();
            s.model.clear();
            if (s.queue.commands.data() != data_before ||
                s.queue.commands.capacity() != capacity_before) {
                fuzz::diverged(index, "clear did not keep the storage");
            }
            break;
        }
        case 5:
            if (s.model.size() < kMaxCommands) {
                const DrawCommand command = readCommand(index, in, s.serial++);
                push(index, s, command, true);
            }
            break;
        case 6: {
            const double coord = in.interestingDouble();
            const double scale = in.interestingDouble();
            const double p = coord * scale;
            const double r = std::round(p);
            const double expected = r / scale;
            if (!sameValue(roundToPixel(coord, scale), expected)) {
                fuzz::diverged(index, "roundToPixel");
            }
            break;
        }
        case 7: {  // the comparison itself, over the whole range
            const std::int32_t a = readOrder(in);
            const std::int32_t b = readOrder(in);
            DrawCommand x{};
            DrawCommand y{};
            x.draw_order = a;
            y.draw_order = b;
            if (DrawQueue::SortContext::lessThan({}, x, y) != (a < b)) {
                fuzz::diverged(index, "lessThan");
            }
            break;
        }
        case 8:  // the host rewrites one queued draw order
            if (!s.model.empty()) {
                const std::size_t slot =
                    (std::size_t{in.u8()} | std::size_t{in.u8()} << 8) % s.model.size();
                const std::int32_t order = readOrder(in);
                s.queue.commands[slot].draw_order = order;
                s.model[slot].draw_order = order;
            }
            break;
        default: {  // the queue moved away and back
            DrawQueue moved = std::move(s.queue);
            s.queue = std::move(moved);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The model's storage is kept from one input to the next: growing a fresh copy of a few
    // thousand records for every input would cost more than the input itself.
    static std::vector<DrawCommand> model_storage = [] {
        std::vector<DrawCommand> storage;
        storage.reserve(kMaxCommands);
        return storage;
    }();
    ByteReader in(data, size);
    {
        Subject subject(model_storage);
        for (std::size_t index = 1; !in.empty() && subject.work < kWorkBudget; ++index) {
            step(index, in, subject);
            check(index, subject.queue, subject.model, subject.check_all);
            if (subject.check_all) {
                subject.work += subject.model.size();
            }
        }
        subject.queue.deinit();
        if (subject.resource.liveBlocks() != 0) {
            fuzz::diverged(0, "deinit left storage allocated");
        }
    }
    return 0;
}
