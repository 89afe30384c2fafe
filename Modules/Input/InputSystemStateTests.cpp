#include "Modules/Input/InputSystemState.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Modules/Input/InputModule.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// What the managed side was handed, in order.
struct InputFeedCapture
{
    std::vector<std::string> calls; // "update N", "events N", "device N description"
    std::vector<uint8_t> records;
    int recordCount = 0;
};
InputFeedCapture* gInputFeedCapture = nullptr;

void CaptureInputUpdate(int updateType)
{
    gInputFeedCapture->calls.push_back("update " + std::to_string(updateType));
}
void CaptureInputEvents(int count, const uint8_t* records)
{
    gInputFeedCapture->calls.push_back("events " + std::to_string(count));
    gInputFeedCapture->recordCount += count;
    if (count == 0)
    {
        if (records != nullptr)
            gInputFeedCapture->calls.push_back("records given for no event");
        return;
    }
    // Walk the records by their own sizes.
    const uint8_t* record = records;
    for (int i = 0; i < count; ++i)
    {
        const InputEventHeader header = ReadInputEventHeader(record);
        gInputFeedCapture->records.insert(gInputFeedCapture->records.end(), record, record + header.sizeInBytes);
        record += header.sizeInBytes;
    }
}
void CaptureInputDevice(int deviceId, const char* description)
{
    gInputFeedCapture->calls.push_back("device " + std::to_string(deviceId) + " " + description);
}

NativeInputSystemHandlers InputCaptureHandlers()
{
    NativeInputSystemHandlers handlers;
    handlers.update = CaptureInputUpdate;
    handlers.events = CaptureInputEvents;
    handlers.deviceDiscovered = CaptureInputDevice;
    return handlers;
}

class InputFeedTestClock : public ITimeSource
{
public:
    double now = 321.5;
    double GetTimeSinceStartup() override { return now; }
    void Sleep(double) override {}
};

// Captures what the global feed hands over, with a clock of its own; the
// global queues start and end empty.
struct InputFeedFixture
{
    InputFeedCapture capture;
    InputFeedTestClock clock;
    ITimeSource* previousSource;
    NativeInputSystemHandlers previousHandlers;

    InputFeedFixture() : previousSource(SetTimeSource(&clock)), previousHandlers(GetNativeInputSystemHandlers())
    {
        gInputFeedCapture = &capture;
        Drain();
        capture = InputFeedCapture();
        SetNativeInputSystemHandlers(InputCaptureHandlers());
    }
    ~InputFeedFixture()
    {
        Drain();
        SetNativeInputSystemHandlers(previousHandlers);
        SetTimeSource(previousSource);
        gInputFeedCapture = nullptr;
    }
    static void Drain()
    {
        NativeInputSystemHandlers discard;
        discard.events = [](int, const uint8_t*) {};
        discard.deviceDiscovered = [](int, const char*) {};
        GetInputSystemState().SendEvents(discard);
    }
};

std::vector<uint8_t> InputTestRecord(uint32_t type, int32_t size, int32_t deviceId, double time)
{
    std::vector<uint8_t> record(size > 0 ? size_t(size) : 0u, 0);
    uint8_t header[kInputEventHeaderSize];
    WriteInputEventHeader(header, InputEventHeader{type, size, deviceId, time});
    memcpy(record.data(), header, std::min<size_t>(record.size(), kInputEventHeaderSize));
    return record;
}

template<class T>
void PutInputTestValue(std::vector<uint8_t>& record, size_t offset, T value)
{
    memcpy(record.data() + offset, &value, sizeof(T));
}

struct InputTestDevice : InputDeviceCallbacks
{
    std::string configuration;
    bool GetDeviceConfiguration(core::string& out) override
    {
        out = configuration.c_str();
        return true;
    }
};
} // namespace

