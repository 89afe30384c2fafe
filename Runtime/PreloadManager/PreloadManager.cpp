#include "Runtime/PreloadManager/PreloadManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/PreloadManager/AsyncUploadManager.h"
#include "Runtime/PreloadManager/SubstanceSystem.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ProfilerInformation gUpdatePreloadingMarker("UpdatePreloading", kProfilerLoading);
ProfilerInformation gPreloadSingleStepMarker("Preload Single Step", kProfilerLoading);
ProfilerInformation gIntegrateAssetsInBackgroundMarker("Application.Integrate Assets in Background", kProfilerLoading);
ProfilerInformation gWaitForAsyncOperationMarker("Application.WaitForAsyncOperationToComplete", kProfilerLoading);
ProfilerInformation gPreloadAssetsMarker("Application.Preload Assets", kProfilerLoading);
ProfilerInformation gWaitForIntegrationMarker("Application.Wait for Integration", kProfilerLoading);

const char kLoadingThreadName[] = "KavexPreload";
// The longest idle wait of the main thread between two steps while it
// waits for the loading thread; the end of a Perform cuts it short.
const unsigned kWaitStepIdleMilliseconds = 10;
// The step budget of a full wait, in milliseconds.
const int kWaitStepMilliseconds = 16;
// Profiler mode of the loading thread's separate frames.
const int kSeparateThreadProfilerMode = 2;

float TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<float>(static_cast<double>(MonotonicTicksToNanoseconds(ticks)) / 1000000.0);
}

uint64_t ElapsedWholeMilliseconds(uint64_t startTicks)
{
    return MonotonicTicksToNanoseconds(GetMonotonicTicks() - startTicks) / 1000000u;
}

// Created on first use, which may be a loading job on another thread (a
// bundle's load operation joins the queue from its job): the pointer is
// published with release order under a creation lock.
PreloadManager* volatile s_PreloadManager = nullptr;
Mutex s_PreloadManagerCreation;

// Quitting stops the loading thread; the engine's clean-up releases the
// manager.
void PreloadManagerInitialize(void*)
{
    GlobalCallbacks::Get().playerQuit.Register(StopPreloadManager);
}
void PreloadManagerCleanup(void*)
{
    GlobalCallbacks::Get().playerQuit.Unregister(StopPreloadManager);
    ReleasePreloadManager();
}
RegisterRuntimeInitializeAndCleanup s_PreloadManagerCallbacks(PreloadManagerInitialize, PreloadManagerCleanup, 0);
} // namespace

PreloadManager::PreloadManager()
    : m_Queue(kMemManager), m_IntegrationQueue(kMemManager), m_ScriptingDomain(nullptr), m_Cancelled(false),
      m_ProfilerFrame(-1), m_RequestedProfilerFrame(0), m_AwaitingIntegration(nullptr)
{
    m_LoadingThread.SetName(kLoadingThreadName);
    m_LoadingThread.SetPriority(kThreadPriorityBelowNormal);
}

PreloadManager::~PreloadManager()
{
    Stop();
    // Operations a cancelled stop left picked but unintegrated go with the
    // manager.
    for (PreloadManagerOperation* operation : m_IntegrationQueue)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_IntegrationQueue.clear();
}

void PreloadManager::OnProfilerFrameChanged(unsigned frameIndex)
{
    atomic_store_explicit(&m_RequestedProfilerFrame, static_cast<int32_t>(frameIndex), Kavex::memory_order_seq_cst);
    m_WorkSemaphore.Signal();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Assert(operation != nullptr);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        operation->Retain();
        m_Queue.push_back(operation);
    }
    m_WorkSemaphore.Signal();
}

