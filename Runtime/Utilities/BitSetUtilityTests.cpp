#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/BitSetUtility.h"
#include "Runtime/Utilities/BitUtility.h"

using namespace BitSetUtility;

namespace
{
const uint32_t kBits = 1029;

// Two sets of 1,029 bits: the source holds every third bit, the
// destination starts clear.
class BitSetFixture
{
public:
    BitSetFixture()
    {
        source = CreateBitSet(kBits, kMemDefault);
        destination = CreateBitSet(kBits, kMemDefault);
        for (uint32_t i = 0; i < kBits; ++i)
            SetBit(source, i, i % 3 == 0);
    }
    ~BitSetFixture()
    {
        DestroyBitSet(source, kMemDefault);
        DestroyBitSet(destination, kMemDefault);
    }

    uint32_t* source;
    uint32_t* destination;
};

int CountBits(const uint32_t* blocks, uint32_t count)
{
    int n = 0;
    for (uint32_t i = 0; i < count; ++i)
        n += TestBit(blocks, i);
    return n;
}
} // namespace

UNIT_TEST_SUITE(BitSetUtility)
{
    PARAMETRIC_TEST_SOURCE(GetNumberOfBlocks_RoundsUp, (int, int))
    {
        testCase.WithValues(0, 0);
        testCase.WithValues(1, 1);
        testCase.WithValues(32, 1);
        testCase.WithValues(33, 2);
        testCase.WithValues(1029, 33);
    }
    PARAMETRIC_TEST(GetNumberOfBlocks_RoundsUp, (int bits, int blocks))
    {
        CHECK_EQUAL(static_cast<uint32_t>(blocks), GetNumberOfBlocks(static_cast<uint32_t>(bits)));
    }

    TEST_FIXTURE(BitSetFixture, Create_IsClearAndAligned_PatternReadsBack)
    {
        CHECK_EQUAL(0, CountBits(destination, kBits));
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(destination) % 16);
        for (uint32_t i = 0; i < kBits; ++i)
            CHECK_EQUAL(i % 3 == 0, TestBit(source, i));
        uint32_t* none = CreateBitSet(0, kMemDefault);
        DestroyBitSet(none, kMemDefault);
        CHECK_NULL(none);
    }

    PARAMETRIC_TEST_SOURCE(CopyBits_CopiesOnlyTheRange, (int, int, int))
    {
        testCase.WithValues(53, 907, 117); // same position in a block: whole blocks in the middle
        testCase.WithValues(53, 907, 118); // different positions: bit by bit
        testCase.WithValues(64, 640, 32);  // both on block boundaries
        testCase.WithValues(5, 63, 37);    // below the block-copy length
        testCase.WithValues(0, 0, 10);
    }
    PARAMETRIC_TEST_FIXTURE(BitSetFixture, CopyBits_CopiesOnlyTheRange, (int from, int count, int to))
    {
        CopyBits(source, from, count, destination, to);
        for (uint32_t i = 0; i < kBits; ++i)
        {
            const bool inside = i >= static_cast<uint32_t>(to) && i < static_cast<uint32_t>(to + count);
            const bool expected = inside && ((i - to + from) % 3 == 0);
            CHECK_EQUAL(expected, TestBit(destination, i));
        }
    }

    TEST_FIXTURE(BitSetFixture, CopyBits_LeavesSetBitsAroundTheRange)
    {
        SetBits(destination, 0, kBits, true);
        CopyBits(source, 37, 200, destination, 101);
        for (uint32_t i = 0; i < kBits; ++i)
            CHECK_EQUAL(i < 101 || i >= 301 || ((i - 101 + 37) % 3 == 0), TestBit(destination, i));
    }

    PARAMETRIC_TEST_SOURCE(MoveBits_OverlappingRangesMoveAsAWhole, (int, int, int))
    {
        testCase.WithValues(0, 10, 5);
        testCase.WithValues(5, 10, 0);
        testCase.WithValues(3, 500, 70);
        testCase.WithValues(70, 500, 3);
    }
    PARAMETRIC_TEST_FIXTURE(BitSetFixture, MoveBits_OverlappingRangesMoveAsAWhole, (int from, int count, int to))
    {
        CopyBitSet(source, kBits, destination);
        MoveBits(destination, from, count, to);
        for (uint32_t i = 0; i < kBits; ++i)
        {
            const bool inside = i >= static_cast<uint32_t>(to) && i < static_cast<uint32_t>(to + count);
            const uint32_t original = inside ? i - to + from : i;
            CHECK_EQUAL(original % 3 == 0, TestBit(destination, i));
        }
    }

    TEST_FIXTURE(BitSetFixture, SetBits_SetsAndClearsRunsOnly)
    {
        SetBits(destination, 10, 0, true);
        CHECK_EQUAL(0, CountBits(destination, kBits));
        SetBits(destination, 30, 100, true);
        CHECK_EQUAL(100, CountBits(destination, kBits));
        CHECK(!TestBit(destination, 29) && TestBit(destination, 30) && TestBit(destination, 129) &&
              !TestBit(destination, 130));
        SetBits(destination, 31, 98, false);
        CHECK_EQUAL(2, CountBits(destination, kBits));
    }

    TEST_FIXTURE(BitSetFixture, WholeBlockOperations_IncludeSpareBits)
    {
        CopyBitSet(source, kBits, destination);
        CHECK_ARRAY_EQUAL(source, destination, 33);
        destination[32] = 0xFFFFFFFFu;
        AndNotBitSet(source, kBits, destination);
        // Every third bit cleared, the others kept, spare bits included.
        for (uint32_t i = 0; i < 33 * 32; ++i)
            CHECK_EQUAL(i >= 1024 && !(i < kBits && i % 3 == 0), TestBit(destination, i));
        InitBitSet(destination, kBits);
        CHECK_EQUAL(0u, destination[32]);
    }
}

