#pragma once

// The engine sort spread over jobs: QSort run as one job, and QSort and
// QSortFast whose smaller partitions are handed to up to three further jobs.
// Each returns at once with a fence; the range must stay untouched until the
// fence completes.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/qsort_internal.h"

namespace qsort_internal
{
inline void BeginMarker(ProfilerInformation* marker)
{
    if ((marker->GetFlags() & ProfilerInformation::kDisabled) == 0)
        profiler_begin_object(marker, 0);
}

inline void EndMarker(ProfilerInformation* marker)
{
    if ((marker->GetFlags() & ProfilerInformation::kDisabled) == 0)
        profiler_end(marker);
}

// Maximum number of jobs a multi-threaded sort of count elements may use:
// the index of count's highest set bit minus 5, within 0..4.
inline int MaxJobCountForElementCount(long long count)
{
    int highestBit = -1;
    for (unsigned long long c = static_cast<unsigned long long>(count); c != 0; c >>= 1)
        ++highestBit;
    return std::max(0, std::min(4, highestBit - 5));
}

template<class It, class Size, class Less>
struct QSortSingleJobData
{
    It first;
    It last;
    Size count;
    Less less;
    ProfilerInformation* marker;

    static void SortJob(void* userData)
    {
        QSortSingleJobData* data = static_cast<QSortSingleJobData*>(userData);
        ProfilerInformation* marker = data->marker;
        BeginMarker(marker);
        QSort(data->first, data->last, data->count, data->less);
        data->~QSortSingleJobData();
        free_alloc_internal(data, kMemTempJobAlloc);
        EndMarker(marker);
    }
};

// Shared frame of the multi-threaded sorts. Partitioner is the 2-way or the
// 3-way partition with its comparators; a part of 32 or more elements is
// handed to a new job while one of the (at most four) slots is free. The
// jobs use the frame's copy of the comparators, which outlives them all.
template<class It, class Size, class Partitioner>
class QSortMultiThreadedFrame
{
public:
    struct JobData
    {
        QSortMultiThreadedFrame* owner;
        It first;
        It last;
        Size budget;
        JobFence fence;
        JobFence dependency;
    };

    explicit QSortMultiThreadedFrame(Size count, const Partitioner& partitioner)
        : m_Marker(nullptr), m_LastClaimedSlot(-1),
          m_MaxJobCount(MaxJobCountForElementCount(static_cast<long long>(count))), m_Partitioner(partitioner)
    {
        for (JobData& slot : m_Slots)
        {
            slot.fence = JobFence();
            slot.dependency = JobFence();
        }
    }

    void Sort(JobFence& fence, It first, It last, Size count, const JobFence& dependsOn, ProfilerInformation* marker)
    {
        m_Marker = marker;
        BeginMarker(marker);
        if (count < kInsertionSortThreshold || !TryScheduleSlot(first, last, count, dependsOn))
        {
            // Sorted at once on this thread: the data may still be being
            // produced by the dependency, so finish that first.
            if (!dependsOn.IsEmpty())
            {
                JobFence dependency = dependsOn;
                CompleteFenceInternal(dependency);
            }
            SortMultiThreadedInternal(first, last, count, m_Partitioner, JobFence());
        }
        ScheduleJobDependsInternal(fence, CleanupJob, this, dependsOn, kNormalJobPriority);
        EndMarker(marker);
    }

    int GetMaxJobCount() const { return m_MaxJobCount; }

private:
    bool TryScheduleSlot(It first, It last, Size count, const JobFence& dependsOn)
    {
        const int index = Kavex::AtomicIncrement(&m_LastClaimedSlot);
        if (index >= m_MaxJobCount)
        {
            Kavex::AtomicExchange(&m_LastClaimedSlot, m_MaxJobCount);
            return false;
        }
        JobData& slot = m_Slots[index];
        slot.owner = this;
        slot.first = first;
        slot.last = last;
        slot.budget = count;
        slot.dependency = dependsOn;
        ScheduleJobDependsInternal(slot.fence, SortJob, &slot, dependsOn, kNormalJobPriority);
        return true;
    }

