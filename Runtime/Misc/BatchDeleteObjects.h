#pragma once

#include <cstdint>

#include "Runtime/Logging/Assertions.h"

class Object;

// Deleting many objects in two halves: the main thread runs each object's
// first deletion step (it leaves the instance-ID map and does its
// main-thread clean-up) and hands the objects over in batches; one worker
// thread, "BatchDeleteObjects", runs their destructors and frees their
// memory. Hierarchy destruction and the unloading of unused assets use it.
//
// The hand-over is a 512 KiB ring stream with the main thread as its only
// writer and the worker as its only reader. A batch is a 32-bit count N
// followed by N object pointers (a null pointer is skipped); a batch with
// N = 0 stops the worker. The writer waits while the ring is full; the
// worker waits while nothing is published.
//
// Threads: every function here runs on the main thread. An object handed
// over belongs to the worker from then on.

// The most objects one batch holds.
const unsigned kMaxBatchDeleteObjects = 256;

// The main thread's handle on one batch while it is being filled.
struct BatchDelete
{
    // Slots reserved for this batch (at most kMaxBatchDeleteObjects).
    unsigned reservedObjectCount;
    // Slots filled so far, from the start.
    unsigned objectCount;
    // The reserved slots, inside the stream.
    Object** objects;
};

// Engine start-up (no graphics yet): creates the stream and starts the
// worker. Engine clean-up: stops the worker after it has deleted everything
// handed to it, and frees the stream. Without a worker (before start-up or
// after clean-up) batches are deleted wholly on the main thread at commit.
void InitializeBatchDelete();
void CleanupBatchDelete();
bool IsBatchDeleteRunning();

// Reserves min(count, kMaxBatchDeleteObjects) slots and fills batch. Waits
// while the ring has no room for them. A count of 0 reserves nothing.
void CreateBatchDelete(BatchDelete& batch, unsigned count);
// Places an object into the next free slot; the batch must have one.
inline void AddObjectToBatchDelete(BatchDelete& batch, Object* object);
// Under the object-creation lock, runs the first deletion step on every
// object placed (in placement order) and writes null into the unused
// slots; then publishes the batch to the worker.
void CommitBatchDelete(BatchDelete& batch);

// True while the stream holds batches the worker has not yet read.
bool HasBatchDeleteObjects();
// Returns once the worker has destroyed and freed every object handed over
// before the call (for tests and for owners that must see memory back).
void WaitForBatchDeleteObjects();

// Deletes the live objects of a list of instance IDs through the worker, in
// batches of at most kMaxBatchDeleteObjects in list order; IDs without a
// live object are passed over. Used by the unloading of unused assets.
void BatchDeleteObjectInternal(const int* instanceIDs, int count);

// Told, at every commit, how many objects the batch carries (null to
// stop). For tests that count batches.
void SetBatchDeleteCommitObserverForTesting(void (*observer)(unsigned objectCount));

inline void AddObjectToBatchDelete(BatchDelete& batch, Object* object)
{
    // A precondition the callers keep: they commit full batches first. An
    // object past the reservation would never be deleted.
    AssertMsg(batch.objectCount < batch.reservedObjectCount, "an object added to a batch delete that is full");
    if (batch.objectCount < batch.reservedObjectCount)
        batch.objects[batch.objectCount++] = object;
}
