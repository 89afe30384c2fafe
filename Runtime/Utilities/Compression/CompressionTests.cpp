#include <algorithm>
#include <cstring>
#include <vector>

#include <lzma.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// 512 KiB in which every 32-bit word holds its byte offset modulo 16384.
std::vector<uint8_t> PatternData(size_t size = 512 * 1024)
{
    std::vector<uint8_t> data(size);
    for (size_t offset = 0; offset + 4 <= size; offset += 4)
    {
        const uint32_t word = static_cast<uint32_t>(offset % 16384);
        memcpy(&data[offset], &word, 4);
    }
    return data;
}

// Our own LZMA writer for test data: the 5 property bytes, then the raw
// stream, with or without the end mark.
std::vector<uint8_t> LzmaEncode(const std::vector<uint8_t>& data, bool endMark, uint32_t dictionary = 1 << 20)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionary;
    if (!endMark)
    {
        options.ext_flags = 0;
        options.ext_size_low = static_cast<uint32_t>(data.size());
        options.ext_size_high = static_cast<uint32_t>(static_cast<uint64_t>(data.size()) >> 32);
    }
    lzma_filter filters[2] = {{endMark ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024);
    const uint8_t d = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    out[0] = d;
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(dictionary >> (8 * i));
    size_t position = 5;
    if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &position, out.size()) !=
        LZMA_OK)
        return std::vector<uint8_t>();
    out.resize(position);
    return out;
}

