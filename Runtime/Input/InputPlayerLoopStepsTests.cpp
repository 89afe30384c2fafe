#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputPlayerLoopSteps.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An input manager in its context slot for one test, the world playing;
// the slot, the world flag and the time slot are put back afterwards.
struct InputStepsFixture : ObjectTestFixture
{
    Object* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
    Object* previousTime = GetManagerFromContext(ManagerContext::kTimeManager);
    bool previousPlaying = IsWorldPlaying();
    InputManager* input = Make<InputManager>();

    InputStepsFixture()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetIsWorldPlaying(true);
    }
    ~InputStepsFixture()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, previousInput);
        SetManagerPtrInContext(ManagerContext::kTimeManager, previousTime);
        SetIsWorldPlaying(previousPlaying);
        SetIMGUIEventDispatcher(nullptr, nullptr);
        GetGUIEventManager().ClearEvents();
    }
};

void MarkEveryGUIEventUsed(InputEvent& event, void* userData)
{
    ++*static_cast<int*>(userData);
    event.type = InputEvent::kUsed;
}
} // namespace

UNIT_TEST_SUITE(InputPlayerLoopSteps)
{
    TEST_FIXTURE(InputStepsFixture, UpdateStep_RunsOnlyWhileTheWorldPlays)
    {
        input->SetJoystickPosition(1, 0, 1.0f);
        SetIsWorldPlaying(false);
        InputManagerUpdateStep();
        CHECK_EQUAL(0.0f, input->GetAxis("Horizontal"));
        SetIsWorldPlaying(true);
        InputManagerUpdateStep();
        CHECK_EQUAL(1.0f, input->GetAxis("Horizontal"));
    }

    TEST_FIXTURE(InputStepsFixture, EndFrameStep_ClearsTheFramesMarks)
    {
        input->SetKeyState('e', true);
        InputEndFrameStep();
        CHECK(input->GetKey('e') && !input->GetKeyDown('e'));
    }

    TEST_FIXTURE(InputStepsFixture, AxesReset_WhenATextFieldGainsFocusWithinTheFrame)
    {
        const bool cases[][3] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
        for (const auto& entry : cases)
        {
            input->SetKeyState('r', true);
            input->SetTextFieldInput(entry[0]);
            InputCheckTextFieldInputStep();
            input->SetTextFieldInput(entry[1]);
            InputResetAxesOnTextFieldFocusStep();
            CHECK_EQUAL(entry[2], !input->GetKey('r'));
        }
    }

    TEST_FIXTURE(InputStepsFixture, GUISteps_SendToTheInstalledDispatcherAndClearTheQueue)
    {
        InputEvent event;
        event.type = InputEvent::kKeyDown;
        GetGUIEventManager().QueueEvent(event);
        GetGUIEventManager().QueueEvent(event);
        IMGUISendQueuedEventsStep();
        CHECK_EQUAL(2u, GetGUIEventManager().GetEventCount());

        int dispatched = 0;
        SetIMGUIEventDispatcher(&MarkEveryGUIEventUsed, &dispatched);
        IMGUISendQueuedEventsStep();
        CHECK_EQUAL(2, dispatched);
        CHECK_EQUAL(0u, GetGUIEventManager().GetEventCount());
        CHECK(GetIMGUIQueuedEventState().hasCurrentEvent[0]);

        GetGUIEventManager().QueueEvent(event);
        GUIClearEventsStep();
        CHECK_EQUAL(0u, GetGUIEventManager().GetEventCount());
    }
}
