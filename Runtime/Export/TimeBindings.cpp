#include "Runtime/Export/TimeBindings.h"

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// The manager after the main-thread check; the static settings classes
// fetch it anew on every call.
TimeManager* CheckedTimeManager(const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    return GetTimeManager();
}

const TimeManager::TimeHolder* ActiveClock(const char* member)
{
    const TimeManager* time = CheckedTimeManager(member);
    return time != nullptr ? &time->GetActiveTime() : nullptr;
}

const TimeManager::TimeHolder* FixedClock(const char* member)
{
    const TimeManager* time = CheckedTimeManager(member);
    return time != nullptr ? &time->GetFixedTime() : nullptr;
}
} // namespace

float Time_Get_Custom_PropTime()
{
    const TimeManager::TimeHolder* clock = ActiveClock("get_time");
    return clock != nullptr ? static_cast<float>(clock->m_Time) : 0.0f;
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    const TimeManager* time = CheckedTimeManager("get_timeSinceLevelLoad");
    return time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}

float Time_Get_Custom_PropDeltaTime()
{
    const TimeManager::TimeHolder* clock = ActiveClock("get_deltaTime");
    return clock != nullptr ? clock->m_DeltaTime : 0.0f;
}

float Time_Get_Custom_PropFixedTime()
{
    const TimeManager::TimeHolder* clock = FixedClock("get_fixedTime");
    return clock != nullptr ? static_cast<float>(clock->m_Time) : 0.0f;
}

float Time_Get_Custom_PropUnscaledTime()
{
    const TimeManager::TimeHolder* clock = ActiveClock("get_unscaledTime");
    return clock != nullptr ? static_cast<float>(clock->m_UnscaledTime) : 0.0f;
}

float Time_Get_Custom_PropFixedUnscaledTime()
{
    const TimeManager::TimeHolder* clock = FixedClock("get_fixedUnscaledTime");
    return clock != nullptr ? static_cast<float>(clock->m_UnscaledTime) : 0.0f;
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    const TimeManager::TimeHolder* clock = ActiveClock("get_unscaledDeltaTime");
    return clock != nullptr ? clock->m_UnscaledDeltaTime : 0.0f;
}

float Time_Get_Custom_PropFixedUnscaledDeltaTime()
{
    const TimeManager::TimeHolder* clock = FixedClock("get_fixedUnscaledDeltaTime");
    return clock != nullptr ? clock->m_UnscaledDeltaTime : 0.0f;
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    const TimeManager::TimeHolder* clock = FixedClock("get_fixedDeltaTime");
    return clock != nullptr ? clock->m_DeltaTime : 0.0f;
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    if (TimeManager* time = CheckedTimeManager("set_fixedDeltaTime"))
        time->SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    const TimeManager* time = CheckedTimeManager("get_maximumDeltaTime");
    return time != nullptr ? time->GetMaximumDeltaTime() : 0.0f;
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    if (TimeManager* time = CheckedTimeManager("set_maximumDeltaTime"))
        time->SetMaximumDeltaTime(value);
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    const TimeManager::TimeHolder* clock = ActiveClock("get_smoothDeltaTime");
    return clock != nullptr ? clock->m_SmoothDeltaTime : 0.0f;
}

float Time_Get_Custom_PropMaximumParticleDeltaTime()
{
    const TimeManager* time = CheckedTimeManager("get_maximumParticleDeltaTime");
    return time != nullptr ? time->GetMaximumParticleDeltaTime() : 0.0f;
}

void Time_Set_Custom_PropMaximumParticleDeltaTime(float value)
{
    if (TimeManager* time = CheckedTimeManager("set_maximumParticleDeltaTime"))
        time->SetMaximumParticleDeltaTime(value);
}

float Time_Get_Custom_PropTimeScale()
{
    const TimeManager* time = CheckedTimeManager("get_timeScale");
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

void Time_Set_Custom_PropTimeScale(float value)
{
    if (TimeManager* time = CheckedTimeManager("set_timeScale"))
        time->SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    const TimeManager* time = CheckedTimeManager("get_frameCount");
    return time != nullptr ? time->GetFrameCount() : 0;
}

int Time_Get_Custom_PropRenderedFrameCount()
{
    const TimeManager* time = CheckedTimeManager("get_renderedFrameCount");
    return time != nullptr ? time->GetRenderFrameCount() : 0;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* time = CheckedTimeManager("get_realtimeSinceStartup");
    return time != nullptr ? static_cast<float>(time->GetRealtime()) : 0.0f;
}

int Time_Get_Custom_PropCaptureFramerate()
{
    const TimeManager* time = CheckedTimeManager("get_captureFramerate");
    return time != nullptr ? time->GetCaptureFramerate() : 0;
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    if (TimeManager* time = CheckedTimeManager("set_captureFramerate"))
        time->SetCaptureFramerate(value);
}

bool Time_Get_Custom_PropInFixedTimeStep()
{
    const TimeManager* time = CheckedTimeManager("get_inFixedTimeStep");
    return time != nullptr && time->IsUsingFixedTimeStep();
}

void ExportTimeBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Time::get_time", &Time_Get_Custom_PropTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_timeSinceLevelLoad", &Time_Get_Custom_PropTimeSinceLevelLoad);
    RegisterScriptingInternalCall("KavexEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_fixedTime", &Time_Get_Custom_PropFixedTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_unscaledTime", &Time_Get_Custom_PropUnscaledTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_fixedUnscaledTime", &Time_Get_Custom_PropFixedUnscaledTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_unscaledDeltaTime", &Time_Get_Custom_PropUnscaledDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_fixedUnscaledDeltaTime",
                                  &Time_Get_Custom_PropFixedUnscaledDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::set_fixedDeltaTime", &Time_Set_Custom_PropFixedDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_maximumDeltaTime", &Time_Get_Custom_PropMaximumDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::set_maximumDeltaTime", &Time_Set_Custom_PropMaximumDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_smoothDeltaTime", &Time_Get_Custom_PropSmoothDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_maximumParticleDeltaTime",
                                  &Time_Get_Custom_PropMaximumParticleDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::set_maximumParticleDeltaTime",
                                  &Time_Set_Custom_PropMaximumParticleDeltaTime);
    RegisterScriptingInternalCall("KavexEngine.Time::get_timeScale", &Time_Get_Custom_PropTimeScale);
    RegisterScriptingInternalCall("KavexEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale);
    RegisterScriptingInternalCall("KavexEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount);
    RegisterScriptingInternalCall("KavexEngine.Time::get_renderedFrameCount", &Time_Get_Custom_PropRenderedFrameCount);
    RegisterScriptingInternalCall("KavexEngine.Time::get_realtimeSinceStartup",
                                  &Time_Get_Custom_PropRealtimeSinceStartup);
    RegisterScriptingInternalCall("KavexEngine.Time::get_captureFramerate", &Time_Get_Custom_PropCaptureFramerate);
    RegisterScriptingInternalCall("KavexEngine.Time::set_captureFramerate", &Time_Set_Custom_PropCaptureFramerate);
    RegisterScriptingInternalCall("KavexEngine.Time::get_inFixedTimeStep", &Time_Get_Custom_PropInFixedTimeStep);
}
