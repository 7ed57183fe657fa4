// The self-check runner: registers named cases with GoogleTest in a fixed order, each under the
// suite "<module>.test", and runs each with a fresh LeakCheckingResource. A case fails at its first
// failed check; memory still held when it returns fails it too.
#pragma once

#include <span>

#include "leak_checking_resource.hpp"

namespace orvo_ui::selfcheck {

using CaseFunction = void (*)(LeakCheckingResource& allocator);

struct NamedCase {
    const char* module;  ///< e.g. "orvo_ui_transform"
    const char* name;    ///< e.g. "Vec2: lerp"
    CaseFunction run;
};

/// Registers the cases in the order given and runs them; returns the process exit status
/// (0 when every case passed and nothing leaked, 1 otherwise).
int runNamedCases(int argc, char** argv, std::span<const NamedCase> cases);

}  // namespace orvo_ui::selfcheck
