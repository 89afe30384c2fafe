#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Block sizes that split texts and numbers at every position, and the default.
const size_t kBlockSizes[] = {1, 2, 3, 7, 512};

// The numbers appended in turn to one builder, for each block size.
template<typename T, size_t N>
void CheckAppendedNumbersGive(const T (&values)[N], const char* expected)
{
    for (size_t blockSize : kBlockSizes)
    {
        core::StringBuilder builder(kMemTempAlloc, blockSize);
        for (size_t i = 0; i < N; ++i)
            builder.append(values[i]);
        CHECK_EQUAL(expected, builder.ToString());
        CHECK_EQUAL(strlen(expected), builder.size());
    }
}

// The numbers, each but the last followed by a space.
template<typename T, size_t N>
void CheckSpacedNumbersGive(const T (&values)[N], const char* expected)
{
    for (size_t blockSize : kBlockSizes)
    {
        core::StringBuilder builder(kMemTempAlloc, blockSize);
        for (size_t i = 0; i < N; ++i)
        {
            core::StringBuilder& same = builder.append(values[i]);
            CHECK(&same == &builder);
            if (i + 1 < N)
                same.append(' ');
        }
        CHECK_EQUAL(expected, builder.ToString());
    }
}

core::string PrintfText(const char* format, double value)
{
    char buffer[255];
    int length = snprintf(buffer, sizeof(buffer), format, value);
    if (length > 254)
        length = 254;
    return core::string(buffer, static_cast<size_t>(length));
}

core::string BuiltText(double value)
{
    core::StringBuilder builder;
    builder.append(value);
    return builder.ToString();
}
} // namespace

