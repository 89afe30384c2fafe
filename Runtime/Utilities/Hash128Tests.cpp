#include <algorithm>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
const uint8_t kSample[16] = {0x00, 0x12, 0x23, 0x45, 0x56, 0x78, 0x90, 0xab,
                             0xcd, 0xef, 0xf0, 0xaa, 0xd1, 0xe2, 0xf3, 0xcd};

// Records what a transfer visits, as a binary stream would.
struct HashRecordingTransfer
{
    std::vector<core::string> names;
    std::vector<uint8_t> bytes;
    void Transfer(uint8_t& value, const char* name)
    {
        names.push_back(name);
        bytes.push_back(value);
    }
};
} // namespace

UNIT_TEST_SUITE(Hash128)
{
    TEST(Default_IsZeroAndInvalid)
    {
        Hash128 hash;
        for (int i = 0; i < 16; ++i)
            CHECK_EQUAL(0, hash.hashData.bytes[i]);
        CHECK(!hash.IsValid());
        hash.hashData.bytes[15] = 1;
        CHECK(hash.IsValid());
        hash.Reset();
        CHECK(!hash.IsValid());
    }

    PARAMETRIC_TEST_SOURCE(FromBytes_CopiesAtMostSixteenAndZeroFills, (int))
    {
        testCase.WithValues(0);
        testCase.WithValues(10);
        testCase.WithValues(16);
        testCase.WithValues(20);
    }
    PARAMETRIC_TEST(FromBytes_CopiesAtMostSixteenAndZeroFills, (int length))
    {
        const uint8_t source[20] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
        Hash128 built(source, static_cast<size_t>(length));
        Hash128 set(kSample, 16);
        set.SetData(source, static_cast<size_t>(length));
        for (int i = 0; i < 16; ++i)
        {
            CHECK_EQUAL(i < length ? source[i] : 0, built.hashData.bytes[i]);
            CHECK_EQUAL(i < length ? source[i] : 0, set.hashData.bytes[i]);
        }
    }

    TEST(Views_AreLittleEndianWordsAndHalves)
    {
        Hash128 hash(kSample, 16);
        CHECK_EQUAL(0x45231200u, hash.hashData.words[0]);
        CHECK_EQUAL(0xab907856u, hash.hashData.words[1]);
        CHECK_EQUAL(0xaaf0efcdu, hash.hashData.words[2]);
        CHECK_EQUAL(0xcdf3e2d1u, hash.hashData.words[3]);
        CHECK_EQUAL(0xab90785645231200ull, hash.hashData.halves[0]);
    }

    TEST(Text_RoundTripsSampleBytes)
    {
        Hash128 hash(kSample, 16);
        const core::string text = Hash128ToString(hash);
        CHECK_EQUAL(core::string("00122345567890abcdeff0aad1e2f3cd"), text);
        CHECK_EQUAL(kMemStringId, text.get_memory_label().identifier);
        CHECK(hash == StringToHash128(text));
        CHECK_EQUAL(text, Hash128ToString(0x45231200u, 0xab907856u, 0xaaf0efcdu, 0xcdf3e2d1u));
        CHECK_EQUAL(core::string("01000000000000000000000000000000"), Hash128ToString(1, 0, 0, 0));
        CHECK_EQUAL(core::string("00000000000000000000000000000000"), Hash128ToString(Hash128()));
    }

    PARAMETRIC_TEST_SOURCE(Parse_Text, (core::string, core::string))
    {
        testCase.WithValues(core::string("abcd"), core::string("abcd0000000000000000000000000000"));
        testCase.WithValues(core::string("ABcD"), core::string("abcd0000000000000000000000000000"));
        testCase.WithValues(core::string(""), core::string("00000000000000000000000000000000"));
        testCase.WithValues(core::string("a"), core::string("00000000000000000000000000000000"));
        testCase.WithValues(core::string("abc"), core::string("ab000000000000000000000000000000"));
        testCase.WithValues(core::string("zz"), core::string("00000000000000000000000000000000"));
        testCase.WithValues(core::string("z1g2"), core::string("01020000000000000000000000000000"));
        testCase.WithValues(core::string("00122345567890abcdeff0aad1e2f3cdff"),
                            core::string("00122345567890abcdeff0aad1e2f3cd"));
    }
    PARAMETRIC_TEST(Parse_Text, (core::string text, core::string expected))
    {
        CHECK_EQUAL(expected, Hash128ToString(StringToHash128(text)));
        CHECK_EQUAL(expected, Hash128ToString(StringToHash128(text.c_str(), text.size())));
    }

    TEST(Parse_ReadsNoCharacterBeyondLength)
    {
        CHECK(!StringToHash128("ffff", 1).IsValid());
        CHECK_EQUAL(core::string("ff000000000000000000000000000000"), Hash128ToString(StringToHash128("ffff", 2)));
    }

    TEST(PackToUInt32_XorsWords)
    {
        CHECK_EQUAL(15u, Hash128(1, 2, 4, 8).PackToUInt32());
        CHECK_EQUAL(0u, Hash128(0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu).PackToUInt32());
    }

    PARAMETRIC_TEST_SOURCE(Order_HalfZeroThenHalfOneUnsigned, (core::string, core::string))
    {
        // Each pair: (half 0, half 1) of the smaller hash, then the larger.
        testCase.WithValues(core::string("1 ffffffffffffffff"), core::string("2 0"));
        testCase.WithValues(core::string("5 1"), core::string("5 2"));
        testCase.WithValues(core::string("7fffffffffffffff 0"), core::string("8000000000000000 0"));
        testCase.WithValues(core::string("0 7fffffffffffffff"), core::string("0 8000000000000000"));
    }
    PARAMETRIC_TEST(Order_HalfZeroThenHalfOneUnsigned, (core::string smaller, core::string larger))
    {
        auto parse = [](const core::string& s)
        {
            unsigned long long h0 = 0, h1 = 0;
            sscanf(s.c_str(), "%llx %llx", &h0, &h1);
            return Hash128(static_cast<uint64_t>(h0), static_cast<uint64_t>(h1));
        };
        const Hash128 a = parse(smaller), b = parse(larger);
        CHECK(a < b);
        CHECK(!(b < a));
        CHECK(!(a < a));
        CHECK(a != b);
        CHECK(a == parse(smaller));
    }

    TEST(Transfer_VisitsSixteenNamedBytesInOrder)
    {
        Hash128 hash(kSample, 16);
        HashRecordingTransfer transfer;
        hash.Transfer(transfer);
        CHECK_EQUAL(16u, transfer.names.size());
        CHECK_EQUAL(core::string("bytes[0]"), transfer.names[0]);
        CHECK_EQUAL(core::string("bytes[15]"), transfer.names[15]);
        CHECK_ARRAY_EQUAL(kSample, transfer.bytes.data(), 16);
        CHECK_EQUAL(core::string("Hash128"), core::string(Hash128::GetTypeString()));
    }
}
