// The self-check runner: a leak or a failed check makes the run fail, and the tolerance check
// treats equal values, infinities and NaN as the runner defines them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <limits>
#include <string>

#include "checks.hpp"

namespace {

// The child's exit code, or -1 when the pipe could not be opened or the child did not exit
// normally, plus everything it printed, stderr included.
struct RunResult {
    int exit_status;
    std::string output;
};

// Runs the bad-cases binary through the shell with a gtest-style filter. The filter is
// single-quoted so that a '*' reaches the binary without the shell expanding it.
RunResult runBadCases(const std::string& filter) {
    const std::string command =
        std::string(ORVO_UI_BAD_CASES_COMMAND) + " --gtest_filter='" + filter + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // A failed popen counts as a test failure but does not stop the test, so the caller still gets
    // a result with status -1.
    EXPECT_NE(pipe, nullptr);
    RunResult result{-1, {}};
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.output += buffer;
    }
    const int status = pclose(pipe);
    // A child killed by a signal gets -1, which matches neither 0 nor 1 in the tests below.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(SelfCheckRunner, PassingCaseExitsZero) {
    const RunResult run = runBadCases("bad.test.passes");
    EXPECT_EQ(run.exit_status, 0) << run.output;
}

TEST(SelfCheckRunner, LeakFailsTheRun) {
    const RunResult run = runBadCases("bad.test.leaks");
    // The leak case allocates 16 bytes once and never frees them, so exactly one block of 16 bytes
    // must be reported.
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("memory leaked: 1 block(s), 16 byte(s)"), std::string::npos)
        << run.output;
}

TEST(SelfCheckRunner, FailedCheckFailsTheRun) {
    const RunResult run = runBadCases("bad.test.fails_check");
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("differ by more than"), std::string::npos) << run.output;
}

TEST(SelfCheckRunner, CasesRunInTableOrder) {
    const RunResult run = runBadCases("*");
    // With every case run, two of them fail, so the whole run exits 1.
    EXPECT_EQ(run.exit_status, 1) << run.output;
    const auto passes = run.output.find("[ RUN      ] bad.test.passes");
    const auto leaks = run.output.find("[ RUN      ] bad.test.leaks");
    const auto fails = run.output.find("[ RUN      ] bad.test.fails_check");
    // Only the last header needs an assertion. A missing earlier header is npos, the largest
    // value, so one of the two orderings below then fails.
    ASSERT_NE(fails, std::string::npos) << run.output;
    EXPECT_LT(passes, leaks);
    EXPECT_LT(leaks, fails);
}

// Same-signed infinities pass even at zero tolerance. Opposite infinities, or infinity against a
// finite value, fail. Any NaN fails even at infinite tolerance, and 0 equals -0.
TEST(AbsoluteToleranceCheck, FollowsTheRunnersDefinition) {
    using orvo_ui::selfcheck::withinAbsoluteTolerance;
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double expected, actual, tolerance;
        bool passes;
    };
    const Row rows[] = {
        {1.0, 1.0, 0.0, true},      {1.0, 1.0 + 1e-11, 1e-10, true}, {1.0, 1.1, 1e-10, false},
        {inf, inf, 1e-10, true},    {-inf, -inf, 0.0, true},         {inf, -inf, 1e-10, false},
        {inf, 1e308, 1e-10, false}, {nan, nan, 1e-10, false},        {nan, 1.0, inf, false},
        {1.0, nan, inf, false},     {0.0, -0.0, 0.0, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<bool>(withinAbsoluteTolerance("e", "a", "t", row.expected, row.actual,
                                                            row.tolerance)),
                  row.passes)
            << row.expected << " vs " << row.actual << " within " << row.tolerance;
    }
    // The float overload: a difference of about 5e-7 is within 1e-6, while 1e-4 is not.
    EXPECT_TRUE(withinAbsoluteTolerance("e", "a", "t", 0.5f, 0.5000005f, 1e-6f));
    EXPECT_FALSE(withinAbsoluteTolerance("e", "a", "t", 0.5f, 0.5001f, 1e-6f));
}

}  // namespace
