#include "PlatformDependent/Linux/SimulatedInput.h"

#include <cfloat>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const int kSimulatedScreenHeight = 100;

// An input manager in the context, a screen 100 pixels high, an empty GUI
// queue and released last buttons; what was there before is put back.
struct SimulatedInputFixture : ObjectTestFixture
{
    Object* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
    InputManager* input = Make<InputManager>();
    SimulatedInputButtons previousButtons = GetSimulatedInputButtons();
    bool createdScreen = false;
    Resolution previousResolution;

    SimulatedInputFixture()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        if (GetScreenManagerPtr() == nullptr)
        {
            InitScreenManager();
            createdScreen = true;
        }
        previousResolution = GetScreenManager().GetCurrentResolution();
        GetScreenManager().SetResolutionImmediate(200, kSimulatedScreenHeight, false, 0);
        SetSimulatedInputButtons({false, false});
        GetGUIEventManager().ClearEvents();
    }

    ~SimulatedInputFixture()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, previousInput);
        SetSimulatedInputButtons(previousButtons);
        GetGUIEventManager().ClearEvents();
        if (createdScreen)
            ReleaseScreenManager();
        else
            GetScreenManager().SetResolutionImmediate(previousResolution.width, previousResolution.height, false,
                                                      previousResolution.refreshRate);
    }

    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events;
        InputEvent e;
        while (GetGUIEventManager().PopEvent(e))
            events.push_back(e);
        return events;
    }
};

// One update: the frame's pointer and scroll movement and the buttons.
struct SimulatedFrame
{
    float dx, dy, scrollX, scrollY;
    bool left, right;
};

// What one queued event must be; away: the up far off the screen.
struct ExpectedEvent
{
    int type;
    int button;
    bool away;
};

const int kMove = InputEvent::kMouseMove, kDrag = InputEvent::kMouseDrag, kDown = InputEvent::kMouseDown,
          kUp = InputEvent::kMouseUp;
} // namespace

UNIT_TEST_SUITE(SimulatedInput)
{
    TEST_FIXTURE(SimulatedInputFixture, Frames_QueueTheEventsOfTheirMovementAndButtonChanges)
    {
        struct Scenario
        {
            const char* name;
            std::vector<SimulatedFrame> frames;
            // The events of the last frame only.
            std::vector<ExpectedEvent> events;
        };
        const Scenario scenarios[] = {
            {"StillAndUnchanged", {{0, 0, 0, 0, false, false}}, {}},
            {"BelowTheMovementThreshold", {{0.0005f, 0.0005f, 0, 0, false, false}}, {}},
            {"Move", {{3, -2, 0, 0, false, false}}, {{kMove, 0, false}}},
            {"ScrollOnly_IsAMoveWithZeroDelta", {{0, 0, 0, 2, false, false}}, {{kMove, 0, false}}},
            {"PressWhileMoving_MoveThenDown", {{1, 1, 0, 0, true, false}}, {{kMove, 0, false}, {kDown, 0, false}}},
            {"HeldAndMovingAgain_Drags", {{1, 1, 0, 0, true, false}, {1, 0, 0, 0, true, false}}, {{kDrag, 0, false}}},
            {"HeldStill_QueuesNothing", {{0, 0, 0, 0, true, false}, {0, 0, 0, 0, true, false}}, {}},
            {"Release_UpAtThePointerThenFarAway",
             {{0, 0, 0, 0, true, false}, {0, 0, 0, 0, false, false}},
             {{kUp, 0, false}, {kUp, 0, true}}},
            {"BothHeldMoving_DragCarriesTheRightButton",
             {{0, 0, 0, 0, true, true}, {2, 2, 0, 0, true, true}},
             {{kDrag, 1, false}}},
            {"RightPressAndLeftRelease_InButtonOrder",
             {{0, 0, 0, 0, true, false}, {0, 0, 0, 0, false, true}},
             {{kUp, 0, false}, {kUp, 0, true}, {kDown, 1, false}}},
        };
        for (const Scenario& scenario : scenarios)
        {
            SetSimulatedInputButtons({false, false});
            std::vector<InputEvent> events;
            for (const SimulatedFrame& frame : scenario.frames)
            {
                GetGUIEventManager().ClearEvents();
                input->SetMousePosition(Vector2f(10.0f, 30.0f));
                input->SetMouseDelta(Vector4f(frame.dx, frame.dy, frame.scrollX, frame.scrollY));
                bool buttons[2] = {frame.left, frame.right};
                SimulateInputEvents(2, buttons);
                events = TakeEvents();
            }
            CHECK_EQUAL(scenario.events.size(), events.size());
            if (scenario.events.size() != events.size())
            {
                printf("scenario %s\n", scenario.name);
                continue;
            }
            const SimulatedFrame& last = scenario.frames.back();
            for (size_t i = 0; i < events.size(); ++i)
            {
                const ExpectedEvent& expected = scenario.events[i];
                const InputEvent& e = events[i];
                CHECK_EQUAL(expected.type, e.type);
                CHECK_EQUAL(expected.button, e.button);
                CHECK_EQUAL(2, e.displayIndex);
                if (expected.away)
                {
                    CHECK_EQUAL(FLT_MAX, e.mousePosition.x);
                    CHECK_EQUAL(FLT_MAX, e.mousePosition.y);
                    CHECK_EQUAL(0.0f, e.pressure);
                    CHECK_EQUAL(0, e.clickCount);
                }
                else
                {
                    CHECK_EQUAL(10.0f, e.mousePosition.x);
                    CHECK_EQUAL(static_cast<float>(kSimulatedScreenHeight) - 30.0f, e.mousePosition.y);
                    CHECK_EQUAL(last.dx, e.delta.x);
                    CHECK_EQUAL(last.dy, e.delta.y);
                    CHECK_EQUAL(1.0f, e.pressure);
                    CHECK_EQUAL(1, e.clickCount);
                }
            }
        }
    }

    TEST_FIXTURE(SimulatedInputFixture, SendGUIEvents_ReadsTheMouseKeysHeldOrGoneDownThisFrame)
    {
        input->SetKeyState(323, true);
        SendGUIEvents(0);
        std::vector<InputEvent> events = TakeEvents();
        CHECK_EQUAL(1u, events.size());
        CHECK(events.size() == 1 && events[0].type == kDown && events[0].button == 0);
        CHECK(GetSimulatedInputButtons().left);

        // Pressed and released within one frame still reads as held.
        input->InputEndFrame();
        input->SetKeyState(324, true);
        input->SetKeyState(324, false);
        SendGUIEvents(0);
        events = TakeEvents();
        CHECK(events.size() == 1 && events[0].type == kDown && events[0].button == 1);

        input->InputEndFrame();
        input->SetKeyState(323, false);
        SendGUIEvents(0);
        events = TakeEvents();
        CHECK_EQUAL(4u, events.size()); // left up twice, right up twice
    }

    TEST(WithoutAnInputManager_NothingIsQueued)
    {
        Object* previous = GetManagerFromContext(ManagerContext::kInputManager);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        const SimulatedInputButtons buttons = GetSimulatedInputButtons();
        const size_t queued = GetGUIEventManager().GetEventCount();
        bool pressed[2] = {!buttons.left, !buttons.right};
        SimulateInputEvents(0, pressed);
        SendGUIEvents(0);
        CHECK_EQUAL(queued, GetGUIEventManager().GetEventCount());
        CHECK(GetSimulatedInputButtons().left == buttons.left);
        SetManagerPtrInContext(ManagerContext::kInputManager, previous);
    }
}
