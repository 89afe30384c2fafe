#include <cstring>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Testing/Testing.h"

namespace
{
InputEvent MakeGUITestEvent(int type, int display = 0, int keyCode = 0)
{
    InputEvent event;
    event.type = type;
    event.displayIndex = display;
    event.keyCode = static_cast<uint16_t>(keyCode);
    return event;
}

// Records what the GUI walk dispatched and marks the chosen key codes used.
struct GUIDispatchRecorder
{
    std::vector<int> dispatchedKeys;
    std::vector<int> keysToUse;
    GUIEventManager* queueToGrow = nullptr;

    static void Dispatch(InputEvent& event, void* userData)
    {
        GUIDispatchRecorder& self = *static_cast<GUIDispatchRecorder*>(userData);
        self.dispatchedKeys.push_back(event.keyCode);
        for (int key : self.keysToUse)
            if (key == event.keyCode)
                event.type = InputEvent::kUsed;
        // A dispatch that queues another event: the walk reaches it too.
        if (self.queueToGrow != nullptr && event.keyCode == 1)
            self.queueToGrow->QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 0, 99));
    }
};

std::vector<int> QueuedKeys(const GUIEventManager& queue)
{
    std::vector<int> keys;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        keys.push_back(queue.GetEventAtIndex(i).keyCode);
    return keys;
}
} // namespace