UNIT_TEST_SUITE(StringBuilderTests)
{
    TEST(DefaultCtor_ConstructsEmptyString)
    {
        core::StringBuilder builder;
        CHECK_EQUAL(0u, builder.size());
        CHECK_EQUAL(0u, builder.capacity());
        CHECK_EQUAL(kMemTempAllocId, builder.get_memory_label().identifier);
        const core::string text = builder.ToString();
        CHECK(text.empty());
        CHECK_EQUAL(0, text.c_str()[0]);
    }

    // {text, block size, size, capacity}
    struct CtorCase
    {
        const char* text;
        size_t blockSize;
        size_t size;
        size_t capacity;
    };
    const CtorCase kCtorCases[] = {
        {"alamakota", 512, 9, 512},
        {"alamakota", 1, 9, 9}, // nine blocks
        {"alamakota", 4, 9, 12},
        {"alamakota", 9, 9, 9}, // fills its one block exactly
        {"", 1, 0, 0},          // an empty text opens no block
    };

    TEST(Ctor_WithCString_ConstructsString)
    {
        for (const CtorCase& c : kCtorCases)
        {
            core::StringBuilder builder(c.text, kMemTempAlloc, c.blockSize);
            CHECK_EQUAL(c.size, builder.size());
            CHECK_EQUAL(c.capacity, builder.capacity());
            CHECK_EQUAL(c.text, builder.ToString());
        }
    }

    TEST(Ctor_WithString_ConstructsString)
    {
        for (const CtorCase& c : kCtorCases)
        {
            core::StringBuilder builder(core::string(c.text), kMemTempAlloc, c.blockSize);
            CHECK_EQUAL(c.size, builder.size());
            CHECK_EQUAL(c.capacity, builder.capacity());
            CHECK_EQUAL(c.text, builder.ToString());
        }
    }

    TEST(clear_EmptiesBuffer)
    {
        core::StringBuilder builder("alamakota", kMemTempAlloc, 1);
        builder.clear();
        CHECK_EQUAL(0u, builder.size());
        CHECK_EQUAL(0u, builder.capacity());
        CHECK(builder.ToString().empty());
        // The next append starts a fresh text in a fresh block.
        builder.append("ok");
        CHECK_EQUAL(2u, builder.capacity());
        CHECK_EQUAL("ok", builder.ToString());
    }

    TEST(append_MayAllocateNewBlock)
    {
        // Block size 2: {size, capacity} after each append.
        core::StringBuilder builder(kMemTempAlloc, 2);
        const struct
        {
            size_t size;
            size_t capacity;
        } after[] = {{1, 2}, {2, 2}, {4, 4}, {9, 10}, {10, 10}};
        builder.append('0');
        CHECK_EQUAL(after[0].size, builder.size());
        CHECK_EQUAL(after[0].capacity, builder.capacity());
        builder.append('1'); // fills the block without opening another
        CHECK_EQUAL(after[1].size, builder.size());
        CHECK_EQUAL(after[1].capacity, builder.capacity());
        builder.append("23");
        CHECK_EQUAL(after[2].size, builder.size());
        CHECK_EQUAL(after[2].capacity, builder.capacity());
        builder.append(core::string("45678"));
        CHECK_EQUAL(after[3].size, builder.size());
        CHECK_EQUAL(after[3].capacity, builder.capacity());
        builder.append(9); // fills the free byte of the last block
        CHECK_EQUAL(after[4].size, builder.size());
        CHECK_EQUAL(after[4].capacity, builder.capacity());
        CHECK_EQUAL("0123456789", builder.ToString());
    }

    TEST(append_WithStringAndLen_CopiesEverything)
    {
        const char bytes[] = {'0', '\0', '2', '3', '4'};
        core::StringBuilder builder(kMemTempAlloc, 2);
        builder.append(bytes, sizeof(bytes));
        CHECK_EQUAL(5u, builder.size());
        CHECK_EQUAL(6u, builder.capacity());
        const core::string text = builder.ToString();
        CHECK_EQUAL(5u, text.size());
        CHECK(memcmp(bytes, text.c_str(), sizeof(bytes)) == 0);
        CHECK_EQUAL(0, text.c_str()[5]);
    }

    TEST(append_WithInt8_ConvertsToString)
    {
        const signed char signedValues[] = {0, 127, -25, -128};
        CheckAppendedNumbersGive(signedValues, "0127-25-128");
        const unsigned char unsignedValues[] = {0, 255, 255};
        CheckAppendedNumbersGive(unsignedValues, "0255255");

        core::StringBuilder builder;
        builder.append(static_cast<signed char>(-25));
        builder.clear();
        builder.append(static_cast<unsigned char>(255));
        CHECK_EQUAL("255", builder.ToString());
    }

    TEST(append_WithInt16_ConvertsToString)
    {
        const short signedValues[] = {0, 32767, -32768, -1};
        CheckAppendedNumbersGive(signedValues, "032767-32768-1");
        const unsigned short unsignedValues[] = {0, 65535, 0, 65535};
        CheckAppendedNumbersGive(unsignedValues, "065535065535");
    }

    TEST(append_WithInt32_ConvertsToString)
    {
        const int signedValues[] = {0, INT_MAX, INT_MIN, -1};
        CheckAppendedNumbersGive(signedValues, "02147483647-2147483648-1");
        const unsigned int unsignedValues[] = {0, UINT_MAX, 0, UINT_MAX};
        CheckAppendedNumbersGive(unsignedValues, "0429496729504294967295");
    }

    TEST(append_WithInt64_ConvertsToString)
    {
        const long long signedValues[] = {0, LLONG_MAX, LLONG_MIN, -1};
        CheckAppendedNumbersGive(signedValues, "09223372036854775807-9223372036854775808-1");
        const unsigned long long unsignedValues[] = {0, ULLONG_MAX, 0, ULLONG_MAX};
        CheckAppendedNumbersGive(unsignedValues, "018446744073709551615018446744073709551615");
    }

    TEST(append_WithFloat_ConvertsToString)
    {
        const float floats[] = {0.0f, 3.141592f, -3.141592f};
        CheckSpacedNumbersGive(floats, "0.000000 3.141592 -3.141592");
        const double doubles[] = {0.0, 314159265.358979, -314159265.358979};
        CheckSpacedNumbersGive(doubles, "0.000000 314159265.358979 -314159265.358979");
    }
}

