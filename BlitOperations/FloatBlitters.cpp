#include "BlitOperations/FloatBlitters.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Half.h"

namespace prcore
{
namespace
{
const char* const kFloatBlitReportFile = "Runtime/Graphics/Image";
constexpr int kMaxScaledFloatSourceSide = 0xFFFF;

// Channels by name: R, G, B, A.
enum Channel
{
    kR = 0,
    kG = 1,
    kB = 2,
    kA = 3
};

struct FloatFormatDesc
{
    TextureFormat format;
    int components;
    bool half;
    int channelComponent[4]; // component index of R, G, B, A; -1 when absent
};

constexpr FloatFormatDesc kFloatFormats[kFloatFormatCount] = {
    {kTexFormatRFloat, 1, false, {0, -1, -1, -1}},   {kTexFormatRGFloat, 2, false, {0, 1, -1, -1}},
    {kTexFormatRGBFloat, 3, false, {0, 1, 2, -1}},   {kTexFormatRGBAFloat, 4, false, {0, 1, 2, 3}},
    {kTexFormatARGBFloat, 4, false, {1, 2, 3, 0}},   {kTexFormatRHalf, 1, true, {0, -1, -1, -1}},
    {kTexFormatRGHalf, 2, true, {0, 1, -1, -1}},     {kTexFormatRGBAHalf, 4, true, {0, 1, 2, 3}},
};

constexpr int kRgbaFloatIndex = 3;

// The channel stored as component c of a format.
constexpr int ChannelOfComponent(int format, int component)
{
    for (int ch = 0; ch < 4; ++ch)
    {
        if (kFloatFormats[format].channelComponent[ch] == component)
            return ch;
    }
    return -1;
}

// ARGB32 holds bytes A, R, G, B.
constexpr int kArgb32ByteOfChannel[4] = {1, 2, 3, 0};
constexpr uint16_t kHalfOne = 0x3C00;

template<int F>
inline uint32_t BytesPerPixel()
{
    return uint32_t(kFloatFormats[F].components * (kFloatFormats[F].half ? 2 : 4));
}

// Component c of the pixel as a float.
template<int F>
inline float LoadComponent(const uint8_t* pixel, int c)
{
    if (kFloatFormats[F].half)
    {
        uint16_t h;
        std::memcpy(&h, pixel + 2 * c, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, pixel + 4 * c, 4);
    return f;
}

template<int F>
inline void StoreComponent(uint8_t* pixel, int c, float value)
{
    if (kFloatFormats[F].half)
    {
        const uint16_t h = FloatToHalf(value);
        std::memcpy(pixel + 2 * c, &h, 2);
    }
    else
        std::memcpy(pixel + 4 * c, &value, 4);
}

template<int F>
inline void StoreOne(uint8_t* pixel, int c)
{
    if (kFloatFormats[F].half)
        std::memcpy(pixel + 2 * c, &kHalfOne, 2);
    else
    {
        const float one = 1.0f;
        std::memcpy(pixel + 4 * c, &one, 4);
    }
}

// Channels both formats have carry over (bit for bit when the component
// types agree); channels the source lacks become 1; the rest are dropped.
template<int S, int D>
void RemapGenericFloat(const InnerInfo* info)
{
    constexpr FloatFormatDesc src = kFloatFormats[S];
    constexpr FloatFormatDesc dst = kFloatFormats[D];
    const uint8_t* in = static_cast<const uint8_t*>(info->src);
    uint8_t* out = static_cast<uint8_t*>(info->dest);
    const uint32_t inBytes = BytesPerPixel<S>();
    const uint32_t outBytes = BytesPerPixel<D>();
    for (uint32_t i = 0; i < info->count; ++i, in += inBytes, out += outBytes)
    {
        for (int c = 0; c < dst.components; ++c)
        {
            const int sc = src.channelComponent[ChannelOfComponent(D, c)];
            if (sc < 0)
                StoreOne<D>(out, c);
            else if (src.half == dst.half)
                std::memcpy(out + c * (dst.half ? 2 : 4), in + sc * (src.half ? 2 : 4), dst.half ? 2 : 4);
            else
                StoreComponent<D>(out, c, LoadComponent<S>(in, sc));
        }
    }
}

template<int D>
void RemapGenericIntegerToFloat(const InnerInfo* info)
{
    const uint8_t* in = static_cast<const uint8_t*>(info->src);
    uint8_t* out = static_cast<uint8_t*>(info->dest);
    const uint32_t outBytes = BytesPerPixel<D>();
    for (uint32_t i = 0; i < info->count; ++i, in += 4, out += outBytes)
    {
        for (int c = 0; c < kFloatFormats[D].components; ++c)
            StoreComponent<D>(out, c, ByteToUnitFloat(in[kArgb32ByteOfChannel[ChannelOfComponent(D, c)]]));
    }
}

template<int S>
void RemapGenericFloatToInteger(const InnerInfo* info)
{
    constexpr FloatFormatDesc src = kFloatFormats[S];
    const uint8_t* in = static_cast<const uint8_t*>(info->src);
    uint8_t* out = static_cast<uint8_t*>(info->dest);
    const uint32_t inBytes = BytesPerPixel<S>();
    for (uint32_t i = 0; i < info->count; ++i, in += inBytes, out += 4)
    {
        for (int ch = 0; ch < 4; ++ch)
        {
            const int sc = src.channelComponent[ch];
            out[kArgb32ByteOfChannel[ch]] = sc < 0 ? 255 : UnitFloatToByte(LoadComponent<S>(in, sc));
        }
    }
}

// One destination row: each component blended from the four samples around
// the source position, every product and sum in single precision.
template<int F>
void StretchGenericFloatBilinear(const InnerInfo* info)
{
    constexpr int components = kFloatFormats[F].components;
    const uint8_t* upper = static_cast<const uint8_t*>(info->src);
    uint8_t* out = static_cast<uint8_t*>(info->dest);
    const uint32_t bytes = BytesPerPixel<F>();
    const float fy = BitsAsFloat(info->vfrac);
    // Samples of weight 0 are not read: the pixel itself stands in, so an
    // infinity beside it cannot turn the result into 0 * inf = NaN.
    const uint8_t* lower = fy != 0.0f ? static_cast<const uint8_t*>(info->src2) : upper;
    const float gy = 1.0f - fy;
    uint32_t u = info->ustart;
    for (uint32_t i = 0; i < info->count; ++i, u += info->ustep, out += bytes)
    {
        const uint32_t x = u >> 16;
        const float fx = float(u & 0xFFFFu) * (1.0f / 65536.0f);
        const float gx = 1.0f - fx;
        // The right-hand pixel has weight 0 whenever x is the last column,
        // so no read leaves the row.
        const uint32_t x1 = fx != 0.0f ? x + 1 : x;
        const uint8_t* a = upper + size_t(x) * bytes;
        const uint8_t* b = upper + size_t(x1) * bytes;
        const uint8_t* c = lower + size_t(x) * bytes;
        const uint8_t* d = lower + size_t(x1) * bytes;
        for (int k = 0; k < components; ++k)
        {
            const float top = LoadComponent<F>(a, k) * gx + LoadComponent<F>(b, k) * fx;
            const float bottom = LoadComponent<F>(c, k) * gx + LoadComponent<F>(d, k) * fx;
            StoreComponent<F>(out, k, top * gy + bottom * fy);
        }
    }
}

template<size_t... I>
constexpr FloatToFloatRemapTable MakeFloatToFloatTable(std::index_sequence<I...>)
{
    return {{(I / kFloatFormatCount == I % kFloatFormatCount
                  ? InnerFunc(nullptr)
                  : InnerFunc(&RemapGenericFloat<int(I / kFloatFormatCount), int(I % kFloatFormatCount)>))...}};
}

// The 16.16 start and step of one bilinear axis.
void BilinearAxis(uint32_t sourceSize, uint32_t destSize, uint32_t& start, uint32_t& step)
{
    const uint32_t scaled = sourceSize << 16;
    if (destSize < sourceSize)
    {
        step = scaled / destSize;
        start = (step >> 1) - 0x8000u;
    }
    else
    {
        step = (scaled - 0x10000u) / std::max<uint32_t>(destSize - 1, 1);
        start = 0;
    }
}

bool IsFloatBlitFormat(TextureFormat format)
{
    return GetFloatFormatIndex(format) >= 0;
}

// Both images in the same float format; the whole source onto the whole
// destination.
void BlitBilinearFloat(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetFormat() != destination.GetFormat())
    {
        DebugStringToFile("Bilinear floating-point blitter is not supported for different pixel formats", 0,
                          kFloatBlitReportFile, __LINE__, kLogFlagError);
        return;
    }
    const int index = GetFloatFormatIndex(source.GetFormat());
    if (index < 0)
        return;
    uint32_t xStart, xStep, yStart, yStep;
    BilinearAxis(uint32_t(source.GetWidth()), uint32_t(destination.GetWidth()), xStart, xStep);
    BilinearAxis(uint32_t(source.GetHeight()), uint32_t(destination.GetHeight()), yStart, yStep);
    const InnerFunc stretcher = gStretchBilinearFloatBlitTable[index];
    const uint32_t lastRow = uint32_t(source.GetHeight() - 1);
    uint32_t v = yStart;
    for (int y = 0; y < destination.GetHeight(); ++y, v += yStep)
    {
        const uint32_t row0 = v >> 16;
        const uint32_t row1 = row0 == lastRow ? row0 : row0 + 1;
        const InnerInfo info = {destination.GetRowPtr(y),
                                source.GetRowPtr(int(row0)),
                                source.GetRowPtr(int(row1)),
                                uint32_t(destination.GetWidth()),
                                xStart,
                                xStep,
                                FloatAsBits(float(v & 0xFFFFu) * (1.0f / 65536.0f))};
        stretcher(&info);
    }
}

void BlitIntegerToFloat(const ImageReference& source, const ImageReference& destination)
{
    const int index = GetFloatFormatIndex(destination.GetFormat());
    if (index < 0)
        return;
    BlitterRemapAny blitter;
    if (source.GetFormat() == kTexFormatARGB32)
        blitter.first = gIntegerToFloatRemapBlitTable[index];
    else
    {
        const int slot = GetIntegerFormatSlot(source.GetFormat());
        const int hub = GetIntegerFormatSlot(kTexFormatARGB32);
        blitter.twoStep = true;
        blitter.first = slot < 0 ? nullptr : gIntegerRemapBlitTable[slot * kIntegerFormatSlotCount + hub];
        blitter.second = gIntegerToFloatRemapBlitTable[index];
        blitter.tempBytesPerPixel = 4;
    }
    BlitCopyWithBlitter(destination, source, blitter);
}

void BlitFloatToInteger(const ImageReference& source, const ImageReference& destination)
{
    const int index = GetFloatFormatIndex(source.GetFormat());
    if (index < 0)
        return;
    BlitterRemapAny blitter;
    blitter.first = gFloatToIntegerRemapBlitTable[index];
    if (destination.GetFormat() != kTexFormatARGB32)
    {
        const int slot = GetIntegerFormatSlot(destination.GetFormat());
        const int hub = GetIntegerFormatSlot(kTexFormatARGB32);
        blitter.twoStep = true;
        blitter.second = slot < 0 ? nullptr : gIntegerRemapBlitTable[hub * kIntegerFormatSlotCount + slot];
        blitter.tempBytesPerPixel = 4;
    }
    BlitCopyWithBlitter(destination, source, blitter);
}

// True when an integer format has a conversion to or from ARGB32.
bool HasIntegerConversion(TextureFormat format)
{
    if (format == kTexFormatARGB32)
        return true;
    const int slot = GetIntegerFormatSlot(format);
    const int hub = GetIntegerFormatSlot(kTexFormatARGB32);
    return slot >= 0 && gIntegerRemapBlitTable[slot * kIntegerFormatSlotCount + hub] != nullptr &&
           gIntegerRemapBlitTable[hub * kIntegerFormatSlotCount + slot] != nullptr;
}

template<typename Component>
void ClearRows(const ImageReference& image, const Component* encoded, const bool* selected, int components)
{
    const size_t bytesPerPixel = size_t(GetBytesFromTextureFormat(image.GetFormat()));
    const int width = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* pixel = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel)
        {
            for (int c = 0; c < components; ++c)
            {
                if (selected[c])
                    std::memcpy(pixel + c * sizeof(Component), &encoded[c], sizeof(Component));
            }
        }
    }
}
} // namespace

