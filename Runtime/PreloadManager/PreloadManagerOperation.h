#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// An asynchronous operation that the preload manager runs: Perform on the
// loading thread, then IntegrateTimeSliced on the main thread once a frame
// (also while Perform still runs), and IntegrateMainThread once when the
// operation completes. The status is the hand-over between the two threads:
// the loading thread writes kPerformed after Perform, the main thread writes
// kDone after IntegrateMainThread; each store follows a full barrier.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum PreloadStatus : int32_t
    {
        kQueued = 0,    // waiting, or Perform running
        kPerformed = 1, // Perform returned; integration may complete
        kDone = 2
    };

    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() override { return GetStatus() == kDone; }
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }

    // The four times of a completed operation, in milliseconds.
    virtual void SetFinalTiming(float perform, float integrateMainThread, float integrateTimeSliced, float total)
    {
        (void)perform, (void)integrateMainThread, (void)integrateTimeSliced, (void)total;
    }
    // The loading half. Loading thread.
    virtual void Perform() = 0;
    // Integrates within the budget; true when nothing is left for now.
    // Main thread.
    virtual bool IntegrateTimeSliced(int milliseconds)
    {
        (void)milliseconds;
        return true;
    }
    // The final main-thread half. Main thread.
    virtual void IntegrateMainThread() {}
    // True when the next frame must wait for every operation.
    virtual bool MustCompleteNextFrame() { return false; }
    // False makes the loading thread wait, after Perform, until the main
    // thread has integrated this operation.
    virtual bool GetAllowParallelExecution() { return true; }
    virtual const core::string& GetDebugName();

    PreloadStatus GetStatus() const
    {
        return static_cast<PreloadStatus>(atomic_load_explicit(&m_Status, Kavex::memory_order_acquire));
    }
    void SetStatus(PreloadStatus status)
    {
        Kavex::FullMemoryBarrier();
        atomic_store_explicit(&m_Status, static_cast<int32_t>(status), Kavex::memory_order_release);
    }
    void SetProgress(float progress) { m_Progress = progress; }

    // Bookkeeping of the preload manager, in host clock ticks.
    uint64_t m_LoadStartTime = 0;
    uint64_t m_IntegrateTimeSlicedTime = 0;
    uint64_t m_PerformTime = 0;

protected:
    ~PreloadManagerOperation() override {}

    volatile int32_t m_Status = kQueued;
    int m_Priority = 0;
    float m_Progress = 0.0f;
};
