#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(TimeManager, 5, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(TimeManager);

namespace
{
class PlatformTimeSource : public ITimeSource
{
public:
    double GetTimeSinceStartup() override { return systeminfo::GetStartupClockTime(); }
    void Sleep(double seconds) override { Thread::Sleep(seconds); }
};

// Set before the threads that read it start (tests), so a plain pointer.
ITimeSource* gInstalledTimeSource = nullptr;

ITimeSource& ActiveTimeSource()
{
    static PlatformTimeSource s_Platform;
    return gInstalledTimeSource != nullptr ? *gInstalledTimeSource : s_Platform;
}

const float kPauseFrameStep = 0.02f;
const float kMinimumFrameStep = 0.00001f;
const float kTimeScaleOneTolerance = 0.000001f;
const float kSmoothingFactor = 0.2f;
const double kSyncLead = 0.0001;
const int kSyncStallCheckInterval = 999;
const float kSyncSameReadingTolerance = 0.000001f;

// The delayed calls' clocks: those of the time manager in the context.
class TimeManagerDelayedCallClock : public IDelayedCallClock
{
public:
    double GetFixedStepTime() const override
    {
        const TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetFixedTime().m_Time : 0.0;
    }
    double GetFrameTime() const override
    {
        const TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetDynamicTime().m_Time : 0.0;
    }
    double GetActiveTime() const override
    {
        const TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }
    int GetFrameCount() const override
    {
        const TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetFrameCount() : 0;
    }
};
TimeManagerDelayedCallClock gTimeManagerDelayedCallClock;

// A setting that is not a number keeps the current value.
void AcceptIfNumber(float& setting, float value)
{
    if (!std::isnan(value))
        setting = value;
}
} // namespace

ITimeSource* SetTimeSource(ITimeSource* source)
{
    ITimeSource* previous = gInstalledTimeSource;
    gInstalledTimeSource = source;
    return previous;
}

double GetTimeSinceStartup()
{
    return ActiveTimeSource().GetTimeSinceStartup();
}

float CalcInvDeltaTime(float x)
{
    return x > 0.00001f ? 1.0f / x : 1.0f;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FirstFrameAfterReset(false), m_FirstFrameAfterPause(false),
      m_FirstFixedFrameAfterReset(false), m_FrameCount(0), m_RenderFrameCount(0), m_Reserved(0), m_CaptureFramerate(0),
      m_ZeroTime(0.0), m_RealZeroTime(0.0), m_LevelLoadOffset(0.0), m_UpdateSuspended(false), m_InFixedTimeStep(false),
      m_TimeScale(0.0f), m_MaximumTimestep(0.0f), m_MaximumParticleTimestep(0.0f), m_LastSyncEnd(0.0)
{
    // The time scale and the maxima come from Reset or from loading.
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    ResetTimeBody(IsWorldPlaying());
}

TimeManager::~TimeManager() {}

void TimeManager::InitializeClass()
{
    SetDelayedCallClock(&gTimeManagerDelayedCallClock);
}

void TimeManager::CleanupClass()
{
    // Only the time manager's own clock is taken back.
    IDelayedCallClock* current = SetDelayedCallClock(nullptr);
    if (current != &gTimeManagerDelayedCallClock)
        SetDelayedCallClock(current);
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_TimeScale = 1.0f;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    float& step = m_FixedTime.m_DeltaTime;
    if (std::isnan(step))
        step = kDefaultFixedTimestep;
    step = std::min(std::max(step, kMinimumFixedTimestep), kMaximumFixedTimestep);
    if (!(m_MaximumTimestep >= step))
        m_MaximumTimestep = step;
    if (!(m_MaximumParticleTimestep >= step))
        m_MaximumParticleTimestep = step;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Read through copies, so that a stored value that is not a number
        // (or a field the data lacks) leaves the setting as it was.
        float fixedStep = m_FixedTime.m_DeltaTime;
        float maximumStep = m_MaximumTimestep;
        float timeScale = m_TimeScale;
        float maximumParticleStep = m_MaximumParticleTimestep;
        transfer.Transfer(fixedStep, "Fixed Timestep");
        transfer.Transfer(maximumStep, "Maximum Allowed Timestep");
        transfer.Transfer(timeScale, "m_TimeScale");
        transfer.Transfer(maximumParticleStep, "Maximum Particle Timestep");
        if constexpr (TransferFunction::IsReading())
        {
            AcceptIfNumber(m_FixedTime.m_DeltaTime, fixedStep);
            AcceptIfNumber(m_MaximumTimestep, maximumStep);
            AcceptIfNumber(m_TimeScale, timeScale);
            AcceptIfNumber(m_MaximumParticleTimestep, maximumParticleStep);
        }
    }
}

