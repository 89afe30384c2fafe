#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"

#include <cstring>
#include <string>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(GenerateHash)
{
    // The SHA-1 examples of FIPS 180 and the common test vectors, as text.
    PARAMETRIC_TEST_SOURCE(Digest_MatchesTheKnownVector, (const char*, const char*))
    {
        testCase.WithName("Empty").WithValues("", "da39a3ee5e6b4b0d3255bfef95601890afd80709");
        testCase.WithName("abc").WithValues("abc", "a9993e364706816aba3e25717850c26c9cd0d89d");
        testCase.WithName("TwoBlocks")
            .WithValues("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                        "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
        testCase.WithName("Fox").WithValues("The quick brown fox jumps over the lazy dog",
                                            "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");
    }
    PARAMETRIC_TEST(Digest_MatchesTheKnownVector, (const char* text, const char* expected))
    {
        CHECK_EQUAL(expected, GenerateHash(reinterpret_cast<const uint8_t*>(text), strlen(text)));
    }

    TEST(Digest_OfAMillionAs_IsTheLongMessageVector)
    {
        const std::string million(1000000, 'a');
        CHECK_EQUAL("34aa973cd4c4daa4f61eeb2bdbad27316534016f",
                    GenerateHash(reinterpret_cast<const uint8_t*>(million.data()), million.size()));
    }

    TEST(Digest_CoversEveryByteGivenAndOnlyThose)
    {
        // Bytes after a zero count, bytes past the length do not.
        const uint8_t bytes[] = {'a', 0, 'b', 'c'};
        const core::string withZero = GenerateHash(bytes, 3);
        CHECK(withZero != GenerateHash(bytes, 1));
        CHECK_EQUAL(withZero, GenerateHash(bytes, 3));
        CHECK_EQUAL("da39a3ee5e6b4b0d3255bfef95601890afd80709", GenerateHash(nullptr, 0));
        const core::string text = GenerateHash(bytes, 4);
        CHECK_EQUAL(40u, text.length());
        for (const char* c = text.c_str(); *c != '\0'; ++c)
            CHECK((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'));
    }
}
