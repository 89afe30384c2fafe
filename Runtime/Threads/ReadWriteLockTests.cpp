#include "Runtime/Threads/ReadWriteLock.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
const double kBlockedWait = 0.02; // long enough for a thread that is not blocked to get through

// The test thread, one reader thread and one writer thread around a shared
// value that starts at 11.
template<typename Lock>
struct ReaderWriterFixture
{
    Lock lock;
    volatile Kavex::atomic_word value = 11;
    volatile Kavex::atomic_word readerCopy = 0;
    Thread reader;
    Thread writer;

    void StartReader() { reader.Run(ReadEntry, this); }
    void StartWriter() { writer.Run(WriteEntry, this); }
    int Value() const { return atomic_load_explicit(&value, Kavex::memory_order_seq_cst); }
    int ReaderCopy() const { return atomic_load_explicit(&readerCopy, Kavex::memory_order_seq_cst); }

    static void* ReadEntry(void* argument)
    {
        ReaderWriterFixture* f = static_cast<ReaderWriterFixture*>(argument);
        f->lock.ReadLock();
        atomic_store_explicit(&f->readerCopy, f->Value(), Kavex::memory_order_seq_cst);
        f->lock.ReadUnlock();
        return nullptr;
    }
    static void* WriteEntry(void* argument)
    {
        ReaderWriterFixture* f = static_cast<ReaderWriterFixture*>(argument);
        f->lock.WriteLock();
        atomic_store_explicit(&f->value, 127, Kavex::memory_order_seq_cst);
        f->lock.WriteUnlock();
        return nullptr;
    }
};

typedef ReaderWriterFixture<ReadWriteLock> ReadWriteLockFixture;
typedef ReaderWriterFixture<ReadWriteSpinLock> ReadWriteSpinLockFixture;
} // namespace

UNIT_TEST_SUITE(ReadWriteLockTests)
{
    TEST_FIXTURE(ReadWriteLockFixture, ReaderThread_WhileTestHoldsReadLock_ReadsToo)
    {
        lock.ReadLock();
        StartReader();
        reader.WaitForExit(false);
        CHECK_EQUAL(11, ReaderCopy());
        lock.ReadUnlock();
    }

    TEST_FIXTURE(ReadWriteLockFixture, WriterThread_WhileTestHoldsReadLock_WaitsForTheUnlock)
    {
        lock.ReadLock();
        StartWriter();
        Thread::Sleep(kBlockedWait);
        CHECK_EQUAL(11, Value());
        lock.ReadUnlock();
        writer.WaitForExit(false);
        CHECK_EQUAL(127, Value());
    }

    TEST_FIXTURE(ReadWriteLockFixture, ReaderThread_WhileTestHoldsWriteLock_ReadsOnlyAfterTheUnlock)
    {
        lock.WriteLock();
        StartReader();
        Thread::Sleep(kBlockedWait);
        CHECK_EQUAL(0, ReaderCopy());
        atomic_store_explicit(&value, 127, Kavex::memory_order_seq_cst);
        lock.WriteUnlock();
        reader.WaitForExit(false);
        CHECK_EQUAL(127, ReaderCopy());
    }

    TEST_FIXTURE(ReadWriteLockFixture, WriterThread_WhileTestHoldsWriteLock_WritesOnlyAfterTheUnlock)
    {
        lock.WriteLock();
        StartWriter();
        Thread::Sleep(kBlockedWait);
        atomic_store_explicit(&value, 0, Kavex::memory_order_seq_cst);
        lock.WriteUnlock();
        writer.WaitForExit(false);
        CHECK_EQUAL(127, Value());
    }

    TEST_FIXTURE(ReadWriteLockFixture, WaitingWriter_KeepsNewReadersOut_UntilItHasWritten)
    {
        lock.ReadLock();
        StartWriter();
        // Wait until the writer has queued.
        while (ReadWriteLock::Writers(lock.GetStatus()) == 0)
            Thread::Sleep(0.0001);
        StartReader();
        Thread::Sleep(kBlockedWait);
        CHECK_EQUAL(0, ReaderCopy());
        lock.ReadUnlock();
        writer.WaitForExit(false);
        reader.WaitForExit(false);
        CHECK_EQUAL(127, ReaderCopy()); // it entered after the writer
    }

    TEST(StatusFields_KeepWithinTheirBits)
    {
        uint32_t status = 0;
        status = ReadWriteLock::WithReaders(status, 1023);
        status = ReadWriteLock::WithWaitingReaders(status, 1023);
        status += 511 * ReadWriteLock::kOneWriter;
        CHECK_EQUAL(1023, ReadWriteLock::Readers(status));
        CHECK_EQUAL(1023, ReadWriteLock::WaitingReaders(status));
        CHECK_EQUAL(511, ReadWriteLock::Writers(status));

        status = ReadWriteLock::WithReaders(status, ReadWriteLock::Readers(status) - 1);
        status = ReadWriteLock::WithWaitingReaders(status, 0);
        CHECK_EQUAL(1022, ReadWriteLock::Readers(status));
        CHECK_EQUAL(0, ReadWriteLock::WaitingReaders(status));
        CHECK_EQUAL(511, ReadWriteLock::Writers(status));

        // A count below zero stays in its field and reads back negative.
        status = ReadWriteLock::WithReaders(0, -1);
        CHECK_EQUAL(-1, ReadWriteLock::Readers(status));
        CHECK_EQUAL(0, ReadWriteLock::WaitingReaders(status));
        CHECK_EQUAL(0, ReadWriteLock::Writers(status));
    }

    // An unlock that nobody's lock call paired breaks the count of the lock;
    // where assertions are compiled in it is reported where it happens. The
    // lock call that follows puts the count back, and the lock is free.
    TEST(Unlock_WithoutAHolder_IsReported_AndTheLockCallAfterItFreesTheLock)
    {
        if (ENABLE_ASSERTIONS)
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, "a read unlock of a lock that no reader holds");
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert,
                                         "a write unlock of a lock that no writer holds");
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert,
                                         "a read unlock of a spin lock that no reader holds");
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert,
                                         "a write unlock of a spin lock that no writer holds");
        }
        ReadWriteLock lock;
        lock.ReadUnlock();
        CHECK_EQUAL(-1, ReadWriteLock::Readers(lock.GetStatus()));
        lock.ReadLock();
        CHECK_EQUAL(0u, lock.GetStatus());
        lock.WriteUnlock();
        CHECK_EQUAL(-1, ReadWriteLock::Writers(lock.GetStatus()));
        lock.WriteLock();
        CHECK_EQUAL(0u, lock.GetStatus());

        // The spin lock shows its state only by letting a writer in.
        ReadWriteSpinLock spinLock;
        spinLock.ReadUnlock();
        spinLock.ReadLock();
        spinLock.WriteUnlock();
        spinLock.WriteLock();
        spinLock.WriteUnlock();
    }

    TEST_FIXTURE(ReadWriteSpinLockFixture, SpinLock_WriterWaitsForTheLastReader)
    {
        lock.ReadLock();
        lock.ReadLock();
        StartWriter();
        lock.ReadUnlock();
        Thread::Sleep(kBlockedWait);
        CHECK_EQUAL(11, Value());
        lock.ReadUnlock();
        writer.WaitForExit(false);
        CHECK_EQUAL(127, Value());
    }

    TEST_FIXTURE(ReadWriteSpinLockFixture, SpinLock_ReaderWaitsForTheWriter)
    {
        lock.WriteLock();
        StartReader();
        Thread::Sleep(kBlockedWait);
        CHECK_EQUAL(0, ReaderCopy());
        atomic_store_explicit(&value, 127, Kavex::memory_order_seq_cst);
        lock.WriteUnlock();
        reader.WaitForExit(false);
        CHECK_EQUAL(127, ReaderCopy());
    }
}

