#pragma once

#include <cstdint>

// The platform's monotonic tick counter: never goes back, unaffected by
// changes of the wall clock, counting from an unspecified origin. Callers
// subtract two readings and convert the difference; they never assume the
// length of a tick. Both calls are safe on any thread.
uint64_t GetMonotonicTicks();

// A number of ticks (usually a difference of two readings) in nanoseconds.
uint64_t MonotonicTicksToNanoseconds(uint64_t ticks);
