#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const double kTimeTestNaN = std::numeric_limits<double>::quiet_NaN();
const float kTimeTestNaNf = std::numeric_limits<float>::quiet_NaN();

// A clock that moves only when told to: by hand, by a fixed amount per
// reading, or by the sleeps of the pacer.
class TimeTestClock : public ITimeSource
{
public:
    double now = 1000.0; // the process is old when the tests start
    double readingStep = 0.0;
    bool sleepAdvances = true;
    int sleeps = 0;
    double slept = 0.0;
    int readings = 0;

    double GetTimeSinceStartup() override
    {
        ++readings;
        const double reading = now;
        now += readingStep;
        return reading;
    }
    void Sleep(double seconds) override
    {
        ++sleeps;
        slept += seconds;
        if (sleepAdvances)
            now += seconds;
    }
};

struct TimeManagerFixture : ObjectTestFixture
{
    TimeTestClock clock;
    ITimeSource* previousSource;
    TimeManager* time;

    TimeManagerFixture() : previousSource(SetTimeSource(&clock))
    {
        time = Make<TimeManager>();
        time->ResetTime(true);
    }
    ~TimeManagerFixture() { SetTimeSource(previousSource); }

    void Frame(double seconds)
    {
        clock.now += seconds;
        time->Update();
    }
    // Runs the fixed-step loop of one frame; gives up after `limit` steps.
    int FixedSteps(int limit = 1000000)
    {
        int steps = 0;
        while (steps < limit && time->StepFixedTime())
            ++steps;
        return steps;
    }
    double FrameAdvance() const { return time->GetDynamicTime().m_Time - time->GetDynamicTime().m_LastTime; }
};

dynamic_array<uint8_t> TimeTestWriteState(TimeManager& manager)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    manager.VirtualTransferState(writer);
    writer.CompleteWriting();
    return bytes;
}

bool TimeTestReadState(TimeManager& manager, const dynamic_array<uint8_t>& bytes)
{
    StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
    manager.VirtualTransferState(reader);
    return !reader.HasError() && reader.GetBytesLeft() == 0;
}

template<class T>
T TimeTestValueAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template<class T>
void TimeTestPutValueAt(dynamic_array<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Offsets in the state record.
const size_t kStateFrameCount = 3;
const size_t kStateCaptureFramerate = 15;
const size_t kStateRealZeroTime = 27;
const size_t kStateInFixedTimeStep = 44;
const size_t kStateTimeScale = 45;
const size_t kStateMaximumTimestep = 49;
const size_t kStateMaximumParticleTimestep = 53;
const size_t kStateLastSyncEnd = 57;
const size_t kStateDynamicTime = 65;
const size_t kStateTimeHolderSize = 44;
const size_t kStateFixedTime = kStateDynamicTime + kStateTimeHolderSize;
const size_t kStateActiveTime = kStateFixedTime + kStateTimeHolderSize;
const size_t kStateHolderDeltaTime = 24;
} // namespace

