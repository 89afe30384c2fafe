#include "Runtime/Threads/Thread.h"

#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// A thread body that reports what it saw of itself and waits to be let go.
struct Probe
{
    Semaphore started;
    Semaphore release;
    Thread* thread = nullptr;
    bool waitForRelease = false;
    bool pollQuit = false;
    bool sawQuit = false;
    size_t stackSize = 0;
    int nice = 0;
    pid_t tid = 0;
    char name[32] = {};

    static void* Entry(void* argument)
    {
        Probe* probe = static_cast<Probe*>(argument);
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &probe->stackSize);
            pthread_attr_destroy(&attributes);
        }
        probe->tid = gettid();
        probe->nice = getpriority(PRIO_PROCESS, gettid());
        pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
        probe->started.Signal();
        if (probe->waitForRelease)
            probe->release.WaitForSignal();
        if (probe->pollQuit)
        {
            while (!probe->thread->IsQuitSignaled())
                Thread::Sleep(0.0001);
            probe->sawQuit = true;
        }
        return nullptr;
    }
};

// How often the calling thread has given up the processor of its own accord:
// a sleep does, a call that returns at once does not, whatever else the
// machine runs.
long VoluntarySwitchesOfThisThread()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

size_t DefaultStackSize()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}
} // namespace

UNIT_TEST_SUITE(Thread)
{
    TEST(IsRunning_FromRunUntilTheEntryReturns_EvenBeforeWaitForExit)
    {
        Thread thread;
        Probe probe;
        probe.waitForRelease = true;
        CHECK(!thread.IsRunning());
        CHECK(thread.Run(Probe::Entry, &probe));
        probe.started.WaitForSignal();
        CHECK(thread.IsRunning());
        probe.release.Signal();
        while (thread.IsRunning())
            Thread::Sleep(0.0001);
        CHECK(!thread.IsRunning());
        thread.WaitForExit(false);
        CHECK(!thread.IsRunning());
    }

    TEST(WaitForExit_WithSignal_SetsTheQuitFlagThatTheThreadPolls)
    {
        Thread thread;
        Probe probe;
        probe.thread = &thread;
        probe.pollQuit = true;
        thread.Run(Probe::Entry, &probe);
        probe.started.WaitForSignal();
        thread.WaitForExit(true);
        CHECK(probe.sawQuit);
        CHECK(thread.IsQuitSignaled());
    }

    TEST(WaitForExit_OnAFinishedThread_LeavesTheQuitFlag_AndRunClearsIt)
    {
        Thread thread;
        Probe probe;
        thread.Run(Probe::Entry, &probe);
        while (thread.IsRunning())
            Thread::Sleep(0.0001);
        thread.WaitForExit(true);
        CHECK(!thread.IsQuitSignaled());

        thread.SignalQuit();
        CHECK(thread.IsQuitSignaled());
        Probe second;
        CHECK(thread.Run(Probe::Entry, &second));
        CHECK(!thread.IsQuitSignaled());
        second.started.WaitForSignal();
        thread.WaitForExit(false);
    }

    TEST(WaitForExit_OnAThreadNeverStarted_ReturnsAtOnceWithoutMessage)
    {
        Thread thread;
        thread.WaitForExit(true);
        thread.WaitForExit(false);
        CHECK(!thread.IsRunning());
        CHECK(!thread.IsQuitSignaled());
    }

    PARAMETRIC_TEST_SOURCE(StackSize_IsTheGivenOne_OrThePlatformDefault, (size_t, size_t))
    {
        testCase.WithName("Zero_TakesTheDefault").WithValues(size_t(0), DefaultStackSize());
        testCase.WithName("Accepted_IsExact").WithValues(size_t(256 * 1024), size_t(256 * 1024));
        testCase.WithName("Refused_TakesTheDefault").WithValues(size_t(1), DefaultStackSize());
    }

    PARAMETRIC_TEST(StackSize_IsTheGivenOne_OrThePlatformDefault, (size_t requested, size_t expected))
    {
        Thread thread;
        Probe probe;
        thread.Run(Probe::Entry, &probe, requested);
        thread.WaitForExit(false);
#if defined(__SANITIZE_THREAD__)
        // The thread sanitizer adds room of its own to every stack.
        CHECK(probe.stackSize >= expected);
#else
        CHECK_EQUAL(expected, probe.stackSize);
#endif
    }

    TEST(Run_WhenThePlatformCannotCreateTheThread_ReportsAndIsNotRunning)
    {
        Thread thread;
        thread.SetName("Unmakeable");
        Probe probe;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Error creating thread 'Unmakeable'");
        // No address space holds a stack this large.
        CHECK(!thread.Run(Probe::Entry, &probe, size_t(1) << 60));
        CHECK(!thread.IsRunning());
        CHECK_EQUAL(ThreadId(0), thread.GetThreadId());
        thread.WaitForExit(true);
    }

    TEST(Name_IsCutToWhatThePlatformAccepts_NeverInsideACharacter)
    {
        struct Case
        {
            const char* name;
            const char* expected;
        } cases[] = {
            {"Worker", "Worker"},
            {"KavexGfxDeviceWorker", "KavexGfxDeviceW"},
            {"Exactly15Bytes!", "Exactly15Bytes!"},
            // "Ünïcødé" letters are two bytes each: byte 15 would split one.
            {"Thread\xc3\x9c\xc3\xaf\xc3\xa6\xc3\xb8\xc3\xa9", "Thread\xc3\x9c\xc3\xaf\xc3\xa6\xc3\xb8"},
        };
        for (const Case& c : cases)
        {
            Thread thread;
            thread.SetName(c.name);
            Probe probe;
            thread.Run(Probe::Entry, &probe);
            thread.WaitForExit(false);
            CHECK_EQUAL(c.expected, static_cast<const char*>(probe.name));
        }
    }

    TEST(SchedulingPriority_FollowsThePolicyLimitsAndTheDefault)
    {
        // Policy minimum 15, maximum 47, default 31.
        const int expected[] = {15, 23, 31, 15, 47};
        for (int priority = 0; priority <= 4; ++priority)
            CHECK_EQUAL(expected[priority], PlatformThread::ComputeSchedulingPriority(priority, 15, 47, 31));
        CHECK_EQUAL(-19, PlatformThread::ComputeSchedulingPriority(kThreadPriorityLowest, -19, 20, 5));
        CHECK_EQUAL(-7, PlatformThread::ComputeSchedulingPriority(kThreadPriorityBelowNormal, -19, 20, 5));
    }

    TEST(Priority_IsAppliedAsTheThreadsNiceValue_AtStartAndWhileRunning)
    {
        const int inherited = PlatformThread::GetCurrentSchedulingPriority();
        Thread thread;
        CHECK_EQUAL(kThreadPriorityNormal, thread.GetPriority());

        // Recorded while idle, applied by the next start.
        thread.SetPriority(kThreadPriorityBelowNormal);
        Probe probe;
        probe.waitForRelease = true;
        thread.Run(Probe::Entry, &probe);
        probe.started.WaitForSignal();
        const int belowNormal = PlatformThread::ComputeSchedulingPriority(
            kThreadPriorityBelowNormal, PlatformThread::kPolicyMinimum, PlatformThread::kPolicyMaximum, inherited);
        CHECK_EQUAL(-belowNormal, probe.nice);

        // Applied at once to the running thread, and to it alone.
        thread.SetPriority(kThreadPriorityLowest);
        CHECK_EQUAL(-PlatformThread::kPolicyMinimum, getpriority(PRIO_PROCESS, probe.tid));
        CHECK_EQUAL(inherited, PlatformThread::GetCurrentSchedulingPriority());
        probe.release.Signal();
        thread.WaitForExit(false);

        // Normal keeps what the platform gave the thread.
        Thread normal;
        Probe normalProbe;
        normal.Run(Probe::Entry, &normalProbe);
        normal.WaitForExit(false);
        CHECK_EQUAL(-inherited, normalProbe.nice);
    }

    TEST(Sleep_WaitsAtLeastTheDuration_AndNotAtAllForZeroOrLess)
    {
        const double start = Now();
        Thread::Sleep(0.001);
        CHECK(Now() - start >= 0.001);
        const long switches = VoluntarySwitchesOfThisThread();
        Thread::Sleep(0);
        Thread::Sleep(-5.0);
        ThreadHelper::SleepInSeconds(-1.0);
        CHECK_EQUAL(switches, VoluntarySwitchesOfThisThread());
    }

    TEST(GetThreadRunningTime_CountsCpuTime_AndIsZeroForNoThread)
    {
        CHECK_EQUAL(0.0, Thread::GetThreadRunningTime(ThreadId(0)));
        const double before = Thread::GetThreadRunningTime(Thread::GetCurrentThreadID());
        volatile unsigned sink = 0;
        const double start = Now();
        while (Now() - start < 0.02)
            sink = sink + 1;
        CHECK(Thread::GetThreadRunningTime(Thread::GetCurrentThreadID()) > before);
        CHECK_EQUAL(Thread::GetThreadRunningTime(0), ThreadHelper::GetThreadRunningTime(0));
    }

#if !defined(__SANITIZE_THREAD__)
    // The thread sanitizer's join treats a refused self-join as done and
    // cannot join the thread again afterwards.
    TEST(WaitForExit_FromTheThreadItself_LogsBothErrorsAndClearsTheHandle)
    {
        struct SelfJoin
        {
            Thread thread;
            pthread_t handle = 0;
            Semaphore done;
            static void* Entry(void* argument)
            {
                SelfJoin* self = static_cast<SelfJoin*>(argument);
                self->handle = pthread_self();
                self->thread.WaitForExit(false);
                self->done.Signal();
                return nullptr;
            }
        } selfJoin;
        selfJoin.thread.SetName("SelfJoiner");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "***Thread 'SelfJoiner' tried to join itself!***");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Error joining threads: ");
        selfJoin.thread.Run(SelfJoin::Entry, &selfJoin);
        selfJoin.done.WaitForSignal();
        CHECK_EQUAL(ThreadId(0), selfJoin.thread.GetThreadId());
        // The handle is gone from the object; join the thread directly.
        pthread_join(selfJoin.handle, nullptr);
    }
