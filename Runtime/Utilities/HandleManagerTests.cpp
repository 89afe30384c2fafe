#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Testing/Testing.h"

namespace
{
// A manager with the client arrays registered before the first handle, as
// its owners build it.
struct HandleFixture
{
    HandleFixture()
        : clear(manager, false)
        , set(manager, true)
        , countedClear(manager, false)
        , countedSet(manager, true)
        , values(manager, 3, 4)
        , wide(manager, 0x1111111111111111ull, 0x2222222222222222ull)
    {
    }

    HandleManager manager;
    HandleIndexedBitSet clear;
    HandleIndexedBitSet set;
    HandleIndexedCountedBitSet countedClear;
    HandleIndexedCountedBitSet countedSet;
    HandleIndexedPodArray<int32_t> values;
    HandleIndexedPodArray<uint64_t> wide;
};
} // namespace

UNIT_TEST_SUITE(HandleManager)
{
    TEST(Allocate_OnNewManager_HandsOutZeroThenOne)
    {
        HandleManager manager;
        CHECK_EQUAL(0, manager.ValidHandlesEnd());
        CHECK_EQUAL(0, manager.Allocate());
        CHECK_EQUAL(1, manager.ValidHandlesEnd());
        CHECK_EQUAL(1, manager.Allocate());
        CHECK_EQUAL(2, manager.ValidHandlesEnd());
    }

    TEST(Allocate_ReusesLastFreedFirst)
    {
        HandleManager manager;
        for (int i = 0; i < 5; ++i)
            manager.Allocate();
        manager.Free(1);
        manager.Free(3);
        CHECK_EQUAL(3, manager.Allocate());
        CHECK_EQUAL(1, manager.Allocate());
        CHECK_EQUAL(5, manager.Allocate());
        CHECK_EQUAL(6, manager.ValidHandlesEnd());
    }

    TEST(Capacity_DoublesFromOne)
    {
        HandleManager manager;
        const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
        for (int32_t capacity : expected)
        {
            manager.Allocate();
            CHECK_EQUAL(capacity, manager.GetCapacity());
        }
    }

    // Handle to test after allocating 0, 1, 2 and freeing 1; whether it is in
    // range and whether it is valid.
    PARAMETRIC_TEST_SOURCE(HandleQueries, (int, bool, bool))
    {
        testCase.WithName("Invalid").WithValues(static_cast<int>(HandleManager::kInvalidHandle), false, false);
        testCase.WithName("Negative").WithValues(-7, false, false);
        testCase.WithName("MostNegative").WithValues(INT32_MIN, false, false);
        testCase.WithName("Allocated").WithValues(0, true, true);
        testCase.WithName("Freed").WithValues(1, true, false);
        testCase.WithName("LastAllocated").WithValues(2, true, true);
        testCase.WithName("ValidHandlesEnd").WithValues(3, false, false);
        testCase.WithName("BeyondCapacity").WithValues(100, false, false);
    }

    PARAMETRIC_TEST(HandleQueries, (int handle, bool inRange, bool valid))
    {
        HandleManager manager;
        manager.Allocate();
        manager.Allocate();
        manager.Allocate();
        manager.Free(1);
        CHECK_EQUAL(inRange, manager.IsInValidHandleRange(handle));
        CHECK_EQUAL(valid, manager.IsValidHandle(handle));
    }

    TEST_FIXTURE(HandleFixture, Allocate_SetsInitValues_FreeSetsFreeValues)
    {
        const int32_t h = manager.Allocate();
        CHECK(!clear.Get(h));
        CHECK(set.Get(h));
        CHECK_EQUAL(0, countedClear.GetCount());
        CHECK_EQUAL(1, countedSet.GetCount());
        CHECK_EQUAL(3, values[h]);
        CHECK_EQUAL(0x1111111111111111ull, wide[h]);

        clear.Set(h, true);
        set.Set(h, false);
        values[h] = 76;
        CHECK(clear.Get(h));
        CHECK(!set.Get(h));
        CHECK_EQUAL(76, values[h]);

        manager.Free(h);
        CHECK(!clear.Get(h));
        CHECK(!set.Get(h));
        CHECK_EQUAL(0, countedClear.GetCount());
        CHECK_EQUAL(0, countedSet.GetCount());
        CHECK_EQUAL(4, values[h]);
        CHECK_EQUAL(0x2222222222222222ull, wide[h]);
    }

    TEST_FIXTURE(HandleFixture, ReallocatedHandle_TakesInitValuesAgain)
    {
        const int32_t h = manager.Allocate();
        clear.Set(h, true);
        values[h] = 76;
        manager.Free(h);
        CHECK_EQUAL(h, manager.Allocate());
        CHECK(!clear.Get(h));
        CHECK(set.Get(h));
        CHECK_EQUAL(3, values[h]);
        CHECK_EQUAL(1, countedSet.GetCount());
    }

    // Writes to a counted bit set: initial value, value written, count after.
    PARAMETRIC_TEST_SOURCE(CountedBitSet_CountFollowsChanges, (bool, bool, int))
    {
        testCase.WithName("FalseToTrue").WithValues(false, true, 1);
        testCase.WithName("FalseToFalse").WithValues(false, false, 0);
        testCase.WithName("TrueToFalse").WithValues(true, false, 0);
        testCase.WithName("TrueToTrue").WithValues(true, true, 1);
    }

    PARAMETRIC_TEST(CountedBitSet_CountFollowsChanges, (bool initValue, bool written, int expected))
    {
        HandleManager manager;
        HandleIndexedCountedBitSet bits(manager, initValue);
        const int32_t h = manager.Allocate();
        bits.Set(h, written);
        CHECK_EQUAL(expected, bits.GetCount());
        bits.Set(h, written);
        CHECK_EQUAL(expected, bits.GetCount());
        CHECK_EQUAL(written, bits.Get(h));
        manager.Free(h);
        CHECK_EQUAL(0, bits.GetCount());
    }

    TEST_FIXTURE(HandleFixture, CountedBitSet_CountsOverManyHandles)
    {
        for (int i = 0; i < 40; ++i)
            manager.Allocate();
        CHECK_EQUAL(40, countedSet.GetCount());
        for (int i = 0; i < 40; i += 2)
            manager.Free(i);
        CHECK_EQUAL(20, countedSet.GetCount());
        countedClear.Set(1, true);
        countedClear.Set(33, true);
        CHECK_EQUAL(2, countedClear.GetCount());
        manager.Free(33);
        CHECK_EQUAL(1, countedClear.GetCount());
    }

    TEST_FIXTURE(HandleFixture, Handle32_GrowsBitSetsToTwoWords_EarlierBitsKept)
    {
        for (int i = 0; i < 32; ++i)
            manager.Allocate();
        for (int i = 0; i < 32; i += 3)
            clear.Set(i, true);
        const int32_t h = manager.Allocate();
        CHECK_EQUAL(32, h);
        CHECK_EQUAL(64, manager.GetCapacity());
        for (int i = 0; i < 32; ++i)
        {
            CHECK_EQUAL(i % 3 == 0, clear.Get(i));
            CHECK(set.Get(i));
        }
        CHECK(!clear.Get(32));
        CHECK(set.Get(32));
        CHECK(clear.GetData() != nullptr);
        CHECK_EQUAL(3, values[31]);
        CHECK_EQUAL(3, values[32]);
    }

    TEST(Unregister_FreesStorageAndMovesLastRegistration)
    {
        HandleManager manager;
        uint32_t* first = nullptr;
        uint32_t* second = nullptr;
        uint32_t* third = nullptr;
        manager.RegisterBitSet(&first, nullptr, true);
        manager.RegisterBitSet(&second, nullptr, false);
        manager.RegisterBitSet(&third, nullptr, true);
        manager.Allocate();
        CHECK(first != nullptr && second != nullptr && third != nullptr);
        manager.UnregisterBitSet(&first);
        CHECK(first == nullptr);
        uint32_t* unknown = nullptr;
        manager.UnregisterBitSet(&unknown);
        // The remaining two still follow new handles; bits of handles not
        // yet issued are not looked at.
        manager.Allocate();
        CHECK_EQUAL(0u, second[0] & 3u);
        CHECK_EQUAL(3u, third[0] & 3u);
        manager.UnregisterBitSet(&second);
        manager.UnregisterBitSet(&third);
        CHECK(second == nullptr && third == nullptr);
    }

    TEST(UnregisterPodArray_FreesStorage)
    {
        HandleManager manager;
        void* storage = nullptr;
        const int16_t init = 5;
        const int16_t freed = 6;
        manager.RegisterPodArray(sizeof(int16_t), &storage, &init, &freed);
        manager.Allocate();
        manager.Allocate();
        CHECK_EQUAL(5, static_cast<int16_t*>(storage)[1]);
        manager.UnregisterPodArray(&storage);
        CHECK(storage == nullptr);
    }

    TEST(SetHandleArrayInvalid_FillsEveryHandle)
    {
        int32_t handles[1026];
        for (int32_t& handle : handles)
            handle = 9;
        HandleManager::SetHandleArrayInvalid(handles + 1, 1024);
        CHECK_EQUAL(9, handles[0]);
        for (int i = 1; i <= 1024; ++i)
            CHECK_EQUAL(static_cast<int32_t>(HandleManager::kInvalidHandle), handles[i]);
        CHECK_EQUAL(9, handles[1025]);
    }
}
