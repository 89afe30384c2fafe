#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Core/ContainerAllocationFailureTesting.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

namespace
{
template<typename T, size_t A>
bool ContentsAre(const dynamic_array<T, A>& array, std::initializer_list<T> expected)
{
    if (array.size() != expected.size())
        return false;
    size_t i = 0;
    for (const T& value : expected)
        if (!(array[i++] == value))
            return false;
    return true;
}

dynamic_array<int> MakeArray(std::initializer_list<int> values)
{
    dynamic_array<int> array;
    for (int value : values)
        array.push_back(value);
    return array;
}

// Records every construction and destruction of its instances as text:
// "c1" a copy of value 1, "n" a default construction, "d1" a destruction.
std::string g_Lifetimes;

struct Tracked
{
    Tracked() : value(0) { g_Lifetimes += "n"; }
    explicit Tracked(int v) : value(v) {}
    Tracked(const Tracked& other) : value(other.value) { g_Lifetimes += "c" + std::to_string(value); }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { g_Lifetimes += "d" + std::to_string(value); }
    int value;
};

struct alignas(8) Vector2f
{
    float x, y;
    bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
};

void GrowIntArrayBeyondAnyAllocation()
{
    dynamic_array<int> array(kMemUtility);
    array.push_back(1);
    array.resize_uninitialized(size_t(1) << 31);
    array[size_t(1) << 30] = 7; // reached only if the failure went unnoticed
}

void GrowBorrowedArrayBeyondAnyAllocation()
{
    int storage[2] = {1, 2};
    dynamic_array<int> array;
    array.assign_external(storage, storage + 2);
    array.reserve(size_t(1) << 31);
    array[0] = 7;
}
} // namespace

