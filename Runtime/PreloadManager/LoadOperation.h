#pragma once

#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The plain load operation: reads a list of instance IDs on the loading
// thread and integrates what it read a few objects per frame. Resource loads
// use it as it is; scene loads build on it.
class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);

    // Reads m_InstanceIDs (and whatever waits in the activation queue),
    // progress up to 0.9 while reading and 1 once read; frees the list.
    void Perform() override;
    // True when the time-sliced queue is empty and no procedural material
    // is still being processed.
    bool IntegrateTimeSliced(int milliseconds) override;
    // Frees the time-sliced queue's blocks.
    void IntegrateMainThread() override;
    const core::string& GetDebugName() override { return m_DebugName; }
    void SetDebugName(const core::string& name) { m_DebugName = name; }

    // Completes an operation that is never queued: progress 1, status
    // performed, then done.
    void SetNoWorkToDo();

    dynamic_array<int>& GetInstanceIDs() { return m_InstanceIDs; }
    TimeSliceAwakeFromLoadQueue& GetTimeSliceQueue() { return m_TimeSliceQueue; }

protected:
    ~LoadOperation() override {}

    dynamic_array<int> m_InstanceIDs;
    TimeSliceAwakeFromLoadQueue m_TimeSliceQueue;
    core::string m_DebugName;
};

// Loads the resources of a path in the background ("Resources.LoadAsync").
class LoadResourceOperation : public LoadOperation
{
public:
    explicit LoadResourceOperation(MemLabelId label) : LoadOperation(label) {}

    // The operation for every resource-table entry of the path (all entries
    // for an empty path) and their dependencies; already done, and never
    // queued, when the path matches nothing. The caller owns the reference.
    static LoadResourceOperation* LoadResource(const core::string& path);

protected:
    ~LoadResourceOperation() override {}
};
