// A system harvests its changed transforms from the storages listed with
// the change dispatch: the list is split into contiguous ranges, one job
// each; a job walks the storages of its range that hold the system's bit,
// hands their changed transforms to the caller in batches of up to 32 and
// keeps at the front of its range the storages that still hold bits of
// other systems. The calling thread then closes the gaps between the
// ranges. Each job writes only its own range's storages and list entries.

#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformMarkers.h"

namespace
{
const uint32_t kChangeBatchSize = 32;

struct ChangeCollectionJobData;

struct ChangeCollectionJobDataSingle
{
    ChangeCollectionJobData* shared;
    uint32_t jobIndex;
};

// The shared record of one collection; the fences and the per-job records
// follow it in the same block.
struct ChangeCollectionJobData
{
    ProfilerInformation* marker;
    TransformChangeSystemHandle handle;
    TransformChangeDispatch* dispatch;
    TransformHierarchy** list; // the dispatch's list, compacted in place
    BlockRange ranges[kMaximumBlockRangeCount];
    int32_t jobCount;
    JobFence* fences;
    void* userData;
    TransformChangeDispatch::BatchCallback batchCallback;
    TransformChangeDispatch::CombineCallback combineCallback;
    uint32_t excludedMask;
    ChangeCollectionJobDataSingle* jobs;
};

void CollectChangesOfRange(ChangeCollectionJobDataSingle* single)
{
    ChangeCollectionJobData& data = *single->shared;
    const uint32_t jobIndex = single->jobIndex;
    PROFILER_AUTO(data.marker);

    const uint32_t bit = 1u << data.handle.index;
    BlockRange& range = data.ranges[jobIndex];
    TransformHierarchy** list = data.list;
    TransformAccessReadOnly batch[kChangeBatchSize];
    uint32_t batched = 0;
    uint32_t kept = 0;
    const uint32_t start = range.startIndex;
    for (uint32_t p = start, end = start + range.rangeSize; p < end; p++)
    {
        TransformHierarchy* h = list[p];
        uint32_t pending = h->combinedSystemChanged & ~data.excludedMask;
        if (pending & bit)
        {
            uint32_t* changed = h->systemChanged;
            const int32_t* next = h->nextIndices;
            // The thread in depth-first order from slot 0. It mostly runs
            // through consecutive slots, so it is walked in runs: inside a
            // run the next slot is known before its link is read, and the
            // link only decides where the run ends.
            int32_t slot = 0;
            for (;;)
            {
                int32_t link;
                for (;; slot++)
                {
                    if (changed[slot] & bit)
                    {
                        changed[slot] &= ~bit;
                        batch[batched].hierarchy = h;
                        batch[batched].index = slot;
                        if (++batched == kChangeBatchSize)
                        {
                            data.batchCallback(data.userData, jobIndex, batch, batched);
                            batched = 0;
                        }
                    }
                    link = next[slot];
                    if (link != slot + 1)
                        break;
                }
                if (link == -1)
                    break;
                slot = link;
            }
            pending &= ~bit;
            h->combinedSystemChanged = pending;
        }
        if (pending != 0)
        {
            h->changeDispatchIndex = -2;
            list[start + kept] = h;
            kept++;
        }
        else
        {
            h->changeDispatchIndex = -1;
        }
    }
    if (batched != 0)
        data.batchCallback(data.userData, jobIndex, batch, batched);
    range.rangeSize = kept;
}

void CollectChangesOfRangeJob(void* single)
{
    CollectChangesOfRange(static_cast<ChangeCollectionJobDataSingle*>(single));
}

struct GetChangedTransformsJobData
{
    TransformAccessReadOnly* output;
    int32_t count;
    TransformChangeSystemHandle handle;
};

void GetAndClearChangedTransformsJob(void* userData, uint32_t, const TransformAccessReadOnly* batch, uint32_t count)
{
    GetChangedTransformsJobData& data = *static_cast<GetChangedTransformsJobData*>(userData);
    const int32_t at =
        Kavex::atomic_fetch_add_explicit(&data.count, static_cast<int32_t>(count), Kavex::memory_order_relaxed);
    for (uint32_t i = 0; i < count; i++)
        data.output[at + i] = batch[i];
}

void CheckAndClearChangedJob(void* userData, uint32_t, const TransformAccessReadOnly*, uint32_t)
{
    Kavex::atomic_fetch_add_explicit(static_cast<int32_t*>(userData), 1, Kavex::memory_order_relaxed);
}
} // namespace

