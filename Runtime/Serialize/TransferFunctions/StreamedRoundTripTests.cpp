#include <functional>
#include <map>
#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/fixed_bitset.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/RoundTripTestSamples.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

namespace
{
typedef std::vector<uint8_t> RoundTripBytes;

// Writes `value` the way an owner does: Init, a memory sink of 256-byte
// blocks, CompleteWriting; `padding` zero bytes first (a multiple of 4, so
// that the alignment is the same), so that values land across block
// boundaries.
template<bool kSwap, class T>
RoundTripBytes RoundTripWrite(T& value, size_t padding = 0)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(kTransferNone);
    writer.GetCachedWriter().InitWrite(sink);
    for (size_t i = 0; i < padding; ++i)
    {
        uint8_t zero = 0;
        writer.Transfer(zero, "pad");
    }
    writer.Transfer(value, "Base");
    CHECK(writer.CompleteWriting());
    return RoundTripBytes(bytes.begin() + padding, bytes.end());
}

// Reads `value` from bytes written after `padding` zero bytes over a memory
// source of 256-byte blocks; true when the read took exactly the bytes.
template<bool kSwap, class T>
bool RoundTripRead(T& value, const RoundTripBytes& stored, size_t padding = 0)
{
    RoundTripBytes bytes(padding, 0);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    MemoryCacheReader source(bytes.data(), bytes.size());
    StreamedBinaryRead<kSwap> reader;
    reader.GetCachedReader().InitRead(source, padding, stored.size());
    reader.Transfer(value, "Base");
    const size_t end = reader.GetCachedReader().End();
    return !reader.HasError() && end == bytes.size();
}

// Writes a made value, reads it into a fresh one and writes that again:
// both streams must be equal (a field the reader dropped or the writer
// wrote twice shows), at several offsets in the blocks, in both byte
// orders; the swapped stream differs from the native one unless every
// value is one byte (or the type keeps its byte order itself).
template<class T>
void CheckRoundTrip(const std::function<T()>& make, bool allBytes)
{
    const size_t paddings[] = {0, 4, 252};
    for (size_t padding : paddings)
    {
        T value = make();
        const RoundTripBytes native = RoundTripWrite<false>(value, padding);
        T nativeRead = T();
        CHECK(RoundTripRead<false>(nativeRead, native, padding));
        CHECK(native == RoundTripWrite<false>(nativeRead));

        T swappedValue = make();
        const RoundTripBytes swapped = RoundTripWrite<true>(swappedValue, padding);
        T swappedRead = T();
        CHECK(RoundTripRead<true>(swappedRead, swapped, padding));
        CHECK(swapped == RoundTripWrite<true>(swappedRead));
        CHECK_EQUAL(native.size(), swapped.size());
        CHECK_EQUAL(allBytes, native == swapped);
    }
}

template<class T>
void CheckStoredBytes(T value, const RoundTripBytes& native, const RoundTripBytes& swapped)
{
    CHECK(native == RoundTripWrite<false>(value));
    CHECK(swapped == RoundTripWrite<true>(value));
}

RoundTripBytes BytesOf(std::initializer_list<int> values)
{
    RoundTripBytes bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

} // namespace

