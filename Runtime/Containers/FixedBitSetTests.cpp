#include "Runtime/Containers/fixed_bitset.h"

#include <algorithm>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
template<class BitSet>
BitSet FromWords(unsigned short w0, unsigned short w1, unsigned short w2)
{
    const unsigned short words[3] = {w0, w1, w2};
    BitSet bits;
    for (int i = 0; i < 48; ++i)
        bits.set(i, ((words[i / 16] >> (i % 16)) & 1) != 0);
    return bits;
}

template<class BitSet>
void CheckWords(const BitSet& bits, unsigned short w0, unsigned short w1, unsigned short w2)
{
    CHECK_EQUAL(w0, bits.word(0));
    CHECK_EQUAL(w1, bits.word(1));
    CHECK_EQUAL(w2, bits.word(2));
    // The fourth word of a 49-bit set is never touched by 48-bit values.
    for (int i = 3; i < BitSet::kWordCount; ++i)
        CHECK_EQUAL(0, bits.word(i));
}

// Hands a reader a stored array of words, or records what a writer passes.
struct FakeArrayTransfer
{
    std::vector<unsigned short> stored;
    bool reading;
    const char* arrayName = nullptr;
    int aligns = 0;

    template<class Array>
    void Transfer(Array& array, const char* name)
    {
        arrayName = name;
        if (reading)
        {
            array.resize(stored.size());
            std::copy(stored.begin(), stored.begin() + array.size(), array.begin());
        }
        else
            stored.assign(array.begin(), array.end());
    }
    void Align() { ++aligns; }
};

template<class BitSet>
void CheckSorting()
{
    std::vector<BitSet> values = {FromWords<BitSet>(0x0011, 0x0220, 0x3300), FromWords<BitSet>(0x4400, 0x0550, 0x0067),
                                  FromWords<BitSet>(0x4400, 0x0550, 0x0065), FromWords<BitSet>(0, 0, 0)};
    CHECK(!values[3].any());
    for (int i = 0; i < 3; ++i)
        CHECK(values[i].any());

    std::sort(values.begin(), values.end());
    CheckWords(values[0], 0, 0, 0);
    CheckWords(values[1], 0x4400, 0x0550, 0x0065);
    CheckWords(values[2], 0x4400, 0x0550, 0x0067);
    CheckWords(values[3], 0x0011, 0x0220, 0x3300);
    // Equal values are not less than each other.
    CHECK(!(values[1] < values[1]));
}

template<class BitSet>
void CheckBitwiseOperators()
{
    BitSet a;
    for (int bit : {0, 4, 21, 25, 40, 41, 44, 45})
        a.set(bit, true);
    BitSet b;
    for (int bit = 0; bit < 16; ++bit)
        b.set(bit, true);
    for (int bit : {21, 44, 45})
        b.set(bit, true);
    CheckWords(a, 0x0011, 0x0220, 0x3300);
    CheckWords(b, 0xFFFF, 0x0020, 0x3000);

    CheckWords(a | b, 0xFFFF, 0x0220, 0x3300);
    CheckWords(a & b, 0x0011, 0x0020, 0x3000);
    CheckWords(a ^ b, 0xFFEE, 0x0200, 0x0300);
}
} // namespace

UNIT_TEST_SUITE(FixedBitSetTests)
{
    TEST(Sort_DecidesByTheLastWordFirst)
    {
        CheckSorting<fixed_bitset<48, unsigned short>>();
        CheckSorting<fixed_bitset<49, unsigned short>>();
    }

    TEST(BitwiseOperators_WorkWordByWord)
    {
        CheckBitwiseOperators<fixed_bitset<48, unsigned short>>();
        CheckBitwiseOperators<fixed_bitset<49, unsigned short>>();
    }

    TEST(TestAndSet_AddressBitIOfWordIOverB)
    {
        fixed_bitset<24, unsigned int> defines;
        CHECK(!defines.any());
        defines.set(23, true);
        defines.set(5, true);
        CHECK_EQUAL(0x00800020u, defines.word(0));
        for (int i = 0; i < 24; ++i)
            CHECK_EQUAL(i == 5 || i == 23, defines.test(i));
        defines.set(23, false);
        defines.set(23, false);
        CHECK_EQUAL(0x00000020u, defines.word(0));

        fixed_bitset<49, unsigned short> wide;
        wide.set(48, true);
        CHECK(wide.test(48));
        CHECK(!wide.test(47));
        CHECK_EQUAL(1, wide.word(3));
    }

    TEST(Transfer_IsAnArrayOfTheWordsFollowedByAnAlign)
    {
        fixed_bitset<49, unsigned short> bits;
        bits.set(0, true);
        bits.set(48, true);
        FakeArrayTransfer writer{{}, false};
        bits.Transfer(writer);
        CHECK(writer.stored == std::vector<unsigned short>({1, 0, 0, 1}));
        CHECK_EQUAL(core::string("Array"), core::string(writer.arrayName));
        CHECK_EQUAL(1, writer.aligns);
        CHECK_EQUAL(1, bits.word(0));

        // Bits at or above N in a stored array are not taken over, and a
        // shorter array leaves the missing words 0.
        FakeArrayTransfer reader{{0x1234, 0x5678, 0x9abc, 0xffff}, true};
        bits.Transfer(reader);
        CHECK_EQUAL(0x1234, bits.word(0));
        CHECK_EQUAL(0x9abc, bits.word(2));
        CHECK_EQUAL(1, bits.word(3));
        FakeArrayTransfer shortReader{{0x00ff}, true};
        bits.Transfer(shortReader);
        CheckWords(bits, 0x00ff, 0, 0);
    }
}
