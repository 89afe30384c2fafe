#pragma once

#include <cstdint>
#include <deque>

#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

class GfxDevice;
class GfxDeviceClient;

// What the render thread knows of one client timer query: the device's
// query and its last result. Allocated by the client's proxy
// (ThreadedTimerQuery) with kMemGfxThread; freed by whichever side deletes
// the device query: the proxy itself when it deletes on its own thread, the
// render thread when the deletion was recorded (command DeleteTimerQuery),
// since a recorded Measure or GetElapsed ahead of it still needs the record.
//
// Thread contract: the render thread writes deviceQuery, elapsed and
// pending; the client reads them. The result is stored before pending is
// cleared (release), and read after pending was seen clear (acquire).
struct GfxTimerQueryState
{
    GfxTimerQuery* deviceQuery = nullptr; // first: the creation command's result slot
    volatile uint64_t elapsed = 0;        // last result; kInvalidTime never stored
    volatile Kavex::atomic_word pending = 0;

    bool IsPending() const { return atomic_load_explicit(&pending, Kavex::memory_order_acquire) != 0; }
    uint64_t GetStoredElapsed() const { return atomic_load_explicit(&elapsed, Kavex::memory_order_acquire); }
};

// The render thread's queries measured on the GPU whose results were not
// read yet, oldest first. Results are stored strictly in this order.
typedef std::deque<GfxTimerQueryState*> GfxTimerQueryQueue;

// Measure on the render thread: a record with a device query becomes
// pending, is measured and joins the queue; one without does nothing.
void MeasureTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState& state);
// Asks the oldest query once (device flags 3 with `wait`, else 0); when it
// answered, stores the result, clears its pending mark and removes it.
// Returns whether a result was stored.
bool PollNextTimerQuery(GfxTimerQueryQueue& queue, bool wait);
// Stores results while the oldest query has one.
void PollTimerQueries(GfxTimerQueryQueue& queue);
// Polls until `state` has its result (the queries ahead of it first); with
// kWaitAll each poll waits for the GPU. Returns at once for a record that is
// not pending.
void ResolveTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState& state, uint32_t flags);
// DeleteTimerQuery on the render thread: the record leaves the queue (no
// later poll may reach it), its device query is deleted on `device` (which
// is null only when no device made one) and the record is freed.
void DestroyTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState* state, GfxDevice* device);

// The timer query a client hands out. Serializing, its creation,
// measurements, result requests and deletion are commands ordered with the
// rest of the stream, and its result is read from the state record; not
// serializing, it calls the device's query directly. The client's
// m_Serialize decides at each call.
//
// A query created or deleted while a display list is recorded makes that
// recording run once only (a replay would create or delete again), and a
// result asked for during a recording is answered from the record: the
// recorded commands run only once the recording ends.
//
// Thread contract: the thread that drives the client.
class ThreadedTimerQuery : public GfxTimerQuery
{
public:
    explicit ThreadedTimerQuery(GfxDeviceClient& client);
    ~ThreadedTimerQuery() override;

    void Measure() override;
    // See GfxTimerQuery; kInvalidTime while the result is not there yet.
    uint64_t GetElapsed(uint32_t flags) override;
    // kInvalidTime while pending, else the stored result; records nothing.
    uint64_t GetElapsedIfReady() const;
    // Publishes and waits for the render thread to catch up (debugging).
    void DoLockstep();

    const GfxTimerQueryState* GetState() const { return m_State; }

private:
    GfxDeviceClient& m_Client;
    GfxTimerQueryState* m_State;
};
