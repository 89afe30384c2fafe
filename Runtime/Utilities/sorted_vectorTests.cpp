#include "Runtime/Utilities/sorted_vector.h"

#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Utility.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

namespace
{
const char* const kStringKeys[] = {"01 First",  "02 Second", "03 Third",  "04 Fourth", "05 Fifth",  "06 Sixth",
                                   "07 Seventh", "08 Eighth", "09 Ninth", "10 Tenth",  "11 Eleventh", "12 Twelfth"};

// Key i of each key type and how many keys a full map holds.
struct IntKeys
{
    typedef int Key;
    static const int kFull = 100;
    static Key Make(int i) { return i; }
    static Key Missing(int heldCount) { return heldCount; } // none is held beyond the last
};

struct StringKeys
{
    typedef core::string Key;
    static const int kFull = 10;
    static Key Make(int i) { return core::string(kStringKeys[i]); }
    static Key Missing(int) { return core::string("someKeyNotInMap"); }
};

enum State
{
    kFresh,
    kInsertedThenErased,
    kOne,
    kAscending,
    kDescending,
    kAscendingFirstHalfErased,
    kDescendingFirstHalfErased,
    kAscendingSecondHalfErased,
    kDescendingSecondHalfErased
};

template<class Keys>
struct MapInState
{
    typedef typename Keys::Key Key;
    vector_map<Key, int> map;
    int firstHeld = 0;
    int heldCount = 0;

    explicit MapInState(State state)
    {
        const int n = Keys::kFull;
        switch (state)
        {
            case kFresh: break;
            case kInsertedThenErased:
                map.insert(std::make_pair(Keys::Make(0), 1000000));
                map.erase(Keys::Make(0));
                break;
            case kOne: Insert(0, 1, false); break;
            case kAscending: Insert(0, n, false); break;
            case kDescending: Insert(0, n, true); break;
            case kAscendingFirstHalfErased: Insert(0, n, false); Erase(0, n / 2); break;
            case kDescendingFirstHalfErased: Insert(0, n, true); Erase(0, n / 2); break;
            case kAscendingSecondHalfErased: Insert(0, n, false); Erase(n / 2, n); break;
            case kDescendingSecondHalfErased: Insert(0, n, true); Erase(n / 2, n); break;
        }
    }

    void Insert(int from, int to, bool descending)
    {
        for (int k = 0; k < to - from; ++k)
        {
            const int i = descending ? to - 1 - k : from + k;
            map.insert(std::make_pair(Keys::Make(i), i + 1000000));
        }
        firstHeld = from;
        heldCount = to - from;
    }

    void Erase(int from, int to)
    {
        for (int i = from; i < to; ++i)
            map.erase(Keys::Make(i));
        if (from == firstHeld)
            firstHeld = to;
        heldCount -= to - from;
    }

