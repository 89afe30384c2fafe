#include <vector>

#include "External/SpookyHash/SpookyV2.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(SpookyHash)
{
    TEST(Hash32_MatchesPublishedValues)
    {
        // Messages of bytes i + 128, lengths 0 to 15, seed 0.
        const uint32_t expected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                       0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                       0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
        uint8_t message[16];
        for (int i = 0; i < 16; ++i)
            message[i] = static_cast<uint8_t>(i + 128);
        for (int i = 0; i < 16; ++i)
            CHECK_EQUAL(expected[i], SpookyHash::Hash32(message, static_cast<size_t>(i), 0));
    }

    // Short messages (below 192 bytes) and the 96-byte block form, with
    // partial blocks of every kind: every byte counts, nothing past the end.
    PARAMETRIC_TEST_SOURCE(EveryByteCounts_AndNothingPastTheEnd, (int))
    {
        const int lengths[] = {1, 15, 16, 31, 32, 47, 191, 192, 193, 287, 288, 300, 1000};
        for (int length : lengths)
            testCase.WithValues(length);
    }
    PARAMETRIC_TEST(EveryByteCounts_AndNothingPastTheEnd, (int length))
    {
        std::vector<uint8_t> data(static_cast<size_t>(length) + 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 29 + 3);
        const size_t n = static_cast<size_t>(length);
        uint64_t a = 0, b = 0;
        SpookyHash::Hash128(data.data(), n, &a, &b);
        CHECK(a != b);
        CHECK(a != SpookyHash::Hash64(data.data(), n, 1));
        for (size_t i = 0; i < n; ++i)
        {
            data[i] ^= 0x01;
            CHECK(a != SpookyHash::Hash64(data.data(), n, 0));
            data[i] ^= 0x01;
        }
        data[n] ^= 0x01;
        CHECK_EQUAL(a, SpookyHash::Hash64(data.data(), n, 0));
    }

    TEST(SecondSeed_ChangesBothHalves)
    {
        const char text[] = "the two seeds are independent";
        uint64_t a0 = 0, b0 = 0, a1 = 0, b1 = 1;
        SpookyHash::Hash128(text, sizeof(text), &a0, &b0);
        SpookyHash::Hash128(text, sizeof(text), &a1, &b1);
        CHECK(a0 != a1);
        CHECK(b0 != b1);
    }
}
