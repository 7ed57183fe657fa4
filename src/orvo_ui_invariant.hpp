// Internal: checks of invariants whose violation is a programming error of the host.
//
// They are active in every build type (unlike `assert`): the process prints one line naming the
// broken invariant and aborts. Not installed; used by the library's sources only.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace orvo_ui::detail {

[[noreturn]] inline void invariantViolated(const char* what) noexcept {
    std::fprintf(stderr, "orvo_ui: invariant violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

/// Aborts with `what` when `condition` is false.
inline void checkInvariant(bool condition, const char* what) noexcept {
    if (!condition) [[unlikely]] {
        invariantViolated(what);
    }
}

}  // namespace orvo_ui::detail
