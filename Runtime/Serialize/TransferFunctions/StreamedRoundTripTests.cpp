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
        T nativeRead;
        CHECK(RoundTripRead<false>(nativeRead, native, padding));
        CHECK(native == RoundTripWrite<false>(nativeRead));

        T swappedValue = make();
        const RoundTripBytes swapped = RoundTripWrite<true>(swappedValue, padding);
        T swappedRead;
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

Gradient MakeRoundTripGradient()
{
    Gradient gradient;
    const Gradient::ColorKey colors[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0.5f, 1, 1), 0.25f},
                                         {ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 1.0f}};
    const Gradient::AlphaKey alphas[] = {{0.5f, 0.0f}, {1.0f, 0.75f}};
    gradient.SetKeys(colors, 3, alphas, 2);
    return gradient;
}

AnimationCurveTpl<float> MakeRoundTripCurve()
{
    AnimationCurveTpl<float> curve;
    for (int i = 0; i < 70; ++i)
    {
        KeyframeTpl<float> key(static_cast<float>(i) * 0.5f, static_cast<float>(i * i) - 3.0f);
        key.inSlope = 0.25f * static_cast<float>(i);
        key.outSlope = -1.5f;
        curve.AddKeyBackFast(key);
    }
    return curve;
}

Polygon2D MakeRoundTripPolygon()
{
    Polygon2D polygon(kMemTest);
    polygon.SetPathCount(2);
    Polygon2D::TPath first(kMemTest);
    first.push_back(Vector2f(1, 2));
    first.push_back(Vector2f(-3, 4.5f));
    first.push_back(Vector2f(0, -7));
    Polygon2D::TPath second(kMemTest);
    for (int i = 0; i < 40; ++i)
        second.push_back(Vector2f(static_cast<float>(i), 0.5f * static_cast<float>(i)));
    polygon.SetPath(0, first);
    polygon.SetPath(1, second);
    return polygon;
}
} // namespace

UNIT_TEST_SUITE(StreamedTransfers)
{
    TEST(RoundTrip_MathAndGeometryValues)
    {
        CheckRoundTrip<Vector2f>([] { return Vector2f(1.5f, -2.0f); }, false);
        CheckRoundTrip<Vector3f>([] { return Vector3f(1, 2, 3); }, false);
        CheckRoundTrip<Vector4f>([] { return Vector4f(-1, 0.5f, 3, 1e30f); }, false);
        CheckRoundTrip<Quaternionf>([] { return Quaternionf(0.1f, 0.2f, 0.3f, 0.9f); }, false);
        CheckRoundTrip<Matrix4x4f>(
            [] {
                Matrix4x4f m;
                for (int i = 0; i < 16; ++i)
                    m.Get(i % 4, i / 4) = static_cast<float>(i) + 0.5f;
                return m;
            },
            false);
        CheckRoundTrip<ColorRGBAf>([] { return ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f); }, false);
        CheckRoundTrip<ColorRGBA32>([] { return ColorRGBA32(1, 2, 3, 4); }, true);
        CheckRoundTrip<Rectf>([] { return Rectf(1, 2, 30, 40); }, false);
        CheckRoundTrip<Gradient>(MakeRoundTripGradient, false);
        CheckRoundTrip<AnimationCurveTpl<float>>(MakeRoundTripCurve, false);
        CheckRoundTrip<SphericalHarmonicsL2>(
            [] {
                SphericalHarmonicsL2 sh;
                for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
                    sh.sh[i] = static_cast<float>(i) * 0.125f - 1.0f;
                return sh;
            },
            false);
        CheckRoundTrip<AABB>([] { return AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)); }, false);
        CheckRoundTrip<Polygon2D>(MakeRoundTripPolygon, false);
    }

    TEST(RoundTrip_ContainersAndHashes)
    {
        CheckRoundTrip<ConstantString>(
            [] {
                ConstantString text;
                text = "a constant string";
                return text;
            },
            false);
        CheckRoundTrip<fixed_bitset<70>>(
            [] {
                fixed_bitset<70> bits;
                bits.set(0, true);
                bits.set(33, true);
                bits.set(69, true);
                return bits;
            },
            false);
        CheckRoundTrip<vector_map<int32_t, core::string>>(
            [] {
                vector_map<int32_t, core::string> map;
                map[7] = "seven";
                map[-2] = "minus two";
                map[300] = "";
                return map;
            },
            false);
        CheckRoundTrip<vector_set<int64_t>>(
            [] {
                vector_set<int64_t> set;
                for (int64_t v : {5ll, -9ll, 0x123456789ll})
                    set.insert(v);
                return set;
            },
            false);
        CheckRoundTrip<Hash128>([] { return Hash128(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u); }, true);
        CheckRoundTrip<std::map<core::string, int16_t>>(
            [] { return std::map<core::string, int16_t>{{"b", 2}, {"a", -1}, {"long key name", 300}}; }, false);
    }

    // The stored layout, pinned: little-endian values, byte-swapped ones
    // reversed whole, strings and arrays aligned to 4 after their elements.
    TEST(StoredBytes_ArePinned)
    {
        CheckStoredBytes(Vector3f(1, 2, -2),
                         BytesOf({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xC0}),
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
