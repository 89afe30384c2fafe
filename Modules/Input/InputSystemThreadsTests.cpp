#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Modules/Input/InputSystemState.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
struct InputThreadsCapture
{
    std::vector<uint8_t> records;
    int count = 0;
    std::vector<int> devices;
};
InputThreadsCapture* gInputThreadsCapture = nullptr;

NativeInputSystemHandlers InputThreadsHandlers()
{
    NativeInputSystemHandlers handlers;
    handlers.events = [](int count, const uint8_t* records)
    {
        const uint8_t* record = records;
        for (int i = 0; i < count; ++i)
        {
            const InputEventHeader header = ReadInputEventHeader(record);
            gInputThreadsCapture->records.insert(gInputThreadsCapture->records.end(), record,
                                                 record + header.sizeInBytes);
            record += header.sizeInBytes;
        }
        gInputThreadsCapture->count += count;
    };
    handlers.deviceDiscovered = [](int deviceId, const char*) { gInputThreadsCapture->devices.push_back(deviceId); };
    return handlers;
}

// A record that names its producer and its place in that producer's order.
void QueueInputThreadsRecord(InputSystemState& state, int producer, int sequence)
{
    uint8_t record[kInputEventMaximumSize] = {};
    const int size = 24 + (sequence % 8) * 29; // 24 to 227 bytes
    WriteInputEventHeader(record, InputEventHeader{kInputEventGeneric, size, producer, double(sequence)});
    memset(record + 20, producer * 16 + sequence % 16, size - 20);
    state.QueueInputEvent(record);
}
} // namespace

