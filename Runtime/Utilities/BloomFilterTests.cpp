#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/BloomFilter.h"

UNIT_TEST_SUITE(BloomFilter)
{
    PARAMETRIC_TEST_SOURCE(Exponent_SetsBitCount, (int, int))
    {
        testCase.WithValues(0, 32);
        testCase.WithValues(4, 32);
        testCase.WithValues(5, 32);
        testCase.WithValues(8, 256);
        testCase.WithValues(10, 1024);
    }
    PARAMETRIC_TEST(Exponent_SetsBitCount, (int exponent, int bits))
    {
        BloomFilter<uint32_t> filter(static_cast<uint32_t>(exponent), kMemDefault);
        CHECK_EQUAL(static_cast<uint32_t>(bits), filter.GetBitCount());
        CHECK(!filter.Lookup(1337u));
    }

    PARAMETRIC_TEST_SOURCE(InsertedKeys_AreAlwaysFound, (int))
    {
        testCase.WithValues(5);
        testCase.WithValues(8);
        testCase.WithValues(10);
    }
    PARAMETRIC_TEST(InsertedKeys_AreAlwaysFound, (int exponent))
    {
        const uint32_t keys[] = {0, 1, 1337, 1000, 1001, 1002, 1003, 1004, 1005, 0xC0DEDBADu, 0xDEADBEEFu, 0xACDCABBAu};
        BloomFilter<uint32_t> numbers(static_cast<uint32_t>(exponent), kMemDefault);
        for (uint32_t key : keys)
            numbers.Insert(key);
        for (uint32_t key : keys)
            CHECK(numbers.Lookup(key));

        const char* words[] = {"alpha", "beta", "gamma", "delta", "", "a", "ab", "kavex"};
        BloomFilter<core::string> strings(static_cast<uint32_t>(exponent), kMemDefault);
        for (const char* word : words)
            strings.Insert(core::string(word));
        for (const char* word : words)
            CHECK(strings.Lookup(core::string(word)));
    }

    PARAMETRIC_TEST_SOURCE(FalsePositives_StayWithinBound, (int, int))
    {
        testCase.WithValues(8, 64);
        testCase.WithValues(9, 32);
        testCase.WithValues(10, 16);
        testCase.WithValues(16, 1);
    }
    PARAMETRIC_TEST(FalsePositives_StayWithinBound, (int exponent, int bound))
    {
        BloomFilter<int32_t> filter(static_cast<uint32_t>(exponent), kMemDefault);
        for (int32_t key = 0; key < 128; ++key)
            filter.Insert(key);
        int falsePositives = 0;
        for (int32_t key = 128; key < 256; ++key)
            falsePositives += filter.Lookup(key);
        CHECK(falsePositives <= bound);
    }

    TEST(Hash_IsXXH32OfKeyBytesWithFilterSeed)
    {
        const uint32_t key = 0xDEADBEEFu;
        CHECK_EQUAL(XXH32(&key, 4, 0x8F37154Bu), (Bloom::GenericHasher<uint32_t, 2>::Hash(key)));
        CHECK_EQUAL(XXH32("kavex", 5, 0x8F37154Bu),
                    (Bloom::GenericHasher<core::string, 2>::Hash(core::string("kavex"))));
    }
}
