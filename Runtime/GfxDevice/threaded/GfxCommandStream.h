#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class ImageReference;
struct ClientDeviceRenderSurface;
struct ThreadedVertexDeclaration;

// The item encodings of the render-thread command stream, shared by
// whatever writes commands (the client, display-list recording, command
// chains) and whatever reads them (the worker, display-list replay).
//
// Every value is one item: its bytes rounded up to a multiple of 4, with no
// header and no other padding, in native byte order; an item never straddles
// the end of the ring (ThreadedStreamBuffer). Pointers take their native
// 8 bytes, 64-bit integers 8, booleans a 4-byte field, enumerations 4.
// Items are only 4-byte aligned, so every value is read with memcpy; only
// element types aligned to at most 4 bytes are read in place.
//
// The helpers below are the one spelling of each item kind. One writer and
// one reader per stream, as ThreadedStreamBuffer says.

// Streamed blocks go in chunks of this many bytes, each followed by the
// stream's marker item and published (written) or released (read) on its
// own, so a block larger than the ring crosses.
const unsigned kGfxStreamedBlockChunkSize = 4096;

template<typename T>
inline void WriteGfxItem(ThreadedStreamBuffer& stream, const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "items are copied as bytes");
    void* dst = stream.GetWriteDataPointer(sizeof(T), 4);
    memcpy(dst, &value, sizeof(T));
}

template<typename T>
inline T ReadGfxItem(ThreadedStreamBuffer& stream)
{
    static_assert(std::is_trivially_copyable<T>::value, "items are copied as bytes");
    T value;
    memcpy(&value, stream.GetReadDataPointer(sizeof(T), 4), sizeof(T));
    return value;
}

// The id item that starts every command.
inline void WriteGfxCommand(ThreadedStreamBuffer& stream, GfxCommand id)
{
    WriteGfxItem<int32_t>(stream, id);
}
// The raw id: a reader checks it (FindGfxCommandInfo) before reading any
// payload.
inline int32_t ReadGfxCommand(ThreadedStreamBuffer& stream)
{
    return ReadGfxItem<int32_t>(stream);
}

// b32: a boolean in a 4-byte field. Readers test the low byte, but
// SetSRGBWrite, which tests the whole field.
inline void WriteGfxBool(ThreadedStreamBuffer& stream, bool value)
{
    WriteGfxItem<uint32_t>(stream, value ? 1u : 0u);
}
inline bool ReadGfxBool(ThreadedStreamBuffer& stream)
{
    return (ReadGfxItem<uint32_t>(stream) & 0xFFu) != 0;
}
inline bool ReadGfxBoolWholeField(ThreadedStreamBuffer& stream)
{
    return ReadGfxItem<uint32_t>(stream) != 0;
}

// ptr: an object, caller memory, a callback or a result location, owned by
// the writing side until the command ran.
template<typename P>
inline void WriteGfxPointer(ThreadedStreamBuffer& stream, P pointer)
{
    static_assert(std::is_pointer<P>::value, "a pointer item holds a pointer");
    static_assert(sizeof(P) == sizeof(void*), "pointer items take the native width");
    WriteGfxItem<P>(stream, pointer);
}
template<typename P>
inline P ReadGfxPointer(ThreadedStreamBuffer& stream)
{
    static_assert(std::is_pointer<P>::value, "a pointer item holds a pointer");
    return ReadGfxItem<P>(stream);
}

// Inline array: `count` fixed-size elements as one item; the count is an
// earlier field of the payload.
template<typename T>
inline void WriteGfxInlineArray(ThreadedStreamBuffer& stream, const T* elements, uint32_t count)
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");
    if (count == 0)
        return;
    memcpy(stream.GetWriteDataPointer(sizeof(T) * count, 4), elements, sizeof(T) * count);
}
// In place, for element types the stream's 4-byte alignment serves; valid
// until the reader releases.
template<typename T>
inline const T* ReadGfxInlineArray(ThreadedStreamBuffer& stream, uint32_t count)
{
    static_assert(alignof(T) <= 4, "copy elements that need more than the stream's alignment");
    if (count == 0)
        return nullptr;
    return static_cast<const T*>(stream.GetReadDataPointer(sizeof(T) * count, 4));
}
// Copied out, for any element type (pointers in elements need 8-byte
// alignment).
template<typename T>
inline void ReadGfxInlineArrayCopy(ThreadedStreamBuffer& stream, T* elements, uint32_t count)
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");
    if (count == 0)
        return;
    memcpy(elements, stream.GetReadDataPointer(sizeof(T) * count, 4), sizeof(T) * count);
}

