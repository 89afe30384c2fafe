#include "Runtime/GfxDevice/GfxAsyncCommand.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
ProfilerInformation gWaitForRenderJobs("WaitForRenderJobs", kProfilerRender);

// Carries the typed job function to its command through the job system's
// void* call; freed by the job.
struct AsyncJobCall
{
    void (*job)(GfxDeviceAsyncCommand*);
    GfxDeviceAsyncCommand* command;

    static void Run(void* raw)
    {
        AsyncJobCall* call = static_cast<AsyncJobCall*>(raw);
        void (*job)(GfxDeviceAsyncCommand*) = call->job;
        GfxDeviceAsyncCommand* command = call->command;
        KAVEX_FREE(kMemTempJobAlloc, call);
        job(command);
    }
};
} // namespace

void GfxDevice::ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::ArgScratch** scratches,
                             const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependsOn)
{
    if (!dependsOn.IsEmpty())
        SyncFenceNoClear(dependsOn);
    AssertMsg(func != nullptr || count == 0, "an asynchronous command needs a function");
    for (int i = 0; i < count; ++i)
    {
        GfxDeviceAsyncCommand::ArgScratch* scratch = scratches[i];
        scratch->device = this;
        func(scratch, arg);
        scratch->ThreadedCleanup();
    }
}

void GfxDevice::ScheduleAsyncJob(void (*job)(GfxDeviceAsyncCommand*), GfxDeviceAsyncCommand* command,
                                 const JobFence& dependsOn, JobBatchDispatcher& dispatcher)
{
    // Grows by doubling from 1.
    m_AsyncJobFences.push_back(JobFence());
    AsyncJobCall* call = static_cast<AsyncJobCall*>(KAVEX_MALLOC(kMemTempJobAlloc, sizeof(AsyncJobCall)));
    call->job = job;
    call->command = command;
    dispatcher.ScheduleJobDependsInternal(m_AsyncJobFences.back(), AsyncJobCall::Run, call, dependsOn);
}

void GfxDevice::EndAsyncJobFrame()
{
    profiler_begin_object(&gWaitForRenderJobs, 0);
    GfxDevice& threadDevice = GetThreadedGfxDevice() != nullptr ? *GetThreadedGfxDevice() : *this;
    threadDevice.BeginProfileEvent(&gWaitForRenderJobs);
    for (size_t i = m_AsyncJobFences.size(); i-- > 0;)
        if (!m_AsyncJobFences[i].IsEmpty())
            CompleteFenceInternal(m_AsyncJobFences[i]);
    m_AsyncJobFences.clear();
    if (g_SharedPassContext != nullptr && g_SharedPassContext->graphicsJobs)
        CommitVertexDecls();
    threadDevice.EndProfileEvent(&gWaitForRenderJobs);
    profiler_end(&gWaitForRenderJobs);
}

void GfxDevice::ReleaseAsyncCommandHeader(GfxDeviceAsyncCommand::Arg* arg)
{
    if (arg == nullptr)
        return;
    if (!arg->Release())
        return;
    const MemLabelId label = arg->label;
    KAVEX_DELETE(arg, label);
}

void GfxDeviceWaitForAllRenderJobsToComplete()
{
    if (GfxDevice* device = GetThreadedGfxDevice())
        device->EndAsyncJobFrame();
}

namespace
{
ProfilerInformation gSyncAsyncResourceUpload("Texture.WaitForAsyncUpload", kProfilerLoading);
GfxAsyncUploadHooks s_AsyncUploadHooks = {nullptr, nullptr, nullptr};
} // namespace

GfxAsyncUploadHooks SetGfxAsyncUploadHooks(const GfxAsyncUploadHooks& hooks)
{
    const GfxAsyncUploadHooks previous = s_AsyncUploadHooks;
    s_AsyncUploadHooks = hooks;
    return previous;
}

void GfxDevice::AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture)
{
    if (s_AsyncUploadHooks.asyncResourceUpload != nullptr)
        s_AsyncUploadHooks.asyncResourceUpload(this, timeSliceMs, bufferSize, texture);
}

void GfxDevice::SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize)
{
    const GfxAsyncUploadHooks& hooks = s_AsyncUploadHooks;
    // Without the whole manager the loop below could never end.
    if (hooks.hasCompleted == nullptr || hooks.asyncResourceUpload == nullptr ||
        hooks.waitForActiveAsyncRead == nullptr)
        return;
    profiler_begin_object(&gSyncAsyncResourceUpload, 0);
    while (!hooks.hasCompleted(fence))
    {
        AsyncResourceUpload(kSyncUploadTimeSliceMs, bufferSize, texture);
        hooks.waitForActiveAsyncRead();
    }
    profiler_end(&gSyncAsyncResourceUpload);
}
