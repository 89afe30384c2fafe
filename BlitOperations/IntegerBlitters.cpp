#include "BlitOperations/BlitOperations.h"

#include <algorithm>
#include <array>
#include <cstring>

// The per-format pixel tags, the conversion routines between them, the
// stretchers and the clear and row-swap routines, with the constant tables
// that select them.

namespace prcore
{
namespace
{
// A pixel with each channel widened to 8 bits.
struct Argb
{
    uint32_t a, r, g, b;
};

// Widening by bit replication: the top bits repeat into the low ones.
constexpr uint32_t Widen1(uint32_t x)
{
    return x ? 255u : 0u;
}
constexpr uint32_t Widen4(uint32_t x)
{
    return x * 17u;
}
constexpr uint32_t Widen5(uint32_t x)
{
    return (x << 3) | (x >> 2);
}
constexpr uint32_t Widen6(uint32_t x)
{
    return (x << 2) | (x >> 4);
}

inline uint32_t Load16(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The products in single precision, truncated, as the weights are defined.
// Built at compile time: a constant table needs no first-use guard.
constexpr GreyWeightTable MakeGreyWeights()
{
    GreyWeightTable weights{};
    for (int p = 0; p < 256; ++p)
    {
        weights[p][0] = uint8_t(int(float(p) * 0.299f));
        weights[p][1] = uint8_t(int(float(p) * 0.587f));
        weights[p][2] = uint8_t(int(float(p) * 0.114f));
        weights[p][3] = 0;
    }
    return weights;
}
constexpr GreyWeightTable kGreyWeights = MakeGreyWeights();
static_assert(kGreyWeights[255][0] == 76 && kGreyWeights[255][1] == 149 && kGreyWeights[255][2] == 29,
              "white weighs 254");

inline uint32_t GreyOf(const Argb& c)
{
    return uint32_t(kGreyWeights[c.r][0]) + kGreyWeights[c.g][1] + kGreyWeights[c.b][2];
}

struct TexFormatI8
{
    static constexpr uint32_t kBytes = 1;
    static void Read(const uint8_t* p, Argb& c) { c = {255, p[0], p[0], p[0]}; }
    static void Write(uint8_t* p, const Argb& c) { p[0] = uint8_t(GreyOf(c)); }
};
struct TexFormatA8
{
    static constexpr uint32_t kBytes = 1;
    static void Read(const uint8_t* p, Argb& c) { c = {p[0], 0, 0, 0}; }
    static void Write(uint8_t* p, const Argb& c) { p[0] = uint8_t(c.a); }
};
struct TexFormatRGB565
{
    static constexpr uint32_t kBytes = 2;
    static void Read(const uint8_t* p, Argb& c)
    {
        const uint32_t v = Load16(p);
        c = {255, Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31)};
    }
    static void Write(uint8_t* p, const Argb& c) { Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
};
struct TexFormatARGB1555
{
    static constexpr uint32_t kBytes = 2;
    static void Read(const uint8_t* p, Argb& c)
    {
        const uint32_t v = Load16(p);
        c = {Widen1(v >> 15), Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31)};
    }
    static void Write(uint8_t* p, const Argb& c)
    {
        Store16(p, ((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
};
struct TexFormatARGB4444
{
    static constexpr uint32_t kBytes = 2;
    static void Read(const uint8_t* p, Argb& c)
    {
        const uint32_t v = Load16(p);
        c = {Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15)};
    }
    static void Write(uint8_t* p, const Argb& c)
    {
        Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
    }
};
struct TexFormatRGBA4444
{
    static constexpr uint32_t kBytes = 2;
    static void Read(const uint8_t* p, Argb& c)
    {
        const uint32_t v = Load16(p);
        c = {Widen4(v & 15), Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15)};
    }
    static void Write(uint8_t* p, const Argb& c)
    {
        Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
    }
};
// The byte formats, by the memory position of each channel (-1: absent).
template<int A, int R, int G, int B, uint32_t Bytes>
struct BytePixel
{
    static constexpr uint32_t kBytes = Bytes;
    static void Read(const uint8_t* p, Argb& c) { c = {A < 0 ? 255u : p[A < 0 ? 0 : A], p[R], p[G], p[B]}; }
    static void Write(uint8_t* p, const Argb& c)
    {
        if (A >= 0)
            p[A < 0 ? 0 : A] = uint8_t(c.a);
        p[R] = uint8_t(c.r);
        p[G] = uint8_t(c.g);
        p[B] = uint8_t(c.b);
    }
};
typedef BytePixel<-1, 0, 1, 2, 3> TexFormatRGB888;
typedef BytePixel<-1, 2, 1, 0, 3> TexFormatBGR888;
typedef BytePixel<0, 1, 2, 3, 4> TexFormatARGB8888;
typedef BytePixel<0, 3, 2, 1, 4> TexFormatABGR8888;
typedef BytePixel<3, 2, 1, 0, 4> TexFormatBGRA8888;
typedef BytePixel<3, 0, 1, 2, 4> TexFormatRGBA8888;

// Every direct conversion reads each pixel widened to 8 bits a channel and
// writes it narrowed: for the packed formats this is exactly the
// replication and truncation rules between their own bit counts
// (4 to 5 bits: (x << 1) | (x >> 3), and so on).
template<typename Source, typename Dest>
void RemapGeneric(const InnerInfo* info)
{
    const uint8_t* src = static_cast<const uint8_t*>(info->src);
    uint8_t* dest = static_cast<uint8_t*>(info->dest);
    Argb c;
    for (uint32_t i = 0; i < info->count; ++i, src += Source::kBytes, dest += Dest::kBytes)
    {
        Source::Read(src, c);
        Dest::Write(dest, c);
    }
}

enum Slot
{
    kSlotNone = 0,
    kSlotI8,
    kSlotA8,
    kSlotRGB565,
    kSlotRGB888,
    kSlotARGB1555,
    kSlotARGB4444,
    kSlotARGB8888,
    kSlotBGR888,
    kSlotABGR8888,
    kSlotRGBA4444,
    kSlotBGRA8888,
    kSlotRGBA8888
};

struct RemapEntry
{
    int source, dest;
    InnerFunc routine;
};

// The direct routines; every other distinct pair goes through ARGB8888.
constexpr RemapEntry kRemapEntries[] = {
    {kSlotI8, kSlotRGB565, &RemapGeneric<TexFormatI8, TexFormatRGB565>},
    {kSlotI8, kSlotRGB888, &RemapGeneric<TexFormatI8, TexFormatRGB888>},
    {kSlotI8, kSlotARGB4444, &RemapGeneric<TexFormatI8, TexFormatARGB4444>},
    {kSlotI8, kSlotARGB8888, &RemapGeneric<TexFormatI8, TexFormatARGB8888>},
    {kSlotA8, kSlotARGB8888, &RemapGeneric<TexFormatA8, TexFormatARGB8888>},
    {kSlotRGB565, kSlotI8, &RemapGeneric<TexFormatRGB565, TexFormatI8>},
    {kSlotRGB565, kSlotRGB888, &RemapGeneric<TexFormatRGB565, TexFormatRGB888>},
    {kSlotRGB565, kSlotARGB4444, &RemapGeneric<TexFormatRGB565, TexFormatARGB4444>},
    {kSlotRGB565, kSlotARGB8888, &RemapGeneric<TexFormatRGB565, TexFormatARGB8888>},
    {kSlotRGB565, kSlotBGR888, &RemapGeneric<TexFormatRGB565, TexFormatBGR888>},
    {kSlotRGB888, kSlotI8, &RemapGeneric<TexFormatRGB888, TexFormatI8>},
    {kSlotRGB888, kSlotRGB565, &RemapGeneric<TexFormatRGB888, TexFormatRGB565>},
    {kSlotRGB888, kSlotARGB4444, &RemapGeneric<TexFormatRGB888, TexFormatARGB4444>},
    {kSlotRGB888, kSlotARGB8888, &RemapGeneric<TexFormatRGB888, TexFormatARGB8888>},
    {kSlotARGB1555, kSlotARGB8888, &RemapGeneric<TexFormatARGB1555, TexFormatARGB8888>},
    {kSlotARGB1555, kSlotRGBA8888, &RemapGeneric<TexFormatARGB1555, TexFormatRGBA8888>},
    {kSlotARGB4444, kSlotI8, &RemapGeneric<TexFormatARGB4444, TexFormatI8>},
    {kSlotARGB4444, kSlotRGB565, &RemapGeneric<TexFormatARGB4444, TexFormatRGB565>},
    {kSlotARGB4444, kSlotRGB888, &RemapGeneric<TexFormatARGB4444, TexFormatRGB888>},
    {kSlotARGB4444, kSlotARGB8888, &RemapGeneric<TexFormatARGB4444, TexFormatARGB8888>},
    {kSlotARGB4444, kSlotABGR8888, &RemapGeneric<TexFormatARGB4444, TexFormatABGR8888>},
    {kSlotARGB8888, kSlotI8, &RemapGeneric<TexFormatARGB8888, TexFormatI8>},
    {kSlotARGB8888, kSlotA8, &RemapGeneric<TexFormatARGB8888, TexFormatA8>},
    {kSlotARGB8888, kSlotRGB565, &RemapGeneric<TexFormatARGB8888, TexFormatRGB565>},
    {kSlotARGB8888, kSlotRGB888, &RemapGeneric<TexFormatARGB8888, TexFormatRGB888>},
    {kSlotARGB8888, kSlotARGB1555, &RemapGeneric<TexFormatARGB8888, TexFormatARGB1555>},
    {kSlotARGB8888, kSlotARGB4444, &RemapGeneric<TexFormatARGB8888, TexFormatARGB4444>},
    {kSlotARGB8888, kSlotBGR888, &RemapGeneric<TexFormatARGB8888, TexFormatBGR888>},
    {kSlotARGB8888, kSlotABGR8888, &RemapGeneric<TexFormatARGB8888, TexFormatABGR8888>},
    {kSlotARGB8888, kSlotRGBA4444, &RemapGeneric<TexFormatARGB8888, TexFormatRGBA4444>},
    {kSlotARGB8888, kSlotBGRA8888, &RemapGeneric<TexFormatARGB8888, TexFormatBGRA8888>},
    {kSlotARGB8888, kSlotRGBA8888, &RemapGeneric<TexFormatARGB8888, TexFormatRGBA8888>},
    {kSlotBGR888, kSlotARGB8888, &RemapGeneric<TexFormatBGR888, TexFormatARGB8888>},
    {kSlotABGR8888, kSlotARGB8888, &RemapGeneric<TexFormatABGR8888, TexFormatARGB8888>},
    {kSlotRGBA4444, kSlotARGB8888, &RemapGeneric<TexFormatRGBA4444, TexFormatARGB8888>},
    {kSlotRGBA4444, kSlotABGR8888, &RemapGeneric<TexFormatRGBA4444, TexFormatABGR8888>},
    {kSlotBGRA8888, kSlotARGB8888, &RemapGeneric<TexFormatBGRA8888, TexFormatARGB8888>},
    {kSlotBGRA8888, kSlotABGR8888, &RemapGeneric<TexFormatBGRA8888, TexFormatABGR8888>},
    {kSlotRGBA8888, kSlotARGB1555, &RemapGeneric<TexFormatRGBA8888, TexFormatARGB1555>},
    {kSlotRGBA8888, kSlotARGB8888, &RemapGeneric<TexFormatRGBA8888, TexFormatARGB8888>},
    {kSlotRGBA8888, kSlotABGR8888, &RemapGeneric<TexFormatRGBA8888, TexFormatABGR8888>},
};
static_assert(sizeof(kRemapEntries) / sizeof(kRemapEntries[0]) == 41, "the direct conversions");

constexpr RemapBlitTable MakeRemapTable()
{
    RemapBlitTable table{};
    for (const RemapEntry& entry : kRemapEntries)
        table[entry.source * kIntegerFormatSlotCount + entry.dest] = entry.routine;
    return table;
}

// Blends two values with weights of Bits bits: (a * (S - f) + b * f) >> Bits.
template<uint32_t Bits>
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
{
    return (a * ((1u << Bits) - f) + b * f) >> Bits;
}

// Two 8-bit channels per multiply: the bytes under 0x00FF00FF of both words
// blend in their own 16-bit lanes (255 x 256 fits), each lane truncating
// exactly as the per-channel formula does.
inline uint32_t LerpByteLanes(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t inverse = 256 - f;
    const uint32_t low = (((a & 0x00FF00FF) * inverse + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    const uint32_t high = ((((a >> 8) & 0x00FF00FF) * inverse + ((b >> 8) & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    return low | (high << 8);
}

template<uint32_t Bytes>
inline uint32_t LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}
template<uint32_t Bytes>
inline void StorePixel(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, Bytes);
}

// The 8-bit-channel bilinear stretch of 1, 3 or 4-byte pixels. The pixel
// at x + 1 is read only when it carries weight, so the routine never reads
// past a row's last pixel.
template<uint32_t Bytes>
void StretchBytesBilinear(const InnerInfo* info)
{
    const uint8_t* top = static_cast<const uint8_t*>(info->src);
    const uint8_t* bottom = static_cast<const uint8_t*>(info->src2);
    uint8_t* dest = static_cast<uint8_t*>(info->dest);
    const uint32_t fy = info->vfrac >> 8;
    uint32_t u = info->ustart;
    for (uint32_t i = 0; i < info->count; ++i, u += info->ustep, dest += Bytes)
    {
        const uint32_t x = u >> 16;
        const uint32_t fx = (u >> 8) & 0xFF;
        const uint8_t* t = top + x * Bytes;
        const uint8_t* b = bottom + x * Bytes;
        uint32_t upper = LoadPixel<Bytes>(t);
        uint32_t lower = LoadPixel<Bytes>(b);
        if (fx != 0)
        {
            upper = LerpByteLanes(upper, LoadPixel<Bytes>(t + Bytes), fx);
            lower = LerpByteLanes(lower, LoadPixel<Bytes>(b + Bytes), fx);
        }
        StorePixel<Bytes>(dest, fy != 0 ? LerpByteLanes(upper, lower, fy) : upper);
    }
}

// The bilinear stretch of packed 16-bit pixels, field by field. Fields
// lists the (shift, width) of each field; Bits is the weight precision.
template<uint32_t Bits, uint32_t FieldCount>
void StretchPackedBilinear(const InnerInfo* info, const uint32_t (&fields)[FieldCount][2])
{
    const uint8_t* top = static_cast<const uint8_t*>(info->src);
    const uint8_t* bottom = static_cast<const uint8_t*>(info->src2);
    uint8_t* dest = static_cast<uint8_t*>(info->dest);
    const uint32_t fy = info->vfrac >> (16 - Bits);
    const uint32_t fracMask = (1u << Bits) - 1;
    uint32_t u = info->ustart;
    for (uint32_t i = 0; i < info->count; ++i, u += info->ustep, dest += 2)
    {
        const uint32_t x = u >> 16;
        const uint32_t fx = (u >> (16 - Bits)) & fracMask;
        const uint32_t t0 = Load16(top + x * 2), b0 = Load16(bottom + x * 2);
        const uint32_t t1 = fx != 0 ? Load16(top + x * 2 + 2) : t0;
        const uint32_t b1 = fx != 0 ? Load16(bottom + x * 2 + 2) : b0;
        uint32_t out = 0;
        for (uint32_t f = 0; f < FieldCount; ++f)
        {
            const uint32_t shift = fields[f][0], mask = (1u << fields[f][1]) - 1;
            const uint32_t upper = Lerp<Bits>((t0 >> shift) & mask, (t1 >> shift) & mask, fx);
            const uint32_t lower = Lerp<Bits>((b0 >> shift) & mask, (b1 >> shift) & mask, fx);
            out |= Lerp<Bits>(upper, lower, fy) << shift;
        }
        Store16(dest, out);
    }
}

constexpr uint32_t kRGB565Fields[3][2] = {{11, 5}, {5, 6}, {0, 5}};
constexpr uint32_t kNibbleFields[4][2] = {{12, 4}, {8, 4}, {4, 4}, {0, 4}};
} // namespace

const RemapBlitTable gIntegerRemapBlitTable = MakeRemapTable();
const GreyWeightTable palmono = kGreyWeights;

const InnerFunc gIntegerPointFilterTable[4] = {&inner_stretch<1u, 1u>, &inner_stretch<2u, 2u>, &inner_stretch<3u, 3u>,
                                               &inner_stretch<4u, 4u>};

const InnerFunc gIntegerBilitearFilterTable[kIntegerFormatSlotCount] = {
    nullptr,                          // none
    &inner_stretch_i8_bilinear,       // I8
    &inner_stretch_i8_bilinear,       // A8
    &inner_stretch_rgb565_bilinear,   // RGB565
    &inner_stretch_rgb888_bilinear,   // RGB888
    nullptr,                          // ARGB1555: blended in ARGB8888
    &inner_stretch_argb4444_bilinear, // ARGB4444
    &inner_stretch_argb8888_bilinear, // ARGB8888
    &inner_stretch_rgb888_bilinear,   // BGR888
    &inner_stretch_argb8888_bilinear, // ABGR8888
    &inner_stretch_argb4444_bilinear, // RGBA4444
    &inner_stretch_argb8888_bilinear, // BGRA8888
    &inner_stretch_argb8888_bilinear, // RGBA8888
};

int GetIntegerFormatSlot(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatIntensity8:
            return kSlotI8;
        case kTexFormatAlpha8:
            return kSlotA8;
        case kTexFormatRGB565:
            return kSlotRGB565;
        case kTexFormatRGB24:
            return kSlotRGB888;
        case kTexFormatARGB1555:
            return kSlotARGB1555;
        case kTexFormatARGB4444:
            return kSlotARGB4444;
        case kTexFormatARGB32:
            return kSlotARGB8888;
        case kTexFormatBGR24:
            return kSlotBGR888;
        case kTexFormatABGR32:
            return kSlotABGR8888;
        case kTexFormatRGBA4444:
            return kSlotRGBA4444;
        case kTexFormatBGRA32:
            return kSlotBGRA8888;
        case kTexFormatRGBA32:
            return kSlotRGBA8888;
        default:
            return -1;
    }
}

template<uint32_t SourceBytes, uint32_t DestBytes>
void inner_stretch(const InnerInfo* info)
{
    static_assert(SourceBytes == DestBytes, "point stretchers keep the pixel size");
    const uint8_t* src = static_cast<const uint8_t*>(info->src);
    uint8_t* dest = static_cast<uint8_t*>(info->dest);
    uint32_t u = info->ustart;
    for (uint32_t i = 0; i < info->count; ++i, u += info->ustep, dest += DestBytes)
        std::memcpy(dest, src + (u >> 16) * SourceBytes, DestBytes);
}
template void inner_stretch<1u, 1u>(const InnerInfo*);
template void inner_stretch<2u, 2u>(const InnerInfo*);
template void inner_stretch<3u, 3u>(const InnerInfo*);
template void inner_stretch<4u, 4u>(const InnerInfo*);

void inner_stretch_i8_bilinear(const InnerInfo* info)
{
    const uint8_t* top = static_cast<const uint8_t*>(info->src);
    const uint8_t* bottom = static_cast<const uint8_t*>(info->src2);
    uint8_t* dest = static_cast<uint8_t*>(info->dest);
    const uint32_t fy = info->vfrac >> 8;
    uint32_t u = info->ustart;
    for (uint32_t i = 0; i < info->count; ++i, u += info->ustep)
    {
        const uint32_t x = u >> 16;
        const uint32_t fx = (u >> 8) & 0xFF;
        const uint32_t upper = fx != 0 ? Lerp<8>(top[x], top[x + 1], fx) : top[x];
        const uint32_t lower = fx != 0 ? Lerp<8>(bottom[x], bottom[x + 1], fx) : bottom[x];
        dest[i] = uint8_t(Lerp<8>(upper, lower, fy));
    }
}

void inner_stretch_rgb888_bilinear(const InnerInfo* info)
{
    StretchBytesBilinear<3>(info);
}

void inner_stretch_argb8888_bilinear(const InnerInfo* info)
{
    StretchBytesBilinear<4>(info);
}

void inner_stretch_rgb565_bilinear(const InnerInfo* info)
{
    StretchPackedBilinear<5>(info, kRGB565Fields);
}

void inner_stretch_argb4444_bilinear(const InnerInfo* info)
{
    StretchPackedBilinear<4>(info, kNibbleFields);
}

template<uint32_t Bytes>
void inner_clear(uint8_t* row, uint32_t count, uint32_t value, uint32_t keepMask)
{
    static_assert(Bytes >= 1 && Bytes <= 4, "pixels of 1 to 4 bytes");
    if (Bytes == 1 && keepMask == 0)
    {
        std::memset(row, int(value & 0xFF), count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, row += Bytes)
        StorePixel<Bytes>(row, value | (LoadPixel<Bytes>(row) & keepMask));
}
template void inner_clear<1u>(uint8_t*, uint32_t, uint32_t, uint32_t);
template void inner_clear<2u>(uint8_t*, uint32_t, uint32_t, uint32_t);
template void inner_clear<3u>(uint8_t*, uint32_t, uint32_t, uint32_t);
template void inner_clear<4u>(uint8_t*, uint32_t, uint32_t, uint32_t);

template<uint32_t Bytes>
void inner_flip(uint8_t* a, uint8_t* b, uint32_t count)
{
    // Whole rows swap in blocks through a small buffer; the units are plain
    // bytes, so any block size gives the same result.
    uint8_t block[256];
    size_t remaining = size_t(count) * Bytes;
    while (remaining != 0)
    {
        const size_t n = std::min(remaining, sizeof block);
        std::memcpy(block, a, n);
        std::memmove(a, b, n);
        std::memcpy(b, block, n);
        a += n;
        b += n;
        remaining -= n;
    }
}
template void inner_flip<1u>(uint8_t*, uint8_t*, uint32_t);
template void inner_flip<2u>(uint8_t*, uint8_t*, uint32_t);
template void inner_flip<3u>(uint8_t*, uint8_t*, uint32_t);
template void inner_flip<4u>(uint8_t*, uint8_t*, uint32_t);
} // namespace prcore