// Inline blob: a u32 size item, then the bytes as one item (rounded up to
// 4; no item for size 0).
inline void WriteGfxInlineBlob(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    WriteGfxItem<uint32_t>(stream, size);
    if (size != 0)
        memcpy(stream.GetWriteDataPointer(size, 4), data, size);
}
// Points into the stream (null for size 0); valid until the reader
// releases.
inline const void* ReadGfxInlineBlob(ThreadedStreamBuffer& stream, uint32_t& size)
{
    size = ReadGfxItem<uint32_t>(stream);
    return size != 0 ? stream.GetReadDataPointer(size, 4) : nullptr;
}

// A name: u32 length n (the text and its terminating zero), then the n
// bytes as one item.
inline void WriteGfxText(ThreadedStreamBuffer& stream, const char* text)
{
    const uint32_t length = static_cast<uint32_t>(strlen(text)) + 1;
    WriteGfxInlineBlob(stream, text, length);
}
inline const char* ReadGfxText(ThreadedStreamBuffer& stream)
{
    uint32_t length = 0;
    const char* text = static_cast<const char*>(ReadGfxInlineBlob(stream, length));
    // Written by WriteGfxText in this process: never empty, always ended.
    Assert(length > 0 && text[length - 1] == '\0');
    return text;
}

// Streamed block: a u32 total size item, then the data in chunks
// (kGfxStreamedBlockChunkSize), each followed by the marker item 1234. The
// writer publishes after every chunk and once more at the end; the reader
// releases after every chunk, so both must agree on `size` (the command
// carries it in an earlier field). A null destination skips the data.
inline void WriteGfxStreamedBlock(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    stream.WriteStreamingData(data, size, 4, kGfxStreamedBlockChunkSize);
}
inline void ReadGfxStreamedBlock(ThreadedStreamBuffer& stream, void* data, uint32_t size)
{
    stream.ReadStreamingData(data, size, 4, kGfxStreamedBlockChunkSize);
}

// The buffer patch values of a display-list call (10123): one 4-byte
// ComputeBufferID per buffer patch point, as one item, whatever the width
// of a pointer.
static_assert(sizeof(ComputeBufferID) == 4, "a buffer patch value is 4 bytes");
static_assert(sizeof(TextureID) == 4, "a texture identifier is 4 bytes");
inline void WriteGfxBufferPatchValues(ThreadedStreamBuffer& stream, const ComputeBufferID* buffers, uint32_t count)
{
    WriteGfxInlineArray(stream, buffers, count);
}
inline const ComputeBufferID* ReadGfxBufferPatchValues(ThreadedStreamBuffer& stream, uint32_t count)
{
    return ReadGfxInlineArray<ComputeBufferID>(stream, count);
}

static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f: 16 floats");
static_assert(sizeof(RectInt) == 16, "RectT<int>: x, y, width, height");

// The payload records, each written and read as one item. Sizes without
// pointers are the format's; a record that holds a pointer takes its
// natural 64-bit size (the 4-byte-pointer figure beside it).

// 10003 Clear.
struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    uint32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28, "Clear record");

// 10045 AddBatchStats.
struct GfxCmdAddBatchStats
{
    int32_t type; // GfxBatchStatsType
    int32_t primitives;
    int32_t vertices;
    int32_t objects;
    uint64_t time;
};
static_assert(sizeof(GfxCmdAddBatchStats) == 24, "AddBatchStats record");

// 10046 BeginDynamicBatching.
struct GfxCmdBeginDynamicBatching
{
    uint32_t shaderChannels;
    uint32_t availableChannels;
    uint32_t vertexStride;
    ThreadedVertexDeclaration* vertexDeclaration;
    uint32_t maxVertices;
    uint32_t maxIndices;
    int32_t topology; // GfxPrimitiveType
};
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 40, "BeginDynamicBatching record (28 with 4-byte pointers)");