// Incompressible runs that come back much later, so that the stream holds
// back references far longer than a small dictionary.
std::vector<uint8_t> FarRepeats()
{
    std::vector<uint8_t> a(40000), b(50000);
    uint32_t state = 99;
    for (std::vector<uint8_t>* run : {&a, &b})
        for (uint8_t& byte : *run)
        {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    std::vector<uint8_t> data;
    for (const std::vector<uint8_t>* run : {&a, &b, &a, &b, &a})
        data.insert(data.end(), run->begin(), run->end());
    const std::vector<uint8_t> tail = PatternData(20000);
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

class Codecs
{
public:
    Codecs()
        : lz4(CreateCompressor(kCompressionLz4, kMemDefault)),
          lz4Decoder(CreateDecompressor(kCompressionLz4, kMemDefault)),
          lzma(CreateDecompressor(kCompressionLzma, kMemDefault))
    {
    }
    ~Codecs()
    {
        KAVEX_DELETE(lz4, kMemDefault);
        KAVEX_DELETE(lz4Decoder, kMemDefault);
        KAVEX_DELETE(lzma, kMemDefault);
    }
    Compressor* lz4;
    Decompressor* lz4Decoder;
    Decompressor* lzma;
};

// Decodes a whole stream, handing it over in pieces of the given size and
// taking output in windows of the given size.
bool DecodeInPieces(const Decompressor& decoder, const std::vector<uint8_t>& source, size_t piece, size_t window,
                    std::vector<uint8_t>& out)
{
    void* state = nullptr;
    decoder.DecompressStreamInit(&state);
    size_t position = 0;
    std::vector<uint8_t> buffer(window);
    bool ok = true;
    for (int guard = 0; guard < 1000000; ++guard)
    {
        size_t available = source.size() - position;
        if (available > piece)
            available = piece;
        if (position == 0 && available < 5)
            available = source.size() < 5 ? source.size() : 5;
        size_t produced = window;
        if (!decoder.DecompressStream(state, source.data() + position, &available, buffer.data(), &produced, false))
        {
            ok = false;
            break;
        }
        position += available;
        out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
        if (available == 0 && produced == 0)
            break;
    }
    decoder.DecompressStreamDeinit(state);
    return ok;
}
} // namespace

UNIT_TEST_SUITE(Compression)
{
    PARAMETRIC_TEST_SOURCE(Factories_ByType, (int, int, int))
    {
        // type, compressor's type (-1 none, -2 none with an error), decompressor's
        testCase.WithValues(0, -1, -1);
        testCase.WithValues(1, -2, 1);
        testCase.WithValues(2, 2, 2);
        testCase.WithValues(3, -2, 2);
        testCase.WithValues(4, -2, -2);
    }
    PARAMETRIC_TEST(Factories_ByType, (int type, int compressorType, int decompressorType))
    {
        char message[96];
        if (compressorType == -2)
        {
            snprintf(message, sizeof(message), "Compressing this format (%d) is not supported on this platform.", type);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message);
        }
        Compressor* compressor = CreateCompressor(static_cast<CompressionType>(type), kMemDefault);
        CHECK_EQUAL(compressorType, compressor ? static_cast<int>(compressor->GetType()) : compressorType);
        CHECK_EQUAL(compressorType < 0, compressor == nullptr);
        KAVEX_DELETE(compressor, kMemDefault);

        if (decompressorType == -2)
        {
            snprintf(message, sizeof(message), "Decompressing this format (%d) is not supported on this platform.",
                     type);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message);
        }
        Decompressor* decompressor = CreateDecompressor(static_cast<CompressionType>(type), kMemDefault);
        CHECK_EQUAL(decompressorType, decompressor ? static_cast<int>(decompressor->GetType()) : decompressorType);
        CHECK_EQUAL(decompressorType < 0, decompressor == nullptr);
        KAVEX_DELETE(decompressor, kMemDefault);
    }

    TEST_FIXTURE(Codecs, Lz4_RoundTripsPatternAtMaximumLevel)
    {
        const std::vector<uint8_t> data = PatternData();
        std::vector<uint8_t> packed(lz4->CalculateCompressedBufferSize(data.size()));
        size_t packedSize = packed.size();
        CHECK(lz4->CompressMemory(data.data(), data.size(), packed.data(), &packedSize, kCompressionLevelMaximum));
        CHECK(packedSize < data.size());

        std::vector<uint8_t> back(data.size());
        size_t sourceSize = packedSize;
        size_t backSize = back.size();
        CHECK(lz4Decoder->DecompressMemory(packed.data(), &sourceSize, back.data(), &backSize));
        CHECK_EQUAL(data.size(), backSize);
        CHECK_EQUAL(packedSize, sourceSize);
        CHECK(data == back);
    }

    TEST_FIXTURE(Codecs, Lz4_RefusesWhatDoesNotFit)
    {
        const std::vector<uint8_t> data = PatternData(64 * 1024);
        std::vector<uint8_t> packed(lz4->CalculateCompressedBufferSize(data.size()));
        size_t tooSmall = 16;
        CHECK(!lz4->CompressMemory(data.data(), data.size(), packed.data(), &tooSmall, kCompressionLevelNormal));
        CHECK_EQUAL(0u, tooSmall);

        size_t huge = 0x7FFFFFFF;
        CHECK(!lz4->CompressMemory(data.data(), data.size(), packed.data(), &huge, kCompressionLevelNormal));
        CHECK_EQUAL(0x7FFFFFFFu, huge);

        size_t packedSize = packed.size();
        CHECK(lz4->CompressMemory(data.data(), data.size(), packed.data(), &packedSize, kCompressionLevelNormal));
        std::vector<uint8_t> back(data.size());
        size_t sourceSize = packedSize;
        size_t capacity = 0x7FFFFFFF;
        CHECK(!lz4Decoder->DecompressMemory(packed.data(), &sourceSize, back.data(), &capacity));
        CHECK_EQUAL(0x7FFFFFFFu, capacity);
        CHECK_EQUAL(packedSize, sourceSize);

        capacity = data.size() - 1;
        CHECK(!lz4Decoder->DecompressMemory(packed.data(), &sourceSize, back.data(), &capacity));
        CHECK(!Lz4Decompressor::ValidateBufferSize(0x7FFFFFFF));
        CHECK(Lz4Decompressor::ValidateBufferSize(0x7FFFFFFE));
    }

    TEST_FIXTURE(Codecs, Lz4_OffersNoStreams)
    {
        void* state = nullptr;
        CHECK(!lz4->CompressStreamInit(&state, kCompressionLevelNormal));
        CHECK(!lz4Decoder->DecompressStreamInit(&state));
        uint8_t byte = 0;
        size_t in = 1, out = 1;
        CHECK(!lz4Decoder->DecompressStream(state, &byte, &in, &byte, &out, true));
        CHECK(!lz4->CompressStream(state, &byte, &in, &byte, &out, true));
    }

    PARAMETRIC_TEST_SOURCE(Lzma_MemoryDecodesExactBlocks, (bool))
    {
        testCase.WithName("WithEndMark").WithValues(true);
        testCase.WithName("WithoutEndMark").WithValues(false);
    }
    PARAMETRIC_TEST_FIXTURE(Codecs, Lzma_MemoryDecodesExactBlocks, (bool endMark))
    {
        const std::vector<uint8_t> data = PatternData(200 * 1024);
        std::vector<uint8_t> packed = LzmaEncode(data, endMark);
        CHECK(packed.size() > 5);
        const size_t packedSize = packed.size();
        packed.push_back(0xAB); // bytes after the stream are not consumed

        std::vector<uint8_t> back(data.size());
        size_t sourceSize = packed.size();
        size_t backSize = back.size();
        CHECK(lzma->DecompressMemory(packed.data(), &sourceSize, back.data(), &backSize));
        CHECK_EQUAL(data.size(), backSize);
        CHECK_EQUAL(packedSize, sourceSize);
        CHECK(data == back);
    }

    PARAMETRIC_TEST_SOURCE(Lzma_MemoryRefusesDamagedBlocks, (core::string))
    {
        testCase.WithValues(core::string("header only"));
        testCase.WithValues(core::string("truncated"));
        testCase.WithValues(core::string("truncated, larger destination"));
        testCase.WithValues(core::string("no end mark, larger destination"));
        testCase.WithValues(core::string("bad properties"));
        testCase.WithValues(core::string("corrupt"));
    }
    PARAMETRIC_TEST_FIXTURE(Codecs, Lzma_MemoryRefusesDamagedBlocks, (core::string damage))
    {
        const std::vector<uint8_t> data = PatternData(64 * 1024);
        std::vector<uint8_t> packed = LzmaEncode(data, damage != "no end mark, larger destination");
        size_t sourceSize = packed.size();
        size_t capacity = data.size();
        if (damage == "header only")
            sourceSize = 4;
        else if (damage == "truncated")
            sourceSize = packed.size() / 2;
        else if (damage == "truncated, larger destination")
        {
            sourceSize = packed.size() / 2;
            capacity = data.size() + 100;
        }
        else if (damage == "no end mark, larger destination")
            capacity = data.size() + 1;
        else if (damage == "bad properties")
            packed[0] = 225;
        else
            for (size_t i = 20; i < packed.size(); i += 7)
                packed[i] ^= 0x5A;
        std::vector<uint8_t> back(data.size() + 100);
        const size_t sourceBefore = sourceSize, capacityBefore = capacity;
        CHECK(!lzma->DecompressMemory(packed.data(), &sourceSize, back.data(), &capacity));
        CHECK_EQUAL(sourceBefore, sourceSize);
        CHECK_EQUAL(capacityBefore, capacity);
    }

    // Decoding stops at the end mark or at a full destination, whichever
    // comes first; the caller learns how much was produced and consumed.
    PARAMETRIC_TEST_SOURCE(Lzma_MemoryStopsAtEndMarkOrFullDestination, (core::string, int, int, int))
    {
        // Block: "hello" with an end mark, or 200 KiB of pattern data with or
        // without one. Capacity relative to the decoded size; expected bytes
        // produced relative to it too.
        testCase.WithName("hello, exact capacity").WithValues(core::string("hello"), 0, 0, 1);
        testCase.WithName("hello, capacity 105").WithValues(core::string("hello"), 100, 0, 1);
        testCase.WithName("hello, capacity 3").WithValues(core::string("hello"), -2, -2, 0);
        testCase.WithName("hello, capacity 0").WithValues(core::string("hello"), -5, -5, 0);
        testCase.WithName("end mark, larger capacity").WithValues(core::string("end mark"), 4096, 0, 1);
        testCase.WithName("end mark, smaller capacity").WithValues(core::string("end mark"), -1000, -1000, 0);
        testCase.WithName("no end mark, smaller capacity").WithValues(core::string("no end mark"), -1, -1, 0);
    }
    PARAMETRIC_TEST_FIXTURE(Codecs, Lzma_MemoryStopsAtEndMarkOrFullDestination,
                            (core::string block, int extraCapacity, int expectedShortfall, int consumesAll))
    {
        // 5 property bytes (lc 3, lp 0, pb 2; 64 KiB dictionary) and "hello"
        // with its end mark.
        static const uint8_t kHello[] = {0x5d, 0x00, 0x00, 0x01, 0x00, 0x00, 0x34, 0x19, 0x49, 0xee,
                                         0x8e, 0x68, 0x21, 0xff, 0xff, 0xff, 0xb9, 0xe0, 0x00, 0x00};
        std::vector<uint8_t> data, packed;
        if (block == "hello")
        {
            data.assign({'h', 'e', 'l', 'l', 'o'});
            packed.assign(kHello, kHello + sizeof(kHello));
        }
        else
        {
            data = PatternData(200 * 1024);
            packed = LzmaEncode(data, block == "end mark");
        }
        const size_t packedSize = packed.size();
        packed.push_back(0xAB); // bytes after the stream are never consumed

        const size_t capacity = data.size() + extraCapacity;
        std::vector<uint8_t> back(capacity + 1, 0xEE);
        size_t sourceSize = packed.size();
        size_t backSize = capacity;
        CHECK(lzma->DecompressMemory(packed.data(), &sourceSize, back.data(), &backSize));
        const size_t expected = data.size() + expectedShortfall;
        CHECK_EQUAL(expected, backSize);
        CHECK(std::equal(data.begin(), data.begin() + expected, back.begin()));
        CHECK_EQUAL(0xEE, back[capacity]); // nothing written past the capacity
        if (consumesAll)
            CHECK_EQUAL(packedSize, sourceSize);
        else
            CHECK(sourceSize <= packedSize);
    }

    PARAMETRIC_TEST_SOURCE(Lzma_StreamInPiecesMatchesWhole, (int, int))
    {
        testCase.WithValues(1 << 30, 1 << 20);
        testCase.WithValues(1, 4096);
        testCase.WithValues(3, 777);
        testCase.WithValues(4096, 1);
        testCase.WithValues(65536, 100000);
    }
    PARAMETRIC_TEST_FIXTURE(Codecs, Lzma_StreamInPiecesMatchesWhole, (int piece, int window))
    {
        const std::vector<uint8_t> data = PatternData(100 * 1024 + 3);
        const std::vector<uint8_t> packed = LzmaEncode(data, true);
        std::vector<uint8_t> out;
        CHECK(DecodeInPieces(*lzma, packed, static_cast<size_t>(piece), static_cast<size_t>(window), out));
        CHECK_EQUAL(data.size(), out.size());
        CHECK(data == out);
    }

    TEST_FIXTURE(Codecs, Lzma_StreamRefusesShortFirstPieceAndNoState)
    {
        const std::vector<uint8_t> packed = LzmaEncode(PatternData(1024), true);
        uint8_t out[64];
        size_t in = 4, produced = sizeof(out);
        CHECK(!lzma->DecompressStream(nullptr, packed.data(), &in, out, &produced, false));
        void* state = nullptr;
        CHECK(lzma->DecompressStreamInit(&state));
        CHECK(!lzma->DecompressStream(state, packed.data(), &in, out, &produced, false));
        CHECK_EQUAL(4u, in);
        CHECK_EQUAL(sizeof(out), produced);
        in = 5;
        CHECK(lzma->DecompressStream(state, packed.data(), &in, out, &produced, false));
        CHECK_EQUAL(5u, in);
        CHECK_EQUAL(0u, produced);
        lzma->DecompressStreamDeinit(state);
    }

    TEST_FIXTURE(Codecs, Lzma_StreamStateIsReusedAndFinalChecksTheEnd)
    {
        const std::vector<uint8_t> data = PatternData(32 * 1024);
        const std::vector<uint8_t> packed = LzmaEncode(data, true);
        std::vector<uint8_t> out(data.size());
        void* state = nullptr;
        for (int round = 0; round < 2; ++round)
        {
            CHECK(lzma->DecompressStreamInit(&state));
            size_t in = packed.size(), produced = out.size();
            CHECK(lzma->DecompressStream(state, packed.data(), &in, out.data(), &produced, true));
            CHECK_EQUAL(packed.size(), in);
            CHECK_EQUAL(data.size(), produced);
            CHECK(data == out);
        }
        // A stream that goes on beyond the space of its final call.
        CHECK(lzma->DecompressStreamInit(&state));
        size_t in = packed.size(), produced = out.size() / 2;
        CHECK(!lzma->DecompressStream(state, packed.data(), &in, out.data(), &produced, true));
        lzma->DecompressStreamDeinit(state);
    }

    TEST_FIXTURE(Codecs, Lzma_UntrustedDictionarySizeIsCapped)
    {
        const std::vector<uint8_t> data = PatternData(16 * 1024);
        std::vector<uint8_t> packed = LzmaEncode(data, true);
        memset(&packed[1], 0xFF, 4); // claims a 4 GiB dictionary
        std::vector<uint8_t> out;
        CHECK(DecodeInPieces(*lzma, packed, 1 << 20, 1 << 20, out));
        CHECK(data == out);
        std::vector<uint8_t> back(data.size());
        size_t in = packed.size(), produced = back.size();
        CHECK(lzma->DecompressMemory(packed.data(), &in, back.data(), &produced));
        CHECK(data == back);
    }

    // first stream dictionary, piece, window
    PARAMETRIC_TEST_SOURCE(Lzma_StreamDictionaryGrowsWithOutput, (int, int, int))
    {
        testCase.WithValues(4096, 1 << 30, 1 << 20);
        testCase.WithValues(4096, 65536, 65536);
        testCase.WithValues(4096, 3, 777);
        testCase.WithValues(5000, 4096, 1);
        testCase.WithValues(65536, 1000, 100000);
        testCase.WithValues(1 << 20, 65536, 65536); // never grows
        testCase.WithValues(4096, 100, 64);         // many early growths
    }
    PARAMETRIC_TEST(Lzma_StreamDictionaryGrowsWithOutput, (int first, int piece, int window))
    {
        const std::vector<uint8_t> data = FarRepeats();
        const std::vector<uint8_t> packed = LzmaEncode(data, true);
        const LzmaDecompressor decoder(static_cast<uint32_t>(first));
        std::vector<uint8_t> out;
        CHECK(DecodeInPieces(decoder, packed, static_cast<size_t>(piece), static_cast<size_t>(window), out));
        CHECK_EQUAL(data.size(), out.size());
        CHECK(data == out);
    }

    TEST(Lzma_StreamThatGrowsDecodesUnderRandomPiecesAndWindows)
    {
        // Pieces and windows change from call to call, so that calls end on
        // full windows, on input that ran out mid-symbol and in the middle of
        // a caller's piece, with growths among them.
        const std::vector<uint8_t> data = FarRepeats();
        const std::vector<uint8_t> packed = LzmaEncode(data, true);
        const LzmaDecompressor decoder(4096);
        uint32_t random = 7;
        std::vector<uint8_t> buffer(70000);
        for (int run = 0; run < 20; ++run)
        {
            void* state = nullptr;
            CHECK(decoder.DecompressStreamInit(&state));
            std::vector<uint8_t> out;
            size_t position = 0;
            bool ok = true;
            for (int guard = 0; guard < 100000 && ok; ++guard)
            {
                random = random * 1664525u + 1013904223u;
                const size_t limit = (run & 1) != 0 ? 300 : 70000;
                size_t available = std::min<size_t>(packed.size() - position, 1 + (random >> 8) % limit);
                if (position == 0)
                    available = std::max<size_t>(available, 5);
                random = random * 1664525u + 1013904223u;
                size_t produced = 1 + (random >> 8) % ((run & 2) != 0 ? 300 : 70000);
                ok = decoder.DecompressStream(state, packed.data() + position, &available, buffer.data(), &produced,
                                              false);
                position += available;
                out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
                if (available == 0 && produced == 0)
                    break;
            }
            decoder.DecompressStreamDeinit(state);
            CHECK_MSG(ok && out == data, Format("run %d", run).c_str());
        }
    }

    TEST(Lzma_StreamThatGrowsStillChecksItsEnd)
    {
        const std::vector<uint8_t> data = FarRepeats();
        const std::vector<uint8_t> packed = LzmaEncode(data, false);
        const LzmaDecompressor decoder(4096);
        std::vector<uint8_t> out(data.size());
        void* state = nullptr;
        CHECK(decoder.DecompressStreamInit(&state));
        size_t in = packed.size(), produced = out.size();
        CHECK(decoder.DecompressStream(state, packed.data(), &in, out.data(), &produced, true));
        CHECK_EQUAL(packed.size(), in);
        CHECK_EQUAL(data.size(), produced);
        CHECK(data == out);
        // The same stream given less room than it fills, as its final call.
        CHECK(decoder.DecompressStreamInit(&state));
        in = packed.size();
        produced = out.size() - 1;
        CHECK(!decoder.DecompressStream(state, packed.data(), &in, out.data(), &produced, true));
        decoder.DecompressStreamDeinit(state);
    }

    TEST_FIXTURE(Codecs, Lzma_StreamDeclaringAHugeDictionaryTakesLittleMemory)
    {
        const std::vector<uint8_t> data = PatternData(100000);
        std::vector<uint8_t> packed = LzmaEncode(data, true);
        const uint32_t declared = LzmaDecompressor::kMaxStreamDictionarySize;
        for (int i = 0; i < 4; ++i)
            packed[1 + i] = static_cast<uint8_t>(declared >> (8 * i));
        void* state = nullptr;
        CHECK(lzma->DecompressStreamInit(&state));
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemFile);
        std::vector<uint8_t> out(data.size());
        size_t in = packed.size(), produced = out.size();
        CHECK(lzma->DecompressStream(state, packed.data(), &in, out.data(), &produced, false));
        const size_t during = GetMemoryManager().GetAllocatedMemory(kMemFile);
        CHECK(during < before + LzmaDecompressor::kFirstStreamDictionarySize + (1 << 20));
        CHECK_EQUAL(data.size(), produced);
        CHECK(data == out);
        lzma->DecompressStreamDeinit(state);
    }
}