UNIT_TEST_SUITE(StreamedTransfers)
{
    TEST(RoundTrip_MathAndGeometryValues)
    {
        using namespace RoundTripSamples;
        CheckRoundTrip<Vector2f>(MakeVector2, false);
        CheckRoundTrip<Vector3f>(MakeVector3, false);
        CheckRoundTrip<Vector4f>(MakeVector4, false);
        CheckRoundTrip<Quaternionf>(MakeQuaternion, false);
        CheckRoundTrip<Matrix4x4f>(MakeMatrix, false);
        CheckRoundTrip<ColorRGBAf>(MakeColor, false);
        // The colour keeps its channel bytes in either byte order.
        CheckRoundTrip<ColorRGBA32>(MakeColor32, true);
        CheckRoundTrip<Rectf>(MakeRect, false);
        CheckRoundTrip<Gradient>(MakeGradient, false);
        CheckRoundTrip<AnimationCurveTpl<float>>(MakeCurve, false);
        CheckRoundTrip<SphericalHarmonicsL2>(MakeSphericalHarmonics, false);
        CheckRoundTrip<AABB>(MakeAABB, false);
        CheckRoundTrip<Polygon2D>(MakePolygon, false);
    }

    TEST(RoundTrip_ContainersAndHashes)
    {
        using namespace RoundTripSamples;
        CheckRoundTrip<ConstantString>(MakeConstantString, false);
        CheckRoundTrip<fixed_bitset<70>>(MakeBitset, false);
        CheckRoundTrip<vector_map<int32_t, core::string>>(MakeVectorMap, false);
        CheckRoundTrip<vector_set<int64_t>>(MakeVectorSet, false);
        // Sixteen single bytes: the same in either byte order.
        CheckRoundTrip<Hash128>(MakeHash, true);
        CheckRoundTrip<std::map<core::string, int16_t>>(
            [] {
                return std::map<core::string, int16_t>{{"b", 2}, {"a", -1}, {"long key name", 300}};
            },
            false);
    }

    // The stored layout, pinned: little-endian values, byte-swapped ones
    // reversed whole, strings and arrays aligned to 4 after their elements.
    TEST(StoredBytes_ArePinned)
    {
        CheckStoredBytes(Vector3f(1, 2, -2), BytesOf({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xC0}),
                         BytesOf({0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0xC0, 0, 0, 0}));
        ConstantString text;
        text = "abcde";
        CheckStoredBytes(text, BytesOf({5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}),
                         BytesOf({0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));
        fixed_bitset<40> bits;
        bits.set(0, true);
        bits.set(33, true);
        CheckStoredBytes(bits, BytesOf({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}),
                         BytesOf({0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}));
        vector_map<int16_t, uint8_t> map;
        map[0x0102] = 9;
        map[0x0304] = 10;
        // Pairs of two bytes and one, then the array's alignment.
        CheckStoredBytes(map, BytesOf({2, 0, 0, 0, 2, 1, 9, 4, 3, 10, 0, 0}),
                         BytesOf({0, 0, 0, 2, 1, 2, 9, 3, 4, 10, 0, 0}));
        const uint8_t hashBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        const RoundTripBytes hash(hashBytes, hashBytes + 16);
        CheckStoredBytes(Hash128(hashBytes, 16), hash, hash);
    }

    // A stored word array longer than the bit set fills its words and
    // skips the others; a shorter one clears the words it lacks.
    TEST(FixedBitset_TakesWhatFitsOfAStoredArrayOfAnotherLength)
    {
        const RoundTripBytes longer = BytesOf({3, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 7, 7, 7, 7});
        fixed_bitset<40> bits;
        CHECK(RoundTripRead<false>(bits, longer));
        CHECK(bits.test(0) && bits.test(32) && bits.test(39));
        CHECK(!bits.test(1) && !bits.test(31));

        const RoundTripBytes shorter = BytesOf({1, 0, 0, 0, 2, 0, 0, 0});
        CHECK(RoundTripRead<false>(bits, shorter));
        CHECK(bits.test(1) && !bits.test(0) && !bits.test(32));
    }
}

namespace
{
// A bool, an explicit alignment, an int.
struct AlignedFlagRecord
{
    bool flag = true;
    int32_t number = 0x01020304;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(number, "number");
    }
};

// One byte, then a typeless block of `size` bytes (null data: skipped).
struct TypelessRecord
{
    uint8_t lead = 7;
    dynamic_array<uint8_t> block{kMemTest};
    bool skip = false;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(lead, "lead");
        unsigned int size = static_cast<unsigned int>(block.size());
        transfer.TransferTypeless(&size, "block", kMetaNone);
        if (T::IsReading() && !skip)
            block.resize_initialized(size, 0);
        transfer.TransferTypelessData(size, skip ? nullptr : block.data());
    }
};

struct ResourceRecord
{
    StreamingInfo info;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.TransferResourceImage(kStreamingResourceImage, "m_StreamData", info, nullptr, 0, 0, nullptr);
    }
};
} // namespace

