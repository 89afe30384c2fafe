#include "Runtime/Misc/BatchDeleteObjects.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const unsigned kBatchDeleteStreamSize = 0x80000;

ProfilerInformation gBatchDeleteObjectsMarker("BatchDeleteObjects", kProfilerLoading);

struct BatchDeleteManager
{
    explicit BatchDeleteManager(MemLabelId inLabel) : label(inLabel), handedOver(0), deleted(0) {}

    MemLabelId label; // rooted at this state; the stream lives under it
    Thread thread;
    ThreadedStreamBuffer stream;
    // Batches published by the main thread, and batches the worker has
    // finished; equal when the worker has nothing left.
    volatile int32_t handedOver;
    volatile int32_t deleted;
};

BatchDeleteManager* gBatchDeleteManager = nullptr;
void (*gCommitObserver)(unsigned) = nullptr;

// Slots of a batch when there is no worker: deleted wholly at commit.
Object* gMainThreadBatchSlots[kMaxBatchDeleteObjects];

void* BatchDeleteStep2Threaded(void* userData)
{
    BatchDeleteManager& manager = *static_cast<BatchDeleteManager*>(userData);
    ThreadedStreamBuffer& stream = manager.stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
        {
            stream.ReadReleaseData();
            break;
        }
        Object* const* objects =
            static_cast<Object* const*>(stream.GetReadDataPointer(count * sizeof(Object*), alignof(Object*)));
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr)
                delete_object_internal_step2(objects[i]);
        stream.ReadReleaseData();
        Kavex::atomic_fetch_add_explicit(&manager.deleted, 1, Kavex::memory_order_release);
    }
    return nullptr;
}

// The first step on every placed object, null in the slots left over.
void RunMainThreadStep(BatchDelete& batch)
{
    AutoLockObjectCreation lock;
    for (unsigned i = 0; i < batch.objectCount; ++i)
        if (batch.objects[i] != nullptr)
            delete_object_internal_step1(batch.objects[i]);
    for (unsigned i = batch.objectCount; i < batch.reservedObjectCount; ++i)
        batch.objects[i] = nullptr;
}
} // namespace

void InitializeBatchDelete()
{
    if (gBatchDeleteManager != nullptr)
        return;
    MemLabelId label = kMemGarbageCollector;
    void* block = malloc_internal(sizeof(BatchDeleteManager), alignof(BatchDeleteManager), label, kAllocateOptionNone,
                                  __FILE__, __LINE__);
    label.rootReference = assign_allocation_root(block, sizeof(BatchDeleteManager), label, "Managers", "BatchDelete");
    BatchDeleteManager* manager = new (block) BatchDeleteManager(label);
    manager->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteStreamSize, label);
    manager->thread.SetName("BatchDeleteObjects");
    manager->thread.SetPriority(kThreadPriorityBelowNormal);
    if (!manager->thread.Run(BatchDeleteStep2Threaded, manager))
    {
        // No worker: batches are deleted on the main thread instead.
        manager->~BatchDeleteManager();
        free_alloc_internal(block, label);
        return;
    }
    gBatchDeleteManager = manager;
}

void CleanupBatchDelete()
{
    BatchDeleteManager* manager = gBatchDeleteManager;
    if (manager == nullptr)
        return;
    manager->stream.WriteValueType<uint32_t>(0);
    manager->stream.WriteSubmitData();
    manager->thread.WaitForExit(false);
    gBatchDeleteManager = nullptr;
    const MemLabelId label = manager->label;
    manager->stream.Destroy();
    manager->~BatchDeleteManager();
    free_alloc_internal(manager, label);
}

bool IsBatchDeleteRunning()
{
    return gBatchDeleteManager != nullptr;
}

void CreateBatchDelete(BatchDelete& batch, unsigned count)
{
    if (count > kMaxBatchDeleteObjects)
        count = kMaxBatchDeleteObjects;
    batch.reservedObjectCount = count;
    batch.objectCount = 0;
    batch.objects = nullptr;
    if (count == 0)
        return;
    if (gBatchDeleteManager == nullptr)
    {
        batch.objects = gMainThreadBatchSlots;
        return;
    }
    ThreadedStreamBuffer& stream = gBatchDeleteManager->stream;
    stream.WriteValueType<uint32_t>(count);
    batch.objects = static_cast<Object**>(stream.GetWriteDataPointer(count * sizeof(Object*), alignof(Object*)));
}

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.reservedObjectCount == 0)
        return;
    if (gCommitObserver != nullptr)
        gCommitObserver(batch.objectCount);
    RunMainThreadStep(batch);
    if (gBatchDeleteManager == nullptr)
    {
        for (unsigned i = 0; i < batch.objectCount; ++i)
            if (batch.objects[i] != nullptr)
                delete_object_internal_step2(batch.objects[i]);
    }
    else
    {
        Kavex::atomic_fetch_add_explicit(&gBatchDeleteManager->handedOver, 1, Kavex::memory_order_relaxed);
        gBatchDeleteManager->stream.WriteSubmitData();
    }
    batch.reservedObjectCount = 0;
    batch.objectCount = 0;
    batch.objects = nullptr;
}

bool HasBatchDeleteObjects()
{
    return gBatchDeleteManager != nullptr && gBatchDeleteManager->stream.HasDataToRead();
}

void WaitForBatchDeleteObjects()
{
    BatchDeleteManager* manager = gBatchDeleteManager;
    if (manager == nullptr)
        return;
    const int32_t target = Kavex::atomic_load_explicit(&manager->handedOver, Kavex::memory_order_relaxed);
    while (Kavex::atomic_load_explicit(&manager->deleted, Kavex::memory_order_acquire) - target < 0)
        Thread::Sleep(0.0001);
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    if (count <= 0)
        return;
    PROFILER_AUTO(&gBatchDeleteObjectsMarker);
    int done = 0;
    while (done < count)
    {
        const unsigned chunk = static_cast<unsigned>(count - done) < kMaxBatchDeleteObjects
                                   ? static_cast<unsigned>(count - done)
                                   : kMaxBatchDeleteObjects;
        BatchDelete batch;
        CreateBatchDelete(batch, chunk);
        for (unsigned i = 0; i < chunk; ++i)
        {
            // The slot stays null for an ID without a live object.
            Object* object = Object::IDToPointer(instanceIDs[done + i]);
            batch.objects[batch.objectCount++] = object;
        }
        CommitBatchDelete(batch);
        done += static_cast<int>(chunk);
    }
}

void SetBatchDeleteCommitObserverForTesting(void (*observer)(unsigned objectCount))
{
    gCommitObserver = observer;
}