UNIT_TEST_SUITE(InputSystemState)
{
    TEST(Header_IsTwentyPackedBytesWithTheTimeAtTwelve)
    {
        uint8_t bytes[kInputEventHeaderSize + 1];
        memset(bytes, 0xAB, sizeof(bytes));
        WriteInputEventHeader(bytes, InputEventHeader{kInputEventKeyDown, 24, 7, 1.25});
        const uint8_t expected[kInputEventHeaderSize] = {0x44, 0x59, 0x45, 0x4B, 24, 0, 0, 0, 7,    0,
                                                         0,    0,    0,    0,    0,  0, 0, 0, 0xF4, 0x3F};
        CHECK_ARRAY_EQUAL(expected, bytes, kInputEventHeaderSize);
        CHECK_EQUAL(0xAB, bytes[kInputEventHeaderSize]);
        const InputEventHeader header = ReadInputEventHeader(bytes);
        CHECK_EQUAL(uint32_t(kInputEventKeyDown), header.type);
        CHECK_EQUAL(24, header.sizeInBytes);
        CHECK_EQUAL(7, header.deviceId);
        CHECK_EQUAL(1.25, header.time);
    }

    // Each builder's record, against the layout written out by hand.
    TEST_FIXTURE(InputFeedFixture, Builders_WriteTheirLayoutsAndZeroTheRest)
    {
        const float first[2] = {1.5f, -2.0f};
        const float second[2] = {0.25f, 8.0f};
        TrackingEventData tracking;
        for (int i = 0; i < kInputTrackingDataSize; ++i)
            tracking.bytes[i] = uint8_t(i + 1);

        std::vector<std::vector<uint8_t>> expected;
        std::vector<uint8_t> record = InputTestRecord(kInputEventKeyDown, 24, 3, 0.5);
        PutInputTestValue<int32_t>(record, 20, 97);
        expected.push_back(record);
        record = InputTestRecord(kInputEventText, 24, 3, 0.75);
        PutInputTestValue<int32_t>(record, 20, 0x20AC);
        expected.push_back(record);
        record = InputTestRecord(kInputEventClick, 32, 2, 1.0);
        record[20] = 1;
        PutInputTestValue<int32_t>(record, 24, 1);
        PutInputTestValue<int32_t>(record, 28, 2);
        expected.push_back(record);
        record = InputTestRecord(kInputEventGeneric, 36, 2, 1.5);
        PutInputTestValue<int32_t>(record, 20, 3);
        PutInputTestValue<int32_t>(record, 24, 2);
        PutInputTestValue<double>(record, 28, 2.5);
        expected.push_back(record);
        record = InputTestRecord(kInputEventPointerMoved, 80, 2, 2.0);
        PutInputTestValue<float>(record, 24, 1.5f);
        PutInputTestValue<float>(record, 28, -2.0f);
        PutInputTestValue<float>(record, 36, 0.25f);
        PutInputTestValue<float>(record, 40, 8.0f);
        PutInputTestValue<int32_t>(record, 76, 9);
        expected.push_back(record);
        record = InputTestRecord(kInputEventPointerMoved, 80, 2, 2.5);
        PutInputTestValue<int32_t>(record, 20, 9);
        PutInputTestValue<float>(record, 24, 1.5f);
        PutInputTestValue<float>(record, 28, -2.0f);
        PutInputTestValue<float>(record, 64, 0.25f);
        PutInputTestValue<float>(record, 68, 8.0f);
        expected.push_back(record);
        record = InputTestRecord(kInputEventTracking, 104, 4, 3.0);
        PutInputTestValue<int32_t>(record, 20, 5);
        memcpy(record.data() + 24, tracking.bytes, kInputTrackingDataSize);
        expected.push_back(record);

        QueueKeyEvent(kInputEventKeyDown, 3, 0.5, 97);
        QueueTextEvent(kInputEventText, 3, 0.75, 0x20AC);
        QueueClickEvent(kInputEventClick, 2, 1.0, 1, true, 2);
        QueueGenericEvent(kInputEventGeneric, 2, 1.5, 3, 2, 2.5);
        QueuePointerEvent(kInputEventPointerMoved, 2, 2.0, first, second, 9);
        QueuePointerEvent(kInputEventPointerMoved, 2, 2.5, 9, first, second);
        QueueTrackingEvent(kInputEventTracking, 4, 3.0, 5, tracking);
        InputSendEvents();

        std::vector<uint8_t> all;
        for (const std::vector<uint8_t>& one : expected)
            all.insert(all.end(), one.begin(), one.end());
        CHECK_EQUAL(int(expected.size()), capture.recordCount);
        CHECK_EQUAL(all.size(), capture.records.size());
        CHECK(all == capture.records);
    }

    PARAMETRIC_TEST_SOURCE(QueueInputEvent_TakesRecordsOfEightTo256Bytes, (int, bool))
    {
        testCase.WithValues(4, false);
        testCase.WithValues(7, false);
        testCase.WithValues(8, true);
        testCase.WithValues(20, true);
        testCase.WithValues(256, true);
        testCase.WithValues(257, false);
        testCase.WithValues(-20, false);
    }
    PARAMETRIC_TEST(QueueInputEvent_TakesRecordsOfEightTo256Bytes, (int size, bool queued))
    {
        InputSystemState state;
        std::vector<uint8_t> record(300, 0x5A);
        PutInputTestValue<uint32_t>(record, 0, kInputEventGeneric);
        PutInputTestValue<int32_t>(record, 4, size);
        state.QueueInputEvent(record.data());
        CHECK_EQUAL(queued ? 1 : 0, state.GetMainThreadEventCount());
        CHECK_EQUAL(queued ? size : 0, state.GetMainThreadEventBytes());
    }

    TEST(MainThreadBuffer_GrowsByAtLeast1024Bytes)
    {
        InputSystemState state;
        CHECK_EQUAL(size_t(8192), state.GetMainThreadBufferSize());
        std::vector<uint8_t> big = InputTestRecord(kInputEventGeneric, 256, 1, 0.0);
        for (int i = 0; i < 32; ++i)
        {
            big[20] = uint8_t(i);
            state.QueueInputEvent(big.data());
        }
        CHECK_EQUAL(8192, state.GetMainThreadEventBytes());
        CHECK_EQUAL(size_t(8192), state.GetMainThreadBufferSize());
        std::vector<uint8_t> key = InputTestRecord(kInputEventKeyDown, 24, 1, 0.0);
        state.QueueInputEvent(key.data());
        CHECK_EQUAL(size_t(9216), state.GetMainThreadBufferSize());
        CHECK_EQUAL(8216, state.GetMainThreadEventBytes());
        CHECK_EQUAL(33, state.GetMainThreadEventCount());
        // What was there survives the growth.
        CHECK_EQUAL(31, int(state.GetMainThreadEvents()[31 * 256 + 20]));
        CHECK_EQUAL(0, memcmp(state.GetMainThreadEvents() + 8192, key.data(), 24));
    }

    TEST(Devices_GetIdsFromOneNeverReusedAndAreAnnouncedOnce)
    {
        InputSystemState state;
        InputTestDevice pad;
        pad.configuration = "{\"buttons\":12}";
        InputDeviceInfo keyboard;
        keyboard.description = "{\"interface\":\"Generic\",\"type\":\"Keyboard\"}";
        InputDeviceInfo gamepad;
        gamepad.description = "{\"type\":\"Gamepad\"}";
        gamepad.callbacks = &pad;
        CHECK_EQUAL(1, state.ReportNewInputDevice(keyboard));
        CHECK_EQUAL(2, state.ReportNewInputDevice(gamepad));
        state.ReportInputDeviceDisconnect(2, 5.0);
        CHECK_EQUAL(3, state.ReportNewInputDevice(gamepad));
        CHECK_EQUAL(3, state.GetDeviceCount());

        InputFeedCapture capture;
        gInputFeedCapture = &capture;
        state.SendEvents(InputCaptureHandlers());
        state.SendEvents(InputCaptureHandlers());
        gInputFeedCapture = nullptr;
        const std::vector<std::string> expected = {"device 1 {\"interface\":\"Generic\",\"type\":\"Keyboard\"}",
                                                   "device 2 {\"type\":\"Gamepad\"}", "device 3 {\"type\":\"Gamepad\"}",
                                                   "events 1", "events 0"};
        CHECK(expected == capture.calls);

        core::string configuration;
        CHECK(!state.FetchInputDeviceConfiguration(1, configuration));
        CHECK(state.FetchInputDeviceConfiguration(3, configuration));
        CHECK_EQUAL("{\"buttons\":12}", configuration);
        CHECK(!state.FetchInputDeviceConfiguration(4, configuration));
    }

    // Reports for IDs never given out queue nothing; a negative time is
    // the clock's.
    TEST_FIXTURE(InputFeedFixture, DisconnectAndReconnect_OnlyForKnownIdsAndStampedWhenTimeIsNegative)
    {
        InputSystemState& state = GetInputSystemState();
        const int known = state.ReportNewInputDevice(InputDeviceInfo());
        state.ReportInputDeviceDisconnect(0, 1.0);
        state.ReportInputDeviceDisconnect(known + 1, 1.0);
        state.ReportInputDeviceReconnect(-3, 1.0);
        CHECK_EQUAL(0, state.GetMainThreadEventCount());
        state.ReportInputDeviceDisconnect(known, -1.0);
        state.ReportInputDeviceReconnect(known, 4.0);
        InputSendEvents();
        CHECK_EQUAL(2, capture.recordCount);
        CHECK(capture.records ==
              [&]
              {
                  std::vector<uint8_t> both = InputTestRecord(kInputEventDeviceDisconnected, 20, known, 321.5);
                  std::vector<uint8_t> reconnect = InputTestRecord(kInputEventDeviceReconnected, 20, known, 4.0);
                  both.insert(both.end(), reconnect.begin(), reconnect.end());
                  return both;
              }());
    }

    // A script's value is only as long as the script made it: a record
    // that claims more is dropped instead of read past its end.
    TEST_FIXTURE(InputFeedFixture, SendInput_NeverReadsPastTheScriptsRecord)
    {
        struct
        {
            int32_t declared;
            size_t available;
            bool queued;
        } cases[] = {
            {24, 24, true}, {20, 24, true}, {25, 24, false}, {256, 24, false},
            {8, 8, true},   {24, 7, false}, {4, 24, false},
        };
        int expectedCount = 0;
        for (const auto& c : cases)
        {
            // Exactly the script's bytes on the heap, so that the address
            // sanitizer sees any read beyond them.
            std::vector<uint8_t> script(c.available, 0);
            uint8_t header[kInputEventHeaderSize];
            WriteInputEventHeader(header, InputEventHeader{kInputEventGeneric, c.declared, 1, 0.0});
            memcpy(script.data(), header, std::min<size_t>(c.available, kInputEventHeaderSize));
            SendInput(script.data(), script.size());
            if (c.queued)
                ++expectedCount;
            CHECK_EQUAL(expectedCount, GetInputSystemState().GetMainThreadEventCount());
        }
        SendInput(nullptr, 24);
        CHECK_EQUAL(expectedCount, GetInputSystemState().GetMainThreadEventCount());
    }

    // Without a receiver the records are dropped at each delivery and
    // counted; a receiver that comes later gets only what was queued after.
    TEST_FIXTURE(InputFeedFixture, SendEvents_WithoutAReceiverDropsAndCountsTheRecords)
    {
        InputSystemState& state = GetInputSystemState();
        const uint64_t droppedBefore = state.GetDroppedEventCount();
        QueueKeyEvent(kInputEventKeyUp, 1, 0.0, 5);
        QueueKeyEvent(kInputEventKeyDown, 1, 0.0, 6);
        NativeInputSystemHandlers updateOnly;
        updateOnly.update = CaptureInputUpdate;
        SetNativeInputSystemHandlers(updateOnly);
        InputSendEvents();
        CHECK_EQUAL(0, state.GetMainThreadEventCount());
        CHECK_EQUAL(droppedBefore + 2, state.GetDroppedEventCount());
        InputSendEvents();
        CHECK_EQUAL(droppedBefore + 2, state.GetDroppedEventCount());

        SetNativeInputSystemHandlers(InputCaptureHandlers());
        QueueKeyEvent(kInputEventKeyDown, 1, 0.0, 7);
        InputSendEvents();
        CHECK_EQUAL(1, capture.recordCount);
        CHECK_EQUAL(droppedBefore + 2, state.GetDroppedEventCount());
    }

    TEST_FIXTURE(InputFeedFixture, InitializeNewInputSystem_LetsBackgroundThreadsFeedAndRunsUpdateZero)
    {
        InputSystemState& state = GetInputSystemState();
        const bool wasBlocked = state.SetBlockBackgroundThreads(true);
        InitializeNewInputSystem();
        CHECK(!state.AreBackgroundThreadsBlocked());
        const std::vector<std::string> expected = {"update 0"};
        CHECK(expected == capture.calls);
        state.SetBlockBackgroundThreads(wasBlocked);
    }
}

