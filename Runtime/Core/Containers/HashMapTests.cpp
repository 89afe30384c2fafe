#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(HashMap)
{
    // The identity hash makes the home bucket of a key predictable: with
    // the granule of 4, keys 0 to 3 share bucket 0, keys 4 to 7 bucket 1.
    struct IntIdentityFunc
    {
        uint32_t operator()(int key) const { return static_cast<uint32_t>(key); }
    };

    typedef core::hash_map<int, int, IntIdentityFunc, std::equal_to<int>> IntMap;
    typedef core::hash_map<core::string, int, core::hash<core::string>, std::equal_to<core::string>> StringMap;

    const int kValueOffset = 1000000;
    const size_t kInitialBucketCount = 64;
    const int kFirstGrowItemThreshold = 42;

    const char* const stringKeys[] = {"First",   "Second", "Third", "Fourth", "Fifth",    "Sixth",
                                      "Seventh", "Eighth", "Ninth", "Tenth",  "Eleventh", "Twelfth"};

    // Key number i stands for the int i, or for the string of entry i.
    template<typename Map>
    struct KeyNumbers;

    template<>
    struct KeyNumbers<IntMap>
    {
        static int Key(int number) { return number; }
        static int KeyNotInMap(int endValue) { return endValue; }
    };

    template<>
    struct KeyNumbers<StringMap>
    {
        static core::string Key(int number) { return core::string(stringKeys[number], kMemString); }
        static core::string KeyNotInMap(int) { return core::string("someKeyNotInMap", kMemString); }
    };

    template<typename Map>
    typename Map::key_type Key(int number)
    {
        return KeyNumbers<Map>::Key(number);
    }

    // One map state: how to build it from a fresh map and what it holds.
    template<typename Map>
    struct HashMapTestCase
    {
        void (*initializer)(Map&);
        int expectedSize;
        int expectedBucketCount;
        int beginValue;
        int endValue;

        typename Map::key_type KeyNotInMap() const { return KeyNumbers<Map>::KeyNotInMap(endValue); }
        void Build(Map& map) const { initializer(map); }
    };

    template<typename Map>
    void InitializeMapWithGeneratedElements(Map & map, int count)
    {
        for (int i = 0; i < count; ++i)
            map.insert(typename Map::value_type(Key<Map>(i), i + kValueOffset));
    }

    // Inserts key numbers 0 to Inserted - 1, then erases EraseBegin to EraseEnd - 1.
    template<typename Map, int Inserted, int EraseBegin, int EraseEnd>
    void Initialize(Map & map)
    {
        InitializeMapWithGeneratedElements(map, Inserted);
        for (int i = EraseBegin; i < EraseEnd; ++i)
            map.erase(Key<Map>(i));
    }

    template<typename Map>
    struct NamedState
    {
        const char* name;
        HashMapTestCase<Map> testCase;
    };

    // The first two states of each table are the empty ones.
    const size_t kEmptyStateCount = 2;

    const NamedState<IntMap> kIntMapStates[] = {
        // {name, {built by, size, bucket count, beginValue, endValue}}
        {"PristineMap", {&Initialize<IntMap, 0, 0, 0>, 0, 1, 0, 0}},
        {"MapWithOneElementInsertedThenErased", {&Initialize<IntMap, 1, 0, 1>, 0, 64, 0, 0}},
        {"MapWithOneElementInserted", {&Initialize<IntMap, 1, 0, 0>, 1, 64, 0, 1}},
        {"MapWith100InsertedElements", {&Initialize<IntMap, 100, 0, 0>, 100, 256, 0, 100}},
        {"MapWith100InsertedElementsWhereThe50FirstWereErased", {&Initialize<IntMap, 100, 0, 50>, 50, 256, 50, 100}},
        {"MapWith100InsertedElementsWhereThe50LastWereErased", {&Initialize<IntMap, 100, 50, 100>, 50, 256, 0, 50}},
        {"MapJustAboutToGrow", {&Initialize<IntMap, 42, 0, 0>, 42, 64, 0, 42}},
    };

    const NamedState<StringMap> kStringMapStates[] = {
        {"PristineMap", {&Initialize<StringMap, 0, 0, 0>, 0, 1, 0, 0}},
        {"MapWithOneElementInsertedThenErased", {&Initialize<StringMap, 1, 0, 1>, 0, 64, 0, 0}},
        {"MapWithOneElementInserted", {&Initialize<StringMap, 1, 0, 0>, 1, 64, 0, 1}},
        {"MapWith10InsertedElements", {&Initialize<StringMap, 10, 0, 0>, 10, 64, 0, 10}},
        {"MapWith10InsertedElementsWhereThe5FirstWereErased", {&Initialize<StringMap, 10, 0, 5>, 5, 64, 5, 10}},
        {"MapWith10InsertedElementsWhereThe5LastWereErased", {&Initialize<StringMap, 10, 5, 10>, 5, 64, 0, 5}},
    };

    template<typename Map, size_t N>
    void EmitStates(Testing::TestCaseEmitter<HashMapTestCase<Map>> & emitter, const NamedState<Map>(&states)[N],
                    size_t first)
    {
        for (size_t i = first; i < N; ++i)
        {
            emitter.WithName(core::string(states[i].name, kMemString));
            emitter.WithValues(states[i].testCase);
        }
    }

    void EmitAllStates(Testing::TestCaseEmitter<HashMapTestCase<IntMap>> & emitter)
    {
        EmitStates(emitter, kIntMapStates, 0);
    }
    void EmitNonEmptyStates(Testing::TestCaseEmitter<HashMapTestCase<IntMap>> & emitter)
    {
        EmitStates(emitter, kIntMapStates, kEmptyStateCount);
    }
    void EmitAllStates(Testing::TestCaseEmitter<HashMapTestCase<StringMap>> & emitter)
    {
        EmitStates(emitter, kStringMapStates, 0);
    }
    void EmitNonEmptyStates(Testing::TestCaseEmitter<HashMapTestCase<StringMap>> & emitter)
    {
        EmitStates(emitter, kStringMapStates, kEmptyStateCount);
    }

    // ---- Checks of contents -----------------------------------------------

    template<typename Map>
    using Contents = std::map<typename Map::key_type, int>;

    // Key numbers beginValue to endValue - 1, each with its generated value.
    template<typename Map>
    Contents<Map> NumberedElements(int beginValue, int endValue)
    {
        Contents<Map> contents;
        for (int i = beginValue; i < endValue; ++i)
            contents[Key<Map>(i)] = i + kValueOffset;
        return contents;
    }

    // One pass of iteration visits every expected element once, with its
    // value, and nothing else.
    template<typename Map, typename Iterator>
    void CheckIterationVisitsEachOnce(Iterator it, Iterator end, const Contents<Map>& expected)
    {
        std::map<typename Map::key_type, int> visits;
        size_t visited = 0;
        for (; it != end && visited <= expected.size(); ++it, ++visited)
        {
            typename Contents<Map>::const_iterator e = expected.find(it->first);
            CHECK(e != expected.end());
            if (e != expected.end())
                CHECK_EQUAL(e->second, it->second);
            ++visits[it->first];
        }
        CHECK_EQUAL(expected.size(), visited);
        CHECK(it == end);
        for (typename std::map<typename Map::key_type, int>::const_iterator v = visits.begin(); v != visits.end(); ++v)
            CHECK_EQUAL(1, v->second);
    }

    template<typename Map>
    void CheckMapHasElements(Map & map, const Contents<Map>& expected)
    {
        CHECK_EQUAL(expected.size(), map.size());
        CHECK_EQUAL(expected.empty(), map.empty());
        const Map& constMap = map;
        CheckIterationVisitsEachOnce<Map>(map.begin(), map.end(), expected);
        CheckIterationVisitsEachOnce<Map>(constMap.begin(), constMap.end(), expected);
        for (typename Contents<Map>::const_iterator e = expected.begin(); e != expected.end(); ++e)
        {
            typename Map::iterator found = map.find(e->first);
            CHECK(found != map.end());
            if (found != map.end())
                CHECK_EQUAL(e->second, found->second);
            typename Map::const_iterator constFound = constMap.find(e->first);
            CHECK(constFound != constMap.end());
            if (constFound != constMap.end())
                CHECK_EQUAL(e->second, constFound->second);
            CHECK_EQUAL(1u, constMap.count(e->first));
            CHECK_EQUAL(e->second, map[e->first]);
        }
        CHECK_EQUAL(expected.size(), map.size()); // operator[] added nothing
    }

    template<typename Map>
    void CheckMapHasConsecutiveNumberedElements(Map & map, int beginValue, int endValue)
    {
        CHECK(beginValue <= endValue);
        CheckMapHasElements(map, NumberedElements<Map>(beginValue, endValue));
    }

    template<typename Map>
    void CheckMapHasItsElements(Map & map, const HashMapTestCase<Map>& c)
    {
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue, c.endValue);
        CHECK_EQUAL(static_cast<size_t>(c.expectedBucketCount), map.bucket_count());
    }

    // ---- Bodies of the parametric tests, one per behaviour, for both maps ----

    template<typename Map>
    void bucket_count_Returns_ExpectedBucketCount(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(static_cast<size_t>(c.expectedBucketCount), map.bucket_count());
        CHECK_EQUAL(static_cast<size_t>(c.expectedSize), map.size());
    }

    template<typename Map>
    void InitializedMap_Contains_ExpectedElements(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CheckMapHasItsElements(map, c);
    }

    template<typename Map>
    void erase_WithKeyNotInMap_ReturnsZero(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(0u, map.erase(c.KeyNotInMap()));
    }

    template<typename Map>
    void erase_WithKeyNotInMap_DoesntChangeStateOfMap(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.erase(c.KeyNotInMap());
        CheckMapHasItsElements(map, c);
    }

    template<typename Map>
    void erase_WithKeyInMap_ReturnsOne(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(1u, map.erase(Key<Map>(c.beginValue)));
        CHECK_EQUAL(0u, map.erase(Key<Map>(c.beginValue)));
    }

    template<typename Map>
    void erase_WithKeyInMap_RemovesElement(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.erase(Key<Map>(c.beginValue));
        CHECK(map.find(Key<Map>(c.beginValue)) == map.end());
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue + 1, c.endValue);
        CHECK_EQUAL(static_cast<size_t>(c.expectedBucketCount), map.bucket_count());
    }

    template<typename Map>
    void erase_WithIteratorInMap_RemovesElement(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.erase(map.find(Key<Map>(c.beginValue)));
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue + 1, c.endValue);
    }

    template<typename Map>
    void erase_WithIteratorRangeInMap_RemovesElements(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        const size_t kept = map.size() / 2;
        Contents<Map> expected;
        typename Map::iterator middle = map.begin();
        for (size_t i = 0; i < kept; ++i, ++middle)
            expected[middle->first] = middle->second;
        map.erase(middle, map.end());
        CheckMapHasElements(map, expected);
    }

    template<typename Map>
    void find_WithKeyNotInMap_ReturnsEndIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK(map.find(c.KeyNotInMap()) == map.end());
    }

    template<typename Map>
    void find_WithKeyInMap_ReturnsValidIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        typename Map::iterator it = map.find(Key<Map>(c.beginValue));
        CHECK(it != map.end());
        if (it != map.end())
        {
            CHECK_EQUAL(Key<Map>(c.beginValue), it->first);
            CHECK_EQUAL(c.beginValue + kValueOffset, it->second);
        }
    }

    template<typename Map>
    void Constfind_WithKeyNotInMap_ReturnsEndIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        const Map& constMap = map;
        CHECK(constMap.find(c.KeyNotInMap()) == constMap.end());
    }

    template<typename Map>
    void Constfind_WithKeyInMap_ReturnsValidIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        const Map& constMap = map;
        typename Map::const_iterator it = constMap.find(Key<Map>(c.beginValue));
        CHECK(it != constMap.end());
        if (it != constMap.end())
        {
            CHECK_EQUAL(Key<Map>(c.beginValue), it->first);
            CHECK_EQUAL(c.beginValue + kValueOffset, it->second);
        }
    }

    template<typename Map>
    void insert_WithKeyNotInMap_ReturnsValidIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        std::pair<typename Map::iterator, bool> result =
            map.insert(typename Map::value_type(c.KeyNotInMap(), c.endValue + kValueOffset));
        CHECK(result.second);
        CHECK(result.first != map.end());
        if (result.first != map.end())
        {
            CHECK_EQUAL(c.KeyNotInMap(), result.first->first);
            CHECK_EQUAL(c.endValue + kValueOffset, result.first->second);
        }
    }

    template<typename Map>
    void insert_WithKeyNotInMap_InsertsElement(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.insert(typename Map::value_type(c.KeyNotInMap(), c.endValue + kValueOffset));
        Contents<Map> expected = NumberedElements<Map>(c.beginValue, c.endValue);
        expected[c.KeyNotInMap()] = c.endValue + kValueOffset;
        CheckMapHasElements(map, expected);
    }

    template<typename Map>
    void insert_WithKeyInMap_ReturnsValidIterator(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        std::pair<typename Map::iterator, bool> result =
            map.insert(typename Map::value_type(Key<Map>(c.beginValue), -1));
        CHECK(!result.second);
        CHECK(result.first != map.end());
        if (result.first != map.end())
        {
            CHECK_EQUAL(Key<Map>(c.beginValue), result.first->first);
            CHECK_EQUAL(c.beginValue + kValueOffset, result.first->second);
        }
    }

    template<typename Map>
    void insert_WithKeyInMap_DoesntChangeStateOfMap(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.insert(typename Map::value_type(Key<Map>(c.beginValue), -1));
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue, c.endValue);
    }

    template<typename Map>
    void IndexOperator_WithKeyNotInMap_ReturnsDefaultConstructedValue(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(0, map[c.KeyNotInMap()]);
    }

    template<typename Map>
    void IndexOperator_WithKeyNotInMap_InsertsElement(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map[c.KeyNotInMap()];
        Contents<Map> expected = NumberedElements<Map>(c.beginValue, c.endValue);
        expected[c.KeyNotInMap()] = 0;
        CheckMapHasElements(map, expected);
    }

    template<typename Map>
    void IndexOperator_WithKeyInMap_ReturnsCorrespondingValue(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(c.beginValue + kValueOffset, map[Key<Map>(c.beginValue)]);
    }

    template<typename Map>
    void IndexOperator_WithKeyInMap_DoesntChangeStateOfMap(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map[Key<Map>(c.beginValue)];
        CheckMapHasItsElements(map, c);
    }

    template<typename Map>
    void count_WithKeyNotInMap_ReturnsZero(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(0u, map.count(c.KeyNotInMap()));
    }

    template<typename Map>
    void count_WithKeyInMap_ReturnsOne(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        CHECK_EQUAL(1u, map.count(Key<Map>(c.beginValue)));
    }

    template<typename Map>
    void AssignmentOperator_BothMapsContainExpectedElements(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        Map copy;
        copy = map;
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue, c.endValue);
        CheckMapHasConsecutiveNumberedElements(copy, c.beginValue, c.endValue);
    }

    template<typename Map>
    void CopyConstructor_BothMapsContainExpectedElements(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        Map copy(map);
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue, c.endValue);
        CheckMapHasConsecutiveNumberedElements(copy, c.beginValue, c.endValue);
    }

    template<typename Map>
    void swap_BothMapsContainExpectedElements(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        Map fresh;
        map.swap(fresh);
        CheckMapHasItsElements(fresh, c);
        CheckMapHasConsecutiveNumberedElements(map, 0, 0);
        CHECK_EQUAL(1u, map.bucket_count());
    }

    template<typename Map>
    void clear_LeavesMapEmpty(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.clear();
        CheckMapHasConsecutiveNumberedElements(map, 0, 0);
        CHECK_EQUAL(1u, map.bucket_count());
        CHECK(map.begin() == map.end());
    }

    template<typename Map>
    void reserve_WithDoubleSize_DoesntChangeStateOfMap(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.reserve(2 * map.size());
        CheckMapHasConsecutiveNumberedElements(map, c.beginValue, c.endValue);
    }

    template<typename Map>
    void reserve_WithZero_DoesntChangeStateOfMap(const HashMapTestCase<Map>& c)
    {
        Map map;
        c.Build(map);
        map.reserve(0);
        CheckMapHasItsElements(map, c);
    }

