// orvo_ui error results.
//
// Operations of the library never throw. The few that store something new (an element, a draw
// command) return `std::expected<T, Error>`; everything else cannot fail.
#pragma once

#include <cstdint>

namespace orvo_ui {

/// The one error the library reports: the allocator could not supply storage. The container that
/// reported it is exactly as it was before the call.
enum class Error : std::uint8_t {
    OutOfMemory,
};

}  // namespace orvo_ui
