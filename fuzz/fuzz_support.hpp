// Shared by the fuzz targets: reading operations from the input bytes, and exact comparisons.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory_resource>
#include <new>
#include <string_view>

#include "leak_checking_resource.hpp"
#include "orvo_ui_transform.hpp"
#include "same_value.hpp"

namespace orvo_ui::fuzz {

/// Reports a disagreement between the library and the model and aborts, so that libFuzzer keeps
/// the input as a crash.
[[noreturn]] inline void diverged(std::size_t step, const char* what) noexcept {
    std::fprintf(stderr, "fuzz divergence at step %zu: %s\n", step, what);
    std::fflush(stderr);
    std::abort();
}

/// Same bits: the strictest compare, for values that are only copied (NaN payloads included).
inline bool sameBits(double a, double b) noexcept {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool sameBits(float a, float b) noexcept {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
inline bool sameBits(Vec2 a, Vec2 b) noexcept {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y);
}
inline bool sameBits(const Rect& a, const Rect& b) noexcept {
    return sameBits(a.left, b.left) && sameBits(a.top, b.top) && sameBits(a.right, b.right) &&
           sameBits(a.bottom, b.bottom);
}

/// The same value: both NaN (any payload), or equal with the same sign. For computed values.
using testing_support::sameValue;

/// Makes the resource's next allocation request fail; returns the request count before it, for
/// `nextAllocationFailed`.
inline std::uint64_t failNextAllocation(selfcheck::LeakCheckingResource& resource) noexcept {
    const std::uint64_t requests = resource.allocationCount();
    resource.failAllocation(requests);
    return requests;
}

/// Turns failing off again and tells whether the request armed by failNextAllocation was made.
inline bool nextAllocationFailed(selfcheck::LeakCheckingResource& resource,
                                 std::uint64_t requests_before) noexcept {
    resource.failAllocation(selfcheck::LeakCheckingResource::no_failure);
    return resource.allocationCount() != requests_before;
}

/// Reads values from the input front to back. Past the end every byte reads as zero, so any input
/// is a complete program.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

    bool empty() const noexcept { return position_ >= size_; }

    std::uint8_t u8() noexcept { return empty() ? 0 : data_[position_++]; }
    bool flag() noexcept { return (u8() & 1u) != 0; }

    std::uint32_t u32() noexcept { return static_cast<std::uint32_t>(raw(4)); }
    std::int32_t i32() noexcept { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() noexcept { return raw(8); }
    double f64() noexcept { return std::bit_cast<double>(u64()); }
    float f32() noexcept { return std::bit_cast<float>(u32()); }

    /// Up to `max_length` of the remaining input bytes as a borrowed string (they stay alive for
    /// the whole run of one input).
    std::string_view text(std::size_t max_length) noexcept {
        const std::size_t wanted = max_length == 0 ? 0 : u8() % (max_length + 1);
        const std::size_t length = empty() ? 0 : std::min(wanted, size_ - position_);
        const auto* start = reinterpret_cast<const char*>(data_ + std::min(position_, size_));
        position_ += length;
        return std::string_view(start, length);
    }

    /// A double that is often a special one: a selector byte picks a table entry, a small multiple
    /// of 0.25, or the raw bits of the next eight bytes.
    double interestingDouble() noexcept {
        const std::uint8_t selector = u8();
        if (selector < std::size(kDoubles)) {
            return kDoubles[selector];
        }
        if (selector < 160) {
            return (static_cast<double>(selector) - 96.0) * 0.25;
        }
        return f64();
    }

    /// The float counterpart of `interestingDouble`.
    float interestingFloat() noexcept {
        const std::uint8_t selector = u8();
        if (selector < std::size(kFloats)) {
            return kFloats[selector];
        }
        if (selector < 160) {
            return (static_cast<float>(selector) - 96.0f) * 0.25f;
        }
        return f32();
    }

    /// An id that is usually small (0 included), sometimes the largest ones or raw bits.
    std::uint64_t interestingId() noexcept {
        const std::uint8_t selector = u8();
        if (selector < 240) {
            return selector % 24;
        }
        switch (selector) {
            case 240:
                return std::numeric_limits<std::uint64_t>::max();
            case 241:
                return std::numeric_limits<std::uint64_t>::max() - 1;
            case 242:
                return std::uint64_t{1} << 63;
            default:
                return u64();
        }
    }

  private:
    std::uint64_t raw(int bytes) noexcept {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{u8()} << (8 * i);
        }
        return value;
    }

    static constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr double kDoubles[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.5,
        -0.5,
        1.5,
        2.5,
        -2.5,
        100.0,
        200.0,
        0.49999999999999994,
        4503599627370496.0,  // 2^52: from here on every double is an integer
        9007199254740993.0,  // 2^53 + 1, not representable: rounds to 2^53
        1e-300,
        1e300,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        kInf,
        -kInf,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(std::uint64_t{0x7ff8'0000'0000'1234}),
        0.1,
        1.0 / 3.0,
        1920.0,
        1080.0,
        -1e-9,
        0.75,
    };
    static constexpr float kFloatInf = std::numeric_limits<float>::infinity();
    static constexpr float kFloats[] = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.5f,
        2.5f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        kFloatInf,
        -kFloatInf,
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::bit_cast<float>(std::uint32_t{0x7fc0'0123}),
        0.1f,
        1e-30f,
    };

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace orvo_ui::fuzz