STRESS_TEST_SUITE(ReadWriteLockStressTests)
{
    PARAMETRIC_TEST_SOURCE(FiftyThreads_ReadersAndWritersNeverOverlap, (int))
    {
        for (int readers : {5, 25, 45})
            testCase.WithValues(readers);
    }

    PARAMETRIC_TEST(FiftyThreads_ReadersAndWritersNeverOverlap, (int readerCount))
    {
        const unsigned kThreads = 50;
        const int kWriteSections = 1000;
        ReadWriteLock lock;
        Semaphore start;
        volatile Kavex::atomic_word writersInside = 0;
        volatile Kavex::atomic_word readersInside = 0;
        volatile Kavex::atomic_word writes = 0;
        volatile Kavex::atomic_word violations = 0;
        FunctionOnThreads threads(kThreads, [&](unsigned index) {
            start.WaitForSignal();
            const bool isReader = static_cast<int>(index) < readerCount;
            for (;;)
            {
                if (isReader)
                {
                    lock.ReadLock();
                    atomic_fetch_add_explicit(&readersInside, 1, Kavex::memory_order_seq_cst);
                    if (atomic_load_explicit(&writersInside, Kavex::memory_order_seq_cst) != 0)
                        atomic_fetch_add_explicit(&violations, 1, Kavex::memory_order_seq_cst);
                    Thread::Sleep(0);
                    const bool done = atomic_load_explicit(&writes, Kavex::memory_order_seq_cst) >= kWriteSections;
                    atomic_fetch_sub_explicit(&readersInside, 1, Kavex::memory_order_seq_cst);
                    lock.ReadUnlock();
                    if (done)
                        return;
                }
                else
                {
                    lock.WriteLock();
                    if (atomic_fetch_add_explicit(&writersInside, 1, Kavex::memory_order_seq_cst) != 0 ||
                        atomic_load_explicit(&readersInside, Kavex::memory_order_seq_cst) != 0)
                        atomic_fetch_add_explicit(&violations, 1, Kavex::memory_order_seq_cst);
                    Thread::Sleep(0);
                    // Plain read-modify-write: only safe when writers exclude each other.
                    const int done = writes;
                    if (done < kWriteSections)
                        writes = done + 1;
                    atomic_fetch_sub_explicit(&writersInside, 1, Kavex::memory_order_seq_cst);
                    lock.WriteUnlock();
                    if (done >= kWriteSections)
                        return;
                }
            }
        });
        threads.StartWorkerThreads();
        for (unsigned i = 0; i < kThreads; ++i)
            start.Signal();
        threads.WaitForThreads();
        CHECK_EQUAL(0, static_cast<int>(violations));
        CHECK_EQUAL(kWriteSections, static_cast<int>(writes));
    }
}
