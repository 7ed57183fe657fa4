// Measures the stack a call takes: the call runs on a thread of its own whose stack was painted
// with a pattern beforehand, and the deepest byte it overwrote tells how far down it reached.
// POSIX threads and GCC or Clang (for __builtin_dwarf_cfa).
#pragma once

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace orvo_ui::testing_support {

namespace painted_stack_detail {

inline constexpr unsigned char paint = 0xa5;

struct Job {
    void (*invoke)(Job& job) noexcept;
    void* work;
    const unsigned char* low;   ///< the painted stack's lowest byte
    const unsigned char* high;  ///< one past its highest
    std::uintptr_t boundary;    ///< the stack pointer of the frame that calls `invoke`
    std::uintptr_t reached;     ///< the deepest overwritten byte
};

template <typename Work>
[[gnu::noinline]] void invoke(Job& job) noexcept {
    // The canonical frame address: the caller's stack pointer just before its call instruction.
    job.boundary = reinterpret_cast<std::uintptr_t>(__builtin_dwarf_cfa());
    (*static_cast<std::remove_reference_t<Work>*>(job.work))();
}

inline void* threadMain(void* raw) noexcept {
    Job& job = *static_cast<Job*>(raw);
    job.invoke(job);
    // Scanned here, in this frame, before the thread's exit runs functions below it.
    const unsigned char* deepest = job.low;
    while (deepest != job.high && *deepest == paint) {
        ++deepest;
    }
    job.reached = reinterpret_cast<std::uintptr_t>(deepest);
    return nullptr;
}

[[noreturn]] inline void fail(int code, const char* what) {
    throw std::system_error(code, std::generic_category(), what);
}

/// Anonymous memory of a guard page below `bytes` of stack; unmapped on destruction.
class StackMapping {
  public:
    explicit StackMapping(std::size_t bytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        stack_bytes_ = (bytes + page - 1) / page * page;
        mapped_bytes_ = stack_bytes_ + page;
        void* const mapped = mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            fail(errno, "mmap of a painted stack");
        }
        mapped_ = static_cast<unsigned char*>(mapped);
        // An overflow faults on the guard page rather than overwriting other memory.
        if (mprotect(mapped_, page, PROT_NONE) != 0) {
            const int code = errno;
            munmap(mapped_, mapped_bytes_);
            fail(code, "mprotect of a painted stack's guard page");
        }
        stack_ = mapped_ + page;
    }
    StackMapping(const StackMapping&) = delete;
    StackMapping& operator=(const StackMapping&) = delete;
    ~StackMapping() { munmap(mapped_, mapped_bytes_); }

    unsigned char* low() const noexcept { return stack_; }
    std::size_t bytes() const noexcept { return stack_bytes_; }

  private:
    unsigned char* mapped_ = nullptr;
    unsigned char* stack_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    std::size_t stack_bytes_ = 0;
};

}  // namespace painted_stack_detail

/// Runs `work()` on a new thread with `stack_bytes` of stack (rounded up to whole pages, a guard
/// page below) that was painted with a pattern beforehand, waits for it, and returns how many
/// bytes of that stack the call took: from the stack pointer of the frame that calls `work` down
/// to the deepest overwritten byte. That counts `work`'s own frame and a thunk's few bytes besides
/// whatever `work` calls, so it errs high, never low; bytes a frame reserves but never writes do
/// not count. `work` must not throw. The thread's own bookkeeping (thread control block, static
/// TLS) lives at the top of the stack, so `stack_bytes` must leave room for it. Throws
/// std::system_error when the stack or the thread cannot be made.
template <typename Work>
std::size_t runOnPaintedStack(Work&& work, std::size_t stack_bytes = std::size_t{1} << 20) {
    namespace d = painted_stack_detail;
    const d::StackMapping stack(stack_bytes);
    std::memset(stack.low(), d::paint, stack.bytes());

    d::Job job{.invoke = &d::invoke<Work>,
               .work = const_cast<void*>(static_cast<const volatile void*>(&work)),
               .low = stack.low(),
               .high = stack.low() + stack.bytes(),
               .boundary = 0,
               .reached = 0};
    pthread_attr_t attributes;
    if (const int code = pthread_attr_init(&attributes); code != 0) {
        d::fail(code, "pthread_attr_init");
    }
    int code = pthread_attr_setstack(&attributes, stack.low(), stack.bytes());
    pthread_t thread{};
    if (code == 0) {
        code = pthread_create(&thread, &attributes, &d::threadMain, &job);
    }
    pthread_attr_destroy(&attributes);
    if (code != 0) {
        d::fail(code, "pthread_create on a painted stack");
    }
    if (const int joined = pthread_join(thread, nullptr); joined != 0) {
        d::fail(joined, "pthread_join");
    }
    return job.boundary > job.reached ? static_cast<std::size_t>(job.boundary - job.reached) : 0;
}

}  // namespace orvo_ui::testing_support
