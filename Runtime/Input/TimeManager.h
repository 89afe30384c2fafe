#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// The clock the player runs on: seconds since start-up from the start-up
// clock (systeminfo::GetStartupClockTime), and the sleep the frame pacer
// uses. Tests install a source of their own, so that frame timing is exact
// and nothing sleeps.
// The source is read from any thread (input events are stamped with it);
// install one only while no other thread reads it.
class ITimeSource
{
public:
    virtual ~ITimeSource() {}
    // Seconds since start-up; never goes back.
    virtual double GetTimeSinceStartup() = 0;
    // Suspends the calling thread for about that long.
    virtual void Sleep(double seconds) = 0;
};
// Null restores the platform's source. Returns the previous one (null when
// it was the platform's).
ITimeSource* SetTimeSource(ITimeSource* source);

// Seconds since start-up as a double, from the installed source.
double GetTimeSinceStartup();

// 1/x for x above 0.00001, else 1.
float CalcInvDeltaTime(float x);

// The player's notion of time, one global manager (slot 7 of the manager
// context). Once per frame it reads the clock and advances a scaled frame
// clock; it decides how many fixed steps the frame owes and presents the
// fixed clock while each of them runs; it paces the frame rate; it counts
// frames.
//
// The player loop drives it: Sync then Update once per frame, then
// StepFixedTime until it returns false, one round of fixed updates per true.
// Engine code reads the clock records directly: the active clock for
// per-frame work (it is the fixed clock during a fixed step, the frame clock
// otherwise), the frame or the fixed clock where it must not follow the
// active one.
//
// Settings (stored in the global settings, in this order, all "float"):
//   "Fixed Timestep"            the fixed step, kept in [0.0001, 10]
//   "Maximum Allowed Timestep"  largest unscaled frame delta, >= fixed step
//   "m_TimeScale"               scale of frame time, in [0, 100]
//   "Maximum Particle Timestep" largest particle step, >= fixed step
// A setting that is not a number, from a script or from stored data, is
// ignored: the manager keeps the value it had.
//
// The whole run-time state also travels as one packed record of 197 bytes
// (TransferState), written and read field by field in native byte order, so
// that a cluster's slaves run on the master's clocks.
//
// StepFixedTime always ends: a frame clock that is not a finite number owes
// no steps, a fixed clock that its step cannot advance is caught up to the
// frame clock, and a frame that owes more than kMaximumFixedStepsOwed steps
// (only a jump of the frame clock can, never a frame of at most the maximum
// timestep) has its fixed clock caught up first.
//
// Main thread only; nothing is locked. Sync blocks (sleeps, then spins).
class TimeManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(TimeManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // One clock. A default record is all zero.
    struct TimeHolder
    {
        double m_Time = 0.0;         // current time, scaled seconds
        double m_LastTime = 0.0;     // time at the previous frame or step
        double m_UnscaledTime = 0.0; // unscaled seconds since the last time reset
        float m_DeltaTime = 0.0f;    // scaled seconds between the last two frames, or the fixed step
        float m_UnscaledDeltaTime = 0.0f;
        float m_SmoothDeltaTime = 0.0f;
        float m_SmoothingWeight = 0.0f; // bias correction of the smoothing
        float m_InvDeltaTime = 0.0f;    // CalcInvDeltaTime(m_DeltaTime)
    };

    // The behaviour code of Sync; it does not change pacing on this platform.
    enum VSyncBehavior
    {
        kVSyncNone = 0,
        kVSyncEnabled = 1,
        kVSyncVR = 2
    };

    enum
    {
        kStateRecordSize = 197
    };

    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    static constexpr float kDefaultMaximumParticleTimestep = 0.03f;
    static constexpr float kMinimumFixedTimestep = 0.0001f;
    static constexpr float kMaximumFixedTimestep = 10.0f;
    static constexpr float kMaximumTimeScale = 100.0f;
    // Legal frames owe at most 10 * 100 / 0.0001 steps (the largest maximum
    // timestep at the largest scale over the smallest step).
    static constexpr double kMaximumFixedStepsOwed = 16777216.0;

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // The class hooks: the delayed calls read their clocks from the time
    // manager of the manager context (0 while there is none).
    static void InitializeClass();
    static void CleanupClass();

    // The defaults: fixed step 0.02, maximum timestep 1/3 (0.33333334f),
    // time scale 1, maximum particle timestep 0.03.
    void Reset() override;
    // Clamps the fixed step to [0.0001, 10] (a step that is not a number
    // becomes the default) and raises both maxima to at least the fixed step.
    void CheckConsistency() override;
    // The fixed clock's inverse and smoothed delta follow the fixed step.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Advances the frame clock (once per frame, after Sync).
    virtual void Update();
    // Waits until the frame at `targetFrameRate` is due: sleeps for most of
    // the wait and spins for the rest, ending 0.1 ms before the nominal
    // frame end. A rate of 0 or less (or not a number) does not wait.
    void Sync(float targetFrameRate, VSyncBehavior behavior);
    // True while another fixed step is due; the active clock is then the
    // fixed clock. False ends the round: the active clock is the frame clock.
    bool StepFixedTime();
    // Whether a fixed step is due; changes nothing.
    bool HasFixedTimeStep() const;

    // Restarts all clocks at 0, real time included; `playing` gives the
    // frame clock the deltas of a 0.02 s frame.
    void ResetTime(bool playing);
    // Puts the frame clock at `time` (no counting, no unscaled update).
    void SetTime(double time);
    // The next frame advances a fixed 0.02 scaled seconds (the argument is
    // not used: both pausing and resuming restart the pace).
    void SetPause(bool pause);
    // The next frame does not advance, the one after advances 0.02 scaled
    // seconds, and the time since the level load counts from here.
    void DidFinishLoadingScene();

    // Clamped to [0.0001, 10]; raises the maximum timestep to the value.
    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetMaximumParticleDeltaTime(float value);
    // Refuses (an error, the scale kept) values outside [0, 100].
    void SetTimeScale(float value);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }

    // Clock - real zero: real seconds since the last time reset.
    double GetRealtime() const;

    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetFixedTime() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

    double GetCurTime() const { return m_ActiveTime.m_Time; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.m_UnscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.m_UnscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_Time + m_LevelLoadOffset; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    double GetRealZeroTime() const { return m_RealZeroTime; }
    double GetZeroTime() const { return m_ZeroTime; }
    double GetLastSyncEnd() const { return m_LastSyncEnd; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }
    bool IsUpdateSuspended() const { return m_UpdateSuspended; }

    // The 197-byte state record, read or written with a StreamedBinaryRead
    // or StreamedBinaryWrite. A record whose fixed step or maxima are not
    // numbers keeps the manager's own values for them.
    template<class TransferFunction>
    void TransferState(TransferFunction& transfer);
    // The non-template entry: reads the record from or writes it to the
    // transfer.
    void VirtualTransferState(StreamedBinaryRead<false>& transfer);
    void VirtualTransferState(StreamedBinaryWrite<false>& transfer);

protected:
    ~TimeManager() override;

private:
    void ResetTimeBody(bool playing);
    // Steps 4 to 6 of a frame: the frame clock moves from its time to t.
    void AdvanceFrameClock(double t, double now);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;

    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;

    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    int32_t m_Reserved; // always 0; carried in the state record only
    int32_t m_CaptureFramerate;

    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;

    bool m_UpdateSuspended;
    bool m_InFixedTimeStep;

    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;

    double m_LastSyncEnd;
};

// The time manager of the manager context; null while there is none.
// (GetTimeManager, the typed accessor of its slot, is declared by
// ManagerContext.h.)
