// The input system's event queue under its real load shape: four producer
// threads (HID thread, VR input, scripts' SendInput from jobs...) each queue
// 10^6 generic-value records of 36 bytes while the main thread drains them
// the way the player loop does (InputSendEvents into a receiver). The anchor
// is boost::lockfree::queue carrying the same 36-byte records from the same
// four writers to one reader. The goal is at least 0.7x the anchor's
// throughput, i.e. our time at most 1/0.7 of its time.
#include <boost/lockfree/queue.hpp>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Modules/Input/InputSystemState.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const int kInputQueueWriters = 4;
const int kInputQueueRecordsPerWriter = 1000000;
const int kInputQueueGenericRecordSize = 36;
const double kInputQueueThroughputGoal = 0.7;

struct InputQueueBenchRecord
{
    uint8_t bytes[kInputQueueGenericRecordSize];
};

InputQueueBenchRecord MakeInputQueueBenchRecord(int writer, int sequence)
{
    InputQueueBenchRecord record;
    memset(record.bytes, 0, sizeof(record.bytes));
    WriteInputEventHeader(record.bytes,
                          InputEventHeader{kInputEventGeneric, kInputQueueGenericRecordSize, writer + 1, 0.0});
    memcpy(record.bytes + 20, &sequence, sizeof(sequence));
    return record;
}

// What the receiver saw: the records handed over, summed so that the copy
// cannot be optimised away.
struct InputQueueBenchReceiver
{
    long long received = 0;
    long long checksum = 0;
};
InputQueueBenchReceiver* gInputQueueBenchReceiver = nullptr;

void InputQueueBenchEvents(int count, const uint8_t* records)
{
    const uint8_t* record = records;
    for (int i = 0; i < count; ++i)
    {
        int sequence;
        memcpy(&sequence, record + 20, sizeof(sequence));
        gInputQueueBenchReceiver->checksum += sequence;
        record += kInputQueueGenericRecordSize;
    }
    gInputQueueBenchReceiver->received += count;
}

void BM_InputQueue_FourWriters(benchmark::State& state)
{
    // The writers must not be the main thread: their records go through the
    // shared ring, as the HID thread's do.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    NativeInputSystemHandlers handlers;
    handlers.events = InputQueueBenchEvents;
    const long long total = (long long)kInputQueueWriters * kInputQueueRecordsPerWriter;
    for (auto _ : state)
    {
        InputSystemState* queue = new InputSystemState();
        InputQueueBenchReceiver receiver;
        gInputQueueBenchReceiver = &receiver;
        std::vector<std::thread> writers;
        for (int writer = 0; writer < kInputQueueWriters; ++writer)
            writers.emplace_back(
                [queue, writer]
                {
                    for (int sequence = 0; sequence < kInputQueueRecordsPerWriter; ++sequence)
                    {
                        const InputQueueBenchRecord record = MakeInputQueueBenchRecord(writer, sequence);
                        queue->QueueInputEvent(record.bytes);
                    }
                });
        while (receiver.received < total)
            queue->SendEvents(handlers);
        for (std::thread& writer : writers)
            writer.join();
        benchmark::DoNotOptimize(receiver.checksum);
        gInputQueueBenchReceiver = nullptr;
        delete queue;
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_InputQueue_FourWriters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BoostLockfreeQueue_FourWriters(benchmark::State& state)
{
    const long long total = (long long)kInputQueueWriters * kInputQueueRecordsPerWriter;
    for (auto _ : state)
    {
        // A fixed pool of 1024 nodes; a writer that finds it full yields and
        // tries again, as ours waits for room.
        boost::lockfree::queue<InputQueueBenchRecord, boost::lockfree::fixed_sized<true>>* queue =
            new boost::lockfree::queue<InputQueueBenchRecord, boost::lockfree::fixed_sized<true>>(1024);
        long long received = 0;
        long long checksum = 0;
        std::vector<std::thread> writers;
        for (int writer = 0; writer < kInputQueueWriters; ++writer)
            writers.emplace_back(
                [queue, writer]
                {
                    for (int sequence = 0; sequence < kInputQueueRecordsPerWriter; ++sequence)
                    {
                        const InputQueueBenchRecord record = MakeInputQueueBenchRecord(writer, sequence);
                        while (!queue->bounded_push(record))
                            std::this_thread::yield();
                    }
                });
        InputQueueBenchRecord record;
        while (received < total)
        {
            if (queue->pop(record))
            {
                int sequence;
                memcpy(&sequence, record.bytes + 20, sizeof(sequence));
                checksum += sequence;
                ++received;
            }
        }
        for (std::thread& writer : writers)
            writer.join();
        benchmark::DoNotOptimize(checksum);
        delete queue;
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_BoostLockfreeQueue_FourWriters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintRatios(reporter, {{"BM_InputQueue_FourWriters/iterations:1/real_time",
                                   "BM_BoostLockfreeQueue_FourWriters/iterations:1/real_time",
                                   1.0 / kInputQueueThroughputGoal}});
    double ours, anchor;
    if (reporter.ItemRate("BM_InputQueue_FourWriters/iterations:1/real_time", ours) &&
        reporter.ItemRate("BM_BoostLockfreeQueue_FourWriters/iterations:1/real_time", anchor))
        printf("\nthroughput ours / anchor: %.2fx (goal at least %.2fx%s)\n", ours / anchor, kInputQueueThroughputGoal,
               ours / anchor >= kInputQueueThroughputGoal ? "" : ", missed");
    return 0;
}