namespace
{
template<class TransferFunction>
void TransferTimeHolder(TransferFunction& transfer, TimeManager::TimeHolder& clock, bool keepDeltaTime)
{
    transfer.Transfer(clock.m_Time);
    transfer.Transfer(clock.m_LastTime);
    transfer.Transfer(clock.m_UnscaledTime);
    float deltaTime = clock.m_DeltaTime;
    transfer.Transfer(deltaTime);
    if (keepDeltaTime)
        AcceptIfNumber(clock.m_DeltaTime, deltaTime);
    else
        clock.m_DeltaTime = deltaTime;
    transfer.Transfer(clock.m_UnscaledDeltaTime);
    transfer.Transfer(clock.m_SmoothDeltaTime);
    transfer.Transfer(clock.m_SmoothingWeight);
    transfer.Transfer(clock.m_InvDeltaTime);
}
} // namespace

template<class TransferFunction>
void TimeManager::TransferState(TransferFunction& transfer)
{
    transfer.Transfer(m_FirstFrameAfterReset);
    transfer.Transfer(m_FirstFrameAfterPause);
    transfer.Transfer(m_FirstFixedFrameAfterReset);
    transfer.Transfer(m_FrameCount);
    transfer.Transfer(m_RenderFrameCount);
    transfer.Transfer(m_Reserved);
    transfer.Transfer(m_CaptureFramerate);
    transfer.Transfer(m_ZeroTime);
    transfer.Transfer(m_RealZeroTime);
    transfer.Transfer(m_LevelLoadOffset);
    transfer.Transfer(m_UpdateSuspended);
    transfer.Transfer(m_InFixedTimeStep);
    transfer.Transfer(m_TimeScale);
    // The fixed step and the maxima bound the fixed-step loop: a record
    // that does not give them as numbers keeps this manager's.
    float maximumStep = m_MaximumTimestep;
    float maximumParticleStep = m_MaximumParticleTimestep;
    transfer.Transfer(maximumStep);
    transfer.Transfer(maximumParticleStep);
    AcceptIfNumber(m_MaximumTimestep, maximumStep);
    AcceptIfNumber(m_MaximumParticleTimestep, maximumParticleStep);
    transfer.Transfer(m_LastSyncEnd);
    TransferTimeHolder(transfer, m_DynamicTime, false);
    TransferTimeHolder(transfer, m_FixedTime, true);
    TransferTimeHolder(transfer, m_ActiveTime, false);
}

void TimeManager::VirtualTransferState(StreamedBinaryRead<false>& transfer)
{
    TransferState(transfer);
}

void TimeManager::VirtualTransferState(StreamedBinaryWrite<false>& transfer)
{
    TransferState(transfer);
}