// A receiver that queues records of its own while it reads, as the managed
// side may: many, so that the state's buffer would have to grow under it.
struct InputReentrantReceiver
{
    InputSystemState* state = nullptr;
    int queuedInside = 0;
    int nestedSends = 0;
    std::vector<uint8_t> seen;
};
InputReentrantReceiver* gInputReentrantReceiver = nullptr;

void InputReentrantEvents(int count, const uint8_t* records)
{
    InputReentrantReceiver& receiver = *gInputReentrantReceiver;
    if (receiver.nestedSends++ == 0)
    {
        // A send from inside the call must not hand this buffer back.
        NativeInputSystemHandlers nested;
        nested.events = InputReentrantEvents;
        receiver.state->SendEvents(nested);
    }
    std::vector<uint8_t> own = InputTestRecord(kInputEventGeneric, 256, 9, 0.0);
    for (int i = 0; i < receiver.queuedInside; ++i)
        receiver.state->QueueInputEvent(own.data());
    // Read after queueing: the records handed over are still where they were.
    const uint8_t* record = records;
    for (int i = 0; i < count; ++i)
    {
        const InputEventHeader header = ReadInputEventHeader(record);
        receiver.seen.insert(receiver.seen.end(), record, record + header.sizeInBytes);
        record += header.sizeInBytes;
    }
}