    // The map holds exactly keys first .. first + count - 1 with their
    // values, in order, mutable and const.
    bool Holds(int first, int count) const
    {
        if (map.size() != static_cast<size_t>(count) || map.empty() != (count == 0))
            return false;
        int i = first;
        for (typename vector_map<Key, int>::const_iterator it = map.begin(); it != map.end(); ++it, ++i)
            if (!(it->first == Keys::Make(i)) || it->second != i + 1000000)
                return false;
        i = first;
        vector_map<Key, int>& mutableMap = const_cast<vector_map<Key, int>&>(map);
        for (typename vector_map<Key, int>::iterator it = mutableMap.begin(); it != mutableMap.end(); ++it, ++i)
            if (!(it->first == Keys::Make(i)))
                return false;
        return i == first + count;
    }
};

template<class Keys>
void CheckMapInState(State state)
{
    typedef MapInState<Keys> M;
    M m(state);
    const int first = m.firstHeld, count = m.heldCount;
    CHECK(m.Holds(first, count));

    for (int i = first; i < first + count; ++i)
    {
        CHECK(m.map.find(Keys::Make(i)) != m.map.end() && m.map.find(Keys::Make(i))->second == i + 1000000);
        CHECK_EQUAL(i + 1000000, m.map[Keys::Make(i)]);
    }
    CHECK(m.Holds(first, count));

    // A key that is not held.
    const typename Keys::Key missing = Keys::Missing(first + count);
    CHECK_EQUAL(0u, m.map.erase(missing));
    CHECK(m.map.find(missing) == m.map.end());
    CHECK_EQUAL(0u, m.map.count(missing));
    CHECK(m.Holds(first, count));

    // The next key, by insert and by operator[].
    const int next = count == 0 ? 0 : first + count;
    const int firstAfter = count == 0 ? 0 : first;
    {
        M copy(state);
        const auto result = copy.map.insert(std::make_pair(Keys::Make(next), next + 1000000));
        CHECK(result.second);
        CHECK(result.first->first == Keys::Make(next) && result.first->second == next + 1000000);
        CHECK(copy.Holds(firstAfter, count + 1));
    }
    {
        M copy(state);
        int& value = copy.map[Keys::Make(next)];
        CHECK_EQUAL(0, value);
        value = next + 1000000;
        CHECK(copy.Holds(firstAfter, count + 1));
    }
    {
        M copy(state);
        copy.map.erase(copy.map.begin() + copy.map.size() / 2, copy.map.end());
        CHECK(copy.Holds(first, count / 2));
    }
    if (count == 0)
        return;

    const typename Keys::Key firstKey = Keys::Make(first);
    {
        M copy(state);
        CHECK_EQUAL(1u, copy.map.erase(firstKey));
        CHECK(copy.Holds(first + 1, count - 1));
        M other(state);
        other.map.erase(other.map.find(firstKey));
        CHECK(other.Holds(first + 1, count - 1));
    }
    CHECK_EQUAL(1u, m.map.count(firstKey));
    {
        const auto result = m.map.insert(std::make_pair(firstKey, 5));
        CHECK(!result.second);
        CHECK_EQUAL(first + 1000000, result.first->second);
        CHECK(m.Holds(first, count));
    }
    {
        vector_map<typename Keys::Key, int> constructed(m.map);
        vector_map<typename Keys::Key, int> assigned;
        assigned = m.map;
        M view(kFresh);
        view.map = constructed;
        CHECK(view.Holds(first, count));
        view.map = assigned;
        CHECK(view.Holds(first, count));
        CHECK(m.Holds(first, count));
    }
    {
        M copy(state);
        M other(kFresh);
        copy.map.swap(other.map);
        CHECK(copy.map.empty());
        CHECK(other.Holds(first, count));
        other.map.clear();
        CHECK(other.map.empty());
        CHECK(other.map.capacity() != 0);
    }
    m.map.reserve(2 * m.map.size());
    CHECK(m.Holds(first, count));
    m.map.reserve(0);
    CHECK(m.Holds(first, count));
}

struct TwoInts
{
    int key;
    int value;
    bool operator<(const TwoInts& other) const { return key < other.key; }
};

const TwoInts kUnsortedRecords[] = {{10, 0}, {11, 1}, {3, 2}, {3, 3}, {4, 4}, {10, 5}};

template<class Container>
bool HoldsFirstOfEachKey(const Container& c)
{
    const TwoInts expected[] = {{3, 2}, {4, 4}, {10, 0}, {11, 1}};
    if (c.size() != 4)
        return false;
    size_t i = 0;
    for (const TwoInts& r : c)
    {
        if (r.key != expected[i].key || r.value != expected[i].value)
            return false;
        ++i;
    }
    return true;
}

// Stands in for a serializer: hands back a stored array when reading and
// keeps the array when writing.
template<class T>
struct FakeArrayTransfer
{
    bool reading;
    std::vector<T> stored;
    bool IsReading() const { return reading; }
    template<class Vector>
    void TransferSTLStyleArray(Vector& data, const char*)
    {
        if (reading)
            data.assign(stored.begin(), stored.end());
        else
            stored.assign(data.begin(), data.end());
    }
};
} // namespace

