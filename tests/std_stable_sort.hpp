// Include this before any other standard header in a test that compares with std::stable_sort.
// clang 19 reading libstdc++ 12 warns about std::stable_sort's own call of the deprecated
// std::get_temporary_buffer, so the headers that declare them are read first, with that warning
// off (later includes of them are no-ops).
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <algorithm>
#include <memory>
#pragma GCC diagnostic pop
