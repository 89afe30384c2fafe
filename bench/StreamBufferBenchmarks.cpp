// Times the threaded stream buffer beside Boost's single-producer
// single-consumer queue: one thread hands 32-bit values to another through
// 64 KiB of ring, publishing after every value or after every batch of 64,
// and the receiver checks them. Prints our time over the anchor's.
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <boost/lockfree/spsc_queue.hpp>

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

BENCHMARK(StreamBuffer_Transfer)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BoostSpscQueue_Transfer)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv,
                                    {
                                        {"StreamBuffer_Transfer/1/real_time", "BoostSpscQueue_Transfer/1/real_time"},
                                        {"StreamBuffer_Transfer/64/real_time", "BoostSpscQueue_Transfer/64/real_time"},
                                    });
}
