#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/SortedHashArray.h"

namespace
{
Hash128 H(uint64_t n)
{
    return Hash128(static_cast<uint64_t>(0), n);
}

// A record that begins with its hash and counts its live copies, so that
// every element is shown to be destroyed exactly once.
struct Counted
{
    Hash128 hash;
    static int live;
    explicit Counted(uint64_t n) : hash(H(n)) { ++live; }
    Counted(const Counted& o) : hash(o.hash) { ++live; }
    Counted& operator=(const Counted& o)
    {
        hash = o.hash;
        return *this;
    }
    ~Counted() { --live; }
};
int Counted::live = 0;

class SixAppends
{
public:
    SixAppends() : array(kMemDefault)
    {
        const uint64_t values[] = {0, 1, 2, 2, 3, 4};
        for (uint64_t v : values)
            array.push_back(H(v));
    }
    SortedHashArray<Hash128> array;
};
} // namespace

UNIT_TEST_SUITE(SortedHashArray)
{
    TEST_FIXTURE(SixAppends, Duplicates_CountUntilSortedThenDrop)
    {
        CHECK_EQUAL(6u, array.size());
        for (uint64_t v = 0; v < 5; ++v)
            CHECK(array.exists(H(v)));
        CHECK_EQUAL(5u, array.size());
        CHECK(!array.exists(H(5)));
        CHECK(array.find(H(9)) == array.end());
    }

    PARAMETRIC_TEST_SOURCE(Remove_LeavesTheRest, (core::string))
    {
        testCase.WithValues(core::string("single"));
        testCase.WithValues(core::string("batch"));
        testCase.WithValues(core::string("unsorted batch"));
        testCase.WithValues(core::string("batch with absent and repeated hashes"));
    }
    PARAMETRIC_TEST_FIXTURE(SixAppends, Remove_LeavesTheRest, (core::string how))
    {
        if (how == "single")
        {
            array.remove(H(0));
            array.remove(H(1));
            array.remove(H(4));
        }
        else if (how == "batch")
        {
            const Hash128 hashes[] = {H(0), H(1), H(4)};
            array.remove(hashes, 3);
        }
        else if (how == "unsorted batch")
        {
            const Hash128 hashes[] = {H(1), H(4), H(0)};
            array.remove(hashes, 3);
        }
        else
        {
            const Hash128 hashes[] = {H(4), H(7), H(0), H(1), H(4)};
            array.remove(hashes, 5);
        }
        CHECK_EQUAL(2u, array.size());
        CHECK(array.exists(H(2)));
        CHECK(array.exists(H(3)));
        CHECK(!array.exists(H(0)) && !array.exists(H(1)) && !array.exists(H(4)));
    }

    TEST(BatchRemove_LargerThanTheStackList)
    {
        SortedHashArray<Hash128> array(kMemDefault);
        std::vector<Hash128> hashes;
        for (uint64_t v = 0; v < 1200; ++v)
        {
            array.push_back(H(v));
            if (v % 2 == 0)
                hashes.push_back(H(v));
        }
        array.remove(hashes.data(), static_cast<unsigned>(hashes.size()));
        CHECK_EQUAL(600u, array.size());
        for (uint64_t v = 0; v < 1200; ++v)
            CHECK_EQUAL(v % 2 == 1, array.exists(H(v)));
    }

    TEST(Iteration_IsAscendingWithoutDuplicates)
    {
        SortedHashArray<Hash128> array(kMemDefault);
        const uint64_t values[] = {9, 3, 0x8000000000000000ull, 3, 1};
        for (uint64_t v : values)
            array.push_back(H(v));
        array.push_back(Hash128(1ull, 0ull));
        std::vector<Hash128> seen(array.begin(), array.end());
        CHECK_EQUAL(5u, seen.size());
        for (size_t i = 1; i < seen.size(); ++i)
            CHECK(seen[i - 1] < seen[i]);
        CHECK(seen.back() == Hash128(1ull, 0ull));
    }

    TEST(ContentHash_IsOrderAndDuplicateFree)
    {
        SortedHashArray<Hash128> empty(kMemDefault), otherEmpty(kMemDefault);
        CHECK(!empty.GetHash().IsValid());
        CHECK(empty == otherEmpty);
        CHECK(empty.find(H(1)) == empty.end());

        SortedHashArray<Hash128> a(kMemDefault), b(kMemDefault);
        a.push_back(H(1));
        a.push_back(H(2));
        b.push_back(H(2));
        b.push_back(H(1));
        b.push_back(H(2));
        CHECK(a == b);

        // The fold: one 128-bit hash per element, each seeded by the last.
        const Hash128 one = H(1);
        Hash128 expected = ComputeHash128(&one, 16, Hash128());
        const Hash128 two = H(2);
        expected = ComputeHash128(&two, 16, expected);
        CHECK(expected == a.GetHash());

        b.remove(H(2));
        CHECK(!(a == b));
        b.push_back(H(2));
        CHECK(a == b);
    }

    TEST(RecordArray_ComparesWithHashArray)
    {
        SortedHashArray<Counted> records(kMemDefault);
        SortedHashArray<Hash128> hashes(kMemDefault);
        records.push_back(Counted(4));
        records.push_back(Counted(8));
        hashes.push_back(H(8));
        hashes.push_back(H(4));
        CHECK(records == hashes);
    }

    TEST(Elements_AreDestroyedExactlyOnce)
    {
        Counted::live = 0;
        {
            SortedHashArray<Counted> array(kMemDefault);
            array.push_back(Counted(1));
            array.remove(H(1));
            CHECK_EQUAL(0, Counted::live);

            std::vector<Counted> source;
            for (uint64_t v : {5, 3, 3, 7, 5})
                source.push_back(Counted(v));
            array.push_back(Counted(100));
            array.assign(source);
            CHECK_EQUAL(10, Counted::live);
            CHECK(!array.exists(H(100)));
            CHECK_EQUAL(3u, array.size());
            CHECK_EQUAL(8, Counted::live);
            const Hash128 batch[] = {H(3), H(7)};
            array.remove(batch, 2);
            CHECK_EQUAL(6, Counted::live);
            source.clear();
            CHECK_EQUAL(1, Counted::live);
            array.push_back(Counted(9));
            array.clear();
            CHECK_EQUAL(0, array.size());
            CHECK_EQUAL(0, Counted::live);
            array.push_back(Counted(2));
        }
        CHECK_EQUAL(0, Counted::live);
    }
}
