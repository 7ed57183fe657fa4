// A host built without exceptions (-fno-exceptions), and in .ci/hosts also without unwind tables
// (-fno-asynchronous-unwind-tables -fno-unwind-tables). It fills a draw queue and a canvas from a
// small fixed buffer until the allocator gives out, and checks that each reports OutOfMemory with
// its contents as they were, wherever this object comes on the link line.
//
// With ORVO_UI_HOST_GROWS_VECTORS defined it first grows a std::pmr::vector<DrawCommand> and a
// std::pmr::vector<UiElement> of its own, so that this object carries its own copy of the vectors'
// growth code, which the linker may take for the library's as well.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <vector>

#include "orvo_ui_canvas.hpp"
#include "orvo_ui_draw.hpp"

namespace {

int failures = 0;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "no_unwind_host: %s\n", what);
        ++failures;
    }
}

void fillQueue() {
    std::array<std::byte, 1024> buffer{};
    std::pmr::monotonic_buffer_resource resource(buffer.data(), buffer.size(),
                                                 std::pmr::null_memory_resource());
    orvo_ui::DrawQueue queue = orvo_ui::DrawQueue::init(&resource);
    for (std::int32_t order = 0;; ++order) {
        const std::uint64_t length = queue.len();
        const orvo_ui::DrawCommand* const storage = queue.commands.data();
        const std::size_t capacity = queue.commands.capacity();
        const auto pushed = queue.push(
            orvo_ui::DrawCommand::drawLine(orvo_ui::Vec2::zero(), orvo_ui::Vec2::init(1.0, 1.0),
                                           1.0, orvo_ui::Color::white(), order));
        if (!pushed) {
            check(pushed.error() == orvo_ui::Error::OutOfMemory, "push: not OutOfMemory");
            check(queue.len() == length && queue.commands.data() == storage &&
                      queue.commands.capacity() == capacity,
                  "push: the queue changed on failure");
            for (std::uint64_t i = 0; i < queue.len(); ++i) {
                check(queue.commands[i].draw_order == static_cast<std::int32_t>(i),
                      "push: a queued command changed on failure");
            }
            std::printf("queue: OutOfMemory after %llu commands\n",
                        static_cast<unsigned long long>(length));
            return;
        }
    }
}

void fillCanvas() {
    std::array<std::byte, 1024> buffer{};
    std::pmr::monotonic_buffer_resource resource(buffer.data(), buffer.size(),
                                                 std::pmr::null_memory_resource());
    orvo_ui::UiCanvas canvas =
        orvo_ui::UiCanvas::init(&resource, orvo_ui::Rect::init(0.0, 0.0, 640.0, 480.0));
    for (;;) {
        const std::uint64_t size = canvas.size();
        const std::uint64_t next_id = canvas.next_id;
        const auto created = canvas.createChild(0, "element");
        if (!created) {
            check(created.error() == orvo_ui::Error::OutOfMemory, "create: not OutOfMemory");
            check(canvas.size() == size && canvas.next_id == next_id + 1,
                  "create: the canvas changed on failure beyond using up the id");
            for (std::uint64_t i = 0; i < size; ++i) {
                check(canvas.elements[i].id == i + 1, "create: an element changed on failure");
            }
            std::printf("canvas: OutOfMemory after %llu elements\n",
                        static_cast<unsigned long long>(size));
            return;
        }
    }
}

#if defined(ORVO_UI_HOST_GROWS_VECTORS)
std::size_t growOwnVectors() {
    std::pmr::vector<orvo_ui::DrawCommand> commands;
    std::pmr::vector<orvo_ui::UiElement> elements;
    const orvo_ui::DrawCommand command = orvo_ui::DrawCommand::drawLine(
        orvo_ui::Vec2::zero(), orvo_ui::Vec2::init(1.0, 1.0), 1.0, orvo_ui::Color::white(), 0);
    const orvo_ui::UiElement element = orvo_ui::UiElement::init(1, "host");
    for (int i = 0; i < 5; ++i) {
        commands.push_back(command);
        elements.push_back(element);
    }
    return commands.size() + elements.size();
}
#endif

}  // namespace

int main() {
#if defined(ORVO_UI_HOST_GROWS_VECTORS)
    std::printf("host: grew its own vectors to %zu records\n", growOwnVectors());
#endif
    fillQueue();
    fillCanvas();
    if (failures != 0) {
        return 1;
    }
    std::puts("no_unwind_host: every allocation failure came back as OutOfMemory");
    return 0;
}