UNIT_TEST_SUITE(InputSystemThreads)
{
    // Producers on other threads fill the ring faster than the main thread
    // empties it; every record arrives once, whole, the main thread's own
    // first in each hand-over, and each producer's in its order.
    TEST(Producers_EveryRecordArrivesOnceWholeAndInEachProducersOrder)
    {
        InputSystemState state;
        InputThreadsCapture capture;
        gInputThreadsCapture = &capture;
        const unsigned kProducers = 4;
        const int kRecordsPerProducer = 1500;
        volatile Kavex::atomic_word finished = 0;
        FunctionOnThreads producers(kProducers,
                                    [&](unsigned producer)
                                    {
                                        for (int sequence = 0; sequence < kRecordsPerProducer; ++sequence)
                                            QueueInputThreadsRecord(state, int(producer) + 1, sequence);
                                        Kavex::atomic_fetch_add_explicit(&finished, 1, Kavex::memory_order_release);
                                    });
        producers.StartWorkerThreads();
        int mainSequence = 0;
        int next[kProducers + 1] = {};
        int wrong = 0;
        bool mainFirst = true;
        for (;;)
        {
            const bool done = Kavex::atomic_load_explicit(&finished, Kavex::memory_order_acquire) == int(kProducers);
            QueueInputThreadsRecord(state, 0, mainSequence++);
            capture.records.clear();
            const int before = capture.count;
            state.SendEvents(InputThreadsHandlers());
            const uint8_t* record = capture.records.data();
            for (int i = before; i < capture.count; ++i)
            {
                const InputEventHeader header = ReadInputEventHeader(record);
                const int producer = header.deviceId;
                const int sequence = int(header.time);
                if (i == before && producer != 0)
                    mainFirst = false;
                if (producer > 0)
                {
                    const int size = 24 + (sequence % 8) * 29;
                    bool whole = header.sizeInBytes == size;
                    for (int b = 20; whole && b < size; ++b)
                        whole = record[b] == uint8_t(producer * 16 + sequence % 16);
                    if (producer > int(kProducers) || sequence != next[producer] || !whole)
                        ++wrong;
                    else
                        ++next[producer];
                }
                record += header.sizeInBytes;
            }
            if (done)
                break;
            Thread::Sleep(0.0002);
        }
        producers.WaitForThreads();
        state.SendEvents(InputThreadsHandlers());
        gInputThreadsCapture = nullptr;
        CHECK_EQUAL(0, wrong);
        CHECK(mainFirst);
        for (unsigned producer = 1; producer <= kProducers; ++producer)
            CHECK_EQUAL(kRecordsPerProducer, next[producer]);
        CHECK_EQUAL(int(kProducers) * kRecordsPerProducer + mainSequence, capture.count);
        CHECK_EQUAL(0, state.GetBackgroundEventCount());
    }

    // A producer waiting on a full ring that nobody empties stops waiting
    // when background threads are blocked, and drops what it could not
    // queue.
    TEST(FullRing_BlockingBackgroundThreadsReleasesAWaitingProducer)
    {
        InputSystemState state;
        volatile Kavex::atomic_word queued = 0;
        FunctionOnThreads producer(1,
                                   [&](unsigned)
                                   {
                                       for (int sequence = 0; sequence < 64; ++sequence)
                                       {
                                           QueueInputThreadsRecord(state, 1, 7); // 227 bytes, 5 slots: the ring holds 12
                                           Kavex::atomic_fetch_add_explicit(&queued, 1, Kavex::memory_order_release);
                                       }
                                   });
        producer.StartWorkerThreads();
        CHECK(WaitUntil([&] { return state.GetBackgroundEventCount() >= 12; }));
        Thread::Sleep(0.01);
        CHECK(Kavex::atomic_load_explicit(&queued, Kavex::memory_order_acquire) < 64);
        state.SetBlockBackgroundThreads(true);
        CHECK(WaitUntil([&] { return Kavex::atomic_load_explicit(&queued, Kavex::memory_order_acquire) == 64; }));
        producer.WaitForThreads();
        InputThreadsCapture capture;
        gInputThreadsCapture = &capture;
        state.SendEvents(InputThreadsHandlers());
        gInputThreadsCapture = nullptr;
        CHECK_EQUAL(0, state.GetMainThreadEventCount());
        CHECK(capture.count >= 12 && capture.count < 64);
    }

    // Without a receiver the main thread's deliveries drop and count what
    // producers queue, so a producer that queues far more than the ring holds
    // still finishes, and nothing is left queued.
    TEST(NoReceiver_ProducersFinishAndEveryRecordIsDroppedAndCounted)
    {
        InputSystemState state;
        const int kRecords = 2000;
        volatile Kavex::atomic_word finished = 0;
        FunctionOnThreads producer(1,
                                   [&](unsigned)
                                   {
                                       for (int sequence = 0; sequence < kRecords; ++sequence)
                                           QueueInputThreadsRecord(state, 1, sequence);
                                       Kavex::atomic_store_explicit(&finished, 1, Kavex::memory_order_release);
                                   });
        producer.StartWorkerThreads();
        NativeInputSystemHandlers noReceiver;
        while (Kavex::atomic_load_explicit(&finished, Kavex::memory_order_acquire) == 0)
            state.SendEvents(noReceiver);
        producer.WaitForThreads();
        state.SendEvents(noReceiver);
        CHECK_EQUAL(uint64_t(kRecords), state.GetDroppedEventCount());
        CHECK_EQUAL(0, state.GetBackgroundEventCount());
        CHECK_EQUAL(0, state.GetMainThreadEventCount());
    }

    // Devices reported from many threads while the main thread reads the
    // registry: unique IDs 1 to N, every announcement handed over once, and
    // every device's callbacks found.
    TEST(Devices_ReportedFromThreadsWhileTheMainThreadReads)
    {
        struct Device : InputDeviceCallbacks
        {
            int id = 0;
            bool GetDeviceConfiguration(core::string& configuration) override
            {
                configuration = "configured";
                return true;
            }
        };
        InputSystemState state;
        const unsigned kReporters = 4;
        const int kDevicesPerReporter = 200;
        std::vector<Device> devices(kReporters * kDevicesPerReporter);
        volatile Kavex::atomic_word finished = 0;
        volatile Kavex::atomic_word fetched = 0;
        FunctionOnThreads reporters(
            kReporters,
            [&](unsigned reporter)
            {
                Kavex::atomic_word fetchedSeen = 0;
                for (int i = 0; i < kDevicesPerReporter; ++i)
                {
                    // The main thread must read while devices come: every 50
                    // devices, wait until it has fetched beyond what this
                    // reporter last saw, however late the scheduler lets it in.
                    if (i % 50 == 1)
                    {
                        while (Kavex::atomic_load_explicit(&fetched, Kavex::memory_order_acquire) <= fetchedSeen)
                            Thread::Sleep(0.0001);
                        fetchedSeen = Kavex::atomic_load_explicit(&fetched, Kavex::memory_order_acquire);
                    }
                    Device& device = devices[reporter * kDevicesPerReporter + i];
                    InputDeviceInfo info;
                    info.description = "{\"type\":\"Gamepad\"}";
                    info.callbacks = &device;
                    device.id = state.ReportNewInputDevice(info);
                }
                Kavex::atomic_fetch_add_explicit(&finished, 1, Kavex::memory_order_release);
            });
        InputThreadsCapture capture;
        gInputThreadsCapture = &capture;
        reporters.StartWorkerThreads();
        int missed = 0;
        while (Kavex::atomic_load_explicit(&finished, Kavex::memory_order_acquire) != int(kReporters))
        {
            state.SendEvents(InputThreadsHandlers());
            core::string configuration;
            for (int id = 1; id <= state.GetDeviceCount(); id += 37)
            {
                if (state.FetchInputDeviceConfiguration(id, configuration))
                    Kavex::atomic_fetch_add_explicit(&fetched, 1, Kavex::memory_order_release);
                else
                    ++missed;
            }
        }
        reporters.WaitForThreads();
        state.SendEvents(InputThreadsHandlers());
        gInputThreadsCapture = nullptr;

        const int total = int(kReporters) * kDevicesPerReporter;
        std::set<int> announced(capture.devices.begin(), capture.devices.end());
        CHECK_EQUAL(size_t(total), capture.devices.size());
        CHECK_EQUAL(size_t(total), announced.size());
        CHECK_EQUAL(1, *announced.begin());
        CHECK_EQUAL(total, *announced.rbegin());
        std::set<int> ids;
        for (const Device& device : devices)
            ids.insert(device.id);
        CHECK(ids == announced);
        core::string configuration;
        CHECK(state.FetchInputDeviceConfiguration(total, configuration));
        CHECK_EQUAL("configured", configuration);
        // Every device the main thread saw had its callbacks.
        CHECK(Kavex::atomic_load_explicit(&fetched, Kavex::memory_order_acquire) > 0);
        CHECK_EQUAL(0, missed);
    }
}
