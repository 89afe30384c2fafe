#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/HashFunctions.h"

namespace
{
std::vector<uint8_t> Bytes(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
}
} // namespace

UNIT_TEST_SUITE(HashFunctions)
{
    PARAMETRIC_TEST_SOURCE(EntryPoints_UseTheirAlgorithmAndSeed, (int))
    {
        testCase.WithValues(0);
        testCase.WithValues(27);
        testCase.WithValues(4096);
    }
    PARAMETRIC_TEST(EntryPoints_UseTheirAlgorithmAndSeed, (int length))
    {
        const std::vector<uint8_t> data = Bytes(static_cast<size_t>(length));
        const size_t n = data.size();
        CHECK_EQUAL(XXH32(data.data(), n, 0x8f37154bu), ComputeHash32(data.data(), n));
        CHECK_EQUAL(XXH32(data.data(), n, 7u), ComputeHash32(data.data(), n, 7u));
        CHECK_EQUAL(CityHash64WithSeed(reinterpret_cast<const char*>(data.data()), n, 99),
                    ComputeHash64(data.data(), n, 99));

        uint64_t h0 = 0, h1 = 0;
        SpookyHash::Hash128(data.data(), n, &h0, &h1);
        const Hash128 unseeded = ComputeHash128(data.data(), n);
        CHECK_EQUAL(h0, unseeded.hashData.halves[0]);
        CHECK_EQUAL(h1, unseeded.hashData.halves[1]);

        h0 = 5;
        h1 = 6;
        SpookyHash::Hash128(data.data(), n, &h0, &h1);
        const Hash128 seeded = ComputeHash128(data.data(), n, Hash128(5ull, 6ull));
        CHECK_EQUAL(h0, seeded.hashData.halves[0]);
        CHECK_EQUAL(h1, seeded.hashData.halves[1]);
    }

    TEST(Chaining_DependsOnOrderOfPieces)
    {
        const uint32_t a = 1, b = 2;
        const uint32_t ab = ComputeHash32(&b, 4, ComputeHash32(&a, 4));
        const uint32_t ba = ComputeHash32(&a, 4, ComputeHash32(&b, 4));
        CHECK(ab != ba);
        const Hash128 hab = ComputeHash128(&b, 4, ComputeHash128(&a, 4));
        const Hash128 hba = ComputeHash128(&a, 4, ComputeHash128(&b, 4));
        CHECK(hab != hba);
    }
}
