// Checks used by the named cases beyond GoogleTest's own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

namespace orvo_ui::selfcheck {

/// Absolute-tolerance comparison: equal values pass (infinities of one sign too), NaN never
/// passes, otherwise |expected - actual| must be at most `tolerance`. Computed in the values' own
/// precision, so 32-bit colour components are compared as 32-bit floats.
template <typename Float>
testing::AssertionResult withinAbsoluteTolerance(const char* expected_text, const char* actual_text,
                                                 const char* tolerance_text, Float expected,
                                                 Float actual, Float tolerance) {
    if (expected == actual) {
        return testing::AssertionSuccess();
    }
    if (!std::isnan(expected) && !std::isnan(actual) && std::fabs(expected - actual) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << expected_text << " (" << testing::PrintToString(expected) << ") and " << actual_text
           << " (" << testing::PrintToString(actual) << ") differ by more than " << tolerance_text;
}

}  // namespace orvo_ui::selfcheck

/// Ends the case unless `expected` and `actual` are within the absolute `tolerance` (all three of
/// one floating-point type).
#define ORVO_ASSERT_WITHIN(expected, actual, tolerance) \
    ASSERT_PRED_FORMAT3(::orvo_ui::selfcheck::withinAbsoluteTolerance, expected, actual, tolerance)
