#pragma once
// The registry that the bucket allocator keeps for its thread caches,
// shared with every other kind of per-thread cache of free blocks, so that
// all of them are returned by one thread-exit hook and stolen from under
// one lock. Implemented in BucketAllocator.cpp.

class Mutex;

namespace thread_cache_registry
{
enum
{
    kMaxExitCallbacks = 4
};

// Guards every return and every steal of cached blocks. Taken before any
// allocator's own lock, never after one.
Mutex& GetMutex();

// True when an owner entering its cache must fence for real so that a
// stealer sees it inside; false when stealers use the process-wide barrier
// instead (see ProcessMemoryBarrier.h).
bool OwnersMustFence();
// The stealer's side of that fence: after it marked the caches it will
// take from, before it reads whether their owners are inside.
void BarrierBeforeSteal();

// Makes sure the calling thread's caches are returned when it ends. False
// when that cannot be done, or when the thread is ending already: the
// caller then works without a cache. Call with GetMutex() held.
bool ArmThreadExit();
// True from the moment the calling thread's exit hook runs.
bool ThreadIsEnding();

// A function that returns the calling thread's caches of one kind; called
// on an ending thread after its bucket caches went back, without the lock
// held. Adding the same function twice adds it once; false when the list
// is full.
bool AddThreadExitCallback(void (*callback)());
} // namespace thread_cache_registry