    void SortMultiThreadedInternal(It first, It last, Size budget, const Partitioner& partitioner,
                                   const JobFence& dependsOn)
    {
        while (budget > 0 && last - first >= kInsertionSortThreshold)
        {
            const std::pair<It, It> parts = partitioner.Partition(first, last, static_cast<Size>(last - first));
            budget = budget / 2 + budget / 4;
            const Size leftCount = static_cast<Size>(parts.second + 1 - first);
            const Size rightCount = static_cast<Size>(last - parts.first);
            if (leftCount < rightCount)
            {
                if (leftCount < kInsertionSortThreshold || !TryScheduleSlot(first, parts.second + 1, leftCount, dependsOn))
                    SortMultiThreadedInternal(first, parts.second + 1, leftCount, partitioner, dependsOn);
                first = parts.first;
            }
            else
            {
                if (rightCount < kInsertionSortThreshold || !TryScheduleSlot(parts.first, last, rightCount, dependsOn))
                    SortMultiThreadedInternal(parts.first, last, rightCount, partitioner, dependsOn);
                last = parts.second + 1;
            }
        }
        FinishRange(first, last, partitioner.less);
    }

    static void SortJob(void* userData)
    {
        JobData* slot = static_cast<JobData*>(userData);
        ProfilerInformation* marker = slot->owner->m_Marker;
        BeginMarker(marker);
        slot->owner->SortMultiThreadedInternal(slot->first, slot->last, slot->budget, slot->owner->m_Partitioner,
                                               slot->dependency);
        EndMarker(marker);
    }

    // A slot is claimed only by a job holding a lower slot (or by Sort for
    // slot 0), so waiting in slot order sees every fence already written.
    static void CleanupJob(void* userData)
    {
        QSortMultiThreadedFrame* self = static_cast<QSortMultiThreadedFrame*>(userData);
        ProfilerInformation* marker = self->m_Marker;
        BeginMarker(marker);
        for (JobData& slot : self->m_Slots)
            SyncFence(slot.fence);
        self->~QSortMultiThreadedFrame();
        free_alloc_internal(self, kMemTempJobAlloc);
        EndMarker(marker);
    }

    ProfilerInformation* m_Marker;
    JobData m_Slots[4];
    volatile int m_LastClaimedSlot;
    int m_MaxJobCount;
    Partitioner m_Partitioner;
};

template<class Less>
struct TwoWayPartitioner
{
    Less less;
    template<class It, class Size>
    std::pair<It, It> Partition(It first, It last, Size count) const
    {
        return Partition3Way(first, last, count, less);
    }
};

template<class Less, class Equal>
struct ThreeWayPartitioner
{
    Less less;
    Equal equal;
    template<class It, class Size>
    std::pair<It, It> Partition(It first, It last, Size count) const
    {
        return Partition3Way(first, last, count, less, equal);
    }
};

template<class It, class Size, class Less>
using QSortMultiThreadedImpl = QSortMultiThreadedFrame<It, Size, TwoWayPartitioner<Less>>;

template<class It, class Size, class Less, class Equal>
using QSortFastMultiThreadedImpl = QSortMultiThreadedFrame<It, Size, ThreeWayPartitioner<Less, Equal>>;

template<class Frame, class It, class Partitioner>
inline void StartMultiThreadedSort(JobFence& fence, It first, It last, const Partitioner& partitioner,
                                   const JobFence& dependsOn, ProfilerInformation* marker)
{
    const int count = static_cast<int>(last - first);
    void* block = malloc_internal(sizeof(Frame), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    Frame* frame = new (block) Frame(count, partitioner);
    frame->Sort(fence, first, last, count, dependsOn, marker);
}
} // namespace qsort_internal

// The job forms: the range must stay untouched until fence completes.
template<class It, class Less>
void QSortSingleJob(JobFence& fence, It first, It last, Less less, const JobFence& dependsOn,
                    ProfilerInformation* marker)
{
    typedef qsort_internal::QSortSingleJobData<It, int, Less> Data;
    void* block = malloc_internal(sizeof(Data), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    Data* data = new (block) Data{first, last, static_cast<int>(last - first), less, marker};
    ScheduleJobDependsInternal(fence, Data::SortJob, data, dependsOn, kNormalJobPriority);
}

template<class It, class Less>
void QSortMultiThreaded(JobFence& fence, It first, It last, Less less, const JobFence& dependsOn,
                        ProfilerInformation* marker)
{
    typedef qsort_internal::QSortMultiThreadedImpl<It, int, Less> Frame;
    qsort_internal::StartMultiThreadedSort<Frame>(fence, first, last, qsort_internal::TwoWayPartitioner<Less>{less},
                                                  dependsOn, marker);
}

template<class It, class Less, class Equal>
void QSortFastMultiThreaded(JobFence& fence, It first, It last, Less less, Equal equal, const JobFence& dependsOn,
                            ProfilerInformation* marker)
{
    typedef qsort_internal::QSortFastMultiThreadedImpl<It, int, Less, Equal> Frame;
    qsort_internal::StartMultiThreadedSort<Frame>(
        fence, first, last, qsort_internal::ThreeWayPartitioner<Less, Equal>{less, equal}, dependsOn, marker);
}
