#include <vector>

#include "External/CityHash/CityHash.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint64_t k0 = 0xc3a5c85c97cb3127ull;
const uint64_t k2 = 0x9ae16a3b2f90404full;
} // namespace

UNIT_TEST_SUITE(CityHash)
{
    TEST(EmptyInput_GivesPublishedValues)
    {
        CHECK_EQUAL(k2, CityHash64("", 0));
        CHECK_EQUAL(0x75106db890237a4aull, CityHash64WithSeed("", 0, 1234567));
        CHECK_EQUAL(0x3feac5f636039766ull, CityHash64WithSeeds("", 0, 1234567, k0));
    }

    // Every length class (0, 1-3, 4-7, 8-16, 17-32, 33-64, longer with one
    // and several 64-byte chunks) reads every byte of its input and none
    // beyond it.
    PARAMETRIC_TEST_SOURCE(EveryByteCounts_AndNothingPastTheEnd, (int))
    {
        const int lengths[] = {1, 3, 4, 7, 8, 16, 17, 32, 33, 64, 65, 127, 128, 129, 1000};
        for (int length : lengths)
            testCase.WithValues(length);
    }
    PARAMETRIC_TEST(EveryByteCounts_AndNothingPastTheEnd, (int length))
    {
        std::vector<char> data(static_cast<size_t>(length) + 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 13 + 5);
        const size_t n = static_cast<size_t>(length);
        const uint64_t base = CityHash64(data.data(), n);
        const uint64_t seeded = CityHash64WithSeed(data.data(), n, 42);
        CHECK(base != seeded);
        CHECK(base != CityHash64(data.data(), n - 1));
        for (size_t i = 0; i < n; ++i)
        {
            data[i] ^= 0x40;
            CHECK(base != CityHash64(data.data(), n));
            data[i] ^= 0x40;
        }
        data[n] ^= 0x40;
        CHECK_EQUAL(base, CityHash64(data.data(), n));
    }
}
