// Internal: appending to a container over the host's allocator, with failure as a result.
//
// The library's sources are always compiled with exceptions (CMakeLists.txt adds -fexceptions
// after any flags a host sets globally), so the std::bad_alloc of the host's allocator is caught
// here even when the host itself is built without exceptions. No public header appends to a
// container, but the growth code between the resource and this catch is the standard library's
// inline code: a host object that instantiates it too (it grows such a vector itself) may supply
// it at link time, and a copy without unwind tables ends the process instead (the README states
// the limit; .ci/hosts shows it). Not installed.
#pragma once

#include <expected>
#include <memory_resource>
#include <new>
#include <vector>

#include "orvo_ui_error.hpp"

namespace orvo_ui::detail {

/// Appends `value`, or reports OutOfMemory with `array` exactly as before (the append gives the
/// strong guarantee). Sources compiled by a foreign build with exceptions off have nothing to
/// catch: an allocator failure then ends the process.
template <typename T>
std::expected<void, Error> tryAppend(std::pmr::vector<T>& array, const T& value) noexcept {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
    try {
        array.push_back(value);
    } catch (const std::bad_alloc&) {
        return std::unexpected(Error::OutOfMemory);
    }
#else
    array.push_back(value);
#endif
    return {};
}

}  // namespace orvo_ui::detail