float ByteToUnitFloat(uint8_t value)
{
    return float(value) * BitsAsFloat(0x3B808081u);
}

uint8_t UnitFloatToByte(float value)
{
    if (!(value > 0.0f)) // negatives, zeros and NaN
        return 0;
    return uint8_t(std::min(value, 1.0f) * 255.0f + 0.5f);
}

int GetFloatFormatIndex(TextureFormat format)
{
    for (int i = 0; i < kFloatFormatCount; ++i)
    {
        if (kFloatFormats[i].format == format)
            return i;
    }
    return -1;
}

const FloatToFloatRemapTable gFloatToFloatRemapBlitTable =
    MakeFloatToFloatTable(std::make_index_sequence<kFloatFormatCount * kFloatFormatCount>());

const InnerFunc gFloatToIntegerRemapBlitTable[kFloatFormatCount] = {
    &RemapGenericFloatToInteger<0>, &RemapGenericFloatToInteger<1>, &RemapGenericFloatToInteger<2>,
    &RemapGenericFloatToInteger<3>, &RemapGenericFloatToInteger<4>, &RemapGenericFloatToInteger<5>,
    &RemapGenericFloatToInteger<6>, &RemapGenericFloatToInteger<7>};

const InnerFunc gIntegerToFloatRemapBlitTable[kFloatFormatCount] = {
    &RemapGenericIntegerToFloat<0>, &RemapGenericIntegerToFloat<1>, &RemapGenericIntegerToFloat<2>,
    &RemapGenericIntegerToFloat<3>, &RemapGenericIntegerToFloat<4>, &RemapGenericIntegerToFloat<5>,
    &RemapGenericIntegerToFloat<6>, &RemapGenericIntegerToFloat<7>};

