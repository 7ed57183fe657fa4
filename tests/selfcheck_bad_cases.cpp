// Deliberately bad named cases for the runner's own test; never part of the real self-check.
#include <memory_resource>

#include "checks.hpp"
#include "runner.hpp"

namespace {

using orvo_ui::selfcheck::LeakCheckingResource;

void passes(LeakCheckingResource& allocator) {
    std::pmr::vector<int> values(&allocator);
    values.push_back(1);
    ASSERT_EQ(values.size(), 1u);
}

void leaks(LeakCheckingResource& allocator) {
    (void)allocator.allocate(16, alignof(int));
}

void failsCheck(LeakCheckingResource&) {
    ORVO_ASSERT_WITHIN(1.0, 1.5, 1e-10);
}

constexpr orvo_ui::selfcheck::NamedCase case_table[] = {
    {"bad", "passes", passes},
    {"bad", "leaks", leaks},
    {"bad", "fails_check", failsCheck},
};

}  // namespace

int main(int argc, char** argv) {
    return orvo_ui::selfcheck::runNamedCases(argc, argv, case_table);
}
