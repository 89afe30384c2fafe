#include "Runtime/Export/TimeBindings.h"

#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A clock that moves only when the test moves it, so that every clock the
// scripts read has a known value.
struct TimeBindingsTestClock : ITimeSource
{
    double now = 100.0;
    double GetTimeSinceStartup() override { return now; }
    void Sleep(double) override {}
};

// A new time manager with the default settings in the context's slot for
// one test; the slot and the clock source are put back.
struct TimeBindingsFixture : ObjectTestFixture
{
    TimeBindingsTestClock clock;
    ITimeSource* previousSource = SetTimeSource(&clock);
    Object* previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    TimeManager* time = Make<TimeManager>();

    TimeBindingsFixture()
    {
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    ~TimeBindingsFixture()
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, previous);
        SetTimeSource(previousSource);
    }

    void Frame(double seconds)
    {
        clock.now += seconds;
        time->Update();
    }

    // What the scripts read, in the order of TimeCalls.Clocks.
    std::vector<float> ScriptClocks()
    {
        MonoArray* values = reinterpret_cast<MonoArray*>(TestScripts::CallStatic("TimeCalls", "Clocks", nullptr, 0));
        std::vector<float> read;
        for (int i = 0; i < scripting_array_length_safe(values); ++i)
            read.push_back(*static_cast<float*>(scripting_array_element_ptr(values, i, sizeof(float))));
        return read;
    }

    // The same values from the manager's fields: the active clock, then the
    // fixed clock, then the counters.
    std::vector<float> ManagerClocks() const
    {
        const TimeManager::TimeHolder& active = time->GetActiveTime();
        const TimeManager::TimeHolder& fixed = time->GetFixedTime();
        return {float(active.m_Time),         float(active.m_Time + time->GetLevelLoadOffset()),
                active.m_DeltaTime,           float(active.m_UnscaledTime),
                active.m_UnscaledDeltaTime,   active.m_SmoothDeltaTime,
                float(fixed.m_Time),          float(fixed.m_UnscaledTime),
                fixed.m_UnscaledDeltaTime,    fixed.m_DeltaTime,
                float(time->GetFrameCount()), float(time->GetRenderFrameCount()),
                float(time->GetRealtime()),   time->IsUsingFixedTimeStep() ? 1.0f : 0.0f};
    }
};

std::string TimeScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(TimeBindings)
{
    // The C# table: the defaults, the clamps of the four settings (the
    // maximum raised by the fixed step and never lowered by it), the
    // refused time scales and the unclamped capture rate.
    TEST_FIXTURE(TimeBindingsFixture, ScriptTable_SettersClampRefuseOrStoreAsTheManagerDoes)
    {
        for (int i = 0; i < 3; ++i)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Time.timeScale is out of range. Needs to be between 0 and 100.");
        CHECK_EQUAL("", TimeScriptText(TestScripts::CallStatic("TimeCalls", "Run", nullptr, 0)));
        CHECK_EQUAL(0.25f, time->GetTimeScale());
        CHECK_EQUAL(60, time->GetCaptureFramerate());
    }

    // Outside a fixed step the scripts read the frame clock; inside one,
    // the fixed clock through the active clock, with the flag set. The
    // fixed getters read the fixed clock in both.
    TEST_FIXTURE(TimeBindingsFixture, Clocks_FollowTheActiveClock_InsideAndOutsideAFixedStep)
    {
        Frame(0.0);
        Frame(0.0);
        Frame(0.05);
        Frame(0.03);
        const std::vector<float> outside = ScriptClocks();
        CHECK(outside == ManagerClocks());
        CHECK_EQUAL(0.0f, outside[13]);
        CHECK(outside[0] != outside[6]);

        CHECK(time->StepFixedTime());
        const std::vector<float> inside = ScriptClocks();
        CHECK(inside == ManagerClocks());
        CHECK_EQUAL(1.0f, inside[13]);
        CHECK_EQUAL(inside[6], inside[0]);
        CHECK_EQUAL(4.0f, inside[10]);
        while (time->StepFixedTime())
        {
        }
    }

    // A scene load that finished in this frame puts the time since the
    // level load at 0; it counts on from the next frame.
    TEST_FIXTURE(TimeBindingsFixture, TimeSinceLevelLoad_IsZeroInTheFrameTheLoadFinished)
    {
        Frame(0.0);
        Frame(0.25);
        Frame(0.25);
        time->DidFinishLoadingScene();
        CHECK_EQUAL(0.0f, ScriptClocks()[1]);
        CHECK(ScriptClocks()[0] > 0.0f);
    }

    TEST_FIXTURE(TimeBindingsFixture, WorkerThreadCall_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "get_time can only be called from the main thread.");
        const std::string outcome = TimeScriptText(TestScripts::CallStatic("TimeCalls", "WorkerCall", nullptr, 0));
        CHECK_EQUAL(0u, outcome.find("KavexEngine.KavexException|get_time can only be called from the main thread."));
    }

    // Without a time manager the getters answer 0 and the setters change
    // nothing.
    TEST_FIXTURE(TimeBindingsFixture, WithoutAManager_GettersAnswerZero)
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        Time_Set_Custom_PropTimeScale(3.0f);
        Time_Set_Custom_PropCaptureFramerate(9);
        CHECK_EQUAL(0.0f, Time_Get_Custom_PropTimeScale());
        CHECK_EQUAL(0, Time_Get_Custom_PropCaptureFramerate());
        CHECK(!Time_Get_Custom_PropInFixedTimeStep());
        CHECK_EQUAL(1.0f, time->GetTimeScale());
        CHECK_EQUAL(0, time->GetCaptureFramerate());
    }

    TEST(Export_RegistersTheCallsWithTheirParameterCounts)
    {
        const size_t before = GetScriptingInternalCallCount();
        ExportTimeBindings();
        CHECK(FindScriptingInternalCall<float()>("KavexEngine.Time::get_time") == &Time_Get_Custom_PropTime);
        CHECK(FindScriptingInternalCall<bool()>("KavexEngine.Time::get_inFixedTimeStep") ==
              &Time_Get_Custom_PropInFixedTimeStep);
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Time::set_captureFramerate"));
        CHECK_EQUAL(0, GetScriptingInternalCallParameterCount("KavexEngine.Time::get_realtimeSinceStartup"));
        // Already registered at start-up: a second run adds nothing.
        CHECK_EQUAL(before, GetScriptingInternalCallCount());
    }
}