void TimeManager::ResetTimeBody(bool playing)
{
    m_DynamicTime.m_Time = 0.0;
    m_DynamicTime.m_LastTime = 0.0;
    m_DynamicTime.m_UnscaledTime = 0.0;
    if (playing)
    {
        m_DynamicTime.m_DeltaTime = kPauseFrameStep;
        m_DynamicTime.m_UnscaledDeltaTime = kPauseFrameStep;
        m_DynamicTime.m_InvDeltaTime = 1.0f / kPauseFrameStep;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_Time = 0.0;
    m_FixedTime.m_LastTime = 0.0;
    m_FixedTime.m_UnscaledTime = 0.0;
    m_FixedTime.m_UnscaledDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = m_RealZeroTime = GetTimeSinceStartup();
    m_LevelLoadOffset = 0.0;
    m_CaptureFramerate = 0;
}

void TimeManager::ResetTime(bool playing)
{
    ResetTimeBody(playing);
}

void TimeManager::AdvanceFrameClock(double t, double now)
{
    TimeHolder& frame = m_DynamicTime;
    const double previous = frame.m_Time;
    frame.m_LastTime = previous;
    frame.m_Time = t;
    const float delta = static_cast<float>(t - previous);
    frame.m_DeltaTime = delta;
    frame.m_InvDeltaTime = CalcInvDeltaTime(delta);

    // An exponential average whose weight starts at 0, so that the first
    // smoothed value is the delta itself rather than a pull towards 0.
    frame.m_SmoothingWeight = frame.m_SmoothingWeight * (1.0f - kSmoothingFactor) + kSmoothingFactor;
    const float share = kSmoothingFactor / frame.m_SmoothingWeight;
    frame.m_SmoothDeltaTime = frame.m_SmoothDeltaTime * (1.0f - share) + delta * share;

    m_ActiveTime = frame;
    m_ZeroTime = now - t;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_UpdateSuspended)
        return;

    const double now = GetTimeSinceStartup();
    TimeHolder& frame = m_DynamicTime;
    const double unscaled = now - m_RealZeroTime;
    frame.m_UnscaledDeltaTime = static_cast<float>(unscaled - frame.m_UnscaledTime);
    frame.m_UnscaledTime = unscaled;

    const double previous = frame.m_Time;
    const float scale = m_TimeScale;
    const bool afterPause = m_FirstFrameAfterPause;
    double t;
    if (m_CaptureFramerate > 0)
        t = previous + (1.0f / static_cast<float>(m_CaptureFramerate)) * scale;
    else if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (afterPause)
        t = previous + kPauseFrameStep * scale;
    else
    {
        // Real seconds since the previous frame.
        const double elapsed = (now - m_ZeroTime) - previous;
        if (elapsed > m_MaximumTimestep)
            t = previous + m_MaximumTimestep * scale;
        else if (elapsed < kMinimumFrameStep)
            t = previous + kMinimumFrameStep * scale;
        else if (std::fabs(scale - 1.0f) <= kTimeScaleOneTolerance)
            t = now - m_ZeroTime; // tracks the clock without summing rounding errors
        else
            t = previous + static_cast<float>(elapsed) * scale;
    }
    AdvanceFrameClock(t, now);

    if (afterPause)
    {
        m_FirstFrameAfterPause = false;
        frame.m_SmoothingWeight = 0.0f;
    }
}

void TimeManager::SetTime(double time)
{
    AdvanceFrameClock(time, GetTimeSinceStartup());
}

