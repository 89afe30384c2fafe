#include "Runtime/Containers/WrappingRingbuffer.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
size_t Offset(const WrappingRingbuffer& buffer, const void* p)
{
    return static_cast<const uint8_t*>(p) - buffer.GetStorage();
}

// Writes a block of n bytes if the whole of it is granted; returns its
// offset or -1.
long WriteBlock(WrappingRingbuffer& buffer, size_t n)
{
    size_t amount = n;
    void* p = buffer.WritePtr(&amount);
    if (amount != n)
        return -1;
    memset(p, static_cast<int>(n % 128), n);
    buffer.WritePtrUpdate(p, n);
    return static_cast<long>(Offset(buffer, p));
}

long ReadBlock(WrappingRingbuffer& buffer, size_t n)
{
    size_t amount = n;
    const void* p = buffer.ReadPtr(&amount);
    if (amount != n)
        return -1;
    buffer.ReadPtrUpdate(p, n);
    return static_cast<long>(Offset(buffer, p));
}

// One writer and one reader pass blocks of pseudo-random lengths; the
// reader checks every byte.
class BlockExchange : public MultiThreadedTestFixture
{
public:
    static constexpr int kBlocks = 38;
    static constexpr size_t kLongestBlock = 1302;

    BlockExchange() : MultiThreadedTestFixture(2, -1), m_Buffer(kMemDefault, 2048), m_Repetitions(2), m_Failures(0) {}

    void StressTestModeInit() override { m_Repetitions = 16; }

    void ThreadFunc(unsigned long threadIndex) override
    {
        for (int repetition = 0; repetition < m_Repetitions; ++repetition)
        {
            // Both sides draw the same lengths, and their own pauses.
            uint32_t lengths = 12345u + repetition;
            uint32_t pauses = 777u * (repetition + 1) + static_cast<uint32_t>(threadIndex);
            for (int block = 0; block < kBlocks; ++block)
            {
                const size_t length = block == 0 ? kLongestBlock : 1 + Next(lengths) % kLongestBlock;
                if (block == 0 || block == 32)
                    Thread::Sleep((Next(pauses) % 10) / 1000.0);
                if (threadIndex == 0)
                    Write(length);
                else
                    Read(length);
            }
        }
    }

    int GetFailures() const { return atomic_load_explicit(&m_Failures, Kavex::memory_order_seq_cst); }
    bool IsEmpty()
    {
        size_t amount = 1;
        m_Buffer.ReadPtr(&amount);
        return amount == 0;
    }

private:
    static uint32_t Next(uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    void Write(size_t length)
    {
        while (WriteBlock(m_Buffer, length) < 0)
            Thread::Sleep(0.0001);
    }

    void Read(size_t length)
    {
        for (;;)
        {
            size_t amount = length;
            const void* p = m_Buffer.ReadPtr(&amount);
            if (amount == length)
            {
                const uint8_t* bytes = static_cast<const uint8_t*>(p);
                for (size_t i = 0; i < length; ++i)
                    if (bytes[i] != length % 128)
                    {
                        atomic_fetch_add_explicit(&m_Failures, 1, Kavex::memory_order_seq_cst);
                        break;
                    }
                m_Buffer.ReadPtrUpdate(p, length);
                return;
            }
            Thread::Sleep(0.0001);
        }
    }

    WrappingRingbuffer m_Buffer;
    int m_Repetitions;
    int m_Failures;
};
} // namespace

STRESS_TEST_SUITE(WrappingRingbufferTest)
{
    TEST(Size_IsRoundedUpToAPowerOfTwo)
    {
        WrappingRingbuffer buffer(kMemDefault, 1500);
        CHECK_EQUAL(2048u, buffer.GetSize());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(buffer.GetStorage()) % 16);
        size_t amount = 4096;
        buffer.WritePtr(&amount);
        CHECK_EQUAL(2048u, amount);
        amount = 1;
        buffer.ReadPtr(&amount);
        CHECK_EQUAL(0u, amount);
    }

    TEST(EmptyBuffer_PlacesABlockThatDoesNotFitTheEndAtTheStart)
    {
        WrappingRingbuffer buffer(kMemDefault, 64);
        CHECK_EQUAL(0, WriteBlock(buffer, 40));
        CHECK_EQUAL(0, ReadBlock(buffer, 40));
        // Empty with 24 bytes to the end: the whole storage is room at 0.
        size_t amount = 64;
        void* p = buffer.WritePtr(&amount);
        CHECK_EQUAL(0u, Offset(buffer, p));
        CHECK_EQUAL(64u, amount);
        buffer.WritePtrUpdate(p, 64);
        // The reader follows to the start.
        amount = 64;
        const void* q = buffer.ReadPtr(&amount);
        CHECK_EQUAL(0u, Offset(buffer, q));
        CHECK_EQUAL(64u, amount);
        buffer.ReadPtrUpdate(q, 64);
        amount = 1;
        buffer.ReadPtr(&amount);
        CHECK_EQUAL(0u, amount);
        // And the next block goes to the start again.
        CHECK_EQUAL(0, WriteBlock(buffer, 8));
        CHECK_EQUAL(0, ReadBlock(buffer, 8));
    }

    TEST(WrappedWriter_NeverFillsTheLastByteBeforeTheReader)
    {
        WrappingRingbuffer buffer(kMemDefault, 64);
        CHECK_EQUAL(0, WriteBlock(buffer, 48));
        CHECK_EQUAL(0, ReadBlock(buffer, 40));
        // 16 bytes to the end, 40 free at the start: the block goes to 0.
        CHECK_EQUAL(0, WriteBlock(buffer, 24));
        size_t amount = 100;
        void* p = buffer.WritePtr(&amount);
        CHECK_EQUAL(24u, Offset(buffer, p));
        CHECK_EQUAL(15u, amount);
        CHECK_EQUAL(-1, WriteBlock(buffer, 16));
        CHECK_EQUAL(24, WriteBlock(buffer, 15));

        // The reader finishes the data before the wrap end, then follows.
        amount = 100;
        const void* q = buffer.ReadPtr(&amount);
        CHECK_EQUAL(40u, Offset(buffer, q));
        CHECK_EQUAL(8u, amount);
        buffer.ReadPtrUpdate(q, 8);
        CHECK_EQUAL(0, ReadBlock(buffer, 24));
        CHECK_EQUAL(24, ReadBlock(buffer, 15));
        amount = 1;
        buffer.ReadPtr(&amount);
        CHECK_EQUAL(0u, amount);
    }

    TEST(BlocksOfRandomLengths_PassBetweenTwoThreadsIntact)
    {
        BlockExchange exchange;
        exchange.Run();
        CHECK_EQUAL(0, exchange.GetFailures());
        CHECK(exchange.IsEmpty());
    }
}