// One parametric test over the states the generator emits; Const is empty
// or the word Const, which also picks the body for the const map.
#define HASH_MAP_TEST(MapName, Const, Test, States)                                  \
    PARAMETRIC_TEST_SOURCE(Const##MapName##_##Test, (HashMapTestCase<MapName>))      \
    {                                                                                \
        Emit##States(testCase);                                                      \
    }                                                                                \
    PARAMETRIC_TEST(Const##MapName##_##Test, (HashMapTestCase<MapName> hashMapCase)) \
    {                                                                                \
        Const##Test<MapName>(hashMapCase);                                           \
    }

    // clang-format off
    HASH_MAP_TEST(IntMap, , bucket_count_Returns_ExpectedBucketCount, AllStates)
    HASH_MAP_TEST(IntMap, , InitializedMap_Contains_ExpectedElements, AllStates)
    HASH_MAP_TEST(IntMap, , erase_WithKeyNotInMap_ReturnsZero, AllStates)
    HASH_MAP_TEST(IntMap, , erase_WithKeyNotInMap_DoesntChangeStateOfMap, AllStates)
    HASH_MAP_TEST(IntMap, , erase_WithKeyInMap_ReturnsOne, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , erase_WithKeyInMap_RemovesElement, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , erase_WithIteratorInMap_RemovesElement, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , erase_WithIteratorRangeInMap_RemovesElements, AllStates)
    HASH_MAP_TEST(IntMap, , find_WithKeyNotInMap_ReturnsEndIterator, AllStates)
    HASH_MAP_TEST(IntMap, , find_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(IntMap, Const, find_WithKeyNotInMap_ReturnsEndIterator, AllStates)
    HASH_MAP_TEST(IntMap, Const, find_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , insert_WithKeyNotInMap_ReturnsValidIterator, AllStates)
    HASH_MAP_TEST(IntMap, , insert_WithKeyNotInMap_InsertsElement, AllStates)
    HASH_MAP_TEST(IntMap, , insert_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , insert_WithKeyInMap_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , IndexOperator_WithKeyNotInMap_ReturnsDefaultConstructedValue, AllStates)
    HASH_MAP_TEST(IntMap, , IndexOperator_WithKeyNotInMap_InsertsElement, AllStates)
    HASH_MAP_TEST(IntMap, , IndexOperator_WithKeyInMap_ReturnsCorrespondingValue, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , IndexOperator_WithKeyInMap_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , count_WithKeyNotInMap_ReturnsZero, AllStates)
    HASH_MAP_TEST(IntMap, , count_WithKeyInMap_ReturnsOne, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , AssignmentOperator_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , CopyConstructor_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , swap_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , clear_LeavesMapEmpty, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , reserve_WithDoubleSize_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(IntMap, , reserve_WithZero_DoesntChangeStateOfMap, NonEmptyStates)
    // clang-format on

    // ---- Growth thresholds of a fresh map ----------------------------------

    TEST(reserve_With_kFirstGrowItemThreshold_Items_DoesntGrowWhenInsertingItems)
    {
        IntMap map;
        map.reserve(kFirstGrowItemThreshold);
        CHECK_EQUAL(kInitialBucketCount, map.bucket_count());
        InitializeMapWithGeneratedElements(map, kFirstGrowItemThreshold);
        CHECK_EQUAL(kInitialBucketCount, map.bucket_count());
    }

    TEST(CanContain_kFirstGrowItemThreshold_ItemsBeforeGrowing)
    {
        IntMap map;
        InitializeMapWithGeneratedElements(map, kFirstGrowItemThreshold);
        CHECK_EQUAL(kInitialBucketCount, map.bucket_count());
    }

    TEST(GrowsToDoubleSizeAt_kFirstGrowItemThreshold)
    {
        IntMap map;
        InitializeMapWithGeneratedElements(map, kFirstGrowItemThreshold + 1);
        CHECK_EQUAL(kInitialBucketCount * 2, map.bucket_count());
        CheckMapHasConsecutiveNumberedElements(map, 0, kFirstGrowItemThreshold + 1);
    }

    // clang-format off
    HASH_MAP_TEST(StringMap, , bucket_count_Returns_ExpectedBucketCount, AllStates)
    HASH_MAP_TEST(StringMap, , InitializedMap_Contains_ExpectedElements, AllStates)
    HASH_MAP_TEST(StringMap, , erase_WithKeyNotInMap_ReturnsZero, AllStates)
    HASH_MAP_TEST(StringMap, , erase_WithKeyNotInMap_DoesntChangeStateOfMap, AllStates)
    HASH_MAP_TEST(StringMap, , erase_WithKeyInMap_ReturnsOne, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , erase_WithKeyInMap_RemovesElement, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , erase_WithIteratorInMap_RemovesElement, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , erase_WithIteratorRangeInMap_RemovesElements, AllStates)
    HASH_MAP_TEST(StringMap, , find_WithKeyNotInMap_ReturnsEndIterator, AllStates)
    HASH_MAP_TEST(StringMap, , find_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(StringMap, Const, find_WithKeyNotInMap_ReturnsEndIterator, AllStates)
    HASH_MAP_TEST(StringMap, Const, find_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , insert_WithKeyNotInMap_ReturnsValidIterator, AllStates)
    HASH_MAP_TEST(StringMap, , insert_WithKeyNotInMap_InsertsElement, AllStates)
    HASH_MAP_TEST(StringMap, , insert_WithKeyInMap_ReturnsValidIterator, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , insert_WithKeyInMap_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , IndexOperator_WithKeyNotInMap_ReturnsDefaultConstructedValue, AllStates)
    HASH_MAP_TEST(StringMap, , IndexOperator_WithKeyNotInMap_InsertsElement, AllStates)
    HASH_MAP_TEST(StringMap, , IndexOperator_WithKeyInMap_ReturnsCorrespondingValue, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , IndexOperator_WithKeyInMap_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , count_WithKeyNotInMap_ReturnsZero, AllStates)
    HASH_MAP_TEST(StringMap, , count_WithKeyInMap_ReturnsOne, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , AssignmentOperator_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , CopyConstructor_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , swap_BothMapsContainExpectedElements, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , clear_LeavesMapEmpty, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , reserve_WithDoubleSize_DoesntChangeStateOfMap, NonEmptyStates)
    HASH_MAP_TEST(StringMap, , reserve_WithZero_DoesntChangeStateOfMap, NonEmptyStates)
    // clang-format on

#undef HASH_MAP_TEST
}

// Probing, budget, sizing and memory behaviour beyond the map states above.
UNIT_TEST_SUITE(HashMapProbing)
{
    using SuiteHashMapkUnitTestCategory::IntMap;
    using SuiteHashMapkUnitTestCategory::StringMap;
    typedef IntMap::value_type IntElement;

    std::vector<int> KeysInIterationOrder(const IntMap& map)
    {
        std::vector<int> keys;
        for (IntMap::const_iterator it = map.begin(); it != map.end(); ++it)
            keys.push_back(it->first);
        return keys;
    }

    void InsertKeys(IntMap & map, int begin, int end)
    {
        for (int i = begin; i < end; ++i)
            map.insert(IntElement(i, i));
    }

    TEST(Iteration_FollowsBuckets_NotInsertionOrder)
    {
        // Keys 0-3 walk from bucket 0 to buckets 0, 1, 3, 6; keys 4-7 from
        // bucket 1 to 2, 4, 7, 11.
        IntMap map;
        InsertKeys(map, 0, 8);
        const int expected[] = {0, 1, 4, 2, 5, 3, 6, 7};
        CHECK(KeysInIterationOrder(map) == std::vector<int>(expected, expected + 8));
    }

    TEST(insert_OfPresentKey_WithBudgetUsedUp_GrowsButAddsNothing)
    {
        IntMap map;
        InsertKeys(map, 0, 42);
        CHECK_EQUAL(64u, map.bucket_count());
        map[0] = 5; // a present key through operator[] never grows
        CHECK_EQUAL(64u, map.bucket_count());
        CHECK(!map.insert(IntElement(0, 7)).second);
        CHECK_EQUAL(42u, map.size());
        CHECK_EQUAL(128u, map.bucket_count());
        CHECK_EQUAL(5, map[0]);
    }

    TEST(insert_TakesFirstDeletedSlotOfItsWalk_WithoutUsingBudget)
    {
        // 256 shares home bucket 0 with keys 0-3 (256 AND mask 252 is 0).
        IntMap map;
        InsertKeys(map, 0, 4);
        map.erase(1); // bucket 1
        map.insert(IntElement(256, 256));
        const int expected[] = {0, 256, 2, 3};
        CHECK(KeysInIterationOrder(map) == std::vector<int>(expected, expected + 4));

        // The reused slot took no budget: 42 live elements still fit.
        InsertKeys(map, 1000, 1038);
        CHECK_EQUAL(42u, map.size());
        CHECK_EQUAL(64u, map.bucket_count());
        map.insert(IntElement(2000, 0));
        CHECK_EQUAL(128u, map.bucket_count());
    }

    TEST(operatorIndex_TakesFirstDeletedSlotOfItsWalk)
    {
        IntMap map;
        InsertKeys(map, 0, 4);
        map.erase(0);
        map[512] = 1;
        const int expected[] = {512, 1, 2, 3};
        CHECK(KeysInIterationOrder(map) == std::vector<int>(expected, expected + 4));
    }

    TEST(erase_GivesNoBudgetBack_AndNeverShrinks)
    {
        IntMap map;
        InsertKeys(map, 0, 42);
        for (int i = 0; i < 42; ++i)
            map.erase(i);
        CHECK_EQUAL(0u, map.size());
        CHECK_EQUAL(64u, map.bucket_count());
        CHECK(map.begin() == map.end());
        // Every non-empty slot is a deleted marker; a new key doubles the
        // table, which drops the markers.
        map.insert(IntElement(100, 1));
        CHECK_EQUAL(128u, map.bucket_count());
        CHECK_EQUAL(1u, map.size());
        CHECK_EQUAL(1, map[100]);
    }

    TEST(KeysWhoseHashesLookLikeMarkers_AreOrdinaryKeys)
    {
        // With the identity hash, -1 and -2 hash to 0xFFFFFFFF and 0xFFFFFFFE.
        IntMap map;
        map.insert(IntElement(-1, 10));
        map.insert(IntElement(-2, 20));
        map.insert(IntElement(-4, 40)); // same stored hash as -1 and -2
        CHECK_EQUAL(3u, map.size());
        CHECK_EQUAL(10, map.find(-1)->second);
        CHECK_EQUAL(20, map.find(-2)->second);
        CHECK_EQUAL(40, map.find(-4)->second);
        CHECK_EQUAL(0u, map.count(-3));
        CHECK_EQUAL(3u, KeysInIterationOrder(map).size());
        CHECK_EQUAL(1u, map.erase(-1));
        CHECK_EQUAL(0u, map.count(-1));
        CHECK_EQUAL(20, map[-2]);
    }

    TEST(EmptyStringKey_MatchesOnlyTheEmptyString)
    {
        StringMap map;
        map[core::string()] = 1;
        map[core::string("a")] = 2;
        CHECK_EQUAL(2u, map.size());
        CHECK_EQUAL(1, map[core::string("")]);
        CHECK_EQUAL(2, map[core::string("a")]);
        CHECK_EQUAL(0u, map.count(core::string("\0", 1)));
    }

    // Bucket counts chosen for n elements, by reserve on a fresh map and by
    // copying a map of n elements.
    TEST(Sizing_IsSmallestPowerOfTwoAtLeastOneAndAHalfTimesTheCount)
    {
        const struct
        {
            int count;
            size_t buckets;
        } cases[] = {{1, 2},   {2, 4},   {3, 8},   {5, 8},    {6, 16},   {10, 16},  {11, 32},
                     {21, 32}, {22, 64}, {42, 64}, {43, 128}, {85, 128}, {86, 256}, {170, 256}};
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            IntMap reserved;
            reserved.reserve(cases[i].count);
            CHECK_EQUAL(cases[i].buckets, reserved.bucket_count());

            IntMap source;
            InsertKeys(source, 0, cases[i].count);
            IntMap copy(source);
            CHECK_EQUAL(cases[i].buckets, copy.bucket_count());
            CHECK_EQUAL(static_cast<size_t>(cases[i].count), copy.size());
        }
    }

    TEST(reserve_NeverShrinks)
    {
        IntMap map;
        InsertKeys(map, 0, 100);
        map.reserve(4);
        CHECK_EQUAL(256u, map.bucket_count());
        CHECK_EQUAL(100u, map.size());
    }

    TEST(Copy_IsSizedForItsElements_WithNoBudgetLeftWhenFull)
    {
        IntMap one;
        InsertKeys(one, 0, 1);
        IntMap copyOfOne(one);
        CHECK_EQUAL(2u, copyOfOne.bucket_count());
        copyOfOne.insert(IntElement(1, 1)); // the budget of 2 buckets is 1
        CHECK_EQUAL(4u, copyOfOne.bucket_count());

        IntMap fifty;
        InsertKeys(fifty, 0, 100);
        for (int i = 50; i < 100; ++i)
            fifty.erase(i);
        IntMap copyOfFifty;
        copyOfFifty = fifty;
        CHECK_EQUAL(256u, fifty.bucket_count());
        CHECK_EQUAL(128u, copyOfFifty.bucket_count());

        IntMap emptied;
        InsertKeys(emptied, 0, 5);
        emptied.erase(emptied.begin(), emptied.end());
        IntMap copyOfEmpty(emptied);
        CHECK_EQUAL(1u, copyOfEmpty.bucket_count());
    }

    TEST(SelfAssignment_KeepsContents)
    {
        IntMap map;
        InsertKeys(map, 0, 10);
        IntMap& alias = map;
        map = alias;
        CHECK_EQUAL(10u, map.size());
        CHECK_EQUAL(64u, map.bucket_count());
        CHECK_EQUAL(9, map[9]);
    }

    // Counts comparisons of keys, to show that stored hashes are compared first.
    struct CountingEqual
    {
        static int s_Calls;
        bool operator()(int a, int b) const
        {
            ++s_Calls;
            return a == b;
        }
    };
    int CountingEqual::s_Calls = 0;

    TEST(lookup_ComparesKeysOnlyOnEqualStoredHashes)
    {
        core::hash_map<int, int, SuiteHashMapkUnitTestCategory::IntIdentityFunc, CountingEqual> map;
        for (int key = 0; key < 40; key += 4) // distinct stored hashes, one probe walk
            map.insert(std::pair<const int, int>(key, key));
        CountingEqual::s_Calls = 0;
        CHECK_EQUAL(36, map.find(36)->second);
        CHECK_EQUAL(1, CountingEqual::s_Calls);
        CHECK(map.find(37) == map.end()); // same stored hash as 36
        CHECK_EQUAL(2, CountingEqual::s_Calls);
        CHECK(map.find(100) == map.end());
        CHECK_EQUAL(2, CountingEqual::s_Calls);
    }

    // The XXH32 functor is computed inline: every length through the stripe
    // loop, the word tail and the byte tail.
    TEST(Xxh32StringHash_IsXXH32OfTheCharacters_AtEveryTailLength)
    {
        char text[80];
        for (size_t i = 0; i < sizeof(text); ++i)
            text[i] = static_cast<char>(0x80 + i * 37);
        for (size_t n = 0; n <= sizeof(text); ++n)
            CHECK_EQUAL(XXH32(text, n, 0x8F37154Bu), core::xxh32_string_hash()(core::string(text, n)));
    }

    // The map's string hash reads every byte at every length (the word
    // reads overlap and the long form has a loop and a tail): one bit
    // changed anywhere changes the hash, and a longer string is not the
    // shorter one padded.
    TEST(StringHash_SeesEveryByte_AtEveryLength)
    {
        char text[70];
        for (size_t i = 0; i < sizeof(text); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const core::hash<core::string> hash;
        for (size_t n = 0; n < sizeof(text); ++n)
        {
            const uint32_t h = hash(core::string(text, n));
            CHECK(h != hash(core::string(text, n + 1)));
            for (size_t at = 0; at < n; ++at)
            {
                char changed[sizeof(text)];
                memcpy(changed, text, n);
                changed[at] = static_cast<char>(changed[at] ^ 1);
                CHECK(h != hash(core::string(changed, n)));
            }
        }
    }

    // Keys that differ only in their high bits (IDs in steps of 2^20, flags)
    // must not share home buckets: the bits that choose one depend on all.
    TEST(IntHash_KeysDifferingOnlyInHighBits_SpreadOverHomeBuckets)
    {
        for (int shift = 16; shift <= 24; shift += 8)
        {
            std::vector<bool> taken(256, false);
            int distinct = 0;
            for (int i = 0; i < 256; ++i)
            {
                const uint32_t home =
                    (core::hash<int>()(static_cast<int>(static_cast<uint32_t>(i) << shift)) >> 2) & 255;
                distinct += taken[home] ? 0 : 1;
                taken[home] = true;
            }
            CHECK(distinct >= 128);
        }
    }

    TEST(SixtyFourBitKeys_DifferingOnlyInTheirHighHalf_AreDistinct)
    {
        core::hash_map<unsigned long long, int> map;
        const unsigned long long keys[] = {0, 1, 1ull << 32, (1ull << 32) | 1, ~0ull};
        for (int i = 0; i < 5; ++i)
            map[keys[i]] = i;
        CHECK_EQUAL(5u, map.size());
        for (int i = 0; i < 5; ++i)
            CHECK_EQUAL(i, map[keys[i]]);
    }

    TEST(LongStringKeys_SurviveGrowthAndAreFreedWithTheMap)
    {
        const size_t stringsBefore = GetMemoryManager().GetAllocatedMemory(kMemString);
        {
            StringMap map;
            for (int i = 0; i < 300; ++i)
            {
                char text[64];
                snprintf(text, sizeof(text), "a key long enough for a heap block %d", i);
                map[core::string(text)] = i;
            }
            CHECK_EQUAL(512u, map.bucket_count());
            for (int i = 0; i < 300; i += 2)
            {
                char text[64];
                snprintf(text, sizeof(text), "a key long enough for a heap block %d", i);
                CHECK_EQUAL(i, map[core::string(text)]);
                CHECK_EQUAL(1u, map.erase(core::string(text)));
            }
            CHECK_EQUAL(150u, map.size());
            StringMap copy(map);
            CHECK_EQUAL(256u, copy.bucket_count());
            CHECK_EQUAL(299, copy[core::string("a key long enough for a heap block 299")]);
        }
        CHECK_EQUAL(stringsBefore, GetMemoryManager().GetAllocatedMemory(kMemString));
    }

    TEST(BucketArrays_LiveUnderTheMapsLabel_AndOnlyWhileItHasAllocation)
    {
        MemoryManager& memory = GetMemoryManager();
        const size_t hashMapBefore = memory.GetAllocatedMemory(kMemHashMap);
        const size_t aiBefore = memory.GetAllocatedMemory(kMemAI);
        {
            IntMap fresh;
            IntMap otherLabel(kMemAI);
            CHECK_EQUAL(hashMapBefore, memory.GetAllocatedMemory(kMemHashMap));
            CHECK(fresh.begin() == fresh.end());
            CHECK(fresh.find(3) == fresh.end());

            otherLabel[1] = 1;
            CHECK(memory.GetAllocatedMemory(kMemAI) >= aiBefore + 64 * sizeof(IntMap::node));
            CHECK_EQUAL(hashMapBefore, memory.GetAllocatedMemory(kMemHashMap));

            // A copy takes the hash map label, not the source's.
            IntMap copy(otherLabel);
            CHECK_EQUAL(kMemHashMapId, copy.get_memory_label().identifier);
            CHECK(memory.GetAllocatedMemory(kMemHashMap) >= hashMapBefore + 2 * sizeof(IntMap::node));
            copy.clear();
            CHECK_EQUAL(hashMapBefore, memory.GetAllocatedMemory(kMemHashMap));
            CHECK_EQUAL(1u, copy.bucket_count());

            // Erasing the last element keeps the array.
            otherLabel.erase(1);
            CHECK_EQUAL(64u, otherLabel.bucket_count());
            CHECK(memory.GetAllocatedMemory(kMemAI) >= aiBefore + 64 * sizeof(IntMap::node));
        }
        CHECK_EQUAL(hashMapBefore, memory.GetAllocatedMemory(kMemHashMap));
        CHECK_EQUAL(aiBefore, memory.GetAllocatedMemory(kMemAI));
    }

    TEST(swap_ExchangesArraysAndBudgets_LabelsStayWithTheirMaps)
    {
        // Same identifier, different roots: the case swap serves.
        const MemLabelId otherRoot = {{7, 3}, kMemHashMapId};
        IntMap a(otherRoot);
        IntMap b;
        InsertKeys(a, 0, 100);
        InsertKeys(b, 500, 503);
        a.swap(b);
        CHECK(a.get_memory_label() == otherRoot);
        CHECK(b.get_memory_label() == kMemHashMap);
        CHECK_EQUAL(3u, a.size());
        CHECK_EQUAL(64u, a.bucket_count());
        CHECK_EQUAL(100u, b.size());
        CHECK_EQUAL(256u, b.bucket_count());
        CHECK_EQUAL(502, a[502]);
        CHECK_EQUAL(99, b[99]);
        // a took b's budget of 39 along with its array.
        InsertKeys(a, 1000, 1039);
        CHECK_EQUAL(64u, a.bucket_count());
        a.insert(IntElement(2000, 0));
        CHECK_EQUAL(128u, a.bucket_count());
    }

    // The placement rules run by hand on a plain array of stored hashes:
    // triangular walks, the first deleted slot reused, the two-thirds budget,
    // doubling that re-places live slots in array order and drops deleted
    // ones.
    struct PlacementModel
    {
        std::vector<uint32_t> hashes = std::vector<uint32_t>(1, core::hash_map_detail::kEmptyHash);
        std::vector<int> keys = std::vector<int>(1, 0);
        size_t budget = 0;

        size_t Walk(uint32_t stored, int key, bool& found) const
        {
            const size_t mask = hashes.size() - 1;
            size_t index = (stored / 4) & mask, reusable = SIZE_MAX;
            for (size_t step = 1;; ++step)
            {
                found = hashes[index] == stored && keys[index] == key;
                if (found || hashes[index] == core::hash_map_detail::kEmptyHash)
                    return found || reusable == SIZE_MAX ? index : reusable;
                if (hashes[index] == core::hash_map_detail::kDeletedHash && reusable == SIZE_MAX)
                    reusable = index;
                index = (index + step) & mask;
            }
        }
        void Grow()
        {
            const size_t buckets = hashes.size() == 1 ? 64 : hashes.size() * 2;
            std::vector<uint32_t> oldHashes(buckets, core::hash_map_detail::kEmptyHash);
            std::vector<int> oldKeys(buckets);
            oldHashes.swap(hashes);
            oldKeys.swap(keys);
            size_t live = 0;
            for (size_t i = 0; i < oldHashes.size(); ++i)
            {
                if (!core::hash_map_detail::IsLive(oldHashes[i]))
                    continue;
                bool found;
                const size_t slot = Walk(oldHashes[i], oldKeys[i], found);
                hashes[slot] = oldHashes[i];
                keys[slot] = oldKeys[i];
                ++live;
            }
            budget = buckets * 2 / 3 - live;
        }
        void Insert(int key)
        {
            if (budget == 0)
                Grow();
            const uint32_t stored = core::hash<int>()(key) & core::hash_map_detail::kStoredHashMask;
            bool found;
            const size_t slot = Walk(stored, key, found);
            if (found)
                return;
            if (hashes[slot] == core::hash_map_detail::kEmptyHash)
                --budget;
            hashes[slot] = stored;
            keys[slot] = key;
        }
        void Erase(int key)
        {
            bool found;
            const size_t slot = Walk(core::hash<int>()(key) & core::hash_map_detail::kStoredHashMask, key, found);
            if (found)
                hashes[slot] = core::hash_map_detail::kDeletedHash;
        }
    };

    // Large tables grow along another path (their new homes are fetched
    // ahead); the nodes must still land where the rules put them.
    TEST(Growth_OfLargeTables_PlacesEveryNodeWhereTheRulesPutIt)
    {
        core::hash_map<int, int> map;
        PlacementModel model;
        for (int i = 0; i < 100000; ++i)
        {
            const int key = static_cast<int>(static_cast<uint32_t>(i) * 2654435761u);
            map.insert(std::make_pair(key, i));
            model.Insert(key);
            if (i % 5 == 4) // deleted markers for the growths to drop
            {
                const int erased = static_cast<int>(static_cast<uint32_t>(i - 2) * 2654435761u);
                map.erase(erased);
                model.Erase(erased);
            }
        }
        CHECK_EQUAL(model.hashes.size(), map.bucket_count());
        std::vector<int> expected, actual;
        for (size_t i = 0; i < model.hashes.size(); ++i)
            if (core::hash_map_detail::IsLive(model.hashes[i]))
                expected.push_back(model.keys[i]);
        for (const auto& element : map)
            actual.push_back(element.first);
        CHECK_EQUAL(expected.size(), actual.size());
        CHECK(expected == actual);
    }
}