// 10074 UploadTexture2D.
struct GfxCmdUploadTexture2D
{
    TextureID texture;
    int32_t dimension; // TextureDimension
    uint32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format; // GraphicsFormat
    int32_t mipCount;
    uint32_t uploadFlags; // TextureUploadFlags; bit 0: data by pointer
    int32_t usageMode;    // TextureUsageMode
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 36, "UploadTexture2D record");

// 10075 UploadTextureSubData2D.
struct GfxCmdUploadTextureSubData2D
{
    TextureID texture;
    uint32_t dataSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
};
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 32, "UploadTextureSubData2D record");

// 10076 UploadTextureCube.
struct GfxCmdUploadTextureCube
{
    TextureID texture;
    uint32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTextureCube) == 28, "UploadTextureCube record");

// 10077 UploadTexture3D.
struct GfxCmdUploadTexture3D
{
    TextureID texture;
    uint32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTexture3D) == 32, "UploadTexture3D record");

// 10078 UploadTexture2DArray; the data is elementSize * sliceCount bytes.
struct GfxCmdUploadTexture2DArray
{
    TextureID texture;
    uint32_t elementSize;
    int32_t width;
    int32_t height;
    int32_t sliceCount;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTexture2DArray) == 32, "UploadTexture2DArray record");

// 10079 UploadTextureCubeArray; the data is faceDataSize * cubeCount * 6
// bytes.
struct GfxCmdUploadTextureCubeArray
{
    TextureID texture;
    uint32_t faceDataSize;
    int32_t size;
    int32_t cubeCount;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTextureCubeArray) == 28, "UploadTextureCubeArray record");

// 10081 CreateSparseTexture; the worker stores the 8-byte tile size at
// `result`.
struct GfxCmdCreateSparseTexture
{
    TextureID texture;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    void* result;
};
static_assert(sizeof(GfxCmdCreateSparseTexture) == 32, "CreateSparseTexture record (24 with 4-byte pointers)");

// 10082 UploadSparseTextureTile; data follows only when dataSize is not 0.
struct GfxCmdUploadSparseTextureTile
{
    TextureID texture;
    int32_t tileX;
    int32_t tileY;
    int32_t mipLevel;
    uint32_t dataSize;
    int32_t dataPitch; // the operation's last parameter
};
static_assert(sizeof(GfxCmdUploadSparseTextureTile) == 24, "UploadSparseTextureTile record");

// 10088 PresentFrame.
struct GfxCmdPresentFrame
{
    uint8_t signalOnPresent; // 1 when no earlier present was still pending
    uint8_t unused[3];
    int32_t channelMask; // -1: the present without a mask
    uint32_t presentCounter;
};
static_assert(sizeof(GfxCmdPresentFrame) == 12, "PresentFrame record");

// 10100 CaptureScreenshot.
struct GfxCmdCaptureScreenshot
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t* pixels;
    bool* result;
};
static_assert(sizeof(GfxCmdCaptureScreenshot) == 32, "CaptureScreenshot record (24 with 4-byte pointers)");

// 10101 ReadbackImage.
struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    bool* result;
};
static_assert(sizeof(GfxCmdReadbackImage) == 40, "ReadbackImage record (32 with 4-byte pointers)");

// 10102 GrabIntoRenderTexture; the depth surface may be null.
struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32, "GrabIntoRenderTexture record (24 with 4-byte pointers)");

// 10160 ResolveComputeProgramResources; the device fills the caller's
// objects.
struct GfxCmdResolveComputeProgramResources
{
    void* programBox;
    void* kernel;
    void* constantBuffers;
    void* parameters;
    uint32_t flag; // b32: the operation's boolean
};
static_assert(sizeof(GfxCmdResolveComputeProgramResources) == 40,
              "ResolveComputeProgramResources record (20 with 4-byte pointers)");

// 10179 Chain: the next block of a chained stream and the three further
// arguments of its SetNewChainBuffer.
struct GfxCmdChain
{
    char* nextBuffer; // null: nothing to link
    uint32_t readPos;
    uint32_t blockSize;
    uint32_t readEnd;
};
static_assert(sizeof(GfxCmdChain) == 24, "Chain record (16 with 4-byte pointers)");
