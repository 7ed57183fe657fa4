/*
 * Adapts named cases to GoogleTest. runNamedCases registers one test per table entry, and each
 * test's body builds a fresh LeakCheckingResource, runs the case on it, and then expects no live
 * blocks.
 */
#include "runner.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvo_ui::selfcheck {
namespace {

class NamedCaseTest final : public testing::Test {
  public:
    explicit NamedCaseTest(CaseFunction run) : run_(run) {}

    void TestBody() override {
        LeakCheckingResource allocator;
        run_(allocator);
        // EXPECT rather than ASSERT, and a fatal failure inside run_ returns only from the case,
        // so the leak check still runs and reports.
        EXPECT_EQ(allocator.liveBlocks(), 0u)
            << "memory leaked: " << allocator.liveBlocks() << " block(s), " << allocator.liveBytes()
            << " byte(s) still held when the case returned";
    }

  private:
    CaseFunction run_;
};

}  // namespace

int runNamedCases(int argc, char** argv, std::span<const NamedCase> cases) {
    testing::InitGoogleTest(&argc, argv);
    for (const NamedCase& named_case : cases) {
        const std::string suite = std::string(named_case.module) + ".test";
        const CaseFunction run = named_case.run;
        testing::RegisterTest(suite.c_str(), named_case.name, nullptr, nullptr, __FILE__, __LINE__,
                              [run]() -> testing::Test* { return new NamedCaseTest(run); });
    }
    return RUN_ALL_TESTS() == 0 ? 0 : 1;
}

}  // namespace orvo_ui::selfcheck
