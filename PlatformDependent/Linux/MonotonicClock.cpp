#include "Runtime/Misc/MonotonicClock.h"

#include <ctime>

// Ticks are nanoseconds of CLOCK_MONOTONIC, so the conversion is the
// identity.
uint64_t GetMonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t MonotonicTicksToNanoseconds(uint64_t ticks)
{
    return ticks;
}
