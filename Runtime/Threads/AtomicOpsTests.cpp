#include "Runtime/Threads/AtomicOps.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

UNIT_TEST_SUITE(AtomicOps)
{
    TEST(OlderFamily_ReturnsTheNewValue_ExchangeTheReplacedOne)
    {
        volatile int i = 2;
        CHECK_EQUAL(2, Kavex::AtomicExchange(&i, 3));
        CHECK_EQUAL(3, static_cast<int>(i));

        i = 1;
        CHECK(Kavex::AtomicCompareExchange(&i, 2, 1));
        CHECK_EQUAL(2, static_cast<int>(i));
        CHECK(!Kavex::AtomicCompareExchange(&i, 5, 1)); // the new value comes first
        CHECK_EQUAL(2, static_cast<int>(i));

        i = 2;
        CHECK_EQUAL(1, Kavex::AtomicDecrement(&i));
        i = 0;
        CHECK_EQUAL(1, Kavex::AtomicIncrement(&i));
        i = 2;
        CHECK_EQUAL(1, Kavex::AtomicSub(&i, 1));
        i = 1;
        CHECK_EQUAL(2, Kavex::AtomicAdd(&i, 1));
        CHECK_EQUAL(-3, Kavex::AtomicAdd(&i, -5));
    }

    // The new value is computed from the old one after the locked add; it
    // must wrap as the processor's adder does, not overflow a signed int
    // (which the undefined-behaviour sanitizer reports).
    TEST(OlderFamily_ArithmeticWrapsAtTheWordLimits)
    {
        const Kavex::atomic_word kMax = INT32_MAX;
        const Kavex::atomic_word kMin = INT32_MIN;
        struct Case
        {
            Kavex::atomic_word start;
            Kavex::atomic_word (*operation)(volatile Kavex::atomic_word*);
            Kavex::atomic_word result;
        };
        const Case cases[] = {
            {kMax, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicIncrement(p); }, kMin},
            {kMin, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicDecrement(p); }, kMax},
            {kMax, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicAdd(p, 2); }, kMin + 1},
            {kMin, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicSub(p, 1); }, kMax},
            {0, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicSub(p, INT32_MIN); }, kMin},
            {-1, [](volatile Kavex::atomic_word* p) { return Kavex::AtomicSub(p, kMax); }, kMin},
        };
        for (const Case& c : cases)
        {
            volatile Kavex::atomic_word word = c.start;
            CHECK_EQUAL(c.result, c.operation(&word));
            CHECK_EQUAL(c.result, static_cast<Kavex::atomic_word>(word));
        }
    }
}