#endif

    TEST(MainThreadId_IsTheThreadThatRunsTheTests)
    {
        CHECK(Thread::CurrentThreadIsMainThread());
        struct OtherThread
        {
            static void* Entry(void* argument)
            {
                *static_cast<bool*>(argument) = Thread::CurrentThreadIsMainThread();
                return nullptr;
            }
        };
        bool otherIsMain = true;
        Thread thread;
        thread.Run(OtherThread::Entry, &otherIsMain);
        thread.WaitForExit(false);
        CHECK(!otherIsMain);
    }

    // The id is cached per thread on its first call: the cache must hold the
    // platform's handle of that very thread, for engine threads and for
    // threads the engine did not start alike.
    TEST(CurrentThreadID_IsThePlatformHandleOfTheCallingThread_OnEveryKindOfThread)
    {
        struct Probe
        {
            ThreadId first;
            ThreadId second;
            pthread_t handle;
            void Record()
            {
                first = Thread::GetCurrentThreadID();
                second = Thread::GetCurrentThreadID();
                handle = pthread_self();
            }
            static void* Entry(void* argument)
            {
                static_cast<Probe*>(argument)->Record();
                return nullptr;
            }
        };

        Probe engine = {};
        Thread thread;
        thread.Run(Probe::Entry, &engine);
        const ThreadId started = thread.GetThreadId();
        thread.WaitForExit(false);
        CHECK_EQUAL(started, engine.first);

        Probe foreign = {};
        std::thread other([&foreign] { foreign.Record(); });
        other.join();

        for (const Probe* probe : {&engine, &foreign})
        {
            CHECK(probe->first != ThreadId(0));
            CHECK_EQUAL(probe->first, probe->second);
            CHECK(pthread_equal(PlatformThread::ToHandle(probe->first), probe->handle));
            CHECK(!Thread::EqualsCurrentThreadID(probe->first));
        }
        CHECK(pthread_equal(PlatformThread::ToHandle(Thread::GetCurrentThreadID()), pthread_self()));
    }
}
