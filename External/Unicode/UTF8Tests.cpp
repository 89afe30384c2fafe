#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "External/Unicode/UTF8.h"
#include "Runtime/Testing/Testing.h"

// A failed comparison in a table of cases also names the case.
#define CHECK_CASE_EQUAL(expected, actual, caseName) \
    do                                               \
    {                                                \
        if (!CHECK_EQUAL(expected, actual))          \
            CHECK_MSG(false, caseName);              \
    } while (0)

namespace
{
typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Units16;
typedef std::vector<unsigned int> Units32;

std::string Hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        if (i != 0)
            text += ' ';
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text;
}

std::string Hex(const Bytes& b)
{
    return Hex(b.data(), b.size());
}

// Runs the core UTF-8 decoders over an exactly sized copy of the input (so
// the sanitizer build catches any read past its end) with room for one unit
// per byte, and reports where they stopped.
template<typename TUnit>
struct Decoded
{
    ConversionStatus status;
    size_t consumed;
    std::vector<TUnit> units;
};

Decoded<unsigned short> Decode16(const Bytes& input, size_t room, ConversionFlags flags = kConversionLenient)
{
    std::vector<unsigned char> exact(input);
    std::vector<unsigned short> out(room + 1, 0xBEEF);
    const unsigned char* src = exact.data();
    unsigned short* dst = out.data();
    const ConversionStatus status =
        ConvertUTF8toUTF16(&src, exact.data() + exact.size(), &dst, out.data() + room, flags);
    CHECK_EQUAL(0xBEEF, out[room]); // nothing written past the target end
    return {status, static_cast<size_t>(src - exact.data()), Units16(out.data(), dst)};
}

Decoded<unsigned int> Decode32(const Bytes& input, size_t room, ConversionFlags flags = kConversionLenient)
{
    std::vector<unsigned char> exact(input);
    std::vector<unsigned int> out(room + 1, 0xBEEF);
    const unsigned char* src = exact.data();
    unsigned int* dst = out.data();
    const ConversionStatus status =
        ConvertUTF8toUTF32(&src, exact.data() + exact.size(), &dst, out.data() + room, flags);
    CHECK_EQUAL(0xBEEFu, out[room]);
    return {status, static_cast<size_t>(src - exact.data()), Units32(out.data(), dst)};
}

Decoded<unsigned char> Encode16(const Units16& input, size_t room, ConversionFlags flags)
{
    std::vector<unsigned short> exact(input);
    std::vector<unsigned char> out(room + 1, 0xA5);
    const unsigned short* src = exact.data();
    unsigned char* dst = out.data();
    const ConversionStatus status =
        ConvertUTF16toUTF8(&src, exact.data() + exact.size(), &dst, out.data() + room, flags);
    CHECK_EQUAL(0xA5, out[room]);
    return {status, static_cast<size_t>(src - exact.data()), Bytes(out.data(), dst)};
}

Decoded<unsigned char> Encode32(const Units32& input, size_t room)
{
    std::vector<unsigned int> exact(input);
    std::vector<unsigned char> out(room + 1, 0xA5);
    const unsigned int* src = exact.data();
    unsigned char* dst = out.data();
    const ConversionStatus status =
        ConvertUTF32toUTF8(&src, exact.data() + exact.size(), &dst, out.data() + room, kConversionStrict);
    CHECK_EQUAL(0xA5, out[room]);
    return {status, static_cast<size_t>(src - exact.data()), Bytes(out.data(), dst)};
}

template<typename TUnit>
std::string HexUnits(const std::vector<TUnit>& units)
{
    std::string text;
    char buffer[16];
    for (size_t i = 0; i < units.size(); ++i)
    {
        snprintf(buffer, sizeof(buffer), i == 0 ? "%04X" : " %04X", static_cast<unsigned>(units[i]));
        text += buffer;
    }
    return text;
}

std::string Hex16(const Units16& units)
{
    return HexUnits(units);
}

std::string Hex32(const Units32& units)
{
    return HexUnits(units);
}

bool IsValid(const Bytes& b)
{
    std::vector<unsigned char> exact(b);
    return IsStringValidUTF8(exact.data(), exact.size());
}

