#include "Runtime/Threads/Mutex.h"

#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/MutexLockedQueue.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
bool IsLockedFromAnotherThread(Mutex& mutex)
{
    bool locked = false;
    RunOnThreads(1, [&](unsigned) { locked = mutex.IsLocked(); });
    return locked;
}

// Each thread locks, increments a plain counter and unlocks; a lock that
// lets two threads in loses increments.
template<typename Lock, typename Enter, typename Leave>
int CountUnderLock(unsigned threads, int perThread, Enter enter, Leave leave)
{
    Lock lock;
    int counter = 0;
    RunOnThreads(threads, [&](unsigned) {
        for (int i = 0; i < perThread; ++i)
        {
            enter(lock);
            counter = counter + 1;
            leave(lock);
        }
    });
    return counter;
}
} // namespace

UNIT_TEST_SUITE(Mutex)
{
    TEST(TryLock_ByTheOwner_Succeeds_AndEveryLockNeedsItsUnlock)
    {
        Mutex mutex;
        mutex.Lock();
        CHECK(mutex.TryLock());
        CHECK(!mutex.IsLocked()); // the owner is not kept out
        CHECK(IsLockedFromAnotherThread(mutex));
        mutex.Unlock();
        CHECK(IsLockedFromAnotherThread(mutex)); // still held once
        mutex.Unlock();
        CHECK(!IsLockedFromAnotherThread(mutex));
    }

    TEST(TryLock_WhileAnotherThreadHolds_Fails)
    {
        Mutex mutex;
        mutex.Lock();
        bool acquired = true;
        RunOnThreads(1, [&](unsigned) { acquired = mutex.TryLock(); });
        CHECK(!acquired);
        mutex.Unlock();
    }

    TEST(BlockUntilUnlocked_ReturnsOnceTheHolderLetsGo)
    {
        Mutex mutex;
        mutex.BlockUntilUnlocked(); // free: at once
        Semaphore locked;
        volatile Kavex::atomic_word released = 0;
        volatile Kavex::atomic_word sawRelease = 0;
        Thread holder;
        struct Context
        {
            Mutex* mutex;
            Semaphore* locked;
            volatile Kavex::atomic_word* released;
        } context = {&mutex, &locked, &released};
        holder.Run(
            [](void* argument) -> void* {
                Context* c = static_cast<Context*>(argument);
                c->mutex->Lock();
                c->locked->Signal();
                Thread::Sleep(0.02);
                atomic_store_explicit(c->released, 1, Kavex::memory_order_seq_cst);
                c->mutex->Unlock();
                return nullptr;
            },
            &context);
        locked.WaitForSignal();
        mutex.BlockUntilUnlocked();
        sawRelease = atomic_load_explicit(&released, Kavex::memory_order_seq_cst);
        holder.WaitForExit(false);
        CHECK_EQUAL(1, static_cast<int>(sawRelease));
    }

    TEST(MutexLockedContainers_CreateEmpty_AndDestroyTheirOwnNodesOnly)
    {
        MutexLockedQueue* queue = CreateMutexLockedQueue(kMemTest);
        CHECK(queue->head != nullptr);
        CHECK(queue->head == queue->tail);
        CHECK(queue->head->next == nullptr);
        CHECK_EQUAL(kMemTestId, queue->label.identifier);
        DestroyMutexLockedQueue(queue, kMemTest);
        DestroyMutexLockedQueue(nullptr, kMemTest);

        MutexLockedStack* stack = CreateMutexLockedStack();
        CHECK(stack->top == nullptr);
        CHECK(stack->mutex.TryLock());
        stack->mutex.Unlock();
        DestroyMutexLockedStack(stack);
        DestroyMutexLockedStack(nullptr);
    }
}

UNIT_TEST_SUITE(LockPerformanceTests)
{
    enum LockKind
    {
        kSimpleLock,
        kMutex,
        kReadWriteSpinLockWrite,
        kScopedLocks
    };

    PARAMETRIC_TEST_SOURCE(ContendingThreads_KeepEveryIncrement, (int, unsigned))
    {
        const char* names[] = {"SimpleLock", "Mutex", "ReadWriteSpinLockWrite", "ScopedLocks"};
        for (int kind = kSimpleLock; kind <= kScopedLocks; ++kind)
            for (unsigned threads : {1u, 2u, 4u, 8u})
                testCase.WithName(core::string(names[kind]) + "_" + std::to_string(threads).c_str())
                    .WithValues(kind, threads);
    }

    PARAMETRIC_TEST(ContendingThreads_KeepEveryIncrement, (int kind, unsigned threads))
    {
        const int kIncrementsPerThread = 20000;
        const int expected = kIncrementsPerThread * static_cast<int>(threads);
        switch (kind)
        {
            case kSimpleLock:
                CHECK_EQUAL(expected, CountUnderLock<SimpleLock>(
                                          threads, kIncrementsPerThread, [](SimpleLock& l) { l.Lock(); },
                                          [](SimpleLock& l) { l.Unlock(); }));
                break;
            case kMutex:
                CHECK_EQUAL(expected, CountUnderLock<Mutex>(
                                          threads, kIncrementsPerThread, [](Mutex& l) { l.Lock(); },
                                          [](Mutex& l) { l.Unlock(); }));
                break;
            case kReadWriteSpinLockWrite:
                CHECK_EQUAL(expected, CountUnderLock<ReadWriteSpinLock>(
                                          threads, kIncrementsPerThread, [](ReadWriteSpinLock& l) { l.WriteLock(); },
                                          [](ReadWriteSpinLock& l) { l.WriteUnlock(); }));
                break;
            default:
            {
                SimpleLock simple;
                Mutex mutex;
                ReadWriteSpinLock spin;
                int counters[3] = {0, 0, 0};
                RunOnThreads(threads, [&](unsigned) {
                    for (int i = 0; i < kIncrementsPerThread; ++i)
                    {
                        {
                            SimpleLock::AutoLock lock(simple);
                            counters[0] = counters[0] + 1;
                        }
                        {
                            Mutex::AutoLock lock(mutex);
                            counters[1] = counters[1] + 1;
                        }
                        {
                            AutoWriteLockT<ReadWriteSpinLock> lock(spin);
                            counters[2] = counters[2] + 1;
                        }
                    }
                });
                for (int counter : counters)
                    CHECK_EQUAL(expected, counter);
            }
        }
    }
}