namespace
{
// The newer family's cases, run once per memory order.
template<typename Order>
void CheckFetchAddAndSub(Order order)
{
    volatile Kavex::atomic_word word = -5;
    atomic_store_explicit(&word, 0, order);
    CHECK_EQUAL(0, atomic_fetch_add_explicit(&word, 2, order));
    CHECK_EQUAL(2, atomic_fetch_add_explicit(&word, 1, order));
    CHECK_EQUAL(3, atomic_load_explicit(&word, order));
    CHECK_EQUAL(3, atomic_fetch_sub_explicit(&word, 3, order));
    CHECK_EQUAL(0, atomic_load_explicit(&word, order));

    atomic_store_explicit(&word, 2, Kavex::memory_order_seq_cst);
    CHECK_EQUAL(2, atomic_fetch_add_explicit(&word, 1, order));
    CHECK_EQUAL(3, atomic_fetch_sub_explicit(&word, 3, order));
    CHECK_EQUAL(0, atomic_load_explicit(&word, order));
}

template<typename Order>
void CheckExchange(Order order)
{
    volatile Kavex::atomic_word word = 0;
    CHECK_EQUAL(0, atomic_exchange_explicit(&word, 2, order));
    CHECK_EQUAL(2, atomic_exchange_explicit(&word, 5, order));
    CHECK_EQUAL(5, atomic_exchange_explicit(&word, 1, order));
    CHECK_EQUAL(1, atomic_load_explicit(&word, order));
}

template<typename Order>
void CheckCompareExchange(Order order, bool weak)
{
    volatile Kavex::atomic_word word = 1;
    Kavex::atomic_word expected = 1;
    auto exchange = [&](Kavex::atomic_word desired)
    {
        return weak ? atomic_compare_exchange_weak_explicit(&word, &expected, desired, order,
                                                            Kavex::memory_order_relaxed)
                    : atomic_compare_exchange_strong_explicit(&word, &expected, desired, order,
                                                              Kavex::memory_order_relaxed);
    };
    CHECK(exchange(2));
    CHECK_EQUAL(1, expected);
    CHECK_EQUAL(2, atomic_load_explicit(&word, order));
    CHECK(!exchange(5));
    CHECK_EQUAL(2, expected);
    CHECK_EQUAL(2, atomic_load_explicit(&word, order));
}

template<typename Order>
void CheckLoadAndStore(Order order)
{
    volatile Kavex::atomic_word word = 0;
    CHECK_EQUAL(0, atomic_load_explicit(&word, order));
    atomic_store_explicit(&word, 2, order);
    CHECK_EQUAL(2, atomic_load_explicit(&word, order));

    // The pointer-sized word works the same.
    volatile Kavex::atomic_pointer_word wide = 0;
    atomic_store_explicit(&wide, Kavex::atomic_pointer_word(1) << 40, order);
    CHECK_EQUAL(Kavex::atomic_pointer_word(1) << 40,
                atomic_fetch_add_explicit(&wide, Kavex::atomic_pointer_word(1), order));
    CHECK_EQUAL((Kavex::atomic_pointer_word(1) << 40) + 1, atomic_load_explicit(&wide, order));
}

// Pointers take loads, stores, exchanges and compare-exchanges.
template<typename Order>
void CheckPointers(Order order)
{
    int cells[3] = {};
    int* volatile pointer = nullptr;
    CHECK(atomic_load_explicit(&pointer, order) == nullptr);
    atomic_store_explicit(&pointer, &cells[0], order);
    CHECK(atomic_load_explicit(&pointer, order) == &cells[0]);
    CHECK(atomic_exchange_explicit(&pointer, &cells[1], order) == &cells[0]);

    int* expected = &cells[0];
    CHECK(!atomic_compare_exchange_strong_explicit(&pointer, &expected, &cells[2], order, Kavex::memory_order_relaxed));
    CHECK(expected == &cells[1]);
    CHECK(atomic_compare_exchange_weak_explicit(&pointer, &expected, &cells[2], order, Kavex::memory_order_relaxed) ||
          atomic_compare_exchange_strong_explicit(&pointer, &expected, &cells[2], order, Kavex::memory_order_relaxed));
    CHECK(atomic_load_explicit(&pointer, order) == &cells[2]);

    // A pointer to const data, read through a const node, as the lock-free
    // containers do.
    const char* const text = "ab";
    struct Node
    {
        const char* volatile data;
    } node = {text};
    const Node& constNode = node;
    CHECK(atomic_load_explicit(&constNode.data, order) == text);
    atomic_store_explicit(&node.data, nullptr, order);
    CHECK(atomic_load_explicit(&constNode.data, order) == nullptr);

    Kavex::atomic_thread_fence(order);
}

template<typename Order>
void CheckAll(Order order)
{
    CheckFetchAddAndSub(order);
    CheckExchange(order);
    CheckCompareExchange(order, false);
    CheckCompareExchange(order, true);
    CheckLoadAndStore(order);
    CheckPointers(order);
}
} // namespace

UNIT_TEST_SUITE(ExtendedAtomicOpsSimple)
{
    PARAMETRIC_TEST_SOURCE(NewerFamily_GivesTheSameResultsInEveryOrder, (int))
    {
        const char* names[] = {"relaxed", "acquire", "release", "acq_rel", "seq_cst"};
        for (int order = 0; order < 5; ++order)
            testCase.WithName(names[order]).WithValues(order);
    }

    PARAMETRIC_TEST(NewerFamily_GivesTheSameResultsInEveryOrder, (int order))
    {
        switch (order)
        {
            case 0:
                CheckAll(Kavex::memory_order_relaxed);
                break;
            case 1:
                CheckAll(Kavex::memory_order_acquire);
                break;
            case 2:
                CheckAll(Kavex::memory_order_release);
                break;
            case 3:
                CheckAll(Kavex::memory_order_acq_rel);
                break;
            default:
                CheckAll(Kavex::memory_order_seq_cst);
                break;
        }
    }

    TEST(RetainAndRelease_OnlyTheLastReleaseReportsZero)
    {
        volatile Kavex::atomic_word count = 0;
        Kavex::atomic_retain(&count);
        CHECK_EQUAL(1, static_cast<int>(count));
        Kavex::atomic_retain(&count);
        CHECK_EQUAL(2, static_cast<int>(count));
        CHECK(!Kavex::atomic_release(&count));
        CHECK(Kavex::atomic_release(&count));
    }
}