UNIT_TEST_SUITE(TimeManager)
{
    TEST_FIXTURE(TimeManagerFixture, Defaults_AreTheStoredSettingsDefaults)
    {
        CHECK_EQUAL(0.02f, time->GetFixedDeltaTime());
        CHECK_EQUAL(0.33333334f, time->GetMaximumDeltaTime());
        CHECK_EQUAL(1.0f, time->GetTimeScale());
        CHECK_EQUAL(0.03f, time->GetMaximumParticleDeltaTime());
    }

    // The start of a scene: one frame that holds, one fixed step at 0, one
    // frame of the pause step with smoothing restarted, then the clock.
    PARAMETRIC_TEST_SOURCE(AfterReset_HoldsThenTakesThePauseStepThenFollowsTheClock, (float))
    {
        testCase.WithValues(1.0f);
        testCase.WithValues(2.0f);
        testCase.WithValues(0.5f);
    }
    PARAMETRIC_TEST(AfterReset_HoldsThenTakesThePauseStepThenFollowsTheClock, (float scale))
    {
        TimeManagerFixture f;
        f.time->SetTimeScale(scale);
        f.Frame(0.1);
        CHECK_EQUAL(0.0, f.time->GetCurTime());
        CHECK_EQUAL(0.02f, f.time->GetDeltaTime());
        CHECK_EQUAL(50.0f, f.time->GetInvDeltaTime());
        CHECK_EQUAL(1, f.time->GetFrameCount());
        CHECK(f.time->StepFixedTime());
        CHECK_EQUAL(0.0, f.time->GetCurTime());
        CHECK(f.time->IsUsingFixedTimeStep());
        CHECK(!f.time->StepFixedTime());
        CHECK(!f.time->IsUsingFixedTimeStep());

        f.Frame(0.25);
        const double pauseStep = 0.02f * scale;
        CHECK_EQUAL(pauseStep, f.time->GetCurTime());
        CHECK_EQUAL(static_cast<float>(pauseStep), f.time->GetSmoothDeltaTime());
        f.FixedSteps();

        // The smoothing starts again from this frame's delta.
        f.Frame(0.05);
        CHECK_EQUAL(f.time->GetDeltaTime(), f.time->GetSmoothDeltaTime());
        CHECK_CLOSE(pauseStep + 0.05 * scale, f.time->GetCurTime(), 1e-7);
        CHECK_EQUAL(3, f.time->GetFrameCount());
        CHECK_EQUAL(3, f.time->GetRenderFrameCount());
    }

    // Which rule decides a frame's advance.
    PARAMETRIC_TEST_SOURCE(Update_AdvancesByTheRuleOfTheFrame, (float, int, double, double))
    {
        // time scale, capture rate, real seconds, expected advance
        testCase.WithName("ClockAtScaleOne").WithValues(1.0f, 0, 0.1, 0.1);
        testCase.WithName("ScaledElapsedInSinglePrecision").WithValues(2.0f, 0, 0.1, double(float(0.1) * 2.0f));
        testCase.WithName("LongFrameTakesTheMaximum").WithValues(1.0f, 0, 2.0, double(0.33333334f));
        testCase.WithName("LongScaledFrame").WithValues(3.0f, 0, 2.0, double(0.33333334f * 3.0f));
        testCase.WithName("TinyFrameTakesTheMinimum").WithValues(1.0f, 0, 0.000001, double(0.00001f));
        testCase.WithName("CaptureRateIgnoresTheClock").WithValues(2.0f, 25, 5.0, double(0.08f));
        testCase.WithName("CaptureRateOfShortFrames").WithValues(2.0f, 25, 0.001, double(0.08f));
        testCase.WithName("ScaleZeroStandsStill").WithValues(0.0f, 0, 0.1, 0.0);
    }
    PARAMETRIC_TEST(Update_AdvancesByTheRuleOfTheFrame, (float scale, int captureRate, double seconds, double advance))
    {
        TimeManagerFixture f;
        f.Frame(0.0);
        f.Frame(0.1);
        f.time->SetTimeScale(scale);
        f.time->SetCaptureFramerate(captureRate);
        const double before = f.time->GetCurTime();
        f.Frame(seconds);
        // Close enough to tell a single-precision product from a double one.
        CHECK_CLOSE(advance, f.time->GetCurTime() - before, 1e-12);
        // The minimum frame step itself is too small to invert.
        const float delta = static_cast<float>(advance);
        CHECK_EQUAL(delta > 0.00001f ? 1.0f / delta : 1.0f, f.time->GetInvDeltaTime());
        // Unscaled time follows the clock whatever the rule.
        CHECK_CLOSE(seconds, f.time->GetUnscaledDeltaTime(), 1e-6);
    }

    TEST_FIXTURE(TimeManagerFixture, ScaleOne_FrameTimeIsTheClockLessTheZeroWithoutAccumulatedRounding)
    {
        Frame(0.0);
        Frame(0.0);
        const double zero = time->GetZeroTime();
        const double lengths[] = {0.0166, 0.0171, 0.0093, 0.3, 0.0249, 0.0011, 0.07};
        for (int round = 0; round < 50; ++round)
            for (double length : lengths)
            {
                Frame(length);
                CHECK_EQUAL(clock.now - zero, time->GetCurTime());
            }
    }

    // A 2 s frame advances 1/3 s, which owes 16 or 17 fixed steps of 0.02.
    TEST_FIXTURE(TimeManagerFixture, LongFrame_FixedLoopRunsTheStepsTheMaximumAllows)
    {
        Frame(0.0);
        FixedSteps();
        Frame(0.011);
        FixedSteps();
        const double fixedBefore = time->GetFixedTime().m_Time;
        Frame(2.0);
        CHECK_EQUAL(0.33333334f, static_cast<float>(FrameAdvance()));
        const int steps = FixedSteps();
        CHECK(steps == 16 || steps == 17);
        CHECK_CLOSE(fixedBefore + steps * double(0.02f), time->GetFixedTime().m_Time, 1e-9);
        // The fixed clock ends within one step behind the frame clock.
        CHECK(time->GetFixedTime().m_Time <= time->GetDynamicTime().m_Time);
        CHECK(time->GetFixedTime().m_Time + time->GetFixedDeltaTime() > time->GetDynamicTime().m_Time);
        CHECK_EQUAL(time->GetDynamicTime().m_Time, time->GetCurTime());
    }

    TEST_FIXTURE(TimeManagerFixture, FixedStep_ActiveClockIsTheFixedClockWithItsUnscaledTime)
    {
        time->SetTimeScale(2.0f);
        Frame(0.0);
        FixedSteps();
        Frame(0.0);
        FixedSteps();
        Frame(0.1); // 0.2 scaled seconds: 10 steps
        const TimeManager::TimeHolder frame = time->GetDynamicTime();
        CHECK(time->StepFixedTime());
        const TimeManager::TimeHolder& active = time->GetActiveTime();
        CHECK_EQUAL(time->GetFixedTime().m_Time, active.m_Time);
        CHECK_EQUAL(0.02f, active.m_DeltaTime);
        CHECK_EQUAL(0.02f, time->GetDeltaTime());
        // Unscaled time of a step: the frame's, less the scaled gap / scale.
        CHECK_CLOSE(frame.m_UnscaledTime + (active.m_Time - frame.m_Time) / 2.0, active.m_UnscaledTime, 1e-12);
        CHECK_CLOSE(0.01, active.m_UnscaledDeltaTime, 1e-6);
        CHECK(time->HasFixedTimeStep());
        const int rest = FixedSteps();
        CHECK(rest == 8 || rest == 9);
        CHECK(!time->HasFixedTimeStep());
    }

    TEST_FIXTURE(TimeManagerFixture, TimeScaleZero_FreezesScaledAndFixedTimeButNotUnscaledTime)
    {
        Frame(0.0);
        FixedSteps();
        Frame(0.0);
        FixedSteps();
        time->SetTimeScale(0.0f);
        const double scaled = time->GetCurTime();
        const double fixedUnscaled = time->GetFixedTime().m_UnscaledTime;
        const double unscaled = time->GetUnscaledTime();
        for (int frame = 0; frame < 5; ++frame)
        {
            Frame(0.05);
            CHECK_EQUAL(0, FixedSteps());
        }
        CHECK_EQUAL(scaled, time->GetCurTime());
        CHECK_EQUAL(0.0f, time->GetDeltaTime());
        CHECK_EQUAL(1.0f, time->GetInvDeltaTime());
        CHECK_EQUAL(fixedUnscaled, time->GetFixedTime().m_UnscaledTime);
        CHECK_CLOSE(unscaled + 0.25, time->GetUnscaledTime(), 1e-9);
        CHECK_CLOSE(0.05, time->GetUnscaledDeltaTime(), 1e-6);
    }

    TEST_FIXTURE(TimeManagerFixture, PauseAndSceneLoad_RestartThePaceAndTheLevelClock)
    {
        Frame(0.0);
        Frame(0.0);
        time->SetTime(12.5);
        FixedSteps();
        time->SetPause(false);
        Frame(7.0); // paused for 7 s: only the pause step
        CHECK_CLOSE(12.52, time->GetCurTime(), 1e-9);
        FixedSteps();

        time->DidFinishLoadingScene();
        Frame(3.0);
        CHECK_CLOSE(0.0, time->GetTimeSinceLevelLoad(), 1e-12);
        Frame(3.0);
        CHECK_CLOSE(double(0.02f), time->GetTimeSinceLevelLoad(), 1e-12);
    }

    TEST_FIXTURE(TimeManagerFixture, Realtime_CountsFromTheLastResetNotFromTheProcessStart)
    {
        clock.now += 30.0;
        time->ResetTime(true);
        CHECK_EQUAL(0.0, time->GetRealtime());
        clock.now += 0.25;
        CHECK_EQUAL(0.25, time->GetRealtime());
        CHECK_EQUAL(clock.now - 0.25, time->GetRealZeroTime());
    }

    PARAMETRIC_TEST_SOURCE(SetTimeScale_AcceptsZeroToOneHundredOnly, (float, bool))
    {
        testCase.WithValues(0.0f, true);
        testCase.WithValues(100.0f, true);
        testCase.WithValues(0.25f, true);
        testCase.WithValues(100.5f, false);
        testCase.WithValues(-0.1f, false);
        testCase.WithName("NaN").WithValues(kTimeTestNaNf, false);
        testCase.WithName("Infinity").WithValues(std::numeric_limits<float>::infinity(), false);
    }
    PARAMETRIC_TEST(SetTimeScale_AcceptsZeroToOneHundredOnly, (float value, bool accepted))
    {
        TimeManagerFixture f;
        f.time->SetTimeScale(3.0f);
        if (!accepted)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Time.timeScale is out of range. Needs to be between 0 and 100.");
        f.time->SetTimeScale(value);
        CHECK_EQUAL(accepted ? value : 3.0f, f.time->GetTimeScale());
    }

    // The fixed-step setter: clamped, the maximum raised to it, the
    // particle maximum left to its own setter and to consistency, and a
    // value that is not a number (which would make the fixed loop endless)
    // ignored.
    PARAMETRIC_TEST_SOURCE(SetFixedDeltaTime_ClampsRaisesTheMaximumAndIgnoresNaN, (float, float, float))
    {
        // value, fixed step, maximum
        testCase.WithName("ZeroClampsUp").WithValues(0.0f, 0.0001f, 0.33333334f);
        testCase.WithName("TwentyClampsDown").WithValues(20.0f, 10.0f, 10.0f);
        testCase.WithName("HalfRaisesTheMaximum").WithValues(0.5f, 0.5f, 0.5f);
        testCase.WithName("NaNIgnored").WithValues(kTimeTestNaNf, 0.02f, 0.33333334f);
    }
    PARAMETRIC_TEST(SetFixedDeltaTime_ClampsRaisesTheMaximumAndIgnoresNaN, (float value, float step, float maximum))
    {
        TimeManagerFixture f;
        f.time->SetFixedDeltaTime(value);
        CHECK_EQUAL(step, f.time->GetFixedDeltaTime());
        CHECK_EQUAL(maximum, f.time->GetMaximumDeltaTime());
        CHECK_EQUAL(0.03f, f.time->GetMaximumParticleDeltaTime());
        if (!std::isnan(value))
        {
            CHECK_EQUAL(step, f.time->GetFixedTime().m_SmoothDeltaTime);
            CHECK_EQUAL(1.0f / step, f.time->GetFixedTime().m_InvDeltaTime);
        }
        f.time->CheckConsistency();
        CHECK_EQUAL(std::max(0.03f, step), f.time->GetMaximumParticleDeltaTime());
    }

    // The two maxima: never below the fixed step, NaN ignored.
    PARAMETRIC_TEST_SOURCE(SetMaxima_StayAtOrAboveTheFixedStepAndIgnoreNaN, (bool, float, float))
    {
        // particle (else frame) maximum, value, result
        testCase.WithName("FrameBelowTheStep").WithValues(false, 0.01f, 0.02f);
        testCase.WithName("FrameTaken").WithValues(false, 0.5f, 0.5f);
        testCase.WithName("FrameNaNIgnored").WithValues(false, kTimeTestNaNf, 0.33333334f);
        testCase.WithName("ParticleBelowTheStep").WithValues(true, 0.001f, 0.02f);
        testCase.WithName("ParticleTaken").WithValues(true, 0.1f, 0.1f);
        testCase.WithName("ParticleNaNIgnored").WithValues(true, kTimeTestNaNf, 0.03f);
    }
    PARAMETRIC_TEST(SetMaxima_StayAtOrAboveTheFixedStepAndIgnoreNaN, (bool particle, float value, float result))
    {
        TimeManagerFixture f;
        if (particle)
            f.time->SetMaximumParticleDeltaTime(value);
        else
            f.time->SetMaximumDeltaTime(value);
        CHECK_EQUAL(result, particle ? f.time->GetMaximumParticleDeltaTime() : f.time->GetMaximumDeltaTime());
        CHECK_EQUAL(particle ? 0.33333334f : 0.03f,
                    particle ? f.time->GetMaximumDeltaTime() : f.time->GetMaximumParticleDeltaTime());
        CHECK_EQUAL(0.02f, f.time->GetFixedDeltaTime());
    }

    // Whatever state the clocks reach, one fixed loop ends, and a sound
    // frame afterwards runs the steps it owes.
    PARAMETRIC_TEST_SOURCE(StepFixedTime_AlwaysEnds, (int, double))
    {
        // how the state breaks (0 frame clock set, 1 fixed step from a record), the value
        testCase.WithName("FrameClockNaN").WithValues(0, kTimeTestNaN);
        testCase.WithName("FrameClockInfinite").WithValues(0, std::numeric_limits<double>::infinity());
        testCase.WithName("FrameClockFarAhead").WithValues(0, 1e300);
        testCase.WithName("FrameClockJumpBeyondAnyFrame").WithValues(0, 1e6);
        testCase.WithName("FixedStepZero").WithValues(1, 0.0);
        testCase.WithName("FixedStepNegative").WithValues(1, -0.5);
        testCase.WithName("FixedStepTooSmallForTheTime").WithValues(1, 1e-30);
    }
    PARAMETRIC_TEST(StepFixedTime_AlwaysEnds, (int how, double value))
    {
        TimeManagerFixture f;
        f.Frame(0.0);
        f.FixedSteps();
        f.Frame(0.0);
        f.FixedSteps();
        if (how == 0)
            f.time->SetTime(value);
        else
        {
            dynamic_array<uint8_t> record = TimeTestWriteState(*f.time);
            TimeTestPutValueAt(record, kStateFixedTime + kStateHolderDeltaTime, static_cast<float>(value));
            CHECK(TimeTestReadState(*f.time, record));
            f.Frame(0.1);
        }
        const int limit = 2 * int(TimeManager::kMaximumFixedStepsOwed) + 2;
        CHECK(f.FixedSteps(limit) < limit);
        CHECK(!f.time->IsUsingFixedTimeStep());

        // Far from 0 a double cannot hold a 0.1 s frame any more.
        if (how == 0 && !(std::fabs(value) < 1e12))
            return;
        f.time->SetFixedDeltaTime(0.02f);
        f.Frame(0.1);
        const int steps = f.FixedSteps(1000);
        CHECK(steps >= 4 && steps <= 6);
    }

    // A jump that a frame can owe is made up step by step.
    TEST_FIXTURE(TimeManagerFixture, SetTime_AJumpOfOneHundredSecondsOwesItsSteps)
    {
        Frame(0.0);
        FixedSteps();
        time->SetTime(100.0);
        const int steps = FixedSteps();
        CHECK(steps == 4999 || steps == 5000);
        CHECK_CLOSE(100.0, time->GetFixedTime().m_Time, 0.02);
    }

    PARAMETRIC_TEST_SOURCE(Sync_RateZeroNegativeOrNaN_NeverWaits, (float))
    {
        testCase.WithValues(0.0f);
        testCase.WithValues(-30.0f);
        testCase.WithName("NaN").WithValues(kTimeTestNaNf);
    }
    PARAMETRIC_TEST(Sync_RateZeroNegativeOrNaN_NeverWaits, (float rate))
    {
        TimeManagerFixture f;
        f.clock.readingStep = 0.001;
        f.time->Sync(rate, TimeManager::kVSyncNone);
        CHECK_EQUAL(0, f.clock.sleeps);
        CHECK_CLOSE(f.clock.now - 0.001, f.time->GetLastSyncEnd(), 1e-9);
    }

    TEST_FIXTURE(TimeManagerFixture, Sync_At60_WaitsForTheRestOfTheFrameAndDoesNotDrift)
    {
        clock.readingStep = 0.000001;
        time->Sync(60.0f, TimeManager::kVSyncNone); // late: starts the pace
        const double duration = 1.0 / 60.0 - 0.0001;
        for (int frame = 0; frame < 3; ++frame)
        {
            const double start = time->GetLastSyncEnd();
            clock.now += 0.005;
            const int sleeps = clock.sleeps;
            const double slept = clock.slept;
            time->Sync(60.0f, TimeManager::kVSyncEnabled);
            CHECK_EQUAL(sleeps + 1, clock.sleeps);
            CHECK_CLOSE(duration - 0.005, clock.slept - slept, 0.00001);
            CHECK(clock.now - start >= duration);
            // The next deadline follows from this one, not from the wake-up.
            CHECK_EQUAL(start + duration, time->GetLastSyncEnd());
        }
        // A late frame re-bases the pace on its own end.
        clock.now += 0.03;
        const int sleeps = clock.sleeps;
        time->Sync(60.0f, TimeManager::kVSyncEnabled);
        CHECK_EQUAL(sleeps, clock.sleeps);
        CHECK_CLOSE(clock.now - clock.readingStep, time->GetLastSyncEnd(), 1e-9);
    }

    TEST_FIXTURE(TimeManagerFixture, Sync_AClockThatStandsStillEndsTheSpin)
    {
        clock.readingStep = 0.0;
        clock.sleepAdvances = false;
        time->Sync(60.0f, TimeManager::kVSyncNone);
        clock.now += 0.001;
        time->Sync(60.0f, TimeManager::kVSyncNone);
        CHECK_EQUAL(1, clock.sleeps);
        CHECK(clock.readings < 2100);
        CHECK_EQUAL(clock.now, time->GetLastSyncEnd());
    }

    // The cluster record: 197 packed bytes; every field comes back, in its
    // place.
    TEST_FIXTURE(TimeManagerFixture, StateRecord_Is197PackedBytesThatReproduceEveryField)
    {
        time->SetTimeScale(1.5f);
        time->SetMaximumDeltaTime(0.25f);
        time->SetMaximumParticleDeltaTime(0.04f);
        Frame(0.0);
        Frame(0.0);
        Frame(0.1);
        CHECK(time->StepFixedTime()); // the record is taken inside a fixed step
        time->SetCaptureFramerate(7);
        clock.readingStep = 0.0001;
        time->Sync(30.0f, TimeManager::kVSyncNone);

        const dynamic_array<uint8_t> record = TimeTestWriteState(*time);
        CHECK_EQUAL(size_t(TimeManager::kStateRecordSize), record.size());
        CHECK_EQUAL(time->GetFrameCount(), TimeTestValueAt<int32_t>(record, kStateFrameCount));
        CHECK_EQUAL(7, TimeTestValueAt<int32_t>(record, kStateCaptureFramerate));
        CHECK_EQUAL(time->GetRealZeroTime(), TimeTestValueAt<double>(record, kStateRealZeroTime));
        CHECK_EQUAL(1, int(record[kStateInFixedTimeStep]));
        CHECK_EQUAL(1.5f, TimeTestValueAt<float>(record, kStateTimeScale));
        CHECK_EQUAL(0.25f, TimeTestValueAt<float>(record, kStateMaximumTimestep));
        CHECK_EQUAL(0.04f, TimeTestValueAt<float>(record, kStateMaximumParticleTimestep));
        CHECK_EQUAL(time->GetLastSyncEnd(), TimeTestValueAt<double>(record, kStateLastSyncEnd));
        CHECK_EQUAL(time->GetDynamicTime().m_Time, TimeTestValueAt<double>(record, kStateDynamicTime));
        CHECK_EQUAL(time->GetFixedTime().m_Time, TimeTestValueAt<double>(record, kStateFixedTime));
        CHECK_EQUAL(0.02f, TimeTestValueAt<float>(record, kStateFixedTime + kStateHolderDeltaTime));
        CHECK_EQUAL(time->GetActiveTime().m_UnscaledTime, TimeTestValueAt<double>(record, kStateActiveTime + 16));

        TimeManager* copy = Make<TimeManager>();
        CHECK(TimeTestReadState(*copy, record));
        const dynamic_array<uint8_t> again = TimeTestWriteState(*copy);
        CHECK(again.size() == record.size() && memcmp(again.data(), record.data(), record.size()) == 0);
        CHECK(copy->IsUsingFixedTimeStep());
        CHECK_EQUAL(time->GetFrameCount(), copy->GetFrameCount());
        CHECK_EQUAL(time->GetSmoothDeltaTime(), copy->GetSmoothDeltaTime());
        CHECK_EQUAL(time->GetDynamicTime().m_SmoothingWeight, copy->GetDynamicTime().m_SmoothingWeight);
    }

    TEST_FIXTURE(TimeManagerFixture, StateRecord_StepsThatAreNotNumbersKeepTheManagersOwn)
    {
        time->SetFixedDeltaTime(0.05f);
        TimeManager* master = Make<TimeManager>();
        dynamic_array<uint8_t> record = TimeTestWriteState(*master);
        TimeTestPutValueAt(record, kStateMaximumTimestep, kTimeTestNaNf);
        TimeTestPutValueAt(record, kStateMaximumParticleTimestep, kTimeTestNaNf);
        TimeTestPutValueAt(record, kStateFixedTime + kStateHolderDeltaTime, kTimeTestNaNf);
        CHECK(TimeTestReadState(*time, record));
        CHECK_EQUAL(0.05f, time->GetFixedDeltaTime());
        CHECK_EQUAL(0.33333334f, time->GetMaximumDeltaTime());
        CHECK_EQUAL(0.03f, time->GetMaximumParticleDeltaTime());
    }

    // The stored settings: four floats in order, and stored values that are
    // not numbers ignored.
    TEST_FIXTURE(TimeManagerFixture, Settings_AreFourFloatsInOrderAndNaNIsIgnoredOnRead)
    {
        time->SetFixedDeltaTime(0.01f);
        time->SetMaximumDeltaTime(0.1f);
        time->SetTimeScale(2.0f);
        time->SetMaximumParticleDeltaTime(0.05f);
        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            time->VirtualRedirectTransfer(writer);
        }
        CHECK_EQUAL(16u, bytes.size());
        const float expected[] = {0.01f, 0.1f, 2.0f, 0.05f};
        for (int i = 0; i < 4; ++i)
            CHECK_EQUAL(expected[i], TimeTestValueAt<float>(bytes, 4 * i));

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        time->VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("TimeManager", root.Type());
        const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
                                     "Maximum Particle Timestep"};
        CHECK_EQUAL(4u, size_t(GetTypeChildrenCount(root)));
        for (size_t i = 0; i < size_t(GetTypeChildrenCount(root)) && i < 4; ++i)
        {
            CHECK_EQUAL(names[i], root.Child(i).Name());
            CHECK_EQUAL("float", root.Child(i).Type());
        }

        TimeManager* loaded = Make<TimeManager>();
        TimeTestPutValueAt(bytes, 0, kTimeTestNaNf);
        TimeTestPutValueAt(bytes, 4, kTimeTestNaNf);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        loaded->VirtualRedirectTransfer(reader);
        loaded->CheckConsistency();
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(0.02f, loaded->GetFixedDeltaTime());
        CHECK_EQUAL(0.33333334f, loaded->GetMaximumDeltaTime());
        CHECK_EQUAL(2.0f, loaded->GetTimeScale());
        CHECK_EQUAL(0.05f, loaded->GetMaximumParticleDeltaTime());
        CHECK_EQUAL(50.0f, loaded->GetFixedTime().m_InvDeltaTime);
    }

    PARAMETRIC_TEST_SOURCE(CheckConsistency_ClampsTheStepAndRaisesTheMaxima, (float, float, float, float))
    {
        // stored fixed step, stored maximum; expected fixed step, expected maximum
        testCase.WithValues(0.00001f, 0.1f, 0.0001f, 0.1f);
        testCase.WithValues(50.0f, 0.1f, 10.0f, 10.0f);
        testCase.WithValues(0.5f, 0.1f, 0.5f, 0.5f);
        testCase.WithValues(0.02f, 0.1f, 0.02f, 0.1f);
    }
    PARAMETRIC_TEST(CheckConsistency_ClampsTheStepAndRaisesTheMaxima,
                    (float storedStep, float storedMaximum, float step, float maximum))
    {
        TimeManagerFixture f;
        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            f.time->VirtualRedirectTransfer(writer);
        }
        TimeTestPutValueAt(bytes, 0, storedStep);
        TimeTestPutValueAt(bytes, 4, storedMaximum);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        f.time->VirtualRedirectTransfer(reader);
        f.time->CheckConsistency();
        CHECK_EQUAL(step, f.time->GetFixedDeltaTime());
        CHECK_EQUAL(maximum, f.time->GetMaximumDeltaTime());
        CHECK_EQUAL(std::max(0.03f, step), f.time->GetMaximumParticleDeltaTime());
    }
}