UNIT_TEST_SUITE(InputSystemStateDelivery)
{
    // The receiver queues 100 records of 256 bytes (three times the first
    // buffer) while it reads the ones it was given: they are not moved
    // under it, and its own arrive with the next delivery.
    TEST(SendEvents_RecordsQueuedByTheReceiverWaitForTheNextDeliveryAndTheBufferStays)
    {
        InputSystemState state;
        InputReentrantReceiver receiver;
        receiver.state = &state;
        receiver.queuedInside = 100;
        gInputReentrantReceiver = &receiver;
        std::vector<uint8_t> expected;
        for (int i = 0; i < 3; ++i)
        {
            std::vector<uint8_t> key = InputTestRecord(kInputEventKeyDown, 24, 1, double(i));
            state.QueueInputEvent(key.data());
            expected.insert(expected.end(), key.begin(), key.end());
        }
        NativeInputSystemHandlers handlers;
        handlers.events = InputReentrantEvents;
        state.SendEvents(handlers);
        CHECK(expected == receiver.seen);
        CHECK_EQUAL(1, receiver.nestedSends); // the nested send returned without calling it
        CHECK_EQUAL(100, state.GetMainThreadEventCount());

        receiver.seen.clear();
        receiver.queuedInside = 0;
        state.SendEvents(handlers);
        CHECK_EQUAL(size_t(100 * 256), receiver.seen.size());
        CHECK_EQUAL(9, ReadInputEventHeader(receiver.seen.data() + 99 * 256).deviceId);
        CHECK_EQUAL(0, state.GetMainThreadEventCount());
        gInputReentrantReceiver = nullptr;
    }

    // While the managed side has no discovery handler the devices stay
    // pending; once it has one they arrive in report order, each once.
    TEST(Devices_WaitForTheDiscoveryHandlerAndArriveInReportOrderOnce)
    {
        static bool s_Listening;
        s_Listening = false;
        InputSystemState state;
        InputFeedCapture capture;
        gInputFeedCapture = &capture;
        NativeInputSystemHandlers handlers = InputCaptureHandlers();
        handlers.hasDeviceDiscoveredHandler = [] { return s_Listening; };
        for (const char* description : {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"})
        {
            InputDeviceInfo info;
            info.description = description;
            state.ReportNewInputDevice(info);
        }
        state.SendEvents(handlers);
        state.SendEvents(handlers);
        CHECK_EQUAL(size_t(3), state.GetPendingDeviceCount());
        s_Listening = true;
        state.SendEvents(handlers);
        state.SendEvents(handlers);
        gInputFeedCapture = nullptr;
        const std::vector<std::string> expected = {"events 0", "events 0", "device 1 {\"a\":1}", "device 2 {\"b\":2}",
                                                   "device 3 {\"c\":3}", "events 0", "events 0"};
        CHECK(expected == capture.calls);
        CHECK_EQUAL(size_t(0), state.GetPendingDeviceCount());
    }

    // Device and control configurations come from the device's callbacks;
    // the base callbacks, a device without callbacks and an unknown id give
    // false and leave the text alone. The callbacks run outside the
    // registry's lock: one that reports a device itself does not deadlock.
    TEST(Configuration_AskedOfTheDeviceOutsideTheRegistryLock)
    {
        struct Device : InputDeviceCallbacks
        {
            InputSystemState* state = nullptr;
            bool GetControlConfiguration(int control, core::string& out) override
            {
                state->ReportNewInputDevice(InputDeviceInfo());
                out = control == 3 ? "{\"control\":3}" : "";
                return control == 3;
            }
        };
        InputSystemState state;
        Device device;
        device.state = &state;
        InputDeviceCallbacks plain;
        InputDeviceInfo withCallbacks;
        withCallbacks.callbacks = &device;
        InputDeviceInfo withBase;
        withBase.callbacks = &plain;
        const int deviceId = state.ReportNewInputDevice(withCallbacks);
        const int baseId = state.ReportNewInputDevice(withBase);
        const int bareId = state.ReportNewInputDevice(InputDeviceInfo());

        const struct
        {
            int deviceId;
            int control;
            bool control_;
            bool found;
        } cases[] = {
            {deviceId, 3, true, true},  {deviceId, 4, true, false}, {deviceId, 0, false, false},
            {baseId, 3, true, false},   {baseId, 0, false, false},  {bareId, 3, true, false},
            {bareId, 0, false, false},  {99, 3, true, false},       {0, 0, false, false},
        };
        for (const auto& c : cases)
        {
            core::string text = "untouched";
            const bool found = c.control_ ? state.FetchInputControlConfiguration(c.deviceId, c.control, text)
                                          : state.FetchInputDeviceConfiguration(c.deviceId, text);
            CHECK_EQUAL(c.found, found);
            if (!found && !(c.deviceId == deviceId && c.control_))
                CHECK_EQUAL("untouched", text);
        }
        CHECK_EQUAL(3 + 2, state.GetDeviceCount()); // two control lookups reached the device
    }
}

UNIT_TEST_SUITE(InputEventRing)
{
    // Records of every slot count, pushed until the ring is full and popped
    // back, several laps so that records wrap past the end.
    TEST(Records_ComeOutWholeInOrderAcrossLapsAndAFullRingRefuses)
    {
        InputEventRing ring;
        const int sizes[] = {8, 20, 36, 56, 57, 80, 112, 113, 168, 227, 256};
        uint8_t out[InputEventRing::kMaximumRecordBytes];
        int serial = 0;
        for (int lap = 0; lap < 6; ++lap)
        {
            std::vector<std::vector<uint8_t>> pushed;
            int usedSlots = 0;
            for (int i = 0;; ++i)
            {
                const int size = sizes[(i + lap) % (sizeof(sizes) / sizeof(sizes[0]))];
                std::vector<uint8_t> record = InputTestRecord(kInputEventGeneric, size, serial, 0.0);
                for (int b = kInputEventMinimumSize; b < size; ++b)
                    record[b] = uint8_t(serial * 7 + b);
                const int slots = (size + InputEventRing::kSlotPayloadBytes - 1) / InputEventRing::kSlotPayloadBytes;
                const bool fits = usedSlots + slots <= InputEventRing::kSlotCount;
                CHECK_EQUAL(fits, ring.TryPush(record.data(), size));
                if (!fits)
                    break;
                usedSlots += slots;
                pushed.push_back(record);
                ++serial;
            }
            for (const std::vector<uint8_t>& record : pushed)
            {
                CHECK_EQUAL(int(record.size()), ring.TryPop(out));
                CHECK_EQUAL(0, memcmp(out, record.data(), record.size()));
            }
            CHECK_EQUAL(0, ring.TryPop(out));
        }
        std::vector<uint8_t> tooBig = InputTestRecord(kInputEventGeneric, 257, 1, 0.0);
        tooBig.resize(300);
        CHECK(!ring.TryPush(tooBig.data(), 257));
        CHECK(!ring.TryPush(tooBig.data(), 7));
    }
}

UNIT_TEST_SUITE(InputModule)
{
    // The five steps in their slots, each doing its updates and sends in
    // order; clean-up empties exactly those slots.
    TEST_FIXTURE(InputFeedFixture, Steps_FillTheirSlotsAndRunTheirUpdatesInOrder)
    {
        const PlayerLoopCallbacks saved = gPlayerLoopCallbacks;
        for (PlayerLoopCallbacks::StepFunction& slot : gPlayerLoopCallbacks.slots)
            slot = nullptr;
        InitializeModule_Input();
        const struct
        {
            int slot;
            const char* calls;
        } steps[] = {
            {kPlayerLoopEarlyUpdateNewInputBeginFrame, "update 2"},
            {kPlayerLoopFixedUpdateNewInputBeginFixedUpdate, "update 0"},
            {kPlayerLoopFixedUpdateNewInputEndFixedUpdate, "events 1,update 1"},
            {kPlayerLoopPreUpdateNewInputUpdate, "events 1,update 3"},
            {kPlayerLoopFrameEventsNewInputSystemBeforeRenderSendEvents, "update 4,events 1,update 5"},
        };
        int filled = 0;
        for (PlayerLoopCallbacks::StepFunction slot : gPlayerLoopCallbacks.slots)
            filled += slot != nullptr ? 1 : 0;
        CHECK_EQUAL(5, filled);
        for (const auto& step : steps)
        {
            CHECK(gPlayerLoopCallbacks.slots[step.slot] != nullptr);
            if (gPlayerLoopCallbacks.slots[step.slot] == nullptr)
                continue;
            capture.calls.clear();
            QueueKeyEvent(kInputEventKeyDown, 1, 0.0, 1);
            gPlayerLoopCallbacks.slots[step.slot]();
            std::string calls;
            for (const std::string& call : capture.calls)
                calls += (calls.empty() ? "" : ",") + call;
            if (calls.find("events") == std::string::npos)
                Drain();
            CHECK_EQUAL(std::string(step.calls), calls);
        }
        CleanupModule_Input();
        for (PlayerLoopCallbacks::StepFunction slot : gPlayerLoopCallbacks.slots)
            CHECK(slot == nullptr);
        gPlayerLoopCallbacks = saved;
    }

    TEST(Registration_AddsTheModulesThreeCallbacksWhenTheManagerLoads)
    {
        ModuleManager& manager = ModuleManager::Get();
        manager.Load();
        CHECK(manager.m_InternalCallCallbacks.IsRegistered(RegisterModuleICalls_Input));
        CHECK(manager.m_InitializeCallbacks.IsRegistered(InitializeModule_Input));
        CHECK(manager.m_CleanupCallbacks.IsRegistered(CleanupModule_Input));
    }
}
