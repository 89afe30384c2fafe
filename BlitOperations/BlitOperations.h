#pragma once

// The integer pixel blitters: copy, convert, stretch (point or bilinear),
// clear and flip rectangles of pixels between ImageReferences. Twelve
// integer formats have a slot in the conversion tables; ARGB32 is the hub
// every one converts to and from directly, so any pair converts in at most
// two steps, with the result of widening to 8 bits a channel (by bit
// replication) and narrowing again (dropping low bits).
//
// Thread contract: no state is kept between calls except constant tables;
// a call touches only its two images and its own temporary rows.

#include <array>
#include <cstdint>

#include "Runtime/Graphics/ImageReference.h"

struct ColorRGBA32;

namespace prcore
{
// What a row routine reads: one destination row and its source row(s).
// Positions are unsigned 16.16 fixed point.
struct InnerInfo
{
    void* dest;       // first destination pixel of the row
    const void* src;  // the source row (bilinear: the upper of two)
    const void* src2; // the lower source row; bilinear stretchers only
    uint32_t count;   // destination pixels to write (conversions: also read)
    uint32_t ustart;  // source x of destination pixel 0
    uint32_t ustep;   // source x step per destination pixel
    uint32_t vfrac;   // weight of src2: the low 16 bits of the source y
};

// A row routine: converts or stretches one row as InnerInfo says.
typedef void (*InnerFunc)(const InnerInfo* info);

// A conversion between two formats in one step, or in two through an ARGB32
// row. An empty routine (a format with no slot) means no conversion exists.
// Owns its intermediate row.
struct BlitterRemapAny
{
    bool twoStep = false;
    InnerFunc first = nullptr;  // source to destination, or to the intermediate
    InnerFunc second = nullptr; // intermediate to destination (two steps)
    uint8_t* tempRow = nullptr; // new[]; grown by BlitCopyWithBlitter
    uint32_t tempCapacity = 0;  // pixels tempRow holds
    uint32_t tempBytesPerPixel = 0;

    BlitterRemapAny() = default;
    BlitterRemapAny(BlitterRemapAny&& other) noexcept;
    BlitterRemapAny& operator=(BlitterRemapAny&&) = delete;
    ~BlitterRemapAny() { delete[] tempRow; }

    // True when every step has a routine.
    bool CanConvert() const { return first != nullptr && (!twoStep || second != nullptr); }
    // Converts count pixels from src to dest through the chain, growing the
    // intermediate row when needed.
    void ConvertRow(void* dest, const void* src, uint32_t count);
};

// The slots of the integer tables; slot 0 is "no format".
constexpr int kIntegerFormatSlotCount = 13;
// The slot of an integer format, or -1.
int GetIntegerFormatSlot(TextureFormat format);

// Direct conversions, [source slot * 13 + destination slot]; empty where
// none exists (same formats, and pairs that go through ARGB32).
typedef std::array<InnerFunc, kIntegerFormatSlotCount * kIntegerFormatSlotCount> RemapBlitTable;
extern const RemapBlitTable gIntegerRemapBlitTable;
// Point stretchers by bytes per pixel - 1.
extern const InnerFunc gIntegerPointFilterTable[4];
// Bilinear stretchers by slot; empty for ARGB1555 and slot 0.
extern const InnerFunc gIntegerBilitearFilterTable[kIntegerFormatSlotCount];

// Grey weights: entry p holds int(p * 0.299f), int(p * 0.587f),
// int(p * 0.114f) and 0; a grey value is the sum of the three weights of a
// pixel's R, G and B (at most 254).
typedef std::array<std::array<uint8_t, 4>, 256> GreyWeightTable;
extern const GreyWeightTable palmono;

// The row routine for a pair and blit mode: the direct conversion (copy
// mode), or the stretcher of the source format (the destination is
// ignored); none for anything else.
InnerFunc GetIntegerBlitter(TextureFormat source, TextureFormat destination, ImageReference::BlitMode mode);
// The format a stretch runs in when neither image's has a stretcher.
TextureFormat DefaultIntegerBlitFormat(ImageReference::BlitMode mode);
BlitterRemapAny CreateRemapAnyBlitter(TextureFormat source, TextureFormat destination);
// Converts the overlapping top-left rectangle row by row; writes nothing
// when the blitter has no routine for a step.
void BlitCopyWithBlitter(const ImageReference& destination, const ImageReference& source, BlitterRemapAny& blitter);

// Converts the source into the destination; copy mode covers the
// overlapping top-left rectangle and leaves the rest untouched, the scaling
// modes cover the whole destination when the sizes differ. Empty images
// write nothing; so do pairs no routine serves, and scaled blits from a
// source side above 65535 pixels (past the 16.16 range), which log an error.
// A half or float side goes to BlitImageFloat (FloatBlitters.h), which
// scales bilinearly in float whatever the scaling mode.
void BlitImage(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode);
// Copies the source unscaled with its top-left at (x, y) of the
// destination, clipped to both.
void BlitImage(const ImageReference& source, const ImageReference& destination, int x, int y);
// As BlitImage, reading the source bottom row first.
void BlitImageFlipY(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode);
void BlitImageFlipY(const ImageReference& source, const ImageReference& destination, int x, int y);

// Writes the channels clearMode selects (ImageReference::ClearMode) of the
// colour into every pixel, keeping the others. Half and float images are
// refused with an error and left unchanged.
void ClearImage(const ImageReference& image, const ColorRGBA32& colour, ImageReference::ClearMode clearMode);
// Mirrors the image vertically in place. A single row, a negative row pitch
// or an integer format over 4 bytes is left unchanged.
void FlipImageY(const ImageReference& image);

// Row routines the tables hold, for the float blitters and the tests.
template<uint32_t SourceBytes, uint32_t DestBytes>
void inner_stretch(const InnerInfo* info);
void inner_stretch_i8_bilinear(const InnerInfo* info);
void inner_stretch_rgb565_bilinear(const InnerInfo* info);
void inner_stretch_rgb888_bilinear(const InnerInfo* info);
void inner_stretch_argb4444_bilinear(const InnerInfo* info);
void inner_stretch_argb8888_bilinear(const InnerInfo* info);
// Each N-byte pixel p of the row becomes value | (p & keepMask).
template<uint32_t Bytes>
void inner_clear(uint8_t* row, uint32_t count, uint32_t value, uint32_t keepMask);
// Swaps count N-byte units between two rows.
template<uint32_t Bytes>
void inner_flip(uint8_t* a, uint8_t* b, uint32_t count);
} // namespace prcore