UNIT_TEST_SUITE(InputEvent)
{
    TEST(CopiesAndAssignments_OwnTheirCommandNames)
    {
        InputEvent original = InputEvent::CommandStringEvent("Paste", true);
        {
            InputEvent copy(original);
            CHECK(copy.commandName != original.commandName);
            CHECK_EQUAL("Paste", copy.GetCommandName());
        }
        CHECK_EQUAL("Paste", original.GetCommandName());

        InputEvent assigned = InputEvent::CommandStringEvent("Copy", false);
        assigned = original;
        CHECK(assigned.commandName != original.commandName);
        CHECK_EQUAL("Paste", assigned.GetCommandName());
        const InputEvent& self = assigned;
        assigned = self;
        CHECK_EQUAL("Paste", assigned.GetCommandName());

        InputEvent plain;
        assigned = plain;
        CHECK(assigned.commandName == nullptr);
        CHECK_EQUAL("Paste", original.GetCommandName());
    }

    TEST(CommandStringEvent_IsAZeroRecordOfTheCommandType)
    {
        const InputEvent execute = InputEvent::CommandStringEvent("Paste", true);
        const InputEvent validate = InputEvent::CommandStringEvent("Paste", false);
        CHECK_EQUAL(int(InputEvent::kExecuteCommand), execute.type);
        CHECK_EQUAL(14, execute.type);
        CHECK_EQUAL(13, validate.type);
        CHECK_EQUAL("Paste", execute.GetCommandName());
        CHECK_EQUAL(0, execute.displayIndex);
        CHECK(!execute.keyRepeat && execute.keyCode == 0 && execute.clickCount == 0 && execute.modifiers == 0);
        CHECK_EQUAL(0.0f, execute.mousePosition.x);
    }

    TEST(Init_GivesAnEventToIgnoreForTheDisplay)
    {
        InputEvent event;
        event.Init(3);
        CHECK_EQUAL(int(InputEvent::kIgnore), event.type);
        CHECK_EQUAL(3, event.displayIndex);
        CHECK(event.commandName == nullptr && event.character == 0 && event.pressure == 0.0f);
    }

    TEST(SanitizeKeyEvent_NormalisesCharacterAndFunctionKeyBit)
    {
        struct Case
        {
            int keyCode;
            int character;
            int modifiers;
            int expectedCharacter;
            int expectedModifiers;
        };
        const int fn = InputEvent::kFunctionKey;
        const int ctrl = InputEvent::kControl;
        const Case cases[] = {{'a', 'a', ctrl, 0, ctrl}, // Control clears the character
                              {'a', 'a', 0, 'a', 0},
                              {kKeyUpArrow, 30, 0, 0, fn}, // arrows: function key, no character
                              {kKeyF15, 'x', 0, 0, fn},
                              {kKeyInsert, 5, 0, 5, 0},           // insert keeps its character
                              {kKeyKeypad0 + 5, '5', fn, '5', 0}, // keypad keys lose the bit
                              {kKeyKeypadEquals, '=', fn | 1, '=', 1},
                              {kKeyDelete, 127, 0, 0, fn},
                              {kKeyBackspace, 8, 0, 0, fn},
                              {kKeyReturn, 13, 0, 10, 0}, // return's 13 becomes 10
                              {kKeyFirstMouseButton, 13, 0, 10, 0}};
        for (const Case& entry : cases)
        {
            InputEvent event = MakeGUITestEvent(InputEvent::kKeyDown, 0, entry.keyCode);
            event.character = static_cast<uint16_t>(entry.character);
            event.modifiers = entry.modifiers;
            SanitizeKeyEvent(event);
            CHECK_EQUAL(entry.expectedCharacter, int(event.character));
            CHECK_EQUAL(entry.expectedModifiers, event.modifiers);
        }
    }

    TEST(DebugText_OfAMouseDown_HasPositionButtonAndClicks)
    {
        InputEvent event = MakeGUITestEvent(InputEvent::kMouseDown);
        event.mousePosition = Vector2f(10, 20);
        event.clickCount = 1;
        CHECK_EQUAL("Event: kMouseDown for display 0\n"
                    "  Pos (10.000000, 20.000000) \t   Delta: (0.000000, 0.000000)\n"
                    "  Button: 0  Click count: 1  Mod: none \n",
                    event.GetDebugText());
    }

    TEST(DebugText_OfAKeyDown_HasCharacterKeyCodeRepeatAndModifiers)
    {
        InputEvent event = MakeGUITestEvent(InputEvent::kKeyDown, 0, 'a');
        event.character = 'a';
        event.modifiers = InputEvent::kShift;
        CHECK_EQUAL("Event: kKeyDown for display 0\n  character: 'a'\n  keycode: '97'\n  keyRepeat: false\n"
                    "  Mod: shift \n",
                    event.GetDebugText());

        event.type = InputEvent::kScrollWheel;
        event.character = 200;
        event.keyRepeat = true;
        event.modifiers = 0x7f;
        event.displayIndex = 2;
        CHECK_EQUAL("Event: kScrollWheel for display 2\n  character: code 200\n  keycode: '97'\n  keyRepeat: true\n"
                    "  Mod: shift ctrl alt cmd num capslock fkey \n",
                    event.GetDebugText());
    }

    TEST(DebugText_NamesEveryTypeAndLeavesUnnamedOnesUnknown)
    {
        const char* const names[] = {"kMouseDown", "kMouseUp",         "kMouseMove",      "kMouseDrag",
                                     "kKeyDown",   "kKeyUp",           "kScrollWheel",    "kRepaint",
                                     "kLayout",    "kDragUpdated",     "kDragPerform",    "kIgnore",
                                     "kUsed",      "kValidateCommand", "kExecuteCommand", "kContextClick"};
        for (int type = 0; type < 16; ++type)
            CHECK_EQUAL(names[type], GetInputEventTypeName(type));
        CHECK_EQUAL("kMouseEnterWindow", GetInputEventTypeName(20));
        CHECK_EQUAL("kMouseLeaveWindow", GetInputEventTypeName(21));
        for (int type : {-1, 16, 17, 19, 22})
            CHECK_EQUAL("<unknown>", GetInputEventTypeName(type));

        // Enter and leave carry a position; 16 shows only its modifiers.
        CHECK(strstr(MakeGUITestEvent(21).GetDebugText().c_str(), "  Pos (") != nullptr);
        CHECK_EQUAL("Event: <unknown> for display 0\n  Mod: none \n", MakeGUITestEvent(16).GetDebugText());
    }
}