UNIT_TEST_SUITE(StreamedTransfers)
{
    TEST(StoredBytes_OfTheProtocolRules)
    {
        AlignedFlagRecord aligned;
        CHECK(BytesOf({1, 0, 0, 0, 4, 3, 2, 1}) == RoundTripWrite<false>(aligned));
        core::string test("test");
        CHECK(BytesOf({4, 0, 0, 0, 't', 'e', 's', 't'}) == RoundTripWrite<false>(test));
        std::vector<int32_t> empty;
        CHECK(BytesOf({0, 0, 0, 0}) == RoundTripWrite<false>(empty));
        uint32_t one = 1;
        CHECK(BytesOf({0, 0, 0, 1}) == RoundTripWrite<true>(one));
        uint16_t pair = 0x0102;
        CHECK(BytesOf({1, 2}) == RoundTripWrite<true>(pair));
        ResourceRecord resource;
        resource.info.offset = 16;
        resource.info.size = 64;
        resource.info.path = "abcdef";
        CHECK(BytesOf({16, 0, 0, 0, 64, 0, 0, 0, 6, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 0, 0}) ==
              RoundTripWrite<false>(resource));
        ResourceRecord read;
        CHECK(RoundTripRead<false>(read, RoundTripWrite<false>(resource)));
        CHECK(read.info == resource.info);
    }

    // An empty typeless block is written aligned but read without
    // alignment; a null destination skips the bytes.
    TEST(TypelessData_EmptyAndSkippedBlocks)
    {
        TypelessRecord empty;
        const RoundTripBytes emptyBytes = RoundTripWrite<false>(empty);
        CHECK(BytesOf({7, 0, 0, 0, 0, 0, 0, 0}) == emptyBytes);
        TypelessRecord emptyRead;
        StreamedBinaryRead<false> reader(emptyBytes.data(), emptyBytes.size());
        emptyRead.Transfer(reader);
        CHECK_EQUAL(5u, reader.GetPosition());
        CHECK(!reader.HasError());

        TypelessRecord full;
        for (uint8_t b = 1; b <= 5; ++b)
            full.block.push_back(b);
        const RoundTripBytes fullBytes = RoundTripWrite<false>(full);
        CHECK(BytesOf({7, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0}) == fullBytes);
        TypelessRecord fullRead;
        CHECK(RoundTripRead<false>(fullRead, fullBytes));
        CHECK(fullRead.block.size() == 5 && fullRead.block[4] == 5);
        TypelessRecord skipped;
        skipped.skip = true;
        CHECK(RoundTripRead<false>(skipped, fullBytes));
        CHECK(skipped.block.empty());
    }

    // Stored counts and lengths are bounded by the bytes left before
    // anything is allocated: the read fails and the value stays empty (a
    // damaged count would otherwise ask for gigabytes).
    PARAMETRIC_TEST_SOURCE(StoredCounts_BeyondTheBytesLeftFailTheRead, (int, uint32_t))
    {
        testCase.WithName("String").WithValues(0, 0x7FFFFFF0u);
        testCase.WithName("StringOneTooLong").WithValues(0, 5u);
        testCase.WithName("FloatArray").WithValues(1, 2u);
        testCase.WithName("NegativeArray").WithValues(1, 0xFFFFFFFFu);
        testCase.WithName("Map").WithValues(2, 0x40000000u);
        testCase.WithName("Typeless").WithValues(3, 0x20000000u);
    }
    PARAMETRIC_TEST(StoredCounts_BeyondTheBytesLeftFailTheRead, (int kind, uint32_t count))
    {
        // The count, then four bytes (room for a four-character string or
        // one float); the reader's range ends there, the source goes on.
        RoundTripBytes bytes = BytesOf({0, 0, 0, 0, 'a', 'b', 'c', 'd', 9, 9, 9, 9, 9, 9, 9, 9});
        memcpy(bytes.data(), &count, 4);
        MemoryCacheReader source(bytes.data(), bytes.size());
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(source, 0, 8);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!");
        size_t held = 0;
        if (kind == 0)
        {
            core::string text("kept");
            reader.Transfer(text, "text");
            held = text.size();
        }
        else if (kind == 1)
        {
            dynamic_array<float> numbers(kMemTest);
            numbers.push_back(1.0f);
            reader.Transfer(numbers, "numbers");
            held = numbers.size();
        }
        else if (kind == 2)
        {
            std::map<int32_t, int32_t> map{{1, 1}};
            reader.Transfer(map, "map");
            held = map.size();
        }
        else
        {
            unsigned int size = 1;
            reader.TransferTypeless(&size, "block", kMetaNone);
            held = size;
        }
        CHECK(reader.HasError());
        CHECK_EQUAL(0u, held);
        reader.GetCachedReader().End();
    }

    // The owner form: a writer set up with another writer's cursor goes on
    // where that one stands.
    TEST(Init_WithAWriterContinuesItsCursor)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter sink(bytes);
        CachedWriter cursor;
        cursor.InitWrite(sink);
        cursor.Write(uint32_t(0xAABBCCDD));
        StreamedBinaryWrite<true> writer;
        writer.Init(cursor, kTransferFromSerializedFile, BuildTargetSelection::NoTarget(), BuildUsageTag(),
                    GlobalBuildData());
        CHECK_EQUAL(uint32_t(kTransferFromSerializedFile), writer.GetFlags());
        CHECK(writer.GetUserData() == nullptr);
        CHECK_EQUAL(-2, writer.GetBuildingTarget().platform);
        uint16_t value = 0x0102;
        writer.Transfer(value, "value");
        CHECK_EQUAL(6u, writer.GetPosition());
        CHECK(writer.CompleteWriting());
        CHECK(RoundTripBytes(bytes.begin(), bytes.end()) == BytesOf({0xDD, 0xCC, 0xBB, 0xAA, 1, 2}));
    }
}
