#pragma once

#include <list>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

// A native requester of the advertising identifier (the cloud services).
class IAdsIdListener
{
public:
    virtual void OnAdsIdRequestDone(const core::string& advertisingId, bool trackingEnabled,
                                    const core::string& errorMessage) = 0;

protected:
    ~IAdsIdListener() {}
};

// Answers requests for the device's advertising identifier from the one it
// last obtained, for 120 seconds; otherwise the request waits for a
// platform fetch. Linux has no source of an advertising identifier, so a
// request records that a fetch is needed, stays pending and answers false;
// a platform fetch would store its result with SetCachedAdsId or
// SetStateError and report its start with HandleAdsIdAsyncStatus, whose
// completion job answers everything pending (native listeners on the
// background worker, managed callbacks on the main thread).
//
// Threads: the managed side (callbacks, their handles and invocations) is
// the main thread's; the listener list and the start of a fetch are guarded
// by the handler's mutex; the cache is written by the completion job and
// read by requests without a lock.
class AdsIdHandler
{
public:
    enum RequestState
    {
        kRequestStateNone = 0,
        kRequestStateNeeded = 1, // a fetch is needed, or has finished
        kRequestStateFetching = 3
    };
    // How long an identifier stays fresh.
    static constexpr float kCacheSeconds = 120.0f;
    // Seconds since start-up; GetTimeSinceStartup unless a test installs
    // another. Returns the one before.
    typedef double (*Clock)();
    static Clock SetClock(Clock clock);

    AdsIdHandler();
    ~AdsIdHandler();
    AdsIdHandler(const AdsIdHandler&) = delete;
    AdsIdHandler& operator=(const AdsIdHandler&) = delete;

    // Queues the request; with a fresh cache answers every pending one at
    // once and gives true (unless the state says a fetch is needed).
    // Otherwise the state becomes 1 and the answer false.
    bool RequestAdsIdAsync(ScriptingObjectPtr callback);
    bool RequestAdsIdAsync(IAdsIdListener& listener);
    // Queue without any check.
    void AddAdsIdDelegate(ScriptingObjectPtr callback);
    void AddAdsIdListeners(IAdsIdListener* listener);

    // True when the cache is not valid or older than 120 s (an old cache is
    // marked invalid).
    bool IsCachedAdsIdExpired();
    // True for a fresh cache; otherwise state 1 and false.
    bool FetchCachedAdsId();
    // The platform fetch: none here, so both only set state 1.
    bool FetchAdsId();
    void FetchAsyncAdsId();

    void SetCachedAdsId(const core::string& identifier, bool trackingEnabled);
    void SetStateError(const core::string& message);
    // Under the lock: started -> state 3 and the completion job queued;
    // otherwise state 0.
    void HandleAdsIdAsyncStatus(bool started);
    // Marks the fetch scheduled and queues the completion job.
    void ScheduleJobToFetchAsyncAdsId();
    // The completion job's body (a background worker): with an identifier
    // the cache becomes valid as of now and everything pending is answered;
    // without one the cache is invalid and the requests stay pending.
    void CompleteFetch();
    // The completion job queued last (empty when none was).
    BackgroundJobQueue::JobFence GetFetchFence() const { return m_FetchFence; }

    // Answer and drop every pending managed callback (main thread) or
    // listener (under the lock).
    void InvokeAllAdsIdDelegate();
    void InvokeAllAdsIdListeners();

    int GetRequestState() const { return m_RequestState; }
    bool IsCacheValid() const { return m_CacheValid; }
    bool IsFetchScheduled() const { return m_FetchScheduled; }
    size_t GetPendingCallbackCount() const { return m_PendingCallbacks.size(); }
    size_t GetPendingListenerCount();

private:
    static void FetchCompletionJob(void* handler);
    static void InvokeDelegatesJob(void* handler);

    core::string m_Identifier;
    bool m_TrackingEnabled;
    core::string m_ErrorMessage;
    float m_CacheTime;
    bool m_CacheValid;
    bool m_FetchScheduled;
    int m_RequestState;
    std::list<ScriptingGCHandle> m_PendingCallbacks;
    std::vector<IAdsIdListener*> m_PendingListeners;
    Mutex m_Lock;
    BackgroundJobQueue::JobFence m_FetchFence;
};

// The process's handler: made by the ordered runtime initialisation,
// destroyed by its clean-up; null outside them.
AdsIdHandler* GetAdsIdHandler();