UNIT_TEST_SUITE(DynamicArray)
{
    TEST(NewArray_IsEmptyOwningAndWithoutBlock)
    {
        dynamic_array<int> array;
        CHECK_EQUAL(0u, array.size());
        CHECK_EQUAL(0u, array.capacity());
        CHECK(array.owns_data());
        CHECK(array.empty());
        CHECK(array.begin() == array.end());
        CHECK_NULL(array.data());
        CHECK_EQUAL(kMemDynamicArrayId, array.get_memory_label().identifier);
    }

    TEST(PushBack_DoublesTheCapacityFromOne)
    {
        dynamic_array<int> array;
        const size_t expectedCapacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
        for (int i = 0; i < 9; ++i)
        {
            array.push_back(i * 10);
            CHECK_EQUAL(static_cast<size_t>(i + 1), array.size());
            CHECK_EQUAL(expectedCapacities[i], array.capacity());
            CHECK_EQUAL(i * 10, array.back());
        }
        for (int i = 0; i < 9; ++i)
            CHECK_EQUAL(i * 10, array[i]);
    }

    TEST(Clear_AfterAppends_LeavesNoBlockAndNoCapacity)
    {
        dynamic_array<int> array = MakeArray({1, 2, 3});
        array.clear();
        CHECK_EQUAL(0u, array.size());
        CHECK_EQUAL(0u, array.capacity());
        CHECK_NULL(array.data());
        array.push_back(4);
        CHECK_EQUAL(1u, array.capacity());
    }

    TEST(Swap_ExchangesContentsCapacityAndLabels)
    {
        dynamic_array<int> three(kMemUtility);
        three.push_back(1);
        three.push_back(2);
        three.push_back(3);
        dynamic_array<int> empty(kMemTempAlloc);
        three.swap(empty);
        CHECK_EQUAL(0u, three.size());
        CHECK_EQUAL(0u, three.capacity());
        CHECK_EQUAL(kMemTempAllocId, three.get_memory_label().identifier);
        CHECK(ContentsAre(empty, {1, 2, 3}));
        CHECK_EQUAL(4u, empty.capacity());
        CHECK_EQUAL(kMemUtilityId, empty.get_memory_label().identifier);
    }

    TEST(Assign_IntoReservedArray_KeepsCapacityAndLeavesSourceIntact)
    {
        dynamic_array<int> array;
        array.reserve(1024);
        CHECK_EQUAL(1024u, array.capacity());
        CHECK_EQUAL(0u, array.size());
        dynamic_array<int> source = MakeArray({888});
        array = source;
        CHECK_EQUAL(1u, array.size());
        CHECK_EQUAL(888, array.back());
        CHECK_EQUAL(1024u, array.capacity());
        CHECK_EQUAL(1u, source.size());
        CHECK_EQUAL(888, source.back());
        array.reserve(10);
        CHECK_EQUAL(1024u, array.capacity());
    }

    TEST(Copies_TakeTheSourceLabelOrTheGivenOne_AssignmentKeepsItsOwn)
    {
        dynamic_array<int> source(kMemUtility);
        source.push_back(5);
        source.push_back(6);
        source.push_back(7);

        dynamic_array<int> copy(source);
        CHECK(ContentsAre(copy, {5, 6, 7}));
        CHECK_EQUAL(3u, copy.capacity());
        CHECK(copy.data() != source.data());
        CHECK_EQUAL(kMemUtilityId, copy.get_memory_label().identifier);

        dynamic_array<int> relabelled(source, kMemTempAlloc);
        CHECK(ContentsAre(relabelled, {5, 6, 7}));
        CHECK_EQUAL(kMemTempAllocId, relabelled.get_memory_label().identifier);

        dynamic_array<int> assigned(kMemTempAlloc);
        assigned = source;
        CHECK(ContentsAre(assigned, {5, 6, 7}));
        CHECK_EQUAL(kMemTempAllocId, assigned.get_memory_label().identifier);

        dynamic_array<int> emptyCopy(dynamic_array<int>{});
        CHECK_NULL(emptyCopy.data());

        dynamic_array<int>& alias = assigned;
        assigned = alias;
        CHECK(ContentsAre(assigned, {5, 6, 7}));
    }

    TEST(Erase_SingleElements_ReturnsTheSlotOfTheErasedOne)
    {
        dynamic_array<int> array = MakeArray({1, 2, 3, 4, 5});
        int* result = array.erase(array.begin());
        CHECK_EQUAL(2, *result);
        CHECK(ContentsAre(array, {2, 3, 4, 5}));
        CHECK_EQUAL(2, array.front());
        array.front() = 9;
        CHECK_EQUAL(9, array[0]);
        array.front() = 2;
        result = array.erase(array.end() - 2);
        CHECK_EQUAL(5, *result);
        CHECK(ContentsAre(array, {2, 3, 5}));
        result = array.erase(array.end() - 1);
        CHECK(result == array.end());
        CHECK(ContentsAre(array, {2, 3}));
    }

    TEST(Erase_Range_KeepsTheCapacity)
    {
        dynamic_array<int> array;
        array.reserve(5);
        for (int i = 0; i < 5; ++i)
            array.push_back(i);
        int* result = array.erase(array.begin() + 1, array.begin() + 4);
        CHECK_EQUAL(4, *result);
        CHECK(ContentsAre(array, {0, 4}));
        CHECK_EQUAL(5u, array.capacity());
    }

    TEST(Insert_Range_GrowsToTheLargerOfNeededAndDouble)
    {
        const int two[] = {0, 1};
        dynamic_array<int> fromEmpty;
        int* result = fromEmpty.insert(fromEmpty.begin(), two, two + 2);
        CHECK(result == fromEmpty.begin());
        CHECK(ContentsAre(fromEmpty, {0, 1}));
        CHECK_EQUAL(2u, fromEmpty.capacity());

        dynamic_array<int> array;
        array.reserve(5);
        for (int v : {0, 1, 4, 5, 6})
            array.push_back(v);
        const int middle[] = {2, 3};
        result = array.insert(array.begin() + 2, middle, middle + 2);
        CHECK(result == array.begin() + 2);
        CHECK(ContentsAre(array, {0, 1, 2, 3, 4, 5, 6}));
        CHECK_EQUAL(10u, array.capacity());

        result = array.insert(array.end(), middle, middle);
        CHECK(result == array.end());
        CHECK(ContentsAre(array, {0, 1, 2, 3, 4, 5, 6}));
        CHECK_EQUAL(10u, array.capacity());

        dynamic_array<int> small = MakeArray({1});
        const int many[] = {2, 3, 4, 5, 6};
        small.insert(small.end(), many, many + 5);
        CHECK(ContentsAre(small, {1, 2, 3, 4, 5, 6}));
        CHECK_EQUAL(6u, small.capacity());
    }

    TEST(Insert_CountsOfValues_AtBothEndsAndInTheMiddle)
    {
        dynamic_array<int> array;
        array.insert(array.begin(), 2, 1);
        array.insert(array.begin(), 2, 0);
        array.insert(array.end(), 2, 3);
        int* result = array.insert(array.begin() + 4, 2, 2);
        CHECK(result == array.begin() + 4);
        CHECK(ContentsAre(array, {0, 0, 1, 1, 2, 2, 3, 3}));
        result = array.insert(array.begin() + 1, 9);
        CHECK_EQUAL(9, *result);
        CHECK(ContentsAre(array, {0, 9, 0, 1, 1, 2, 2, 3, 3}));
    }

    TEST(ResizeInitialized_Exact_FillsAddedSlotsAndNeverShrinksTheCapacity)
    {
        struct Step
        {
            size_t size;
            int value;
            size_t capacity;
            std::initializer_list<int> contents;
        };
        const Step steps[] = {
            {3, 2, 3, {2, 2, 2}},
            {6, 3, 6, {2, 2, 2, 3, 3, 3}},
            {5, 9, 6, {2, 2, 2, 3, 3}},
            {2, 9, 6, {2, 2}},
        };
        dynamic_array<int> array;
        for (const Step& step : steps)
        {
            array.resize_initialized(step.size, step.value, kResizeExact);
            CHECK_EQUAL(step.capacity, array.capacity());
            CHECK(ContentsAre(array, step.contents));
        }
    }

    TEST(ResizePolicies_DoubleTakesTheLargerOfSizeAndTwiceTheCapacity)
    {
        dynamic_array<int> array;
        array.resize_uninitialized(3, kResizeDouble);
        CHECK_EQUAL(3u, array.capacity());
        array.resize_uninitialized(4, kResizeDouble);
        CHECK_EQUAL(6u, array.capacity());
        array.resize_uninitialized(20, kResizeDouble);
        CHECK_EQUAL(20u, array.capacity());
        array.resize_initialized(21, 0, kResizeDouble);
        CHECK_EQUAL(40u, array.capacity());
        array.resize_uninitialized(41, kResizeExact);
        CHECK_EQUAL(41u, array.capacity());
        CHECK_EQUAL(41u, array.size());
    }

    TEST(ResizePolicies_BothNamesOfDoublingBehaveAlike)
    {
        struct Case
        {
            ResizePolicy policy;
            size_t capacityAfter; // growing 3 slots to 4 elements
        };
        const Case cases[] = {{kResizeDoubling, 6}, {kResizeDouble, 6}, {kResizeExact, 4}};
        for (const Case& c : cases)
        {
            dynamic_array<int> initialized;
            initialized.resize_initialized(3, 1);
            initialized.resize_initialized(4, 2, c.policy);
            CHECK_EQUAL(c.capacityAfter, initialized.capacity());
            CHECK(ContentsAre(initialized, {1, 1, 1, 2}));

            dynamic_array<int> uninitialized;
            uninitialized.resize_uninitialized(3);
            uninitialized.resize_uninitialized(4, c.policy);
            CHECK_EQUAL(c.capacityAfter, uninitialized.capacity());
        }
        CHECK_EQUAL(0, static_cast<int>(kResizeDoubling));
        CHECK_EQUAL(1, static_cast<int>(kResizeExact));
    }

    TEST(ElementLifetimes_RelocationIsSilent)
    {
        g_Lifetimes.clear();
        {
            dynamic_array<Tracked> array(kMemTempAlloc);
            array.push_back(Tracked(1));
            CHECK_EQUAL("c1d1", g_Lifetimes);

            g_Lifetimes.clear();
            const Tracked one[] = {Tracked(1)};
            array.assign(one, one + 1);
            CHECK_EQUAL("d1c1", g_Lifetimes);

            g_Lifetimes.clear();
            const Tracked two(2);
            array.push_back(two);
            CHECK_EQUAL("c2", g_Lifetimes);

            g_Lifetimes.clear();
            const Tracked three(3);
            array.resize_initialized(3, three);
            CHECK_EQUAL("c3", g_Lifetimes);

            g_Lifetimes.clear();
            array.resize_initialized(2, three);
            CHECK_EQUAL("d3", g_Lifetimes);

            g_Lifetimes.clear();
            array.clear();
            CHECK_EQUAL("d1d2", g_Lifetimes);

            g_Lifetimes.clear();
            array.push_back_construct().value = 4;
            CHECK_EQUAL("n", g_Lifetimes);
            array.push_back(three);
            array.push_back(two);
            g_Lifetimes.clear();
            array.erase(array.begin() + 1);
            CHECK_EQUAL("d3", g_Lifetimes);
            CHECK_EQUAL(2, array[1].value);
            g_Lifetimes.clear();
        }
        // The locals go first (three, two, one), the array last.
        CHECK_EQUAL("d3d2d1d4d2", g_Lifetimes);
    }

    TEST(Strings_SurviveRelocation)
    {
        dynamic_array<core::string> array;
        array.push_back(core::string("BlahBlahBlah"));
        array.push_back(core::string("a"));
        array.push_back(core::string("b"));
        array.resize_initialized(200, core::string("filler that does not fit inline"));
        array.resize_initialized(3, core::string());
        CHECK_EQUAL(3u, array.size());
        CHECK_EQUAL("BlahBlahBlah", array[0].c_str());
        CHECK_EQUAL("a", array[1].c_str());
        CHECK_EQUAL("b", array[2].c_str());

        dynamic_array<dynamic_array<int>> nested;
        nested.push_back_construct().push_back(1);
        nested.push_back_construct().push_back(2);
        nested.push_back_construct().push_back(3);
        CHECK_EQUAL(3, nested[2].back());
        CHECK_EQUAL(1, nested[0].back());
    }

    TEST(EightByteVectors_AssignClearInsertAppendResize)
    {
        const Vector2f values[] = {{1, 2}, {3, 4}, {5, 6}};
        dynamic_array<Vector2f> array;
        CHECK_EQUAL(8u, (dynamic_array<Vector2f>::kAlignment));
        array.assign(values, values + 3);
        CHECK(ContentsAre(array, {values[0], values[1], values[2]}));
        array.clear();
        CHECK(array.empty());
        array.insert(array.begin(), values, values + 2);
        array.push_back(values[2]);
        array.resize_initialized(5, Vector2f{7, 8});
        CHECK(ContentsAre(array, {values[0], values[1], values[2], Vector2f{7, 8}, Vector2f{7, 8}}));
    }

    TEST(ExplicitAlignment_AppliesToEveryBlock)
    {
        dynamic_array<float, 64> array;
        for (int i = 0; i < 100; ++i)
        {
            array.push_back(static_cast<float>(i));
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(array.data()) % 64);
        }
        CHECK_EQUAL(99.0f, array.back());
        dynamic_array<float, 64> copy(array);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(copy.data()) % 64);
    }

    TEST(SizedConstructors_UseTheExactSize)
    {
        dynamic_array<int> filled(4, 9);
        CHECK(ContentsAre(filled, {9, 9, 9, 9}));
        CHECK_EQUAL(4u, filled.capacity());
        dynamic_array<int> sized(6);
        CHECK_EQUAL(6u, sized.size());
        CHECK_EQUAL(6u, sized.capacity());
        g_Lifetimes.clear();
        {
            dynamic_array<Tracked> constructed(2);
            CHECK_EQUAL("nn", g_Lifetimes);
        }
        CHECK_EQUAL("nnd0d0", g_Lifetimes);
    }

    TEST(BorrowedBlock_IsWrittenInPlaceThenCopiedOutOnGrowth)
    {
        int storage[4] = {10, 20, 30, 40};
        dynamic_array<int> array;
        array.assign_external(storage, storage + 4);
        CHECK(!array.owns_data());
        CHECK_EQUAL(4u, array.size());
        CHECK_EQUAL(4u, array.capacity());
        CHECK(array.data() == storage);

        array.resize_uninitialized(0);
        array.push_back(1);
        array.push_back(2);
        array.push_back(3);
        array.push_back(4);
        CHECK(array.data() == storage);
        CHECK_EQUAL(2, storage[1]);

        array.push_back(5);
        CHECK(array.owns_data());
        CHECK(array.data() != storage);
        CHECK_EQUAL(8u, array.capacity());
        CHECK(ContentsAre(array, {1, 2, 3, 4, 5}));
        const int unchanged[] = {1, 2, 3, 4};
        CHECK_ARRAY_EQUAL(unchanged, storage, 4);
    }

    TEST(BorrowedBlock_WithCapacityEnd_FillsTheScratchSpaceBeforeCopyingOut)
    {
        int storage[6] = {-1, -1, -1, -1, -1, -1};
        dynamic_array<int> array = MakeArray({100, 200});
        array.assign_external(storage, storage, storage + 4);
        CHECK(!array.owns_data());
        CHECK(array.empty());
        CHECK_EQUAL(4u, array.capacity());
        CHECK(array.data() == storage);

        for (int i = 1; i <= 4; ++i)
            array.push_back(i);
        CHECK(array.data() == storage);
        const int filled[] = {1, 2, 3, 4, -1, -1};
        CHECK_ARRAY_EQUAL(filled, storage, 6);

        // The first growth doubles the borrowed capacity, not the size.
        array.push_back(5);
        CHECK(array.owns_data());
        CHECK(array.data() != storage);
        CHECK_EQUAL(8u, array.capacity());
        CHECK(ContentsAre(array, {1, 2, 3, 4, 5}));
        CHECK_ARRAY_EQUAL(filled, storage, 6);
    }

    TEST(BorrowedBlock_WithCapacityEnd_WritesThatFitStayInPlace)
    {
        struct Case
        {
            const char* name;
            void (*change)(dynamic_array<int>&);
            bool staysBorrowed;
            std::initializer_list<int> contents;
        };
        static const int source[] = {7, 8, 9, 10, 11};
        const Case cases[] = {
            {"assign within capacity", [](dynamic_array<int>& a) { a.assign(source, source + 4); }, true, {7, 8, 9, 10}},
            {"assign beyond capacity", [](dynamic_array<int>& a) { a.assign(source, source + 5); }, false,
             {7, 8, 9, 10, 11}},
            {"resize to capacity", [](dynamic_array<int>& a) { a.resize_initialized(4, 6); }, true, {1, 2, 6, 6}},
            {"insert within capacity", [](dynamic_array<int>& a) { a.insert(a.begin(), 2, 0); }, true, {0, 0, 1, 2}},
            {"reserve beyond capacity", [](dynamic_array<int>& a) { a.reserve(5); }, false, {1, 2}},
        };
        for (const Case& c : cases)
        {
            int storage[4] = {1, 2, -1, -1};
            dynamic_array<int> array;
            array.assign_external(storage, storage + 2, storage + 4);
            CHECK_EQUAL(2u, array.size());
            CHECK_EQUAL(4u, array.capacity());
            c.change(array);
            CHECK_MSG(c.staysBorrowed == !array.owns_data(), c.name);
            CHECK_MSG((array.data() == storage) == c.staysBorrowed, c.name);
            CHECK_MSG(ContentsAre(array, c.contents), c.name);
            if (!c.staysBorrowed)
                CHECK_MSG(storage[0] == 1 && storage[1] == 2, c.name);
        }
    }

    TEST(BinarySearch_FindsTheFirstEqualElementOrNothing)
    {
        struct Case
        {
            std::initializer_list<int> sorted;
            size_t count; // elements searched, from the start
            int value;
            int expectedIndex; // -1: not found
        };
        const Case cases[] = {
            {{0, 1, 2, 3, 4}, 5, 4, 4},      {{0, 1, 2, 3, 4}, 5, 0, 0},  {{0, 1, 2, 3, 4}, 4, 4, -1},
            {{0, 1, 2, 3, 4}, 3, 4, -1},     {{0, 1, 2, 3, 4}, 5, 2, 2},  {{0, 2, 4, 6}, 4, 3, -1},
            {{0, 2, 4, 6}, 4, -1, -1},       {{0, 2, 4, 6}, 4, 7, -1},    {{5}, 0, 5, -1},
            {{1, 2, 2, 2, 2, 3}, 6, 2, 1},   {{2, 2, 2, 2}, 4, 2, 0},     {{1, 3, 3}, 3, 3, 1},
        };
        for (const Case& c : cases)
        {
            dynamic_array<int> array;
            array.assign(c.sorted.begin(), c.sorted.end());
            const int* found = BinarySearch(array.begin(), array.begin() + c.count, c.value);
            if (c.expectedIndex < 0)
                CHECK(found == nullptr);
            else
                CHECK_EQUAL(c.expectedIndex, found == nullptr ? -2 : static_cast<int>(found - array.begin()));
        }
        // The mutable form hands back a writable element.
        dynamic_array<int> array = MakeArray({1, 4, 9});
        int* nine = BinarySearch(array.begin(), array.end(), 9);
        CHECK(nine == array.begin() + 2);
        const dynamic_array<int>& view = array;
        CHECK(BinarySearch(view.begin(), view.end(), 4) == view.begin() + 1);
    }

    TEST(BorrowedBlock_IsNeverDestroyedOrReleased)
    {
        alignas(Tracked) unsigned char storage[2 * sizeof(Tracked)];
        Tracked* elements = reinterpret_cast<Tracked*>(storage);
        new (elements) Tracked(1);
        new (elements + 1) Tracked(2);
        g_Lifetimes.clear();
        {
            dynamic_array<Tracked> array;
            array.assign_external(elements, elements + 2);
        }
        CHECK_EQUAL("", g_Lifetimes);
        {
            dynamic_array<Tracked> array;
            array.assign_external(elements, elements + 2);
            array.clear();
            CHECK(array.owns_data());
            CHECK_EQUAL(0u, array.capacity());
        }
        CHECK_EQUAL("", g_Lifetimes);
        CHECK_EQUAL(2, elements[1].value);
        destruct_n(elements, 2);
    }

    TEST(BorrowedBlock_SwapCarriesTheBorrowedBit)
    {
        int storage[3] = {1, 2, 3};
        dynamic_array<int> borrowing;
        borrowing.assign_external(storage, storage + 3);
        dynamic_array<int> owning = MakeArray({7});
        borrowing.swap(owning);
        CHECK(borrowing.owns_data());
        CHECK(!owning.owns_data());
        CHECK(owning.data() == storage);
        CHECK_EQUAL(3u, owning.capacity());
        CHECK_EQUAL(7, borrowing.back());
    }

    TEST(FailedGrowth_IsFatalAndNamesTheLabelAndSize)
    {
        struct Case
        {
            void (*body)();
            const char* label;
        };
        const Case cases[] = {
            {GrowIntArrayBeyondAnyAllocation, "Utility"},
            {GrowBorrowedArrayBeyondAnyAllocation, "DynamicArray"},
        };
        for (const Case& c : cases)
        {
            const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(c.body);
            CHECK(outcome.aborted);
            CHECK(!outcome.returned);
            CHECK(outcome.fatalMessages.find("8589934592 bytes") != std::string::npos);
            CHECK(outcome.fatalMessages.find(c.label) != std::string::npos);
        }
    }
}