PreloadManagerOperation* PreloadManager::PrepareProcessingPreloadOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return nullptr;
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation(void* domain)
{
    PreloadManagerOperation* operation = PrepareProcessingPreloadOperation();
    if (operation == nullptr)
        return;

    operation->m_LoadStartTime = GetMonotonicTicks();
    // Attached for the Perform alone, and detached before the main thread
    // learns that it ended: the integration that follows may collect
    // garbage, which must not meet this thread half way through leaving
    // the runtime. Detached explicitly (not by a scope, which the legacy
    // runtime keeps attached): the runtime's shutdown waits for every
    // attached thread.
    MonoThread* attached = domain != nullptr && mono_thread_attach != nullptr
                               ? scripting_thread_attach(static_cast<MonoDomain*>(domain))
                               : nullptr;
    profiler_begin_object(&gPreloadAssetsMarker, ProfilerID(0));
    operation->Perform();
    profiler_end(&gPreloadAssetsMarker);
    if (attached != nullptr)
        scripting_thread_detach(attached);
    operation->m_PerformTime = GetMonotonicTicks() - operation->m_LoadStartTime;

    const bool allowParallel = operation->GetAllowParallelExecution();
    if (!allowParallel)
        atomic_store_explicit(&m_AwaitingIntegration, operation, Kavex::memory_order_seq_cst);
    // From here on the main thread may complete and free the operation.
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    m_ProgressSemaphore.Signal();
    if (!allowParallel)
    {
        profiler_begin_object(&gWaitForIntegrationMarker, ProfilerID(0));
        m_IntegrationSemaphore.WaitForSignal();
        profiler_end(&gWaitForIntegrationMarker);
    }
}

void* PreloadManager::Run(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    profiler_initialize_thread("Loading", "PreloadManager", this);
    // Loading produces script components, whose managed instances are made
    // on this thread: each operation runs attached to the domain the main
    // thread had when it launched the thread. Attached only while it works,
    // so that an idle loading thread never holds up the runtime's shutdown.
    // The field is taken over, so that a stop finds it cleared.
    void* const domain = m_ScriptingDomain;
    m_ScriptingDomain = nullptr;

    for (;;)
    {
        m_WorkSemaphore.WaitForSignal();
        m_PauseMutex.BlockUntilUnlocked();
        GlobalCallbacks::Get().loadingThreadWakeUp.Invoke();
        if (m_LoadingThread.IsQuitSignaled())
            break;
        const int32_t requested = atomic_load_explicit(&m_RequestedProfilerFrame, Kavex::memory_order_seq_cst);
        if (m_ProfilerFrame != requested)
        {
            if (m_ProfilerFrame != -1)
                profiler_end_frame_separate_thread(m_ProfilerFrame);
            m_ProfilerFrame = requested;
            profiler_set_active_separate_thread(true);
            profiler_begin_frame_separate_thread(kSeparateThreadProfilerMode);
        }
        ProcessSingleOperation(domain);
    }

    if (m_ProfilerFrame != -1)
        profiler_end_frame_separate_thread(m_ProfilerFrame);
    m_ProfilerFrame = -1;
    profiler_cleanup_thread(this);
    m_ProgressSemaphore.Signal();
}

void PreloadManager::LaunchLoadingThreadIfNeeded(bool stopping)
{
    if (stopping || m_LoadingThread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    // A thread that ended on its own is joined before the next starts.
    m_LoadingThread.WaitForExit(false);
    m_ScriptingDomain = mono_domain_get != nullptr ? mono_domain_get() : nullptr;
    m_LoadingThread.SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    // No processor is pinned: the player leaves placement to the scheduler.
    m_LoadingThread.Run(Run, this, kLoadingThreadStackSize);
}

PreloadManagerOperation* PreloadManager::PeekIntegrateQueue()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_IntegrationQueue.empty() ? nullptr : m_IntegrationQueue[0];
}

void PreloadManager::PushIntegrateQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    m_IntegrationQueue.push_back(operation);
}

void PreloadManager::PopIntegrateQueue(PreloadManagerOperation*)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (!m_IntegrationQueue.empty())
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationQueue.empty();
}