UNIT_TEST_SUITE(SortedVector)
{
    PARAMETRIC_TEST_SOURCE(MapInEveryState_BehavesAsAnOrderedMap, (bool, State))
    {
        for (bool stringKeys : {false, true})
            for (State state : {kFresh, kInsertedThenErased, kOne, kAscending, kDescending, kAscendingFirstHalfErased,
                                kDescendingFirstHalfErased, kAscendingSecondHalfErased, kDescendingSecondHalfErased})
                testCase.WithValues(stringKeys, state);
    }

    PARAMETRIC_TEST(MapInEveryState_BehavesAsAnOrderedMap, (bool stringKeys, State state))
    {
        if (stringKeys)
            CheckMapInState<StringKeys>(state);
        else
            CheckMapInState<IntKeys>(state);
    }

    TEST(Subscript_DoesNotMoveFromItsKey)
    {
        vector_map<std::string, int> map;
        std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        map[key] = 1;
        CHECK_EQUAL("ABCDEFGHIJKLMNOPQRSTUVWXYZ", key);
    }

    TEST(PushBackUnsorted_OfItsOwnElement_CopiesItFirst)
    {
        vector_map<core::string, core::string> map;
        map.push_back_unsorted("a key long enough for the heap", "a value long enough for the heap");
        for (int i = 0; i < 6; ++i) // every append reallocates at some point
            map.push_back_unsorted(map.begin()->first, map.begin()->second);
        for (const auto& pair : map)
        {
            CHECK_EQUAL("a key long enough for the heap", pair.first);
            CHECK_EQUAL("a value long enough for the heap", pair.second);
        }
        map.sort_clear_duplicates();
        CHECK_EQUAL(1u, map.size());
    }

    TEST(Insert_OfItsOwnElement_CopiesItFirst)
    {
        vector_set<core::string> set;
        set.insert("b key long enough for the heap");
        set.insert("c key long enough for the heap");
        // Equivalent, so nothing changes; the reference stays valid.
        CHECK(!set.insert(*set.begin()).second);
        CHECK_EQUAL(2u, set.size());
    }

    TEST(SortClearDuplicates_KeepsTheFirstAppendedOfEachKey)
    {
        sorted_vector<TwoInts> vector;
        vector.get_vector().assign(std::begin(kUnsortedRecords), std::end(kUnsortedRecords));
        vector.sort_clear_duplicates();
        CHECK(HoldsFirstOfEachKey(vector));
        sorted_vector<TwoInts> empty;
        empty.sort_clear_duplicates();
        CHECK(empty.empty());

        vector_set<TwoInts> set;
        set.assign_clear_duplicates(std::begin(kUnsortedRecords), std::end(kUnsortedRecords));
        CHECK(HoldsFirstOfEachKey(set));

        vector_map<int, int> map;
        for (const TwoInts& r : kUnsortedRecords)
            map.push_back_unsorted(r.key, r.value);
        map.sort_clear_duplicates();
        CHECK_EQUAL(4u, map.size());
        CHECK_EQUAL(2, map[3]);
        CHECK_EQUAL(0, map[10]);
    }

    TEST(SetAssign_SortsAndKeepsEquivalents)
    {
        vector_set<TwoInts> set;
        set.assign(std::begin(kUnsortedRecords), std::end(kUnsortedRecords));
        CHECK_EQUAL(6u, set.size());
        CHECK_EQUAL(3, set.begin()->key);
        set.assign(kUnsortedRecords, kUnsortedRecords);
        CHECK(set.empty());
    }

    TEST(Set_PresentAndMissingElements)
    {
        vector_set<int> set;
        for (int i : {5, 1, 3})
            CHECK(set.insert(i).second);
        const auto again = set.insert(3);
        CHECK(!again.second);
        CHECK_EQUAL(3, *again.first);
        CHECK_EQUAL(3u, set.size());
        CHECK_EQUAL(0u, set.erase(4));
        CHECK(set.find(4) == set.end());
        CHECK_EQUAL(1u, set.erase(1));
        CHECK_EQUAL(3, *set.begin());
        CHECK_EQUAL(5, *set.lower_bound(4));
    }

    TEST(Transfer_ReadBackOutOfOrder_IsSortedWithAWarning)
    {
        vector_map<int, int> written;
        written[2] = 20;
        written[1] = 10;
        FakeArrayTransfer<std::pair<int, int>> transfer = {false, {}};
        written.Transfer(transfer);
        CHECK_EQUAL(1, transfer.stored[0].first);

        // In order: read back as it stands, no warning.
        transfer.reading = true;
        vector_map<int, int> read;
        read.Transfer(transfer);
        CHECK_EQUAL(2u, read.size());
        CHECK_EQUAL(20, read[2]);

        transfer.stored = {{3, 30}, {1, 10}, {3, 31}, {2, 20}};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "vector_map was read back out of order");
        read.Transfer(transfer);
        CHECK_EQUAL(3u, read.size());
        CHECK_EQUAL(30, read[3]);
        CHECK_EQUAL(1, read.begin()->first);

        FakeArrayTransfer<int> setTransfer = {true, {4, 2, 2, 9}};
        vector_set<int> set;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "vector_set was read back out of order");
        set.Transfer(setTransfer);
        CHECK_EQUAL(3u, set.size());
        CHECK_EQUAL(1u, set.count(2));
    }

    TEST(RemoveDuplicates_Table)
    {
        struct Case
        {
            std::vector<int> input;
            std::vector<int> kept;
        };
        const Case cases[] = {
            {{0, 0, 1, 5, 5, 5, 6}, {0, 1, 5, 6}}, {{1, 2, 3}, {1, 2, 3}}, {{1, 1, 2, 3}, {1, 2, 3}}, {{}, {}}};
        for (const Case& c : cases)
        {
            std::vector<int> values = c.input;
            int* end = remove_duplicates(values.data(), values.data() + values.size());
            CHECK(std::vector<int>(values.data(), end) == c.kept);
        }
        int* null = nullptr;
        CHECK(remove_duplicates(null, null) == nullptr);
    }

    TEST(CompareMemory_LooksAtBytesOnly)
    {
        const uint8_t a5[] = {0, 0, 0, 0, 1}, b5[] = {0, 0, 0, 0, 0};
        CHECK(!CompareMemoryCount(a5, b5, 5));
        CHECK(CompareMemoryCount(a5, b5, 4));
        const uint8_t a6[] = {0, 0, 0, 0, 0, 1}, b6[6] = {};
        CHECK(!CompareMemoryCount(a6, b6, 6));
        const uint32_t a32[] = {1, 2}, b32[] = {1, 3};
        CHECK(CompareMemoryCount(a32, b32, 1));
        CHECK(!CompareMemoryCount(a32, b32, 2));

        struct alignas(16) Float4
        {
            float v[4];
        };
        const Float4 x = {{1, 2, 3, 4}}, y = {{1, 2, 0, 0}};
        CHECK(CompareMemorySized(x, y, 1 * sizeof(float)));
        CHECK(CompareMemorySized(x, y, 2 * sizeof(float)));
        CHECK(!CompareMemorySized(x, y, 3 * sizeof(float)));
        CHECK(!CompareMemory(x, y));
        const float zero = 0.0f, negativeZero = -0.0f;
        CHECK(!CompareMemory(zero, negativeZero));
    }

    TEST(GreatestCommonDenominatorAndLeastCommonMultiple_Table)
    {
        struct Case
        {
            unsigned a, b, gcd, lcm;
        };
        const Case cases[] = {{7, 15, 1, 105}, {12, 18, 6, 36}, {18, 12, 6, 36}, {5, 5, 5, 5},
                              {0, 9, 9, 0},    {9, 0, 9, 0},    {0, 0, 0, 0}};
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.gcd, GreatestCommonDenominator(c.a, c.b));
            CHECK_EQUAL(c.lcm, LeastCommonMultiple(c.a, c.b));
        }
    }
}
