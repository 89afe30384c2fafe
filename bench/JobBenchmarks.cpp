// The job system beside Intel TBB in the same run: scheduling and waiting
// for one empty job against a task_group run and wait, and a for-each over
// 100,000 items against parallel_for. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
const int kItems = 100000;

void EmptyJob(void*) {}

// The argument is the priority: 0 normal (group queue), 1 high (stack).
void BM_EmptyJob_Jobs(benchmark::State& state)
{
    JobFence fence;
    for (auto _ : state)
    {
        ScheduleJobInternal(fence, EmptyJob, nullptr, static_cast<JobPriority>(state.range(0)));
        SyncFence(fence);
    }
}

void BM_EmptyJob_TbbTaskGroup(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run([] {});
        group.wait();
    }
}

// The per-item work of both for-each forms.
inline void Transform(const float* input, float* output, int begin, int end)
{
    for (int i = begin; i < end; ++i)
        output[i] = std::sqrt(input[i]) * 1.5f + 0.25f;
}

struct ForEachData
{
    const float* input;
    float* output;
    int blockSize;
};

void TransformBlock(void* data, unsigned index)
{
    const ForEachData* forEach = static_cast<const ForEachData*>(data);
    const int begin = static_cast<int>(index) * forEach->blockSize;
    Transform(forEach->input, forEach->output, begin, std::min(kItems, begin + forEach->blockSize));
}

struct Arrays
{
    std::vector<float> input = std::vector<float>(kItems);
    std::vector<float> output = std::vector<float>(kItems);
    Arrays()
    {
        for (int i = 0; i < kItems; ++i)
            input[i] = static_cast<float>(i);
    }
};

// One job per thread that takes part: the workers and the waiting thread.
void BM_ForEach_Jobs(benchmark::State& state)
{
    Arrays arrays;
    const int jobs = JobSystem::GetJobQueueThreadCount() + 1;
    ForEachData data = {arrays.input.data(), arrays.output.data(), (kItems + jobs - 1) / jobs};
    JobFence fence;
    for (auto _ : state)
    {
        ScheduleJobForEachInternal(fence, TransformBlock, &data, jobs, nullptr, kNormalJobPriority);
        SyncFence(fence);
        benchmark::ClobberMemory();
    }
}

void BM_ForEach_TbbParallelFor(benchmark::State& state)
{
    Arrays arrays;
    const float* input = arrays.input.data();
    float* output = arrays.output.data();
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<int>(0, kItems),
                          [=](const tbb::blocked_range<int>& range) { Transform(input, output, range.begin(), range.end()); });
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_EmptyJob_Jobs)->Arg(kNormalJobPriority)->Arg(kHighJobPriority)->UseRealTime();
BENCHMARK(BM_EmptyJob_TbbTaskGroup)->UseRealTime();
BENCHMARK(BM_ForEach_Jobs)->UseRealTime();
BENCHMARK(BM_ForEach_TbbParallelFor)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    JobSystem::CreateJobSystem();
    benchmark::Initialize(&argc, argv);

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The task group runs its task on the waiting thread first, as the
    // high-priority stack does; normal priority goes through the group
    // queue that the workers serve.
    bench::PrintRatios(reporter,
                       {{"BM_EmptyJob_Jobs/0/real_time", "BM_EmptyJob_TbbTaskGroup/real_time", 1.5},
                        {"BM_EmptyJob_Jobs/1/real_time", "BM_EmptyJob_TbbTaskGroup/real_time", 1.0},
                        {"BM_ForEach_Jobs/real_time", "BM_ForEach_TbbParallelFor/real_time", 1.0}},
                       "\nours / anchor (real time, lower is better):");
    printf("  %d worker threads beside the calling thread\n", JobSystem::GetJobQueueThreadCount());
    JobSystem::DestroyJobSystem();
    return 0;
}