bool TimeManager::StepFixedTime()
{
    TimeHolder& fixed = m_FixedTime;
    const TimeHolder& frame = m_DynamicTime;
    if (!m_FirstFixedFrameAfterReset)
    {
        const double step = fixed.m_DeltaTime;
        const double frameTime = frame.m_Time;
        // A frame clock that is not a number (or infinite) owes nothing: no
        // count of steps would reach it.
        if (!std::isfinite(frameTime))
        {
            m_ActiveTime = frame;
            m_InFixedTimeStep = false;
            return false;
        }
        // A jump of the frame clock (or a fixed clock that is not a number)
        // would owe more steps than any frame can: the fixed clock starts
        // again from the frame clock.
        if (!(frameTime - fixed.m_Time <= step * kMaximumFixedStepsOwed))
        {
            fixed.m_Time = fixed.m_LastTime = frameTime;
            fixed.m_UnscaledTime = frame.m_UnscaledTime;
        }
        const double next = fixed.m_Time + step;
        if (next > frameTime)
        {
            m_ActiveTime = frame;
            m_InFixedTimeStep = false;
            return false;
        }
        // A step that cannot move the fixed clock (too small for its
        // magnitude, zero or negative from a received record) would be due
        // for ever: catch up and end the round.
        if (!(next > fixed.m_Time))
        {
            fixed.m_Time = fixed.m_LastTime = frameTime;
            fixed.m_UnscaledTime = frame.m_UnscaledTime;
            m_ActiveTime = frame;
            m_InFixedTimeStep = false;
            return false;
        }
        fixed.m_LastTime = fixed.m_Time;
        fixed.m_Time = next;
        if (m_TimeScale != 0.0f)
        {
            const double unscaled = frame.m_UnscaledTime + (next - frameTime) / m_TimeScale;
            fixed.m_UnscaledDeltaTime = static_cast<float>(unscaled - fixed.m_UnscaledTime);
            fixed.m_UnscaledTime = unscaled;
        }
    }
    else
        fixed.m_LastTime = fixed.m_Time;

    m_ActiveTime = fixed;
    m_InFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

bool TimeManager::HasFixedTimeStep() const
{
    return !(m_FixedTime.m_Time + m_FixedTime.m_DeltaTime > m_DynamicTime.m_Time) || m_FirstFixedFrameAfterReset;
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingScene()
{
    m_LevelLoadOffset = -m_DynamicTime.m_Time;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    if (std::isnan(value))
        return;
    value = std::min(std::max(value, kMinimumFixedTimestep), kMaximumFixedTimestep);
    m_FixedTime.m_DeltaTime = value;
    m_FixedTime.m_SmoothDeltaTime = value;
    m_FixedTime.m_InvDeltaTime = 1.0f / value;
    m_MaximumTimestep = std::max(m_MaximumTimestep, value);
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    if (std::isnan(value))
        return;
    m_MaximumTimestep = m_FixedTime.m_DeltaTime > value ? m_FixedTime.m_DeltaTime : value;
}

void TimeManager::SetMaximumParticleDeltaTime(float value)
{
    if (std::isnan(value))
        return;
    m_MaximumParticleTimestep = m_FixedTime.m_DeltaTime > value ? m_FixedTime.m_DeltaTime : value;
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= kMaximumTimeScale)
        m_TimeScale = value;
    else
        DebugStringToFile("Time.timeScale is out of range. Needs to be between 0 and 100.", 0,
                          "Runtime/Input/TimeManager", 417, kLogFlagError);
}

double TimeManager::GetRealtime() const
{
    return GetTimeSinceStartup() - m_RealZeroTime;
}

void TimeManager::Sync(float targetFrameRate, VSyncBehavior)
{
    ITimeSource& source = ActiveTimeSource();
    const double now = source.GetTimeSinceStartup();
    if (!(targetFrameRate > 0.0f))
    {
        m_LastSyncEnd = source.GetTimeSinceStartup();
        return;
    }
    // Two syncs at the same reading: nothing has run in between that a
    // person could watch, so do not hold them up.
    if (std::fabs(static_cast<float>(now) - static_cast<float>(m_LastSyncEnd)) <= kSyncSameReadingTolerance &&
        IsHumanControllingUs())
    {
        m_LastSyncEnd = source.GetTimeSinceStartup();
        return;
    }
    const double duration = 1.0 / targetFrameRate - kSyncLead;
    const double elapsed = now - m_LastSyncEnd;
    if (duration <= elapsed)
    {
        // Late: the next deadline counts from now.
        m_LastSyncEnd = source.GetTimeSinceStartup();
        return;
    }

    source.Sleep(duration - elapsed);

    // Spin out the rest. Every 1000 readings the clock must have moved, or
    // it stands still and the wait ends here instead of never.
    double reading = source.GetTimeSinceStartup();
    double reference = reading;
    int readings = 0;
    while (reading - m_LastSyncEnd < duration)
    {
        reading = source.GetTimeSinceStartup();
        if (readings < kSyncStallCheckInterval)
        {
            ++readings;
            continue;
        }
        if (reading == reference)
        {
            m_LastSyncEnd = source.GetTimeSinceStartup();
            return;
        }
        reference = reading;
        readings = 0;
    }
    // From the last deadline, not from the wake-up: a steady rate does not
    // drift.
    m_LastSyncEnd += duration;
}