namespace
{
// Thread k of n waits until the word holds k + n * i and moves it on by one.
// A thread whose turn has not come spins a while, then yields: with the
// threads on processors of their own the turn comes within the spins, and
// on a loaded machine, where they share one, spinning alone would keep the
// thread whose turn it is from running for a whole time slice a turn.
// There, a turn can still cost a time slice of other work, so the rounds
// end at a deadline too: thread 0 looks at the clock at its turn of every
// 1024th round and, once the deadline has passed, ends the game there; the
// others stop at that round. Every turn taken must have been counted,
// however many there were.
void TakeTurns(unsigned threads, int turns)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    volatile Kavex::atomic_word word = 0;
    volatile Kavex::atomic_word rounds = turns;
    auto roundCount = [&]() {
        return static_cast<int>(atomic_load_explicit(&rounds, Kavex::memory_order_seq_cst));
    };
    RunOnThreads(threads, [&](unsigned k) {
        for (int i = 0; i < roundCount(); ++i)
        {
            const Kavex::atomic_word mine = static_cast<Kavex::atomic_word>(k + threads * i);
            unsigned vainTries = 0;
            if (k == 0 && (i & 1023) == 0)
            {
                while (atomic_load_explicit(&word, Kavex::memory_order_seq_cst) != mine)
                    if (++vainTries % 64 == 0)
                        std::this_thread::yield();
                if (std::chrono::steady_clock::now() > deadline)
                {
                    atomic_store_explicit(&rounds, i, Kavex::memory_order_seq_cst);
                    return;
                }
            }
            Kavex::atomic_word expected = mine;
            while (!atomic_compare_exchange_strong_explicit(&word, &expected, mine + 1, Kavex::memory_order_seq_cst,
                                                            Kavex::memory_order_relaxed))
            {
                if (i >= roundCount())
                    return;
                expected = mine;
                if (++vainTries % 64 == 0)
                    std::this_thread::yield();
            }
        }
    });
    CHECK_EQUAL(static_cast<int>(threads) * roundCount(), atomic_load_explicit(&word, Kavex::memory_order_seq_cst));
}
} // namespace

STRESS_TEST_SUITE(ExtendedAtomicOps)
{
    TEST(TenThreadsAddingAndSubtracting_LeaveTheStartValue)
    {
        for (int run = 0; run < 2; ++run)
        {
            volatile Kavex::atomic_word word = 10;
            RunOnThreads(10, [&](unsigned index) {
                for (int i = 0; i < 2500000; ++i)
                {
                    if (index % 2 == 0)
                        atomic_fetch_add_explicit(&word, 1, Kavex::memory_order_relaxed);
                    else
                        atomic_fetch_sub_explicit(&word, 1, Kavex::memory_order_relaxed);
                }
            });
            CHECK_EQUAL(10, atomic_load_explicit(&word, Kavex::memory_order_seq_cst));
        }
    }

    TEST(TwoThreadsTakingTurns_LoseNoUpdate)
    {
        TakeTurns(2, 10000000);
    }

    TEST(TenThreadsInRotation_LoseNoUpdate)
    {
        TakeTurns(10, 100);
    }
}

namespace
{
volatile Kavex::atomic_word g_Counters[10];
int g_PlainCounters[10];
} // namespace

PERFORMANCE_TEST_SUITE(ExtendedAtomicOpsPerformance)
{
    const unsigned kIterations = 10000000;

    TEST(AtomicAdd_IncrementAndDecrement)
    {
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), kIterations, 0);
        while (helper.IsRunning())
            for (int c = 0; c < 10; ++c)
            {
                Kavex::AtomicAdd(&g_Counters[c], 1);
                Kavex::AtomicAdd(&g_Counters[c], -1);
            }
        for (int c = 0; c < 10; ++c)
            CHECK_EQUAL(0, static_cast<int>(g_Counters[c]));
    }

    TEST(RetainAndRelease)
    {
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), kIterations, 0);
        while (helper.IsRunning())
            for (int c = 0; c < 10; ++c)
            {
                Kavex::atomic_retain(&g_Counters[c]);
                Kavex::atomic_release(&g_Counters[c]);
            }
        for (int c = 0; c < 10; ++c)
            CHECK_EQUAL(0, static_cast<int>(g_Counters[c]));
    }

    TEST(FetchAdd_IncrementAndDecrement)
    {
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), kIterations, 0);
        while (helper.IsRunning())
            for (int c = 0; c < 10; ++c)
            {
                atomic_fetch_add_explicit(&g_Counters[c], 1, Kavex::memory_order_relaxed);
                atomic_fetch_add_explicit(&g_Counters[c], -1, Kavex::memory_order_relaxed);
            }
        for (int c = 0; c < 10; ++c)
            CHECK_EQUAL(0, static_cast<int>(g_Counters[c]));
    }

    TEST(PlainIncrement_Baseline)
    {
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), kIterations, 0);
        while (helper.IsRunning())
            for (int c = 0; c < 10; ++c)
            {
                ++g_PlainCounters[c];
                ConsumeValueInternal(&g_PlainCounters[c], sizeof(int));
                --g_PlainCounters[c];
            }
    }

    TEST(VolatileIncrement_Baseline)
    {
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), kIterations, 0);
        while (helper.IsRunning())
            for (int c = 0; c < 10; ++c)
            {
                g_Counters[c] = g_Counters[c] + 1;
                g_Counters[c] = g_Counters[c] - 1;
            }
    }
}