// The well-formed UTF-8 byte sequences as the Unicode Standard tabulates
// them: for each lead byte range, the range of the second byte; every
// further byte is 80..BF.
struct WellFormedRow
{
    unsigned char leadFirst, leadLast, length, secondFirst, secondLast;
};
const WellFormedRow kWellFormed[] = {
    {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// Length of the well-formed sequence that starts with these two bytes, or
// 0 when no well-formed sequence does.
unsigned WellFormedLength(unsigned char lead, unsigned char second)
{
    for (const WellFormedRow& row : kWellFormed)
        if (lead >= row.leadFirst && lead <= row.leadLast)
            return row.length == 1 || (second >= row.secondFirst && second <= row.secondLast) ? row.length : 0;
    return 0;
}
} // namespace

UNIT_TEST_SUITE(UTFConversion)
{
    // ---- Decoding UTF-8 ------------------------------------------------------

    // Every case runs through the core decoders of both widths with a
    // roomy target and through the convenience forms.
    TEST(DecodeUTF8_Table)
    {
        struct Case
        {
            const char* name;
            Bytes input;
            ConversionStatus status;
            size_t consumed;
            Units16 utf16;
            Units32 utf32;
            bool result; // of the convenience forms; their count is 0 on false
        };
        const ConversionStatus ok = kConversionCompleted, cut = kConversionSourceTruncated,
                               bad = kConversionSourceMalformed;
        const Case cases[] = {
            {"empty", {}, ok, 0, {}, {}, true},
            {"ascii and e acute", {0x61, 0xC3, 0xA9}, ok, 3, {0x61, 0xE9}, {0x61, 0xE9}, true},
            {"euro", {0xE2, 0x82, 0xAC}, ok, 3, {0x20AC}, {0x20AC}, true},
            {"emoji", {0xF0, 0x9F, 0x98, 0x80}, ok, 4, {0xFFFD}, {0x1F600}, true},
            {"zero bytes convert", {0x00, 0x41, 0x00}, ok, 3, {0, 0x41, 0}, {0, 0x41, 0}, true},
            {"byte order mark kept", {0xEF, 0xBB, 0xBF, 0x61}, ok, 4, {0xFEFF, 0x61}, {0xFEFF, 0x61}, true},
            {"noncharacters pass",
             {0xEF, 0xBF, 0xBE, 0xEF, 0xBF, 0xBF},
             ok,
             6,
             {0xFFFE, 0xFFFF},
             {0xFFFE, 0xFFFF},
             true},
            {"largest", {0xF4, 0x8F, 0xBF, 0xBF}, ok, 4, {0xFFFD}, {0x10FFFF}, true},
            {"edges of the ranges",
             {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xF0, 0x90, 0x80,
              0x80},
             ok,
             18,
             {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD},
             {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0x10000},
             true},
            // Overlong forms.
            {"overlong 2", {0xC0, 0x80}, bad, 0, {}, {}, false},
            {"overlong 2 C1", {0x61, 0xC1, 0xBF}, bad, 1, {0x61}, {0x61}, false},
            {"overlong 3", {0xE0, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"overlong 3 top", {0xE0, 0x9F, 0xBF}, bad, 0, {}, {}, false},
            {"overlong 4", {0xF0, 0x80, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"overlong 4 top", {0xF0, 0x8F, 0xBF, 0xBF}, bad, 0, {}, {}, false},
            // Encoded surrogates.
            {"high surrogate", {0xED, 0xA0, 0x80}, bad, 0, {}, {}, false},
            {"low surrogate", {0x62, 0xED, 0xBF, 0xBF}, bad, 1, {0x62}, {0x62}, false},
            {"surrogate pair as two", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, bad, 0, {}, {}, false},
            // Beyond U+10FFFF.
            {"F4 90", {0xF4, 0x90, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"F5", {0xF5, 0x80, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"F7", {0xF7, 0xBF, 0xBF, 0xBF}, bad, 0, {}, {}, false},
            {"five bytes", {0xF8, 0x88, 0x80, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"six bytes", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, bad, 0, {}, {}, false},
            {"FE", {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, bad, 0, {}, {}, false},
            // Continuation bytes out of place.
            {"lone continuation", {0x80}, bad, 0, {}, {}, false},
            {"continuation after ascii", {0x61, 0xBF, 0x62}, bad, 1, {0x61}, {0x61}, false},
            {"extra continuation", {0xC3, 0xA9, 0xA9}, bad, 2, {0xE9}, {0xE9}, false},
            {"second not continuation", {0x61, 0xC3, 0x28}, bad, 1, {0x61}, {0x61}, false},
            {"third not continuation", {0xE2, 0x82, 0x41, 0x41}, bad, 0, {}, {}, false},
            {"fourth not continuation", {0xF0, 0x9F, 0x98, 0x41, 0x41}, bad, 0, {}, {}, false},
            // Cut off by the end: dropped, not refused.
            {"cut 3 of 3", {0x61, 0x62, 0xE2, 0x82}, cut, 2, {0x61, 0x62}, {0x61, 0x62}, true},
            {"cut 1 of 2", {0xC3}, cut, 0, {}, {}, true},
            {"cut 3 of 4", {0x61, 0xF0, 0x9F, 0x98}, cut, 1, {0x61}, {0x61}, true},
            // The announced length decides before the bytes are looked at.
            {"cut although ill-formed", {0x61, 0x62, 0xE0, 0x41}, cut, 2, {0x61, 0x62}, {0x61, 0x62}, true},
            {"F8 near the end", {0x61, 0xF8}, cut, 1, {0x61}, {0x61}, true},
            {"FC near the end", {0xFC, 0x80, 0x80, 0x80, 0x80}, cut, 0, {}, {}, true},
            {"C0 at the end", {0x61, 0xC0}, cut, 1, {0x61}, {0x61}, true},
        };
        for (const Case& c : cases)
        {
            const Decoded<unsigned short> d16 = Decode16(c.input, c.input.size());
            CHECK_CASE_EQUAL(c.status, d16.status, c.name);
            CHECK_CASE_EQUAL(c.consumed, d16.consumed, c.name);
            CHECK_MSG(c.utf16 == d16.units, c.name);
            const Decoded<unsigned short> strict = Decode16(c.input, c.input.size(), kConversionStrict);
            CHECK_MSG(strict.status == d16.status && strict.units == d16.units, c.name);
            const Decoded<unsigned int> d32 = Decode32(c.input, c.input.size());
            CHECK_CASE_EQUAL(c.status, d32.status, c.name);
            CHECK_CASE_EQUAL(c.consumed, d32.consumed, c.name);
            CHECK_MSG(c.utf32 == d32.units, c.name);

            Bytes exact(c.input);
            Units16 out16(exact.size() + 1);
            int count = -1;
            CHECK_CASE_EQUAL(c.result,
                             ConvertUTF8toUTF16(exact.data(), static_cast<int>(exact.size()), out16.data(), count),
                             c.name);
            CHECK_CASE_EQUAL(c.result ? c.utf16.size() : 0u, static_cast<size_t>(count), c.name);
            Units32 out32(exact.size() + 1);
            count = -1;
            CHECK_CASE_EQUAL(c.result,
                             ConvertUTF8toUTF32(exact.data(), static_cast<int>(exact.size()), out32.data(), count),
                             c.name);
            CHECK_CASE_EQUAL(c.result ? c.utf32.size() : 0u, static_cast<size_t>(count), c.name);
        }
    }

    // Every pair of a lead byte and a second byte, padded with continuation
    // bytes: the decoders accept exactly the well-formed sequences, report
    // every other byte combination as ill-formed, and never read on.
    TEST(DecodeUTF8_AcceptsExactlyTheWellFormedSequences)
    {
        int mismatches = 0;
        for (int lead = 0; lead < 256; ++lead)
        {
            for (int second = 0; second < 256; ++second)
            {
                const Bytes input = {
                    static_cast<unsigned char>(lead), static_cast<unsigned char>(second), 0x80, 0x80, 0x80, 0x80};
                const unsigned expected = WellFormedLength(input[0], input[1]);
                const Decoded<unsigned int> d = Decode32(input, 1);
                bool right;
                if (expected == 0)
                    right = d.status == kConversionSourceMalformed && d.consumed == 0 && d.units.empty();
                else
                    right = d.consumed >= expected && d.units.size() == 1;
                if (!right && ++mismatches <= 5)
                    CHECK_MSG(false, Hex(input).c_str());
            }
        }
        CHECK_EQUAL(0, mismatches);
    }

    // Every scalar value survives UTF-32 -> UTF-8 -> UTF-32 and comes back
    // from UTF-8 to UTF-16 as itself or, above U+FFFF, as U+FFFD.
    TEST(EveryScalarValue_RoundTrips)
    {
        Units32 values;
        for (unsigned int v = 0; v <= 0x10FFFF; ++v)
            if (v < 0xD800 || v > 0xDFFF)
                values.push_back(v);
        const int n = static_cast<int>(values.size());
        core::string utf8;
        CHECK(ConvertUTF32toUTF8(values.data(), n, utf8));
        CHECK(IsStringValidUTF8(reinterpret_cast<const unsigned char*>(utf8.c_str()), utf8.size()));
        CHECK_EQUAL(0x80u * 1 + 0x780u * 2 + (0x10000u - 0x800u - 0x800u) * 3 + 0x100000u * 4, utf8.size());

        Units32 back(utf8.size());
        int count = 0;
        CHECK(ConvertUTF8toUTF32(reinterpret_cast<const unsigned char*>(utf8.c_str()), static_cast<int>(utf8.size()),
                                 back.data(), count));
        back.resize(count);
        CHECK(back == values);

        Units16 units(utf8.size());
        CHECK(ConvertUTF8toUTF16(reinterpret_cast<const unsigned char*>(utf8.c_str()), static_cast<int>(utf8.size()),
                                 units.data(), count));
        CHECK_EQUAL(n, count);
        int wrong = 0;
        for (int i = 0; i < n; ++i)
            wrong += units[i] != (values[i] > 0xFFFF ? 0xFFFD : values[i]);
        CHECK_EQUAL(0, wrong);
    }

    // Random byte strings, biased toward the bytes that matter: whatever
    // the decoders accept re-encodes to exactly the bytes they consumed,
    // what they leave is a sequence cut off by the end, and they refuse
    // only what is ill-formed.
    TEST(DecodeUTF8_RandomInput_ConsumesOnlyWellFormedText)
    {
        std::mt19937 random(1234);
        const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                             0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFF};
        for (int round = 0; round < 20000; ++round)
        {
            Bytes input(random() % 12);
            for (unsigned char& b : input)
                b = random() % 2 ? interesting[random() % sizeof(interesting)] : static_cast<unsigned char>(random());
            const Decoded<unsigned int> d = Decode32(input, input.size());
            const Decoded<unsigned short> d16 = Decode16(input, input.size());
            const std::string name = Hex(input);
            CHECK_MSG(d16.status == d.status && d16.consumed == d.consumed && d16.units.size() == d.units.size(),
                      name.c_str());

            const Decoded<unsigned char> again = Encode32(d.units, 4 * d.units.size());
            CHECK_MSG(again.units == Bytes(input.begin(), input.begin() + d.consumed), name.c_str());
            if (d.status == kConversionCompleted)
                CHECK_MSG(d.consumed == input.size() && IsValid(input), name.c_str());
            if (d.status == kConversionSourceTruncated)
            {
                const unsigned char lead = input[d.consumed];
                const unsigned k = lead >= 0xFC ? 5 : lead >= 0xF8 ? 4 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
                CHECK_MSG(input.size() - d.consumed <= k, name.c_str());
            }
            if (d.status == kConversionSourceMalformed)
            {
                const unsigned char lead = input[d.consumed];
                const unsigned char second = d.consumed + 1 < input.size() ? input[d.consumed + 1] : 0;
                const unsigned length = WellFormedLength(lead, second);
                bool restIsContinuation = length != 0 && d.consumed + length <= input.size();
                for (unsigned i = 2; restIsContinuation && i < length; ++i)
                    restIsContinuation = (input[d.consumed + i] & 0xC0) == 0x80;
                CHECK_MSG(!restIsContinuation, name.c_str());
            }

            Units16 out(input.size() + 1);
            int count = -1;
            const bool result = ConvertUTF8toUTF16(input.data(), static_cast<int>(input.size()), out.data(), count);
            CHECK_MSG(result == (d.status != kConversionSourceMalformed), name.c_str());
            CHECK_EQUAL(result ? d.units.size() : 0u, static_cast<size_t>(count));
        }
    }

    // A target that runs full stops before the character that does not fit;
    // continuing into a fresh target gives the text of a one-shot run.
    TEST(DecodeUTF8_TargetFull_ResumesWhereItStopped)
    {
        const Bytes text = {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 'b', 'c', 'd', 'e',  'f',  'g',
                            'h', 'i',  'j',  'k',  'l',  'm',  'n',  'o',  'p',  'q',  'r', 's', 't', 0xC3, 0xA9, 'u'};
        const Decoded<unsigned int> whole = Decode32(text, text.size());
        for (size_t room = 1; room <= 5; ++room)
        {
            Units32 joined;
            const unsigned char* src = text.data();
            ConversionStatus status;
            do
            {
                Units32 chunk(room);
                unsigned int* dst = chunk.data();
                const unsigned char* before = src;
                status =
                    ConvertUTF8toUTF32(&src, text.data() + text.size(), &dst, chunk.data() + room, kConversionLenient);
                joined.insert(joined.end(), chunk.data(), dst);
                CHECK(status == kConversionCompleted || status == kConversionTargetFull);
                CHECK(dst == chunk.data() + room || status == kConversionCompleted);
                CHECK(src != before || status == kConversionCompleted);
            } while (status == kConversionTargetFull);
            CHECK(joined == whole.units);
        }

        const Decoded<unsigned short> none = Decode16({0xE2, 0x82, 0xAC}, 0);
        CHECK_EQUAL(kConversionTargetFull, none.status);
        CHECK_EQUAL(0, none.consumed);
        // An ill-formed sequence is reported before a full target.
        CHECK_EQUAL(kConversionSourceMalformed, Decode16({0xC0, 0x80}, 0).status);
    }

    // ---- Encoding UTF-8 ----------------------------------------------------

    TEST(EncodeUTF16_Table)
    {
        struct Case
        {
            const char* name;
            Units16 input;
            ConversionStatus lenientStatus;
            Bytes lenient;
            ConversionStatus strictStatus;
            size_t strictConsumed;
            Bytes strict;
        };
        const ConversionStatus ok = kConversionCompleted, bad = kConversionSourceMalformed;
        const Case cases[] = {
            {"empty", {}, ok, {}, ok, 0, {}},
            {"one to three bytes",
             {0x41, 0xE9, 0x7FF, 0x800, 0x20AC, 0xFFFF},
             ok,
             {0x41, 0xC3, 0xA9, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF},
             ok,
             6,
             {0x41, 0xC3, 0xA9, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF}},
            {"pair", {0xD83D, 0xDE00}, ok, {0xF0, 0x9F, 0x98, 0x80}, ok, 2, {0xF0, 0x9F, 0x98, 0x80}},
            {"last pair", {0xDBFF, 0xDFFF}, ok, {0xF4, 0x8F, 0xBF, 0xBF}, ok, 2, {0xF4, 0x8F, 0xBF, 0xBF}},
            {"zero unit", {0x0000}, ok, {0x00}, ok, 1, {0x00}},
            {"byte order mark", {0xFEFF}, ok, {0xEF, 0xBB, 0xBF}, ok, 1, {0xEF, 0xBB, 0xBF}},
            {"high then letter", {0xD800, 0x41}, ok, {0xED, 0xA0, 0x80, 0x41}, bad, 0, {}},
            {"letter then high then letter", {0x61, 0xDBFF, 0x62}, ok, {0x61, 0xED, 0xAF, 0xBF, 0x62}, bad, 1, {0x61}},
            {"high high", {0xD800, 0xD800, 0xDC00}, ok, {0xED, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80}, bad, 0, {}},
            {"lone low", {0xDC00}, ok, {0xED, 0xB0, 0x80}, bad, 0, {}},
            {"low then high", {0x61, 0xDFFF, 0xD800}, ok, {0x61, 0xED, 0xBF, 0xBF, 0xED, 0xA0, 0x80}, bad, 1, {0x61}},
            {"high at the end", {0xD800}, ok, {0xED, 0xA0, 0x80}, ok, 1, {0xED, 0xA0, 0x80}},
            {"pair then high at the end",
             {0xD83D, 0xDE00, 0xD83D},
             ok,
             {0xF0, 0x9F, 0x98, 0x80, 0xED, 0xA0, 0xBD},
             ok,
             3,
             {0xF0, 0x9F, 0x98, 0x80, 0xED, 0xA0, 0xBD}},
        };
        for (const Case& c : cases)
        {
            const Decoded<unsigned char> lenient = Encode16(c.input, 4 * c.input.size(), kConversionLenient);
            CHECK_CASE_EQUAL(c.lenientStatus, lenient.status, c.name);
            CHECK_CASE_EQUAL(Hex(c.lenient), Hex(lenient.units), c.name);
            CHECK_CASE_EQUAL(c.input.size(), lenient.consumed, c.name);
            const Decoded<unsigned char> strict = Encode16(c.input, 4 * c.input.size(), kConversionStrict);
            CHECK_CASE_EQUAL(c.strictStatus, strict.status, c.name);
            CHECK_CASE_EQUAL(c.strictConsumed, strict.consumed, c.name);
            CHECK_CASE_EQUAL(Hex(c.strict), Hex(strict.units), c.name);
            // Any non-zero flag value is lenient.
            CHECK_CASE_EQUAL(c.lenientStatus, Encode16(c.input, 4 * c.input.size(), ConversionFlags(7)).status, c.name);

            Units16 exact(c.input);
            Bytes out(4 * exact.size() + 1);
            int count = -1;
            CHECK(ConvertUTF16toUTF8(exact.data(), static_cast<int>(exact.size()), out.data(), count));
            CHECK_CASE_EQUAL(Hex(c.lenient), Hex(out.data(), count), c.name);
        }
    }

    TEST(EncodeUTF32_Table)
    {
        struct Case
        {
            unsigned int value;
            Bytes bytes;
        };
        const Case cases[] = {
            {0x0, {0x00}},
            {0x7F, {0x7F}},
            {0x80, {0xC2, 0x80}},
            {0xFFFF, {0xEF, 0xBF, 0xBF}},
            {0xD800, {0xED, 0xA0, 0x80}},
            {0xDFFF, {0xED, 0xBF, 0xBF}},
            {0x10000, {0xF0, 0x90, 0x80, 0x80}},
            {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
            {0x110000, {0xF4, 0x90, 0x80, 0x80}},
            {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
            {0x200000, {0xEF, 0xBF, 0xBD}},
            {0x7FFFFFFF, {0xEF, 0xBF, 0xBD}},
            {0xFFFFFFFF, {0xEF, 0xBF, 0xBD}},
        };
        for (const Case& c : cases)
        {
            const Decoded<unsigned char> d = Encode32({c.value}, 4);
            CHECK_EQUAL(kConversionCompleted, d.status);
            CHECK_EQUAL(Hex(c.bytes), Hex(d.units));
            CHECK_EQUAL(1, d.consumed);
            CHECK_EQUAL(kConversionCompleted, Encode32({c.value}, c.bytes.size()).status);
            const Decoded<unsigned char> full = Encode32({0x41, c.value}, c.bytes.size());
            CHECK_EQUAL(kConversionTargetFull, full.status);
            CHECK_EQUAL(1, full.consumed);
            CHECK_EQUAL("41", Hex(full.units));
        }
    }

    // The character that does not fit is not begun: the source stays at it
    // (at the high surrogate of a pair) and the target holds what fitted.
    TEST(EncodeUTF8_TargetFull_WritesNothingOfTheCharacter)
    {
        const Decoded<unsigned char> euro = Encode16({0x20AC}, 2, kConversionLenient);
        CHECK_EQUAL(kConversionTargetFull, euro.status);
        CHECK_EQUAL(0, euro.consumed);
        CHECK(euro.units.empty());

        const Decoded<unsigned char> pair = Encode16({0x41, 0xD83D, 0xDE00}, 4, kConversionLenient);
        CHECK_EQUAL(kConversionTargetFull, pair.status);
        CHECK_EQUAL(1, pair.consumed);
        CHECK_EQUAL("41", Hex(pair.units));

        // Long ASCII runs with every amount of room.
        Units16 ascii(37);
        for (size_t i = 0; i < ascii.size(); ++i)
            ascii[i] = static_cast<unsigned short>('a' + i % 26);
        for (size_t room = 0; room <= ascii.size(); ++room)
        {
            const Decoded<unsigned char> d = Encode16(ascii, room, kConversionStrict);
            CHECK_EQUAL(room == ascii.size() ? kConversionCompleted : kConversionTargetFull, d.status);
            CHECK_EQUAL(room, d.consumed);
            CHECK_EQUAL(room, d.units.size());
        }
    }

    // ---- Validation ------------------------------------------------------------

    TEST(IsStringValidUTF8_ChecksStructureNotRange)
    {
        struct Case
        {
            Bytes bytes;
            bool valid;
        };
        const Case cases[] = {
            {{}, true},
            {{0x00}, true},
            {{0xC2, 0x80}, true},
            {{0xE0, 0xA0, 0x80}, true},
            {{0xF0, 0x90, 0x80, 0x80}, true},
            {{0xED, 0xA0, 0x80}, true},       // an encoded surrogate
            {{0xF4, 0x90, 0x80, 0x80}, true}, // above U+10FFFF
            {{0xF7, 0xBF, 0xBF, 0xBF}, true},
            {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xC3, 0xA9, 'j'}, true},
            {{0xC0, 0x80}, false},
            {{0xC1, 0xBF}, false},
            {{0xE0, 0x9F, 0xBF}, false},
            {{0xF0, 0x8F, 0xBF, 0xBF}, false},
            {{0x80}, false},
            {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
            {{0xFF}, false},
            {{0x61, 0xE2, 0x82}, false}, // cut off by the end
            {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xC3}, false},
            {{0xC3, 0x28}, false},
            {{0xE2, 0x82, 0x28}, false},
        };
        for (const Case& c : cases)
            CHECK_CASE_EQUAL(c.valid, IsValid(c.bytes), Hex(c.bytes).c_str());
    }

    // ---- Strings ----------------------------------------------------------------

    TEST(ConvertIntoString_ReplacesTheTextAndKeepsTheGrownCapacity)
    {
        const Units16 units = {0x61, 0xE9, 0x20AC};
        core::string s("previous text that was much longer");
        CHECK(ConvertUTF16toUTF8(units.data(), 3, s));
        CHECK_EQUAL("a\xC3\xA9\xE2\x82\xAC", s);
        CHECK_EQUAL(6, s.size());
        CHECK_EQUAL(0, s.c_str()[6]);

        core::string grown;
        CHECK(ConvertUTF16toUTF8(units.data(), 3, grown));
        CHECK_EQUAL(15, grown.capacity()); // 12 bytes of room fit inline
        core::string large;
        Units16 many(20, 0x41);
        CHECK(ConvertUTF16toUTF8(many.data(), 20, large));
        CHECK_EQUAL(20, large.size());
        CHECK_EQUAL(80, large.capacity());

        CHECK(ConvertUTF16toUTF8(units.data(), 0, s));
        CHECK(s.empty());
        CHECK_EQUAL(0, s.c_str()[0]);

        const Units32 values = {0x1F600, 0x41};
        CHECK(ConvertUTF32toUTF8(values.data(), 2, s));
        CHECK_EQUAL("\xF0\x9F\x98\x80"
                    "A",
                    s);
    }

    // A string over characters it does not own takes storage of its own
    // before the converter writes: the external characters stay as they were.
    TEST(ConvertIntoExternalString_NeverWritesTheExternalCharacters)
    {
        const char external[] = "external characters, long enough for the result";
        for (int length : {0, 1, 5, 11})
        {
            core::string s = core::string::create_from_external(external, sizeof(external) - 1);
            Units16 units(length, 0x42);
            CHECK(ConvertUTF16toUTF8(units.data(), length, s));
            CHECK_EQUAL(std::string(length, 'B').c_str(), s);
            CHECK(s.owns_data());
            CHECK_EQUAL("external characters, long enough for the result", external);
        }
    }

    // ---- Arrays -----------------------------------------------------------------

    // The array forms over the same inputs as the pointer forms: a failure
    // leaves the array empty, a cut-off sequence is dropped.
    TEST(ConvertIntoArray_Table)
    {
        struct Case
        {
            Bytes input;
            bool result;
            Units16 units16;
            Units32 units32;
        };
        const Case cases[] = {
            {{}, true, {}, {}},
            {{0x61, 0xC3, 0xA9}, true, {0x61, 0xE9}, {0x61, 0xE9}},
            {{0xE2, 0x82, 0xAC}, true, {0x20AC}, {0x20AC}},
            {{0xF0, 0x9F, 0x98, 0x80}, true, {0xFFFD}, {0x1F600}},
            {{0x00, 0x41}, true, {0x00, 0x41}, {0x00, 0x41}},
            {{0x61, 0x62, 0xE2, 0x82}, true, {0x61, 0x62}, {0x61, 0x62}},
            {{0x61, 0xF8}, true, {0x61}, {0x61}},
            {{0x61, 0xC3, 0x28}, false, {}, {}},
            {{0xC0, 0x80}, false, {}, {}},
            {{0xED, 0xA0, 0x80}, false, {}, {}},
            {{0xF4, 0x90, 0x80, 0x80}, false, {}, {}},
        };
        for (const Case& c : cases)
        {
            const std::string name = Hex(c.input);
            const Bytes exact(c.input);
            // (The string is never given a null pointer, even for no bytes.)
            const core::string text(exact.empty() ? "" : reinterpret_cast<const char*>(exact.data()), exact.size());

            // Each target starts with stale elements that must not survive.
            dynamic_array<unsigned short> fromPointer(3, 0xBEEF);
            CHECK_CASE_EQUAL(c.result, ConvertUTF8toUTF16(exact.data(), static_cast<int>(exact.size()), fromPointer),
                             name.c_str());
            CHECK_CASE_EQUAL(Hex16(c.units16), Hex16(Units16(fromPointer.begin(), fromPointer.end())), name.c_str());

            dynamic_array<unsigned short> fromString(3, 0xBEEF);
            CHECK_CASE_EQUAL(c.result, ConvertUTF8toUTF16(text, fromString), name.c_str());
            CHECK_CASE_EQUAL(Hex16(c.units16), Hex16(Units16(fromString.begin(), fromString.end())), name.c_str());

            dynamic_array<unsigned int> values(3, 0xBEEFu);
            CHECK_CASE_EQUAL(c.result, ConvertUTF8toUTF32(text, values), name.c_str());
            CHECK_CASE_EQUAL(Hex32(c.units32), Hex32(Units32(values.begin(), values.end())), name.c_str());
        }
    }

    // The array grows exactly to one element per input byte and never
    // shrinks, whether the conversion succeeds or not.
    TEST(ConvertIntoArray_GrowsExactlyAndKeepsItsCapacity)
    {
        const core::string tenBytes("ab\xC3\xA9\xE2\x82\xAC" "cde");
        const Units16 expected = {'a', 'b', 0xE9, 0x20AC, 'c', 'd', 'e'};
        struct Case
        {
            size_t capacityBefore;
            size_t capacityAfter;
        };
        for (const Case& c : {Case{0, 10}, Case{4, 10}, Case{10, 10}, Case{100, 100}})
        {
            dynamic_array<unsigned short> units(kMemUTF16String);
            units.reserve(c.capacityBefore);
            CHECK(ConvertUTF8toUTF16(tenBytes, units));
            CHECK(expected == Units16(units.begin(), units.end()));
            CHECK_EQUAL(c.capacityAfter, units.capacity());
            CHECK(units.get_memory_label() == kMemUTF16String);
        }

        dynamic_array<unsigned int> values;
        values.reserve(4);
        CHECK(!ConvertUTF8toUTF32(core::string("abcdefgh\xC0\x80"), values));
        CHECK_EQUAL(0u, values.size());
        CHECK_EQUAL(10u, values.capacity());
    }

    // An array over memory it does not own converts into that memory while
    // it is large enough, and otherwise takes storage of its own without
    // touching the memory it borrowed.
    TEST(ConvertIntoBorrowedArray_WritesTheBorrowedMemoryOnlyWhenItFits)
    {
        unsigned short borrowed[6] = {1, 2, 3, 4, 5, 6};
        dynamic_array<unsigned short> small;
        small.assign_external(borrowed, borrowed + 2);
        CHECK(ConvertUTF8toUTF16(core::string("xyz"), small));
        CHECK(Units16({'x', 'y', 'z'}) == Units16(small.begin(), small.end()));
        CHECK(small.owns_data());
        CHECK_EQUAL(3u, small.capacity());
        CHECK(Units16({1, 2, 3, 4, 5, 6}) == Units16(borrowed, borrowed + 6));

        dynamic_array<unsigned short> large;
        large.assign_external(borrowed, borrowed + 6);
        CHECK(ConvertUTF8toUTF16(core::string("xyz"), large));
        CHECK(!large.owns_data());
        CHECK(large.data() == borrowed);
        CHECK_EQUAL(3u, large.size());
        CHECK(Units16({'x', 'y', 'z', 4, 5, 6}) == Units16(borrowed, borrowed + 6));
    }

    TEST(ConvertArrayToString_ReplacesTheText)
    {
        dynamic_array<unsigned short> units;
        for (unsigned short u : {0x61, 0xD83D, 0xDE00, 0xDC00})
            units.push_back(u);
        core::string s("previous text");
        CHECK(ConvertUTF16toUTF8(units, s));
        CHECK_EQUAL("a\xF0\x9F\x98\x80\xED\xB0\x80", s);

        dynamic_array<unsigned int> values;
        for (unsigned int v : {0x41u, 0x1FFFFFu, 0x200000u})
            values.push_back(v);
        CHECK(ConvertUTF32toUTF8(values, s));
        CHECK_EQUAL("A\xF7\xBF\xBF\xBF\xEF\xBF\xBD", s);

        CHECK(ConvertUTF16toUTF8(dynamic_array<unsigned short>(), s));
        CHECK(s.empty());
        CHECK_EQUAL(0, s.c_str()[0]);
    }
}

// Byte order marks. The converters treat U+FEFF like any other character,
// so a mark survives a conversion in either direction.
UNIT_TEST_SUITE(BOMTests)
{
    TEST(HasUTF8BOMReturnsTrueForValidBOM)
    {
        const char text[] = "\xEF\xBB\xBFtext";
        CHECK(HasUTF8BOM(text, 7));
        CHECK(HasUTF8BOM(text, 3));
        CHECK(!HasUTF8BOM(text, 2)); // only the length given counts
        CHECK(HasUTF8BOM(core::string(text)));
    }

    TEST(HasUTF8BOMReturnsFalseForNoBOM)
    {
        CHECK(!HasUTF8BOM("text", 4));
        CHECK(!HasUTF8BOM("", 0));
        CHECK(!HasUTF8BOM("\xEF\xBB\xBE", 3));
        CHECK(!HasUTF8BOM("a\xEF\xBB\xBF", 4)); // a mark after the start is a character
    }

    TEST(HasUTF8BOMReturnsFalseForNoBOMStdString)
    {
        const std::string text("plain text");
        CHECK(!HasUTF8BOM(text.data(), text.size()));
        const std::string marked = "\xEF\xBB\xBF" + text;
        CHECK(HasUTF8BOM(marked.data(), marked.size()));
    }

    TEST(HasUTF8BOMReturnsFalseForNoBOMCoreString)
    {
        CHECK(!HasUTF8BOM(core::string("plain text")));
        CHECK(!HasUTF8BOM(core::string()));
        CHECK(!HasUTF8BOM(core::string("\xEF\xBB")));
    }

    TEST(HasUTF16BOMReturnsTrueForValidBOM)
    {
        // The mark decoded from UTF-8 stays the first unit.
        const unsigned char utf8[] = {0xEF, 0xBB, 0xBF, 'h', 'i'};
        unsigned short units[5];
        int count = 0;
        CHECK(ConvertUTF8toUTF16(utf8, 5, units, count));
        CHECK_EQUAL(3, count);
        CHECK(HasUTF16BOM(units, count));
        // And it is encoded back as the three bytes.
        core::string back;
        CHECK(ConvertUTF16toUTF8(units, count, back));
        CHECK(HasUTF8BOM(back));
        CHECK_EQUAL(5, back.size());
    }

    TEST(HasUTF16BOMReturnsFalseForNoBOM)
    {
        const unsigned short text[] = {'h', 'i', 0xFEFF};
        CHECK(!HasUTF16BOM(text, 3));
        CHECK(!HasUTF16BOM(text, 0));
        const unsigned short swapped[] = {0xFFFE, 'h'}; // the mark read in the other byte order
        CHECK(!HasUTF16BOM(swapped, 2));
    }

    TEST(HasUTF16BOMReturnsFalseForUTF8BOM)
    {
        // The UTF-8 mark's bytes read as UTF-16 units in either byte order.
        const unsigned short little[] = {0xBBEF, 0x00BF};
        const unsigned short big[] = {0xEFBB, 0xBF00};
        CHECK(!HasUTF16BOM(little, 2));
        CHECK(!HasUTF16BOM(big, 2));
    }

    TEST(HasUTF8BOMReturnsFalseForUTF16BOM)
    {
        CHECK(!HasUTF8BOM("\xFF\xFE", 2));
        CHECK(!HasUTF8BOM("\xFE\xFF", 2));
        CHECK(!HasUTF8BOM("\xFF\xFEh\0", 4));
    }
}