// Block protocol, memory, labels and number texts beyond the catalogue above.
UNIT_TEST_SUITE(StringBuilderEdgeCases)
{
    TEST(EmptyPieces_NeverOpenABlock)
    {
        core::StringBuilder builder(kMemTempAlloc, 4);
        builder.append("");
        builder.append("abc", 0);
        builder.append(core::string());
        CHECK_EQUAL(0u, builder.capacity());
        builder.append("abcd"); // fills the first block exactly
        builder.append("");
        builder.append(core::string());
        CHECK_EQUAL(4u, builder.capacity());
        CHECK_EQUAL(4u, builder.size());
    }

    TEST(PieceEndingAtBlockEnd_LeavesNoEmptyBlock_NextAppendOpensOne)
    {
        // Each kind of piece, into a builder of 4-byte blocks holding 2 characters.
        for (int kind = 0; kind < 4; ++kind)
        {
            core::StringBuilder builder("ab", kMemTempAlloc, 4);
            switch (kind)
            {
                case 0:
                    builder.append("cd");
                    break;
                case 1:
                    builder.append("cd", 2);
                    break;
                case 2:
                    builder.append(core::string("cd"));
                    break;
                case 3:
                    builder.append(42);
                    break;
            }
            CHECK_EQUAL(4u, builder.capacity());
            builder.append('e');
            CHECK_EQUAL(8u, builder.capacity());
            CHECK_EQUAL(5u, builder.size());
        }
    }

    TEST(LongPieces_SpanManyBlocks_AndComeOutAsOneText)
    {
        const size_t blockSizes[] = {5, 40, 512};
        for (size_t blockSize : blockSizes)
        {
            core::string expected;
            core::StringBuilder builder(kMemTempAlloc, blockSize);
            for (int i = 0; i < 200; ++i)
            {
                const char* piece = (i % 3 == 0) ? "a piece longer than one block" : (i % 3 == 1) ? "xy" : "0123456789";
                builder.append(piece);
                expected.append(piece);
                builder.append(i * 7919).append(-i * 0.25);
                char number[64];
                snprintf(number, sizeof(number), "%i%f", i * 7919, -i * 0.25);
                expected.append(number);
            }
            CHECK_EQUAL(expected.size(), builder.size());
            CHECK_EQUAL(expected, builder.ToString());
            CHECK_EQUAL((expected.size() + blockSize - 1) / blockSize * blockSize, builder.capacity());
        }
    }

    TEST(ToString_LeavesBuilderAsItWas_AndAppendingContinues)
    {
        core::StringBuilder builder(kMemTempAlloc, 3);
        builder.append("hello");
        const core::string first = builder.ToString();
        CHECK_EQUAL(first, builder.ToString());
        CHECK_EQUAL(5u, builder.size());
        builder.append(", world");
        CHECK_EQUAL("hello", first);
        CHECK_EQUAL("hello, world", builder.ToString());
    }

    TEST(ToString_UnderTemporaryLabel_GivesStringUnderMemString)
    {
        const MemLabelId temporaryLabels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow};
        for (const MemLabelId& label : temporaryLabels)
        {
            core::StringBuilder builder("a text longer than the inline buffer of a string", label);
            const core::string text = builder.ToString();
            CHECK_EQUAL(kMemStringId, text.get_memory_label().identifier);
            CHECK_EQUAL("a text longer than the inline buffer of a string", text);
        }
    }

    TEST(ToString_UnderRegularLabel_GivesStringUnderThatLabel)
    {
        MemoryManager& memory = GetMemoryManager();
        const size_t before = memory.GetAllocatedMemory(kMemUtility);
        {
            core::StringBuilder builder("a text longer than the inline buffer of a string", kMemUtility, 16);
            const size_t withBlocks = memory.GetAllocatedMemory(kMemUtility);
            CHECK(withBlocks >= before + 4 * 16);
            const core::string text = builder.ToString();
            CHECK_EQUAL(kMemUtilityId, text.get_memory_label().identifier);
            CHECK(memory.GetAllocatedMemory(kMemUtility) > withBlocks);
        }
        CHECK_EQUAL(before, memory.GetAllocatedMemory(kMemUtility));
    }

    // The string that a worker thread's builder produced outlives the
    // worker and its temporary stack, and is freed by the main thread.
    core::string* s_WorkerResult = nullptr;

    void* BuildOnWorker(void*)
    {
        core::StringBuilder builder(kMemTempAlloc, 64);
        for (int i = 0; i < 100; ++i)
            builder.append("line ").append(i).append('\n');
        s_WorkerResult = new core::string(builder.ToString()); // a copy keeps the source's label
        return nullptr;
    }

    TEST(ToString_OfWorkerThreadsBuilder_OutlivesTheWorker)
    {
        Thread worker;
        worker.SetName("StringBuilderWorker");
        CHECK(worker.Run(&BuildOnWorker, nullptr));
        worker.WaitForExit(false);
        CHECK(s_WorkerResult != nullptr);
        if (s_WorkerResult == nullptr)
            return;
        CHECK_EQUAL(kMemStringId, s_WorkerResult->get_memory_label().identifier);
        CHECK_EQUAL(0, strncmp(s_WorkerResult->c_str(), "line 0\nline 1\n", 14));
        CHECK_EQUAL(790u, s_WorkerResult->size());
        delete s_WorkerResult;
        s_WorkerResult = nullptr;
    }

    TEST(Memory_NoneBeforeTheFirstPiece_AllReleasedByDestructionAndClear)
    {
        MemoryManager& memory = GetMemoryManager();
        const size_t before = memory.GetAllocatedMemory(kMemUtility);
        {
            core::StringBuilder empty(kMemUtility);
            core::StringBuilder fromEmptyText("", kMemUtility);
            core::StringBuilder fromEmptyString(core::string(), kMemUtility);
            CHECK_EQUAL(before, memory.GetAllocatedMemory(kMemUtility));

            core::StringBuilder builder(kMemUtility, 8);
            for (int i = 0; i < 10; ++i)
                builder.append("12345678");
            const size_t filled = memory.GetAllocatedMemory(kMemUtility);
            CHECK(filled >= before + 10 * 8);
            builder.clear();
            // The block bytes are gone; the block records stay for reuse.
            const size_t cleared = memory.GetAllocatedMemory(kMemUtility);
            CHECK(cleared < filled - 10 * 8 + 1);
            CHECK(cleared > before);
            for (int i = 0; i < 10; ++i)
                builder.append("12345678");
            CHECK_EQUAL(filled, memory.GetAllocatedMemory(kMemUtility));
        }
        CHECK_EQUAL(before, memory.GetAllocatedMemory(kMemUtility));
    }

    TEST(Doubles_GiveTheSameTextAsPrintf)
    {
        const double values[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.1,
                                 0.5,
                                 1.0 / 3.0,
                                 2.0 / 3.0,
                                 123456.7890125,
                                 999999.9999995,
                                 0.0000005,
                                 0.00000049999999999,
                                 0.0000015,
                                 0.0078125,
                                 0.0234375,
                                 -0.0078125,
                                 1e-7,
                                 -1e-9,
                                 4.5e-7,
                                 5.5e-7,
                                 9007199254740992.0,
                                 9223372036854775807.0,
                                 18446744073709551616.0,
                                 1e300,
                                 -1e300,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 DBL_MIN,
                                 DBL_TRUE_MIN,
                                 -DBL_TRUE_MIN,
                                 1e-300,
                                 3.141592f,
                                 3.1415f,
                                 2147483647.5,
                                 4294967295.9999999,
                                 static_cast<double>(INFINITY),
                                 -static_cast<double>(INFINITY),
                                 static_cast<double>(NAN),
                                 -static_cast<double>(NAN)};
        for (double value : values)
            CHECK_EQUAL(PrintfText("%f", value), BuiltText(value));
    }

    TEST(RandomDoubles_GiveTheSameTextAsPrintf)
    {
        std::mt19937_64 random(20240601);
        int mismatches = 0;
        for (int i = 0; i < 200000 && mismatches < 5; ++i)
        {
            double value;
            if (i % 2 == 0)
            {
                // Any bit pattern with an exponent up to 2^70: every path of
                // the conversion, rounding ties of short fractions included.
                const uint64_t bits = random();
                const uint64_t exponent = (bits >> 52) & 0x7FF;
                const uint64_t limited = (bits & ~(uint64_t(0x7FF) << 52)) | ((exponent % 1100) << 52);
                memcpy(&value, &limited, sizeof(value));
            }
            else
            {
                // Decimal values near six-digit boundaries.
                value = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) / 2000000.0;
            }
            const core::string expected = PrintfText("%f", value);
            const core::string built = BuiltText(value);
            if (expected != built)
            {
                ++mismatches;
                CHECK_EQUAL(expected, built);
            }
        }
        CHECK_EQUAL(0, mismatches);
    }

    TEST(RandomIntegers_GiveTheSameTextAsPrintf)
    {
        std::mt19937_64 random(7);
        for (int i = 0; i < 20000; ++i)
        {
            const uint64_t bits = random() >> (random() % 64);
            char expected[128];
            core::StringBuilder builder;
            builder.append(static_cast<int>(bits)).append(' ');
            builder.append(static_cast<unsigned int>(bits)).append(' ');
            builder.append(static_cast<long long>(bits)).append(' ');
            builder.append(static_cast<unsigned long long>(bits)).append(' ');
            builder.append(-static_cast<long long>(bits));
            snprintf(expected, sizeof(expected), "%i %u %lli %llu %lli", static_cast<int>(bits),
                     static_cast<unsigned int>(bits), static_cast<long long>(bits),
                     static_cast<unsigned long long>(bits), -static_cast<long long>(bits));
            CHECK_EQUAL(core::string(expected), builder.ToString());
        }
    }

    TEST(LongestDoubleText_IsCutAt254Characters)
    {
        // DBL_MAX has 309 integer digits.
        const core::string text = BuiltText(DBL_MAX);
        CHECK_EQUAL(254u, text.size());
        CHECK_EQUAL(0, strncmp(text.c_str(), "17976931348623157", 17));
        CHECK_EQUAL(254u, BuiltText(-1e300).size()); // a minus sign and 301 digits, cut
    }
}
