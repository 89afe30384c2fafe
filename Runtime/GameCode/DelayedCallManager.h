#pragma once

#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CallObjectState.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The clocks the delayed calls read: the time manager's fixed-step clock,
// frame clock and active clock (the fixed-step clock while the fixed-step
// loop runs, the frame clock otherwise), in seconds, and its frame count
// (incremented once per frame). The player core's time manager installs
// itself with SetDelayedCallClock; until one is installed every clock reads
// 0 and the frame count 0.
class IDelayedCallClock
{
public:
    virtual ~IDelayedCallClock() {}
    virtual double GetFixedStepTime() const = 0;
    virtual double GetFrameTime() const = 0;
    virtual double GetActiveTime() const = 0;
    virtual int GetFrameCount() const = 0;
};
// Null restores the clock that stands still at 0. Returns the previous one
// (null when it was that one).
IDelayedCallClock* SetDelayedCallClock(IDelayedCallClock* clock);
IDelayedCallClock& GetDelayedCallClock();

// The global manager that runs functions on objects later: once after a
// delay, or repeatedly at a rate, in chosen phases of the frame. A call
// belongs to an object by instance ID; when the object is gone by the time
// the call is due, the call is dropped (its clean-up runs).
//
// Phases (mask bits of Update, and the mode bits that select them):
//   1  fixed step: due time on the fixed-step clock
//   2  frame: due time on the frame clock (run twice a frame: Update and
//      PostLateUpdate)
//   4  the start-up step of each frame
//   16 after a level has loaded
//   32 at the end of the frame
// Mode bit 8 holds a call back until the next frame; bit 64 runs it when
// the manager is cleared (while its object exists).
//
// Records are ordered by due time only; a record inserted with the due time
// of existing ones goes after them, so equal times run in scheduling order.
// A pass visits the due records at the front and may be re-entered by the
// calls it runs: a call may schedule, cancel or query calls, its own too.
// A record scheduled during a pass waits for a later pass.
//
// Main thread only; nothing is locked.
class DelayedCallManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager);

public:
    enum DelayedCallMode
    {
        kDelayedCallFixedStep = 1 << 0,
        kDelayedCallFrame = 1 << 1,
        kDelayedCallStartupFrame = 1 << 2,
        kDelayedCallNextFrame = 1 << 3,
        kDelayedCallAfterLoad = 1 << 4,
        kDelayedCallEndOfFrame = 1 << 5,
        kDelayedCallRunOnClear = 1 << 6
    };

    // The function to run, with the object (live) and the user data.
    typedef CallObjectState DelayedCall(Object* object, void* userData);
    // Releases the user data; its result is not used.
    typedef CallObjectState CleanupUserData(void* userData);
    // Whether a record (its user data) matches the cancel's match data.
    typedef bool ShouldCancelCall(void* callUserData, void* matchData);

    struct Callback
    {
        double time;      // due time, the ordering key
        int frame;        // not run while the frame count is below; -1: no condition
        float repeatRate; // seconds between repetitions
        bool repeat;      // repeatRate != 0
        void* userData;   // owned by the scheduler
        DelayedCall* call;
        CleanupUserData* cleanup; // may be null
        PPtr<Object> object;      // 0 for none
        int mode;                 // bits of DelayedCallMode
        int timeStamp;            // the pass count when scheduled

        // Due time only: equal times keep their insertion order.
        bool operator<(const Callback& other) const { return time < other.time; }
    };

    // The ordered part of a record: its due time and where the record is.
    // The tree holds only these, so that the searches of scheduling walk
    // small nodes; the records sit in a dense array of their own, reused
    // through a free list. Nodes come from the shared fixed-size pool of
    // their size.
    struct Entry
    {
        double time;
        uint32_t record;

        bool operator<(const Entry& other) const { return time < other.time; }
    };
    typedef std::multiset<Entry, std::less<Entry>, memory_pool<Entry>> Container;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);

    // Runs the due calls of the phases in mask; see the class comment.
    virtual void Update(int mask);

    // Schedules a call (see CallDelayed below) on this manager.
    void Schedule(DelayedCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                  CleanupUserData* cleanup, int mode);

    // Remove, with clean-up, every record of the object and the function
    // for which match(userData, matchData) holds (all of them when match is
    // null); the object is matched by instance ID, never resolved.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* matchData);
    // ... every record of the object whose function is a or b.
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* a, DelayedCall* b);
    // ... every record of the object.
    void CancelAllCallDelayed(PPtr<Object> object);
    // Whether a record matches as for CancelCallDelayed; stops at the first.
    bool HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* matchData);

    // Empties the manager: each record with kDelayedCallRunOnClear whose
    // object exists is run (result ignored), every clean-up runs, and every
    // record is freed. Not while Update runs.
    void ClearAll();
    // ClearAll, then the game manager's clean-up.
    void MainThreadCleanup() override;

    // Erase the record at position (advancing the pass's next position when
    // it is that one); Remove then runs the clean-up.
    void Remove(const Callback& callback, Container::iterator position);
    void RemoveNoCleanup(const Callback& callback, Container::iterator position);

    size_t GetCallCount() const { return m_CallObjects.size(); }
    int GetTimeStamp() const { return m_TimeStamp; }

protected:
    // Frees the records still there without running calls or clean-ups.
    ~DelayedCallManager() override;

private:
    uint32_t NewRecord(const Callback& callback);
    void FreeRecord(uint32_t record);
    Callback& RecordAt(Container::iterator position) { return m_Records[position->record]; }
    // Removes, with their clean-ups, the calls on the object with the
    // instance ID that the predicate picks; safe against what the clean-ups
    // do to other records.
    template<typename Predicate>
    void RemoveCallsOf(int instanceID, Predicate picks);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    // Records by index; a freed index waits in m_FreeRecords for reuse.
    dynamic_array<Callback> m_Records;
    dynamic_array<uint32_t> m_FreeRecords;
    int m_TimeStamp;
};

// Schedules `call` on the manager of the context: due after `delay`
// seconds on the clock the mode chooses (bit 1: the fixed-step clock; bit
// 2: the earlier of that and the frame clock; neither: the active clock),
// then every `repeatRate` seconds when the rate is not 0 (a negative rate
// repeats too), counted from the previous due time. Nothing runs at once; a
// negative delay makes the call due in the next matching pass. A NaN delay
// or rate is taken as 0: it would break the ordering of the records.
void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> object, float delay = -1.0f,
                 void* userData = nullptr, float repeatRate = 0.0f,
                 DelayedCallManager::CleanupUserData* cleanup = nullptr,
                 int mode = DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame);

// Destroys the object (null: nothing) through DestroyObjectHighLevel, not
// forced, after the delay (counted from the earlier of the fixed-step and
// frame clocks); a pending destruction also runs when the manager is
// cleared.
void DestroyObjectDelayed(Object* object, float delay);
// The call DestroyObjectDelayed schedules; answers kCallObjectKeepUserData.
CallObjectState DelayedDestroyCallback(Object* object, void* userData);

// The player-loop steps that run the manager of the context (nothing when
// there is none), with their masks: the start-up step (4), the fixed step
// (1; the player loop runs it only in frames in which the world is
// playing), the dynamic frame rate (2, in Update and again in
// PostLateUpdate), the end of the frame (32) and the clean-up after a level
// load (16).
void ScriptRunDelayedStartupFrame();
void ScriptRunDelayedFixedFrameRate();
void ScriptRunDelayedDynamicFrameRate();
void ScriptRunDelayedTasksEndOfFrame();
void ScriptRunDelayedTasksAfterLoad();
