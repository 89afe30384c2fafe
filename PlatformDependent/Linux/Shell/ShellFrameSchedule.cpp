#include "PlatformDependent/Linux/Shell/ShellFrameSchedule.h"

#include <cmath>

#include "Runtime/Logging/Assertions.h"

namespace
{
const double kScheduleNanosecondsPerSecond = 1e9;
const float kScheduleBatchDefaultFrameRate = 60.0f;

uint64_t ScheduleIntervalForRate(double framesPerSecond)
{
    const double nanoseconds = std::llround(kScheduleNanosecondsPerSecond / framesPerSecond);
    if (!(nanoseconds >= static_cast<double>(kShellMinimumTimerIntervalNanoseconds)))
        return kShellMinimumTimerIntervalNanoseconds;
    return static_cast<uint64_t>(nanoseconds);
}
} // namespace

void ShellFrameSchedule::Start(uint64_t nowNanoseconds, uint64_t intervalNanoseconds)
{
    AssertMsg(intervalNanoseconds > 0, "A frame schedule needs an interval above 0");
    if (intervalNanoseconds == 0)
        intervalNanoseconds = kShellMinimumTimerIntervalNanoseconds;
    m_Interval = intervalNanoseconds;
    m_NextDeadline = nowNanoseconds + intervalNanoseconds;
    m_Skipped = 0;
}

void ShellFrameSchedule::Stop()
{
    m_Interval = 0;
    m_NextDeadline = 0;
}

uint64_t ShellFrameSchedule::Advance(uint64_t nowNanoseconds)
{
    AssertMsg(IsRunning(), "Advance on a stopped frame schedule");
    if (!IsRunning() || nowNanoseconds < m_NextDeadline)
        return 0;
    // Whole periods between the deadline that fired and now: the deadlines
    // in that stretch are skipped, the one after it is the next.
    const uint64_t periodsPassed = (nowNanoseconds - m_NextDeadline) / m_Interval;
    m_NextDeadline += (periodsPassed + 1) * m_Interval;
    m_Skipped += periodsPassed;
    return periodsPassed;
}

uint64_t WindowedTimerIntervalNanoseconds(float actualTargetFrameRate)
{
    // Truncation toward zero, as the rate is shown to users as whole frames.
    const int framesPerSecond = std::isfinite(actualTargetFrameRate) && std::fabs(actualTargetFrameRate) < 2e9f
                                    ? static_cast<int>(actualTargetFrameRate)
                                    : 0;
    if (framesPerSecond <= 0)
        return kShellMinimumTimerIntervalNanoseconds;
    return ScheduleIntervalForRate(framesPerSecond);
}

float BatchTimerFrameRate(float targetFrameRate)
{
    return targetFrameRate > 0.0f && std::isfinite(targetFrameRate) ? targetFrameRate : kScheduleBatchDefaultFrameRate;
}

uint64_t BatchTimerIntervalNanoseconds(float targetFrameRate)
{
    return ScheduleIntervalForRate(BatchTimerFrameRate(targetFrameRate));
}
