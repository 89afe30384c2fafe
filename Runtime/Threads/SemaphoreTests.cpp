#include "Runtime/Threads/Semaphore.h"

#include <csignal>
#include <cstring>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
// A thread that waits once on a semaphore and records when it got through.
struct Waiter
{
    Semaphore* semaphore;
    volatile Kavex::atomic_word passed = 0;
    Thread thread;

    explicit Waiter(Semaphore& s) : semaphore(&s) {}
    void Start() { thread.Run(Entry, this); }
    bool Passed() const { return atomic_load_explicit(&passed, Kavex::memory_order_seq_cst) != 0; }
    static void* Entry(void* argument)
    {
        Waiter* waiter = static_cast<Waiter*>(argument);
        waiter->semaphore->WaitForSignal();
        atomic_store_explicit(&waiter->passed, 1, Kavex::memory_order_seq_cst);
        return nullptr;
    }
};

void IgnoreSignal(int) {}
} // namespace

UNIT_TEST_SUITE(SemaphoreTest)
{
    PARAMETRIC_TEST_SOURCE(SharedSignals_AreNeitherLostNorCreated, (unsigned))
    {
        for (unsigned threads : {1u, 2u, 4u, 8u})
            testCase.WithValues(threads);
    }

    PARAMETRIC_TEST(SharedSignals_AreNeitherLostNorCreated, (unsigned threads))
    {
        Semaphore semaphore;
        for (unsigned i = 0; i < threads; ++i)
            semaphore.Signal();
        const int kBudget = 20000;
        volatile Kavex::atomic_word budget = kBudget;
        volatile Kavex::atomic_word taken = 0;
        volatile Kavex::atomic_word inside = 0;
        volatile Kavex::atomic_word tooMany = 0;
        RunOnThreads(threads, [&](unsigned) {
            for (;;)
            {
                semaphore.WaitForSignal();
                // No more threads than signals may be between wait and signal.
                if (atomic_fetch_add_explicit(&inside, 1, Kavex::memory_order_seq_cst) + 1 > static_cast<int>(threads))
                    atomic_fetch_add_explicit(&tooMany, 1, Kavex::memory_order_seq_cst);
                const bool more = atomic_fetch_sub_explicit(&budget, 1, Kavex::memory_order_seq_cst) > 0;
                if (more)
                    atomic_fetch_add_explicit(&taken, 1, Kavex::memory_order_seq_cst);
                atomic_fetch_sub_explicit(&inside, 1, Kavex::memory_order_seq_cst);
                semaphore.Signal();
                if (!more)
                    return;
            }
        });
        CHECK_EQUAL(kBudget, static_cast<int>(taken));
        CHECK_EQUAL(0, static_cast<int>(tooMany));
    }

    TEST(Signal_BeforeTheWait_IsNotLost)
    {
        Semaphore semaphore;
        semaphore.Signal();
        semaphore.Signal();
        semaphore.WaitForSignal();
        semaphore.WaitForSignal();
    }

    TEST(TimedWait_TakesPendingSignalsOneEach_ThenTimesOut)
    {
        Semaphore semaphore;
        CHECK(!semaphore.WaitForSignal(0u));
        semaphore.Signal();
        semaphore.Signal();
        CHECK(semaphore.WaitForSignal(1000u));
        CHECK(semaphore.WaitForSignal(0u));
        CHECK(!semaphore.WaitForSignal(1u));
    }

    TEST(TimedWait_ReturnsOnASignalFromAnotherThread)
    {
        // The time-out is far beyond any scheduling delay: only a lost
        // signal lets it run out.
        Semaphore semaphore;
        Thread signaller;
        signaller.Run(
            [](void* data) -> void*
            {
                static_cast<Semaphore*>(data)->Signal();
                return nullptr;
            },
            &semaphore);
        CHECK(semaphore.WaitForSignal(60000u));
        signaller.WaitForExit(false);
    }

    TEST(Reset_DropsPendingSignals)
    {
        Semaphore semaphore;
        semaphore.Signal();
        semaphore.Reset();
        Waiter waiter(semaphore);
        waiter.Start();
        Thread::Sleep(0.02);
        CHECK(!waiter.Passed());
        semaphore.Signal();
        waiter.thread.WaitForExit(false);
        CHECK(waiter.Passed());
    }

    TEST(WaitForSignal_InterruptedByASignalHandler_KeepsWaiting)
    {
        struct sigaction action;
        memset(&action, 0, sizeof(action));
        action.sa_handler = IgnoreSignal; // no SA_RESTART: sem_wait fails with EINTR
        sigemptyset(&action.sa_mask);
        struct sigaction previous;
        sigaction(SIGUSR1, &action, &previous);

        Semaphore semaphore;
        Waiter waiter(semaphore);
        waiter.Start();
        for (int i = 0; i < 5; ++i)
        {
            Thread::Sleep(0.005);
            pthread_kill(waiter.thread.GetThreadId(), SIGUSR1);
        }
        Thread::Sleep(0.01);
        CHECK(!waiter.Passed());
        semaphore.Signal();
        waiter.thread.WaitForExit(false);
        CHECK(waiter.Passed());
        sigaction(SIGUSR1, &previous, nullptr);
    }
}
