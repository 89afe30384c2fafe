#pragma once

#include <cstdint>
#include <ctime>

// The platform's monotonic tick counter. Ticks are nanoseconds of
// CLOCK_MONOTONIC, so converting them is the identity; callers still go
// through the conversion so that they never assume the tick length.
inline uint64_t GetMonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

inline uint64_t MonotonicTicksToNanoseconds(uint64_t ticks)
{
    return ticks;
}
