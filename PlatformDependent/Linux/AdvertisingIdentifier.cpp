#include "PlatformDependent/Linux/AdvertisingIdentifier.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<AdsIdHandler> s_AdsIdHandler(kMemManager, 16);

AdsIdHandler::Clock s_AdsIdClock = nullptr;

float Now()
{
    return static_cast<float>(s_AdsIdClock != nullptr ? s_AdsIdClock() : GetTimeSinceStartup());
}
} // namespace

AdsIdHandler* GetAdsIdHandler()
{
    return s_AdsIdHandler.GetPointer();
}

AdsIdHandler::Clock AdsIdHandler::SetClock(Clock clock)
{
    Clock previous = s_AdsIdClock;
    s_AdsIdClock = clock;
    return previous;
}

AdsIdHandler::AdsIdHandler()
    : m_TrackingEnabled(false), m_CacheTime(0.0f), m_CacheValid(false), m_FetchScheduled(false),
      m_RequestState(kRequestStateNone)
{
}

AdsIdHandler::~AdsIdHandler()
{
    for (ScriptingGCHandle& handle : m_PendingCallbacks)
        handle.Release();
}

bool AdsIdHandler::IsCachedAdsIdExpired()
{
    if (m_CacheValid && Now() - m_CacheTime > kCacheSeconds)
        m_CacheValid = false;
    return !m_CacheValid;
}

bool AdsIdHandler::FetchCachedAdsId()
{
    if (!IsCachedAdsIdExpired())
        return true;
    m_RequestState = kRequestStateNeeded;
    return false;
}

bool AdsIdHandler::FetchAdsId()
{
    m_RequestState = kRequestStateNeeded;
    return false;
}

void AdsIdHandler::FetchAsyncAdsId()
{
    m_RequestState = kRequestStateNeeded;
}

void AdsIdHandler::AddAdsIdDelegate(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    m_PendingCallbacks.push_back(handle);
}

void AdsIdHandler::AddAdsIdListeners(IAdsIdListener* listener)
{
    Mutex::AutoLock lock(m_Lock);
    m_PendingListeners.push_back(listener);
}

size_t AdsIdHandler::GetPendingListenerCount()
{
    Mutex::AutoLock lock(m_Lock);
    return m_PendingListeners.size();
}

bool AdsIdHandler::RequestAdsIdAsync(ScriptingObjectPtr callback)
{
    AddAdsIdDelegate(callback);
    if (!IsCachedAdsIdExpired())
    {
        InvokeAllAdsIdDelegate();
        return m_RequestState != kRequestStateNeeded;
    }
    m_RequestState = kRequestStateNeeded;
    return false;
}

bool AdsIdHandler::RequestAdsIdAsync(IAdsIdListener& listener)
{
    AddAdsIdListeners(&listener);
    if (!IsCachedAdsIdExpired())
    {
        InvokeAllAdsIdListeners();
        return m_RequestState != kRequestStateNeeded;
    }
    m_RequestState = kRequestStateNeeded;
    return false;
}

void AdsIdHandler::SetCachedAdsId(const core::string& identifier, bool trackingEnabled)
{
    m_Identifier = identifier;
    m_TrackingEnabled = trackingEnabled;
}

void AdsIdHandler::SetStateError(const core::string& message)
{
    m_RequestState = kRequestStateNeeded;
    m_ErrorMessage = message;
}

void AdsIdHandler::HandleAdsIdAsyncStatus(bool started)
{
    Mutex::AutoLock lock(m_Lock);
    if (started)
    {
        m_RequestState = kRequestStateFetching;
        ScheduleJobToFetchAsyncAdsId();
    }
    else
        m_RequestState = kRequestStateNone;
}

void AdsIdHandler::ScheduleJobToFetchAsyncAdsId()
{
    m_FetchScheduled = true;
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
    {
        // No background queue (before the job system or after it): finish
        // here.
        CompleteFetch();
        return;
    }
    m_FetchFence = queue->ScheduleJobInternal(&FetchCompletionJob, this, BackgroundJobQueue::JobFence());
}

void AdsIdHandler::FetchCompletionJob(void* handler)
{
    static_cast<AdsIdHandler*>(handler)->CompleteFetch();
}

void AdsIdHandler::InvokeDelegatesJob(void* handler)
{
    static_cast<AdsIdHandler*>(handler)->InvokeAllAdsIdDelegate();
}

void AdsIdHandler::CompleteFetch()
{
    m_FetchScheduled = false;
    m_RequestState = kRequestStateNeeded;
    if (m_Identifier.empty())
    {
        m_CacheValid = false;
        return;
    }
    m_CacheValid = true;
    m_CacheTime = Now();
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue != nullptr)
        queue->ScheduleMainThreadJobInternal(&InvokeDelegatesJob, this);
    else if (Thread::CurrentThreadIsMainThread())
        InvokeAllAdsIdDelegate();
    InvokeAllAdsIdListeners();
}

void AdsIdHandler::InvokeAllAdsIdDelegate()
{
    // Taken out first: a callback may ask again, which queues anew.
    std::list<ScriptingGCHandle> callbacks;
    callbacks.swap(m_PendingCallbacks);
    for (ScriptingGCHandle& handle : callbacks)
    {
        ScriptingObjectPtr callback = handle.Resolve();
        if (callback != nullptr)
        {
            ScriptingInvocation invocation(callback, "Invoke");
            invocation.AddString(m_Identifier.c_str());
            invocation.AddBoolean(m_TrackingEnabled);
            invocation.AddString(m_ErrorMessage.c_str());
            // A throwing callback is logged and the next one still runs.
            invocation.logException = true;
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
        handle.Release();
    }
}

void AdsIdHandler::InvokeAllAdsIdListeners()
{
    Mutex::AutoLock lock(m_Lock);
    std::vector<IAdsIdListener*> listeners;
    listeners.swap(m_PendingListeners);
    for (IAdsIdListener* listener : listeners)
        listener->OnAdsIdRequestDone(m_Identifier, m_TrackingEnabled, m_ErrorMessage);
}
