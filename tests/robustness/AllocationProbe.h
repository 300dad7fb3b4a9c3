#pragma once
// The largest single request made through operator new since the last reset, so a
// test can show that a bad file is refused before its counts turn into allocations.

#include <cstddef>

namespace allocprobe {

void Reset();
size_t Largest();

} // namespace allocprobe