UNIT_TEST_SUITE(BitUtility)
{
    TEST(BitsInMask_CountsSetBits)
    {
        CHECK_EQUAL(0, BitsInMask(0u));
        CHECK_EQUAL(32, BitsInMask(0xFFFFFFFFu));
        CHECK_EQUAL(64, BitsInMask(~0ull));
        CHECK_EQUAL(43, BitsInMask(0xCAFE1337DEADBEEFull));
        CHECK_EQUAL(1, BitsInMask(0x80000000u));
        for (uint64_t v = 1, n = 1; n <= 64; v = (v << 1) | 1, ++n)
            CHECK_EQUAL(static_cast<int>(n), BitsInMask(v));
    }

    TEST(BitsInArray_MatchesPublishedTotals)
    {
        const uint64_t four64[4] = {0x8000000080000000ull, 0xCAFE1337DEADBEEFull, 0x1234567890ABCDEFull,
                                    0xFFFFFFFFFFFFFFFFull};
        const uint64_t eight64[8] = {0x8000000080000000ull, 0xCAFE1337DEADBEEFull, 0x1234567890ABCDEFull,
                                     0xFFFFFFFFFFFFFFFFull, 0xF00D1337BAAD4321ull, 0,
                                     0xFECD5686D791BCADull, 0x43218765BA09FEDCull};
        const uint32_t four32[4] = {0x80000000u, 0xCAFE1337u, 0x12345678u, 0xFFFFFFFFu};
        const uint32_t eight32[8] = {0x80000000u, 0xCAFE1337u, 0x12345678u, 0xFFFFFFFFu,
                                     0xBAADD00Du, 0xFECD5686u, 0xD791BCADu, 0x43218765u};
        CHECK_EQUAL(141, BitsInArray(four64));
        CHECK_EQUAL(241, BitsInArray(eight64));
        CHECK_EQUAL(65, BitsInArray(four32));
        CHECK_EQUAL(132, BitsInArray(eight32));
    }

    TEST(BitsInArray_EqualsSumOfMasks_ForCarryHeavyWords)
    {
        // All-ones words drive every adder to its top carry.
        uint64_t words[8];
        for (uint64_t seed = 1; seed < 200; ++seed)
        {
            int sum = 0;
            for (int i = 0; i < 8; ++i)
            {
                words[i] = (seed * 0x9E3779B97F4A7C15ull * (i + 1)) | (seed % 3 == 0 ? ~0ull : 0);
                sum += BitsInMask(words[i]);
            }
            CHECK_EQUAL(sum, BitsInArray(words));
            const uint64_t(&firstFour)[4] = reinterpret_cast<const uint64_t(&)[4]>(words);
            CHECK_EQUAL(sum - BitsInMask(words[4]) - BitsInMask(words[5]) - BitsInMask(words[6]) - BitsInMask(words[7]),
                        BitsInArray(firstFour));
        }
    }
}
