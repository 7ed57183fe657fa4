// Helpers shared by the tests: printing of geometry values and the EXPECT_SAME check.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "orvo_ui_transform.hpp"
#include "same_value.hpp"

namespace orvo_ui {

inline std::ostream& operator<<(std::ostream& out, Vec2 v) {
    return out << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

}  // namespace orvo_ui

/// Exact, NaN-aware equality of doubles, floats, Vec2 or Rect values.
#define EXPECT_SAME(expected, actual)                                                             \
    EXPECT_PRED2(                                                                                 \
        [](const auto& e, const auto& a) { return ::orvo_ui::testing_support::sameValue(e, a); }, \
        expected, actual)