const InnerFunc gStretchBilinearFloatBlitTable[kFloatFormatCount] = {
    &StretchGenericFloatBilinear<0>, &StretchGenericFloatBilinear<1>, &StretchGenericFloatBilinear<2>,
    &StretchGenericFloatBilinear<3>, &StretchGenericFloatBilinear<4>, &StretchGenericFloatBilinear<5>,
    &StretchGenericFloatBilinear<6>, &StretchGenericFloatBilinear<7>};

void BlitImageFloat(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode)
{
    const TextureFormat sourceFormat = source.GetFormat();
    const TextureFormat destFormat = destination.GetFormat();
    const bool sizesDiffer =
        source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    const bool stretch =
        sizesDiffer && (mode == ImageReference::kBlitPointScale || mode == ImageReference::kBlitBilinearScale);
    if (stretch && (source.GetWidth() > kMaxScaledFloatSourceSide || source.GetHeight() > kMaxScaledFloatSourceSide))
    {
        DebugStringToFile("Scaled blits take sources of at most 65535 pixels a side", 0, kFloatBlitReportFile, __LINE__,
                          kLogFlagError);
        return;
    }
    const bool sourceFloat = IsFloatBlitFormat(sourceFormat);
    const bool destFloat = IsFloatBlitFormat(destFormat);

    if (sourceFloat && destFloat)
    {
        if (stretch)
        {
            BlitBilinearFloat(source, destination);
            return;
        }
        const int s = GetFloatFormatIndex(sourceFormat);
        const int d = GetFloatFormatIndex(destFormat);
        BlitterRemapAny blitter;
        if (InnerFunc direct = gFloatToFloatRemapBlitTable[s * kFloatFormatCount + d])
            blitter.first = direct;
        else
        {
            blitter.twoStep = true;
            blitter.first = gFloatToFloatRemapBlitTable[s * kFloatFormatCount + kRgbaFloatIndex];
            blitter.second = gFloatToFloatRemapBlitTable[kRgbaFloatIndex * kFloatFormatCount + d];
            blitter.tempBytesPerPixel = 16;
        }
        BlitCopyWithBlitter(destination, source, blitter);
        return;
    }

    if (sourceFloat)
    {
        if (!stretch)
        {
            BlitFloatToInteger(source, destination);
            return;
        }
        // A destination no conversion serves is not worth a temporary image.
        if (!HasIntegerConversion(destFormat))
            return;
        // Blend once in float at the destination size, then narrow.
        Image temporary(destination.GetWidth(), destination.GetHeight(), sourceFormat);
        BlitBilinearFloat(source, temporary);
        BlitFloatToInteger(temporary, destination);
        return;
    }

    if (!destFloat)
        return;
    if (!stretch)
    {
        BlitIntegerToFloat(source, destination);
        return;
    }
    if (!HasIntegerConversion(sourceFormat))
        return;
    // Widen at the source size, then blend in float.
    Image temporary(source.GetWidth(), source.GetHeight(), destFormat);
    BlitIntegerToFloat(source, temporary);
    BlitBilinearFloat(temporary, destination);
}

