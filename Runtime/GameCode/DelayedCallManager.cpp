#include "Runtime/GameCode/DelayedCallManager.h"

#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/Profiler.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(DelayedCallManager, 98, kTypeNoFlags);

namespace
{
ProfilerInformation gCoroutinesDelayedCallsMarker("CoroutinesDelayedCalls", kProfilerOther, 0);

// The clock before a time manager installs itself: everything at 0.
class StillDelayedCallClock : public IDelayedCallClock
{
public:
    double GetFixedStepTime() const override { return 0.0; }
    double GetFrameTime() const override { return 0.0; }
    double GetActiveTime() const override { return 0.0; }
    int GetFrameCount() const override { return 0; }
};

StillDelayedCallClock gStillDelayedCallClock;
IDelayedCallClock* gDelayedCallClock = nullptr;

const int kDelayedDestroyMode = DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame |
                                DelayedCallManager::kDelayedCallRunOnClear;

void RunDelayedCallsOfContext(int mask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(mask);
}
} // namespace

IDelayedCallClock* SetDelayedCallClock(IDelayedCallClock* clock)
{
    IDelayedCallClock* previous = gDelayedCallClock;
    gDelayedCallClock = clock;
    return previous;
}

IDelayedCallClock& GetDelayedCallClock()
{
    return gDelayedCallClock != nullptr ? *gDelayedCallClock : gStillDelayedCallClock;
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Records(kMemDefault), m_FreeRecords(kMemDefault), m_TimeStamp(0)
{
    m_NextIterator = m_CallObjects.end();
}

uint32_t DelayedCallManager::NewRecord(const Callback& callback)
{
    // With no call left, the records start over from the front: a batch
    // scheduled then is written in order instead of into the holes that the
    // last pass freed in due-time order.
    if (m_CallObjects.empty() && !m_Records.empty())
    {
        m_Records.resize_uninitialized(0);
        m_FreeRecords.resize_uninitialized(0);
    }
    if (!m_FreeRecords.empty())
    {
        const uint32_t record = m_FreeRecords.back();
        m_FreeRecords.resize_uninitialized(m_FreeRecords.size() - 1);
        m_Records[record] = callback;
        return record;
    }
    m_Records.push_back(callback);
    return static_cast<uint32_t>(m_Records.size() - 1);
}

void DelayedCallManager::FreeRecord(uint32_t record)
{
    m_FreeRecords.push_back(record);
}

DelayedCallManager::~DelayedCallManager() {}

void DelayedCallManager::Schedule(DelayedCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                                  CleanupUserData* cleanup, int mode)
{
    AssertMsg(call != nullptr, "a delayed call needs a function");
    // A NaN due time would break the strict ordering the tree relies on
    // (and a NaN rate would make the next due time NaN).
    if (std::isnan(delay))
        delay = 0.0f;
    if (std::isnan(repeatRate))
        repeatRate = 0.0f;

    const IDelayedCallClock& clock = GetDelayedCallClock();
    double start = DBL_MAX;
    if ((mode & kDelayedCallFixedStep) != 0)
        start = clock.GetFixedStepTime();
    if ((mode & kDelayedCallFrame) != 0)
        start = std::min(start, clock.GetFrameTime());
    if ((mode & (kDelayedCallFixedStep | kDelayedCallFrame)) == 0)
        start = clock.GetActiveTime();

    Callback callback;
    callback.time = static_cast<double>(delay) + start;
    callback.frame = (mode & kDelayedCallNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.call = call;
    callback.cleanup = cleanup;
    callback.object = object;
    callback.mode = mode;
    callback.timeStamp = m_TimeStamp;
    // A multiset inserts at the upper end of the entries with an equal key.
    m_CallObjects.insert(Entry{callback.time, NewRecord(callback)});
}

void DelayedCallManager::Update(int mask)
{
    const bool profiled = gCoroutinesDelayedCallsMarker.IsEnabled();
    if (profiled)
        profiler_begin_object(&gCoroutinesDelayedCallsMarker, 0);

    const IDelayedCallClock& clock = GetDelayedCallClock();
    const double now = clock.GetActiveTime();
    const int frame = clock.GetFrameCount();
    ++m_TimeStamp;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && !(now < it->time))
    {
        m_NextIterator = it;
        ++m_NextIterator;
        // The records lie in scheduling order, not in due-time order: ask
        // for the next one while this one runs.
        if (m_NextIterator != m_CallObjects.end())
            __builtin_prefetch(&m_Records[m_NextIterator->record]);
        // A reference into the records lives only until the next schedule,
        // which may move them: what the call needs is copied first.
        const Callback& record = RecordAt(it);
        if ((record.mode & mask) == 0 || record.timeStamp == m_TimeStamp || record.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }

        Object* object = Object::IDToPointer(record.object.GetInstanceID());
        if (object == nullptr)
        {
            Remove(record, it);
            it = m_NextIterator;
            continue;
        }

        DelayedCall* const call = record.call;
        void* const userData = record.userData;
        if (record.repeat)
        {
            // The next due time counts from this one, not from now. The
            // repetition keeps the record and takes a new place in the tree.
            const uint32_t index = it->record;
            Callback& repeated = m_Records[index];
            repeated.time += repeated.repeatRate;
            if ((repeated.mode & kDelayedCallNextFrame) != 0)
                repeated.frame = clock.GetFrameCount() + 1;
            m_CallObjects.insert(Entry{repeated.time, index});
            if (m_NextIterator == it)
                ++m_NextIterator;
            m_CallObjects.erase(it);
            call(object, userData);
        }
        else
        {
            CleanupUserData* const cleanup = record.cleanup;
            RemoveNoCleanup(record, it);
            if (call(object, userData) == kCallObjectDone && cleanup != nullptr)
                cleanup(userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();

    if (profiled)
        profiler_end(&gCoroutinesDelayedCallsMarker);
}

void DelayedCallManager::RemoveNoCleanup(const Callback& callback, Container::iterator position)
{
    AssertMsg(&RecordAt(position) == &callback, "the record is not at its position");
    (void)callback;
    if (m_NextIterator == position)
        ++m_NextIterator;
    FreeRecord(position->record);
    m_CallObjects.erase(position);
}

void DelayedCallManager::Remove(const Callback& callback, Container::iterator position)
{
    CleanupUserData* const cleanup = callback.cleanup;
    void* const userData = callback.userData;
    RemoveNoCleanup(callback, position);
    if (cleanup != nullptr)
        cleanup(userData);
}

template<typename Predicate>
void DelayedCallManager::RemoveCallsOf(int instanceID, Predicate picks)
{
    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end())
    {
        Container::iterator next = it;
        ++next;
        const Callback& record = RecordAt(it);
        if (record.object.GetInstanceID() == instanceID && picks(record))
            Remove(record, it);
        it = next;
    }
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match,
                                           void* matchData)
{
    RemoveCallsOf(object.GetInstanceID(), [&](const Callback& record)
                  { return record.call == call && (match == nullptr || match(record.userData, matchData)); });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* a, DelayedCall* b)
{
    RemoveCallsOf(object.GetInstanceID(), [&](const Callback& record) { return record.call == a || record.call == b; });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> object)
{
    RemoveCallsOf(object.GetInstanceID(), [](const Callback&) { return true; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match,
                                        void* matchData)
{
    const int instanceID = object.GetInstanceID();
    for (const Entry& entry : m_CallObjects)
    {
        const Callback& record = m_Records[entry.record];
        if (record.object.GetInstanceID() == instanceID && record.call == call &&
            (match == nullptr || match(record.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // The records leave the manager first, so that what the calls and
    // clean-ups do to the manager meanwhile never meets a record being
    // walked.
    Container entries;
    entries.swap(m_CallObjects);
    dynamic_array<Callback> records(kMemDefault);
    records.swap(m_Records);
    m_FreeRecords.resize_uninitialized(0);
    m_NextIterator = m_CallObjects.end();
    for (const Entry& entry : entries)
    {
        const Callback& record = records[entry.record];
        if ((record.mode & kDelayedCallRunOnClear) != 0)
            if (Object* object = Object::IDToPointer(record.object.GetInstanceID()))
                record.call(object, record.userData);
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
    entries.clear();
    // Whatever the calls scheduled meanwhile is released without running.
    for (const Entry& entry : m_CallObjects)
        if (m_Records[entry.record].cleanup != nullptr)
            m_Records[entry.record].cleanup(m_Records[entry.record].userData);
    m_CallObjects.clear();
    m_Records.resize_uninitialized(0);
    m_FreeRecords.resize_uninitialized(0);
    m_NextIterator = m_CallObjects.end();
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    AssertMsg(manager != nullptr, "delayed call scheduled without a delayed call manager");
    if (manager != nullptr)
        manager->Schedule(call, object, delay, userData, repeatRate, cleanup, mode);
}

CallObjectState DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
    return kCallObjectKeepUserData;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr, kDelayedDestroyMode);
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCallsOfContext(DelayedCallManager::kDelayedCallStartupFrame);
}

void ScriptRunDelayedFixedFrameRate()
{
    RunDelayedCallsOfContext(DelayedCallManager::kDelayedCallFixedStep);
}

void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCallsOfContext(DelayedCallManager::kDelayedCallFrame);
}

void ScriptRunDelayedTasksEndOfFrame()
{
    RunDelayedCallsOfContext(DelayedCallManager::kDelayedCallEndOfFrame);
}

void ScriptRunDelayedTasksAfterLoad()
{
    RunDelayedCallsOfContext(DelayedCallManager::kDelayedCallAfterLoad);
}
