// Helpers shared by the tests: NaN-aware, sign-aware exact comparison of results.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "orvo_ui_transform.hpp"

namespace orvo_ui {

inline std::ostream& operator<<(std::ostream& out, Vec2 v) {
    return out << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

}  // namespace orvo_ui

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

/// Exact, NaN-aware equality of doubles, floats, Vec2 or Rect values.
#define EXPECT_SAME(expected, actual)                                                             \
    EXPECT_PRED2(                                                                                 \
        [](const auto& e, const auto& a) { return ::orvo_ui::testing_support::sameValue(e, a); }, \
        expected, actual)