UNIT_TEST_SUITE(GUIEventManager)
{
    TEST(QueueEvent_DropsIgnoreAndType16_KeepsEveryOtherTypeInOrder)
    {
        GUIEventManager queue;
        for (int type : {0, 11, 16, 12, 4, 21})
            queue.QueueEvent(MakeGUITestEvent(type, 0, 100 + type));
        CHECK_EQUAL(4u, queue.GetEventCount());
        const int expected[] = {100, 112, 104, 121};
        InputEvent popped;
        for (int key : expected)
        {
            CHECK(queue.PopEvent(popped));
            CHECK_EQUAL(key, int(popped.keyCode));
        }
        popped.keyCode = 7;
        CHECK(!queue.PopEvent(popped));
        CHECK_EQUAL(7, int(popped.keyCode));
    }

    TEST(QueuedEvents_AreDeepCopies)
    {
        GUIEventManager queue;
        {
            InputEvent command = InputEvent::CommandStringEvent("Copy", true);
            queue.QueueEvent(command);
        }
        InputEvent popped;
        CHECK(queue.PopEvent(popped));
        CHECK_EQUAL("Copy", popped.GetCommandName());
    }

    TEST(LastEventForDisplay_IsTheNewestOfThatDisplay)
    {
        GUIEventManager queue;
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 0, 1));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 1, 2));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 0, 3));
        CHECK_EQUAL(3, int(queue.GetLastEventForDisplay(0)->keyCode));
        CHECK_EQUAL(2, int(queue.GetLastEventForDisplay(1)->keyCode));
        CHECK(queue.GetLastEventForDisplay(2) == nullptr);
    }

    TEST(RemoveEventAtIndex_KeepsTheOrderOfTheOthers_ClearEmpties)
    {
        GUIEventManager queue;
        for (int key : {'A', 'B', 'C'})
            queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 0, key));
        queue.RemoveEventAtIndex(1);
        CHECK(QueuedKeys(queue) == std::vector<int>({'A', 'C'}));
        queue.ClearEvents();
        CHECK_EQUAL(0u, queue.GetEventCount());
    }

    TEST(SendQueuedEvents_DispatchesAllButMouseMovesAndRemovesTheUsedOnes)
    {
        GUIEventManager queue;
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown, 0, 1));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kMouseMove, 1, 2));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kMouseDown, 1, 3));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kRepaint, 2, 4));
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyUp, 0, 5));
        GUIDispatchRecorder recorder;
        recorder.keysToUse = {1, 3, 5, 99};
        recorder.queueToGrow = &queue;
        GUIQueuedEventState state;
        state.cursorBlinkTime[2] = -1;

        SendQueuedGUIEvents(queue, state, 42.0, &GUIDispatchRecorder::Dispatch, &recorder);

        CHECK(recorder.dispatchedKeys == std::vector<int>({1, 3, 4, 5, 99}));
        CHECK(QueuedKeys(queue) == std::vector<int>({2, 4}));
        // Each display's newest event before the walk.
        CHECK(state.hasCurrentEvent[0] && state.hasCurrentEvent[1] && state.hasCurrentEvent[2]);
        CHECK(!state.hasCurrentEvent[3]);
        CHECK_EQUAL(5, int(state.currentEvent[0].keyCode));
        CHECK_EQUAL(3, int(state.currentEvent[1].keyCode));
        // Downs and key-downs restart the cursor blink; a repaint does not.
        CHECK_EQUAL(42.0, state.cursorBlinkTime[0]);
        CHECK_EQUAL(42.0, state.cursorBlinkTime[1]);
        CHECK_EQUAL(-1.0, state.cursorBlinkTime[2]);
    }

    TEST(GlobalQueue_ExistsForTheRun)
    {
        GUIEventManager& queue = GetGUIEventManager();
        const size_t before = queue.GetEventCount();
        queue.QueueEvent(MakeGUITestEvent(InputEvent::kKeyDown));
        CHECK_EQUAL(before + 1, queue.GetEventCount());
        queue.ClearEvents();
        CHECK_EQUAL(&queue, &GetGUIEventManager());
    }
}
