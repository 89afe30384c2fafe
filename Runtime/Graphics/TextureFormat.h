#pragma once

#include <cstdint>

// TextureWrapMode and TextureUsageMode, which the device samples with.
#include "Runtime/GfxDevice/GfxDeviceStates.h"

struct ColorRGBAf;

// The texture pixel formats by the number the engine stores; 0 is none.
// Uncompressed layouts list bytes in memory order; bit fields are counted
// in one little-endian 16-bit word. Values 37 to 40 name no format. The
// values from kTexFormatFirstInternal on are never stored by a texture:
// images and blitters use them as intermediate layouts.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,    // one alpha byte
    kTexFormatARGB4444 = 2,  // A bits 12-15, R 8-11, G 4-7, B 0-3
    kTexFormatRGB24 = 3,     // bytes R, G, B
    kTexFormatRGBA32 = 4,    // bytes R, G, B, A
    kTexFormatARGB32 = 5,    // bytes A, R, G, B
    kTexFormatARGBFloat = 6, // floats A, R, G, B
    kTexFormatRGB565 = 7,    // R bits 11-15, G 5-10, B 0-4
    kTexFormatBGR24 = 8,     // bytes B, G, R
    kTexFormatAlpha16 = 9,   // one 16-bit channel
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13, // R bits 12-15, G 8-11, B 4-7, A 0-3
    kTexFormatBGRA32 = 14,   // bytes B, G, R, A
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17, // halves R, G, B, A
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,   // floats R, G, B, A
    kTexFormatYUV = 21,         // YUV 4:2:2, 2 bytes per pixel
    kTexFormatRGB9e5Float = 22, // one 32-bit shared-exponent word
    kTexFormatRGBFloat = 23,    // floats R, G, B
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46, // ETC2 with 1-bit alpha
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4_3DS = 60,
    kTexFormatETC_RGBA8_3DS = 61,
    kTexFormatRG16 = 62, // bytes R, G
    kTexFormatR8 = 63,   // one byte

    kTexFormatFirstInternal = 1000,
    kTexFormatABGR32 = 1000,     // bytes A, B, G, R
    kTexFormatIntensity8 = 1001, // one grey byte
    kTexFormatARGB1555 = 1002,   // A bit 15, R bits 10-14, G 5-9, B 0-4
    kTexFormatLastInternal = 1002
};

// Stored texture formats are below this count (1 to 63 name one); the
// per-format capability tables are this long.
constexpr int kTextureFormatCount = 64;

// The render texture colour formats, 0 to kRTFormatCount - 1.
// kRTFormatCount itself means "no render texture format matches"; a
// render texture refuses it and anything above. kRTFormatDefault and
// kRTFormatDefaultHDR are replaced by the device's choice when a render
// texture or a temporary buffer is made.
enum RenderTextureFormat : int32_t
{
    kRTFormatARGB32 = 0, // four 8-bit channels
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2, // four 16-bit floats
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,    // four 4-bit channels
    kRTFormatARGB1555 = 6,    // RGB5A1
    kRTFormatDefault = 7,     // the device's default colour format
    kRTFormatARGB2101010 = 8, // RGB10A2
    kRTFormatDefaultHDR = 9,  // the device's default HDR colour format
    kRTFormatARGB64 = 10,     // four 16-bit UNorm channels
    kRTFormatARGBFloat = 11,  // four 32-bit floats
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17, // four 32-bit signed integers
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatVideo = 21,
    kRTFormatRGB111110Float = 22, // RG11B10 float
    kRTFormatRG32 = 23,           // two 16-bit UNorm channels
    kRTFormatRGBAUShort = 24,     // four 16-bit unsigned integers
    kRTFormatRG16 = 25,           // two 8-bit channels
    kRTFormatCount = 26
};

constexpr int kRenderTextureFormatCount = kRTFormatCount;

// The colour space a texture's data is stored in.
enum TextureColorSpace : int32_t
{
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1
};

// Bytes of one pixel of an uncompressed format; 0 for a block-compressed
// format, an unused value or a value outside the enumeration.
int GetBytesFromTextureFormat(TextureFormat format);
// width x GetBytesFromTextureFormat(format).
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// The most bytes any pixel of any format takes (16, four floats); room for
// one pixel of whatever format.
int GetMaxBytesPerPixel(TextureFormat format);

bool IsHalfTextureFormat(TextureFormat format);  // RHalf, RGHalf, RGBAHalf
bool IsFloatTextureFormat(TextureFormat format); // the 32-bit float formats
// Formats that store alpha; the internal formats answer false.
bool HasAlphaTextureFormat(TextureFormat format);
// Formats whose values may exceed 1 (halves, floats, RGB9e5, BC6H).
bool IsHDRFormat(TextureFormat format);
// The block edge a texture's size is a multiple of: 4 for the 4 x 4 block
// formats, 1 for every other value (PVRTC and ASTC included).
int GetTextureSizeAllowedMultiple(TextureFormat format);

// One channel of a format's information record. For integer formats: the
// channel's bit count, its lowest bit and its mask within the pixel read as
// one little-endian word, all 0 for an absent channel. For float and half
// formats: 1, the component index and 1 << index for a present channel.
struct TextureChannelInfo
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};

// What the pixel code needs to know of an uncompressed format.
struct TextureFormatInfo
{
    uint8_t isInteger;
    uint8_t isFloat; // 32-bit floats
    uint8_t isHalf;  // 16-bit halves
    uint8_t bytesPerPixel;
    uint8_t isLuminance; // 0 for every format
    TextureChannelInfo a, r, g, b;
};

// The constant information record of a format. Formats without a record
// of their own (compressed, unused, Alpha16 and Intensity8 included) get
// the record of kTexFormatRGBA32.
const TextureFormatInfo& GetTextureFormatInfo(TextureFormat format);

// Would decode a block-compressed image into uncompressed pixels; this
// build has no block decoders, so it writes nothing and returns false for
// every format.
bool DecompressNativeTextureFormat(TextureFormat srcFormat, TextureFormat dstFormat, int width, int height,
                                   const uint32_t* srcData, int dstWidth, int dstHeight, uint32_t* dstData);

// A shared-exponent RGB word: r in bits 0-8, g in 9-17, b in 18-26 and the
// exponent + 16 in bits 27-31 (5 bits, 9-bit mantissas, no implicit one).
typedef uint32_t rgb9e5;
constexpr int kRGB9e5MantissaBits = 9;
constexpr int kRGB9e5ExponentBias = 16;
// The largest value a channel can hold: (511 / 512) x 2^16 = 65408.
const float kRGB9e5MaxValue = 65408.0f;

// Packs colour.r, .g and .b (alpha is ignored) into *result. Channels are
// clamped to [0, kRGB9e5MaxValue]; negative values and NaN store 0. Each
// channel is rounded to the nearest step of the shared exponent, which the
// largest channel decides.
void float3_to_rgb9e5(const ColorRGBAf& colour, rgb9e5* result);