int PreloadManager::GetTimeSliceTimeout() const
{
    // A priority between the named ones (3, say) takes the default.
    switch (GetThreadPriority())
    {
        case kThreadPriorityLowest:
            return 2;
        case kThreadPriorityBelowNormal:
            return 4;
        case kThreadPriorityNormal:
            return 10;
        case kThreadPriorityHighest:
            return 50;
        default:
            return 4;
    }
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int milliseconds)
{
    // Integration runs the operations' main-thread halves.
    Assert(Thread::CurrentThreadIsMainThread());
    profiler_begin_object(&gPreloadSingleStepMarker, ProfilerID(0));
    struct EndMarker
    {
        ~EndMarker() { profiler_end(&gPreloadSingleStepMarker); }
    } endMarker;

    if (!m_LoadingThread.IsRunning() && (flags & kStopping) == 0)
        LaunchLoadingThreadIfNeeded(false);

    GetAsyncUploadManager().TimeSlicedUpdate();
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
        if (substance->IsProcessing())
            substance->Update((flags & kStopping) != 0);

    PreloadManagerOperation* operation = PeekIntegrateQueue();
    if (operation == nullptr)
        return false;

    const PreloadManagerOperation::PreloadStatus statusBefore = operation->GetStatus();
    const uint64_t sliceStart = GetMonotonicTicks();
    const bool integrated = operation->IntegrateTimeSliced(milliseconds);
    operation->m_IntegrateTimeSlicedTime += GetMonotonicTicks() - sliceStart;
    if (!integrated)
        return false;

    const bool heldBack = (flags & (kStopping | kWaitForAllOperations)) == 0 && !operation->GetAllowSceneActivation();
    if (statusBefore != PreloadManagerOperation::kPerformed || heldBack)
        return false;

    PopIntegrateQueue(operation);
    const uint64_t integrateStart = GetMonotonicTicks();
    operation->IntegrateMainThread();
    const uint64_t integrateTime = GetMonotonicTicks() - integrateStart;
    if (!operation->GetAllowParallelExecution())
    {
        // Only the wait of this very operation is released: after a
        // cancelled stop the loading thread no longer waits for it.
        PreloadManagerOperation* expected = operation;
        if (atomic_compare_exchange_strong_explicit(&m_AwaitingIntegration, &expected,
                                                    static_cast<PreloadManagerOperation*>(nullptr),
                                                    Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst))
            m_IntegrationSemaphore.Signal();
    }

    operation->SetFinalTiming(TicksToMilliseconds(operation->m_PerformTime), TicksToMilliseconds(integrateTime),
                              TicksToMilliseconds(operation->m_IntegrateTimeSlicedTime),
                              TicksToMilliseconds(GetMonotonicTicks() - operation->m_LoadStartTime));
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCoroutine();
    operation->Release();
    return true;
}

bool PreloadManager::HasAnyMustCompleteNextFrame()
{
    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
        if (operation->MustCompleteNextFrame())
            return true;
    for (PreloadManagerOperation* operation : m_IntegrationQueue)
        if (operation->MustCompleteNextFrame())
            return true;
    return false;
}

void PreloadManager::UpdatePreloading()
{
    profiler_begin_object(&gUpdatePreloadingMarker, ProfilerID(0));
    if (HasAnyMustCompleteNextFrame())
    {
        WaitForAllAsyncOperationsToComplete();
        profiler_end(&gUpdatePreloadingMarker);
        return;
    }

    profiler_begin_object(&gIntegrateAssetsInBackgroundMarker, ProfilerID(0));
    const int budget = GetTimeSliceTimeout();
    const uint64_t start = GetMonotonicTicks();
    int remaining = budget;
    for (;;)
    {
        if (!UpdatePreloadingSingleStep(0, remaining))
            break;
        remaining = budget - static_cast<int>(ElapsedWholeMilliseconds(start));
        if (remaining <= 0)
            break;
    }
    profiler_end(&gIntegrateAssetsInBackgroundMarker);

    GlobalCallbacks::Get().whileLoading.Invoke(false);
    profiler_end(&gUpdatePreloadingMarker);
}

void PreloadManager::IdleWaitForProgress()
{
    ++m_IdleWaits;
    m_ProgressSemaphore.WaitForSignal(kWaitStepIdleMilliseconds);
}

