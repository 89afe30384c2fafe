#include "Runtime/Input/InputPlayerLoopSteps.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
bool gTextFieldInputAtFrameStart = false;
GUIEventDispatchFunction gIMGUIDispatch = nullptr;
void* gIMGUIDispatchUserData = nullptr;
RuntimeStatic<GUIQueuedEventState> gIMGUIQueuedEventState(kMemInput, 16);

// The GUI queue's slot of the player loop is filled while the runtime is up.
struct PreUpdateIMGUISendQueuedEventsRegistrator
{
    static const char* GetName() { return GetPlayerLoopSlotName(kPlayerLoopPreUpdateIMGUISendQueuedEvents); }
    static void Call() { IMGUISendQueuedEventsStep(); }
    static void Forward() { profiling::CallbacksProfiler<PreUpdateIMGUISendQueuedEventsRegistrator>::Forward(); }
};

void InitializeIMGUIPlayerLoopStep(void*)
{
    gPlayerLoopCallbacks.slots[kPlayerLoopPreUpdateIMGUISendQueuedEvents] =
        PreUpdateIMGUISendQueuedEventsRegistrator::Forward;
}

void CleanupIMGUIPlayerLoopStep(void*)
{
    gPlayerLoopCallbacks.slots[kPlayerLoopPreUpdateIMGUISendQueuedEvents] = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_IMGUIPlayerLoopStepRegistration(InitializeIMGUIPlayerLoopStep,
                                                                      CleanupIMGUIPlayerLoopStep);
} // namespace

void InputManagerUpdateStep()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !IsWorldPlaying())
        return;
    const TimeManager* time = GetTimeManager();
    input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputCheckTextFieldInputStep()
{
    const InputManager* input = GetInputManagerPtr();
    gTextFieldInputAtFrameStart = input != nullptr && input->GetTextFieldInput();
}

void InputResetAxesOnTextFieldFocusStep()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetTextFieldInput() && !gTextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

void InputEndFrameStep()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

void IMGUISendQueuedEventsStep()
{
    if (gIMGUIDispatch == nullptr)
        return;
    SendQueuedGUIEvents(GetGUIEventManager(), *gIMGUIQueuedEventState, GetTimeSinceStartup(), gIMGUIDispatch,
                        gIMGUIDispatchUserData);
}

void GUIClearEventsStep()
{
    GetGUIEventManager().ClearEvents();
}

void SetIMGUIEventDispatcher(GUIEventDispatchFunction dispatch, void* userData)
{
    gIMGUIDispatch = dispatch;
    gIMGUIDispatchUserData = userData;
}

GUIQueuedEventState& GetIMGUIQueuedEventState()
{
    return *gIMGUIQueuedEventState;
}
