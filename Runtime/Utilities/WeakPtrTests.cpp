#include "Runtime/Utilities/WeakPtr.h"

#include <thread>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
int Live(const volatile int& counter)
{
    return atomic_load_explicit(&counter, Kavex::memory_order_seq_cst);
}

// An object that owns its weak-pointer block, as the audio classes do.
struct Owner
{
    Owner() { self.Create(this, kMemAudio); }
    ~Owner() { self.ObjectDestroyed(); }
    WeakPtr<Owner> self;
};

struct Other
{
    Other() { self.Create(this, kMemDefault); }
    ~Other() { self.ObjectDestroyed(); }
    WeakPtr<Other> self;
};

// The live counts at the start of a test, compared at its end.
struct CountsFixture
{
    CountsFixture()
        : base(Live(WeakPtrSharedData::s_GlobalCountBase))
        , ownerBlocks(Live(WeakPtr<Owner>::SharedData::s_GlobalCount))
        , ownerPointers(Live(WeakPtr<Owner>::s_GlobalCount))
        , otherBlocks(Live(WeakPtr<Other>::SharedData::s_GlobalCount))
    {
    }
    void CheckCountsRestored() const
    {
        CHECK_EQUAL(base, Live(WeakPtrSharedData::s_GlobalCountBase));
        CHECK_EQUAL(ownerBlocks, Live(WeakPtr<Owner>::SharedData::s_GlobalCount));
        CHECK_EQUAL(ownerPointers, Live(WeakPtr<Owner>::s_GlobalCount));
        CHECK_EQUAL(otherBlocks, Live(WeakPtr<Other>::SharedData::s_GlobalCount));
    }
    int base;
    int ownerBlocks;
    int ownerPointers;
    int otherBlocks;
};
} // namespace

UNIT_TEST_SUITE(WeakPtr)
{
    TEST_FIXTURE(CountsFixture, ObjectDestroyedWhileHeld_BlockSurvivesUntilLastRelease)
    {
        {
            Owner* owner = new Owner();
            CHECK_EQUAL(kMemAudioId, owner->self.GetSharedData()->GetMemoryLabel().identifier);
            WeakPtr<Owner>* first = new WeakPtr<Owner>(owner->self);
            WeakPtr<Owner> second;
            second = *first;
            WeakPtrSharedData* block = first->GetSharedData();
            CHECK_EQUAL(3, block->GetRefCount());
            CHECK_EQUAL(owner, second.Get());

            delete owner;
            CHECK(first->Get() == nullptr);
            CHECK(second.Get() == nullptr);
            CHECK(!second);
            CHECK_EQUAL(2, block->GetRefCount());
            CHECK_EQUAL(base + 1, Live(WeakPtrSharedData::s_GlobalCountBase));

            delete first;
            CHECK_EQUAL(1, block->GetRefCount());
            CHECK_EQUAL(ownerBlocks + 1, Live(WeakPtr<Owner>::SharedData::s_GlobalCount));
            second.Reset();
            CHECK_EQUAL(base, Live(WeakPtrSharedData::s_GlobalCountBase));
        }
        CheckCountsRestored();
    }

    TEST_FIXTURE(CountsFixture, ObjectDestroyedUnheld_FreesBlockAtOnce)
    {
        Owner* owner = new Owner();
        CHECK_EQUAL(base + 1, Live(WeakPtrSharedData::s_GlobalCountBase));
        CHECK_EQUAL(ownerBlocks + 1, Live(WeakPtr<Owner>::SharedData::s_GlobalCount));
        CHECK_EQUAL(ownerPointers + 1, Live(WeakPtr<Owner>::s_GlobalCount));
        delete owner;
        CheckCountsRestored();
    }

    TEST_FIXTURE(CountsFixture, SelfAssignment_KeepsBlock)
    {
        Owner owner;
        WeakPtr<Owner> held(owner.self);
        WeakPtr<Owner>& alias = held;
        held = alias;
        CHECK_EQUAL(&owner, held.Get());
        CHECK_EQUAL(2, held.GetSharedData()->GetRefCount());
    }

    TEST_FIXTURE(CountsFixture, Reassignment_ReleasesOldBlock_CountsPerType)
    {
        {
            Owner a;
            Owner* b = new Owner();
            Other other;
            WeakPtr<Owner> held(a.self);
            CHECK_EQUAL(base + 3, Live(WeakPtrSharedData::s_GlobalCountBase));
            CHECK_EQUAL(otherBlocks + 1, Live(WeakPtr<Other>::SharedData::s_GlobalCount));
            delete b;
            held = WeakPtr<Owner>();
            CHECK(held.Get() == nullptr);
            CHECK_EQUAL(1, a.self.GetSharedData()->GetRefCount());
        }
        CheckCountsRestored();
    }

    TEST_FIXTURE(CountsFixture, CopiesOnManyThreads_LeaveCountsBalanced)
    {
        {
            Owner owner;
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&owner] {
                    for (int i = 0; i < 1000; ++i)
                    {
                        WeakPtr<Owner> copy(owner.self);
                        WeakPtr<Owner> other;
                        other = copy;
                    }
                });
            for (std::thread& thread : threads)
                thread.join();
            CHECK_EQUAL(1, owner.self.GetSharedData()->GetRefCount());
        }
        CheckCountsRestored();
    }
}
