// NaN-aware, sign-aware exact comparison of results, shared by the tests and the fuzzers.
#pragma once

#include <cmath>

#include "orvo_ui_transform.hpp"

namespace orvo_ui::testing_support {

/// The same value: both NaN, or equal with the same sign (so 0 and -0 differ).
inline bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}
inline bool sameValue(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}
inline bool sameValue(Vec2 a, Vec2 b) {
    return sameValue(a.x, b.x) && sameValue(a.y, b.y);
}
inline bool sameValue(const Rect& a, const Rect& b) {
    return sameValue(a.left, b.left) && sameValue(a.top, b.top) && sameValue(a.right, b.right) &&
           sameValue(a.bottom, b.bottom);
}

}  // namespace orvo_ui::testing_support
