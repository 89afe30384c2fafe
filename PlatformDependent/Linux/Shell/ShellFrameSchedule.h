#pragma once

#include <cstdint>

// The frame timer's schedule on a monotonic clock, in nanoseconds.
//
// Deadlines sit on a fixed grid: start + interval, start + 2 * interval, ...
// After a frame the next deadline is the first grid point later than the
// clock, so a late or slow frame neither shifts the grid (no drift: the time
// a frame took is never added to the period) nor makes the missed ticks run
// back to back (no burst: they are skipped and counted).
class ShellFrameSchedule
{
public:
    // Starts a grid whose first deadline is one interval after `now`.
    // `intervalNanoseconds` must be above 0.
    void Start(uint64_t nowNanoseconds, uint64_t intervalNanoseconds);
    void Stop();
    bool IsRunning() const { return m_Interval != 0; }

    // The deadline the timer is to be armed with; only while running.
    uint64_t GetNextDeadline() const { return m_NextDeadline; }
    uint64_t GetInterval() const { return m_Interval; }

    // Moves the deadline to the first grid point later than `now` and
    // returns how many grid points it skipped on the way (0 when the frame
    // ended before the following deadline). Only while running; a `now`
    // still before the current deadline leaves it in place.
    uint64_t Advance(uint64_t nowNanoseconds);

    // Deadlines skipped since Start.
    uint64_t GetSkippedCount() const { return m_Skipped; }

private:
    uint64_t m_NextDeadline = 0;
    uint64_t m_Interval = 0; // 0: stopped
    uint64_t m_Skipped = 0;
};

// The shortest period the frame timer runs at (0.1 ms), taken when a frame
// rate asks for no limit.
const uint64_t kShellMinimumTimerIntervalNanoseconds = 100000;

// The windowed frame timer's period for the player's actual target frame
// rate: 1 / (the rate truncated to an integer) seconds; a rate that
// truncates to 0 or less (-1: no target) gives the minimum interval, so
// frames run as often as the loop allows.
uint64_t WindowedTimerIntervalNanoseconds(float actualTargetFrameRate);

// The frame rate the batch-mode timer runs at: the script's target frame
// rate when above 0, else 60.
float BatchTimerFrameRate(float targetFrameRate);
// Its period, 1 / BatchTimerFrameRate seconds, never below the minimum.
uint64_t BatchTimerIntervalNanoseconds(float targetFrameRate);
