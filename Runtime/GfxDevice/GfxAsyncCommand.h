#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/AsyncFence.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicOps.h"

class GfxDevice;

// Asynchronous device commands: the render loops split a pass into jobs
// that each record draws into a device of their own. A command has one
// shared, read-only argument record (Arg) and one scratch record per job
// (ArgScratch); the device runs the jobs at once (the base device) or
// schedules each on a worker with a deferred device (a client device).
//
// Thread contract: the command is built and started on the thread that
// owns the device; each job touches only its scratch, the shared argument
// and the device its scratch names. The argument's reference count is the
// only shared write: the job that drops the last reference frees the
// record, on whatever thread it ran.
struct GfxDeviceAsyncCommand
{
    // The argument shared by the jobs of one command. Allocate it with
    // KAVEX_NEW under `label` and give it one reference per job that will
    // release it (GfxDevice::ReleaseAsyncCommandHeader).
    class Arg
    {
    public:
        explicit Arg(MemLabelId memLabel) : label(memLabel), refCount(1) {}
        virtual ~Arg() {}
        Arg(const Arg&) = delete;
        Arg& operator=(const Arg&) = delete;

        void AddRef() { Kavex::AtomicIncrement(&refCount); }
        // Drops one reference; true for the caller that dropped the last.
        bool Release() { return Kavex::AtomicDecrement(&refCount) == 0; }
        int GetRefCount() const
        {
            return static_cast<int>(Kavex::atomic_load_explicit(&refCount, Kavex::memory_order_acquire));
        }

        // The label the record was allocated with, and is freed with.
        MemLabelId label;

    private:
        volatile Kavex::atomic_word refCount;
    };

    // One job's scratch: what it computes and the device it records into
    // (set by the device before the job runs).
    class ArgScratch
    {
    public:
        ArgScratch() : device(nullptr) {}
        virtual ~ArgScratch() {}
        ArgScratch(const ArgScratch&) = delete;
        ArgScratch& operator=(const ArgScratch&) = delete;

        // Runs on the job's thread after the job function, while the job's
        // device is still its own; the base does nothing.
        virtual void ThreadedCleanup() {}

        GfxDevice* device;
    };

    typedef void (*Func)(ArgScratch* scratch, const Arg* arg);

    // One scheduled job as a client device builds it.
    Func func = nullptr;
    ArgScratch* scratch = nullptr;
    const Arg* arg = nullptr;
    GfxDevice* device = nullptr; // the deferred device the job records into
    JobFence dependsOn;
};

// The asynchronous texture upload manager lives above the device layer and
// installs these; a device without them uploads nothing and waits for
// nothing. Main thread.
struct GfxAsyncUploadHooks
{
    // One upload step for the device within the time budget, servicing the
    // asynchronous file reads.
    void (*asyncResourceUpload)(GfxDevice* device, int timeSliceMs, int bufferSize, TextureID texture);
    bool (*hasCompleted)(AsyncFence fence);
    // Returns once the asynchronous read in progress, if any, is done.
    void (*waitForActiveAsyncRead)();
};
// Returns the hooks installed before.
GfxAsyncUploadHooks SetGfxAsyncUploadHooks(const GfxAsyncUploadHooks& hooks);