bool PreloadManager::StepAgainAtOnce(PreloadManagerOperation*& steppedAgain)
{
    // An operation whose Perform has ended waits for the main thread alone:
    // no signal of the loading thread would end the wait. A scene activates
    // one step after its last time-sliced object, so such an operation gets
    // its next step at once, once; what still holds it back after that (an
    // upload in flight) is waited for in idle steps.
    PreloadManagerOperation* head = PeekIntegrateQueue();
    if (head == nullptr || head == steppedAgain || head->GetStatus() != PreloadManagerOperation::kPerformed)
        return false;
    steppedAgain = head;
    return true;
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    profiler_begin_object(&gWaitForAsyncOperationMarker, ProfilerID(0));
    const ThreadPriority previous = GetThreadPriority();
    SetThreadPriority(kThreadPriorityHighest);
    PreloadManagerOperation* steppedAgain = nullptr;
    while (IsLoadingOrQueued())
    {
        // A step that completed nothing waits for the loading thread to
        // finish a Perform, at most one wait step: the integration of a
        // performed operation may take several steps.
        if (!UpdatePreloadingSingleStep(kWaitForAllOperations, kWaitStepMilliseconds) && IsLoadingOrQueued() &&
            !StepAgainAtOnce(steppedAgain))
            IdleWaitForProgress();
        GlobalCallbacks::Get().whileLoading.Invoke(IsLoadingOrQueued());
    }
    SetThreadPriority(previous);
    profiler_end(&gWaitForAsyncOperationMarker);
}

void PreloadManager::Stop()
{
    Assert(Thread::CurrentThreadIsMainThread());
    m_LoadingThread.SignalQuit();
    m_WorkSemaphore.Signal();

    if (!m_Cancelled)
    {
        PreloadManagerOperation* steppedAgain = nullptr;
        while (m_LoadingThread.IsRunning() || PeekIntegrateQueue() != nullptr)
        {
            // With nothing picked, the loading thread waits for no
            // integration: it sees the quit at its next wake-up (given above)
            // and ends, so it is joined at once.
            if (PeekIntegrateQueue() == nullptr)
            {
                m_LoadingThread.WaitForExit(false);
                break;
            }
            if (!UpdatePreloadingSingleStep(kStopping, 2147483647) && PeekIntegrateQueue() != nullptr &&
                !StepAgainAtOnce(steppedAgain))
                IdleWaitForProgress();
        }
    }
    else
    {
        // Nothing is integrated, so a loading thread that waits (or is about
        // to wait) for an operation's integration is released here; the
        // operation stays at the head of the integration queue.
        while (m_LoadingThread.IsRunning())
        {
            if (atomic_exchange_explicit(&m_AwaitingIntegration, static_cast<PreloadManagerOperation*>(nullptr),
                                         Kavex::memory_order_seq_cst) != nullptr)
                m_IntegrationSemaphore.Signal();
            m_WorkSemaphore.Signal();
            Thread::Sleep(0.001);
        }
    }

    // The running flag drops when the thread's entry returns; the join is
    // still owed (a thread never started joins at once).
    m_LoadingThread.WaitForExit(false);
    m_WorkSemaphore.Reset();
    m_IntegrationSemaphore.Reset();
    m_ProgressSemaphore.Reset();
    atomic_store_explicit(&m_AwaitingIntegration, static_cast<PreloadManagerOperation*>(nullptr),
                          Kavex::memory_order_seq_cst);
    // A cancel holds for the stop it was made for; a restarted manager
    // integrates again.
    m_Cancelled = false;

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    dynamic_array<PreloadManagerOperation*> empty(m_Queue.get_memory_label());
    m_Queue.swap(empty);
    m_ScriptingDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    PreloadManager* manager = Kavex::atomic_load_explicit(&s_PreloadManager, Kavex::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    Mutex::AutoLock lock(s_PreloadManagerCreation);
    manager = Kavex::atomic_load_explicit(&s_PreloadManager, Kavex::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = KAVEX_NEW(PreloadManager, kMemManager)();
        Kavex::atomic_store_explicit(&s_PreloadManager, manager, Kavex::memory_order_release);
    }
    return *manager;
}

void StopPreloadManager()
{
    PreloadManager* manager = Kavex::atomic_load_explicit(&s_PreloadManager, Kavex::memory_order_acquire);
    if (manager != nullptr)
        manager->Stop();
}

void CancelAndStopPreloadManager()
{
    // Reads stop at their next object; the flag is never lowered again.
    GetPersistentManager().SetAbortLoading(true);
    PreloadManager& manager = GetPreloadManager();
    manager.SetCancelled(true);
    manager.Stop();
}

void ReleasePreloadManager()
{
    Mutex::AutoLock lock(s_PreloadManagerCreation);
    PreloadManager* manager = Kavex::atomic_exchange_explicit(&s_PreloadManager, nullptr, Kavex::memory_order_acq_rel);
    if (manager != nullptr)
        KAVEX_DELETE(manager, kMemManager);
}

void EarlyUpdateUpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}
