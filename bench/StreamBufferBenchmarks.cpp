// Times the threaded stream buffer beside Boost's and moodycamel's
// single-producer single-consumer queues: one thread hands 32-bit values to
// another through 64 KiB of ring, publishing after every value or after
// every batch of 64, and the receiver checks them. Then the wake: two
// threads pass a value back and forth, each blocked until the other has
// published, beside the same ping-pong over a mutex and a condition
// variable. Prints our time over the anchor's.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <boost/lockfree/spsc_queue.hpp>
#include <readerwriterqueue/readerwriterqueue.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const uint32_t kValues = 1 << 20;
const uint32_t kRingBytes = 64 * 1024;

void StreamBuffer_Transfer(benchmark::State& state)
{
    const uint32_t batch = static_cast<uint32_t>(state.range(0));
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemDefault);
    for (auto _ : state)
    {
        std::thread writer([&] {
            for (uint32_t i = 0; i < kValues; ++i)
            {
                buffer.WriteValueType<uint32_t>(i);
                if ((i + 1) % batch == 0)
                    buffer.WriteSubmitData();
            }
            buffer.WriteSubmitData();
        });
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kValues; ++i)
        {
            sum += buffer.ReadValueType<uint32_t>();
            if ((i + 1) % batch == 0)
                buffer.ReadReleaseData();
        }
        buffer.ReadReleaseData();
        writer.join();
        if (sum != uint64_t(kValues) * (kValues - 1) / 2)
            state.SkipWithError("values lost");
    }
}

void BoostSpscQueue_Transfer(benchmark::State& state)
{
    const uint32_t batch = static_cast<uint32_t>(state.range(0));
    boost::lockfree::spsc_queue<uint32_t> queue(kRingBytes / sizeof(uint32_t));
    for (auto _ : state)
    {
        std::thread writer([&] {
            std::vector<uint32_t> values(batch);
            for (uint32_t i = 0; i < kValues; i += batch)
            {
                for (uint32_t k = 0; k < batch; ++k)
                    values[k] = i + k;
                const uint32_t* next = values.data();
                const uint32_t* end = next + batch;
                while (next != end)
                    next += queue.push(next, static_cast<size_t>(end - next));
            }
        });
        uint64_t sum = 0;
        std::vector<uint32_t> values(batch);
        for (uint32_t received = 0; received < kValues;)
        {
            const size_t n = queue.pop(values.data(), batch);
            for (size_t k = 0; k < n; ++k)
                sum += values[k];
            received += static_cast<uint32_t>(n);
        }
        writer.join();
        if (sum != uint64_t(kValues) * (kValues - 1) / 2)
            state.SkipWithError("values lost");
    }
}

// The queue holds as many values as the ring; a full queue is waited out
// (try_enqueue never allocates), as the ring's writer waits for the reader.
void ReaderWriterQueue_Transfer(benchmark::State& state)
{
    moodycamel::ReaderWriterQueue<uint32_t> queue(kRingBytes / sizeof(uint32_t));
    for (auto _ : state)
    {
        std::thread writer(
            [&]
            {
                for (uint32_t i = 0; i < kValues; ++i)
                    while (!queue.try_enqueue(i))
                    {
                    }
            });
        uint64_t sum = 0;
        uint32_t value = 0;
        for (uint32_t received = 0; received < kValues;)
            if (queue.try_dequeue(value))
            {
                sum += value;
                ++received;
            }
        writer.join();
        if (sum != uint64_t(kValues) * (kValues - 1) / 2)
            state.SkipWithError("values lost");
    }
}

const uint32_t kRoundTrips = 20000;

// Each side publishes one value and blocks until the other's answer is
// there: every round trip is two publishes and two wakes.
void StreamBuffer_PingPong(benchmark::State& state)
{
    ThreadedStreamBuffer there(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemDefault);
    ThreadedStreamBuffer back(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemDefault);
    for (auto _ : state)
    {
        std::thread answerer(
            [&]
            {
                for (uint32_t i = 0; i < kRoundTrips; ++i)
                {
                    const uint32_t value = there.ReadValueType<uint32_t>();
                    there.ReadReleaseData();
                    back.WriteValueType<uint32_t>(value + 1);
                    back.WriteSubmitData();
                }
            });
        uint32_t value = 0;
        for (uint32_t i = 0; i < kRoundTrips; ++i)
        {
            there.WriteValueType<uint32_t>(value);
            there.WriteSubmitData();
            value = back.ReadValueType<uint32_t>();
            back.ReadReleaseData();
        }
        answerer.join();
        if (value != kRoundTrips)
            state.SkipWithError("round trips lost");
    }
}

void ConditionVariable_PingPong(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t value = 0;
    bool theirTurn = false;
    for (auto _ : state)
    {
        value = 0;
        theirTurn = false;
        std::thread answerer(
            [&]
            {
                for (uint32_t i = 0; i < kRoundTrips; ++i)
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return theirTurn; });
                    ++value;
                    theirTurn = false;
                    changed.notify_one();
                }
            });
        for (uint32_t i = 0; i < kRoundTrips; ++i)
        {
            std::unique_lock<std::mutex> lock(mutex);
            theirTurn = true;
            changed.notify_one();
            changed.wait(lock, [&] { return !theirTurn; });
        }
        answerer.join();
        if (value != kRoundTrips)
            state.SkipWithError("round trips lost");
    }
}

BENCHMARK(StreamBuffer_Transfer)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BoostSpscQueue_Transfer)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderWriterQueue_Transfer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StreamBuffer_PingPong)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionVariable_PingPong)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(
        argc, argv,
        {
            {"StreamBuffer_Transfer/1/real_time", "BoostSpscQueue_Transfer/1/real_time"},
            {"StreamBuffer_Transfer/64/real_time", "BoostSpscQueue_Transfer/64/real_time"},
            // At least 0.8 of the anchor's throughput.
            {"StreamBuffer_Transfer/1/real_time", "ReaderWriterQueue_Transfer/real_time", 1.25},
            {"StreamBuffer_Transfer/64/real_time", "ReaderWriterQueue_Transfer/real_time", 1.25},
            {"StreamBuffer_PingPong/real_time", "ConditionVariable_PingPong/real_time", 1.0},
        });
}