void TransformChangeDispatch::GetAndClearChangedAsBatchedJobs_Internal(TransformChangeSystemHandle handle,
                                                                       BatchCallback batchCallback, void* userData,
                                                                       CombineCallback combineCallback,
                                                                       ProfilerInformation* marker)
{
    ProfilerInformation* const sampled = marker != nullptr ? marker : &gTransformChangedDispatch;
    PROFILER_AUTO(sampled);

    const unsigned listed = static_cast<unsigned>(m_TransformHierarchies.size());
    if (listed == 0)
    {
        if (combineCallback != nullptr)
            combineCallback(userData);
        return;
    }

    BlockRange ranges[kMaximumBlockRangeCount];
    const int jobCount = ConfigureBlockRangesWithMinIndicesPerJob(ranges, static_cast<int>(listed), 1);

    ChangeCollectionJobData* data = nullptr;
    BatchAllocator allocator;
    allocator.Allocate(data);
    allocator.AllocateField<JobFence>(0, offsetof(ChangeCollectionJobData, fences), jobCount);
    allocator.AllocateField<ChangeCollectionJobDataSingle>(0, offsetof(ChangeCollectionJobData, jobs), jobCount);
    allocator.Commit(kMemTempJobAlloc);

    data->marker = sampled;
    data->handle = handle;
    data->dispatch = this;
    data->list = m_TransformHierarchies.data();
    for (int i = 0; i < jobCount; i++)
        data->ranges[i] = ranges[i];
    data->jobCount = jobCount;
    data->userData = userData;
    data->batchCallback = batchCallback;
    data->combineCallback = combineCallback;
    data->excludedMask = m_HasChangedDeprecatedSystemMask;

    for (int i = 0; i < jobCount; i++)
    {
        data->jobs[i].shared = data;
        data->jobs[i].jobIndex = static_cast<uint32_t>(i);
        data->fences[i] = JobFence();
    }
    // The calling thread would only wait: it runs the first range itself
    // while the workers take the others (its fence stays empty).
    if (jobCount > 1)
    {
        JobBatchDispatcher dispatcher(kNormalJobPriority, -1);
        for (int i = 1; i < jobCount; i++)
            dispatcher.ScheduleJobDependsInternal(data->fences[i], CollectChangesOfRangeJob, &data->jobs[i],
                                                  JobFence());
        dispatcher.KickJobs();
    }
    CollectChangesOfRange(&data->jobs[0]);
    for (int i = jobCount - 1; i >= 1; i--)
        SyncFence(data->fences[i]);

    unsigned size;
    {
        PROFILER_AUTO(&gProfilerCombineJob);
        BlockRange* r = data->ranges;
        const unsigned count = static_cast<unsigned>(jobCount);
        TransformHierarchy** list = m_TransformHierarchies.data();
        for (unsigned position = 0; position + 1 < count; position++)
        {
            uint32_t end = r[position].startIndex + r[position].rangeSize;
            while (end < r[position + 1].startIndex)
            {
                const int index = BlockRangeInternal::PopLastNodeIndex(r, count, static_cast<int>(position));
                if (index == -1)
                    break;
                list[end] = list[index];
                r[position].rangeSize++;
                end++;
            }
        }
        size = BlockRangeInternal::GetSizeFromLastBlockRange(r, count);
    }
    m_TransformHierarchies.resize_uninitialized(size);
    for (unsigned i = 0; i < size; i++)
        m_TransformHierarchies[i]->changeDispatchIndex = static_cast<int32_t>(i);

    if (combineCallback != nullptr)
        combineCallback(userData);
    free_alloc_internal(data, kMemTempJobAlloc);
}

void TransformChangeDispatch::GetAndClearChangedTransforms(TransformChangeSystemHandle handle,
                                                           dynamic_array<TransformAccessReadOnly>& changed,
                                                           ProfilerInformation* marker)
{
    const uint32_t bit = 1u << handle.index;
    size_t bound = 0;
    for (TransformHierarchy* h : m_TransformHierarchies)
        if (h->combinedSystemChanged & bit)
            bound += h->deepChildCount[0];
    changed.resize_uninitialized(bound);

    GetChangedTransformsJobData data;
    data.output = changed.data();
    data.count = 0;
    data.handle = handle;
    GetAndClearChangedAsBatchedJobs_Internal(handle, GetAndClearChangedTransformsJob, &data, nullptr, marker);
    changed.resize_uninitialized(static_cast<size_t>(data.count));
}

bool TransformChangeDispatch::CheckAndClearChanged(TransformChangeSystemHandle handle, ProfilerInformation* marker)
{
    int32_t batches = 0;
    GetAndClearChangedAsBatchedJobs_Internal(handle, CheckAndClearChangedJob, &batches, nullptr, marker);
    return batches != 0;
}