void ClearImageFloat(const ImageReference& image, const ColorRGBA32& colour, ImageReference::ClearMode clearMode)
{
    const int index = GetFloatFormatIndex(image.GetFormat());
    if (index < 0 || image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetImageData() == nullptr)
        return;
    const FloatFormatDesc& desc = kFloatFormats[index];
    const float channels[4] = {float(colour.r) / 255.0f, float(colour.g) / 255.0f, float(colour.b) / 255.0f,
                               float(colour.a) / 255.0f};
    bool selected[4] = {false, false, false, false};
    float encodedFloat[4] = {};
    Half encodedHalf[4] = {};
    for (int ch = 0; ch < 4; ++ch)
    {
        const int c = desc.channelComponent[ch];
        if (c < 0)
            continue;
        encodedFloat[c] = channels[ch];
        encodedHalf[c] = FloatToHalf(channels[ch]);
        const bool isAlpha = ch == kA;
        selected[c] = isAlpha ? (clearMode & ImageReference::kClearAlpha) != 0
                              : (clearMode & ImageReference::kClearColor) != 0;
    }
    if (clearMode != ImageReference::kClearColor && clearMode != ImageReference::kClearAlpha &&
        clearMode != ImageReference::kClearAll)
        return;
    if (desc.half)
        ClearRows(image, encodedHalf, selected, desc.components);
    else
        ClearRows(image, encodedFloat, selected, desc.components);
}
} // namespace prcore
