#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ThreadedBuffer;
class ThreadedGPUSkinPoseBuffer;
struct ThreadedVertexDeclaration;

// Payload records of the program, buffer, draw, surface and texture
// commands that GfxCommandStream.h does not hold, shared by the client that
// writes them and the worker that reads them. Each is written and read as
// one item; records with pointers take their natural 64-bit size.

// 10084 CopyTexture of one element and mip: the eight parameters in order.
struct GfxCmdCopyTextureElementMip
{
    TextureID src;
    int32_t srcElement;
    int32_t srcMip;
    int32_t srcMipCount;
    TextureID dst;
    int32_t dstElement;
    int32_t dstMip;
    int32_t dstMipCount;
};
static_assert(sizeof(GfxCmdCopyTextureElementMip) == 32, "CopyTexture element and mip record");

// 10085 CopyTexture of a region: the fourteen parameters in order.
struct GfxCmdCopyTextureRegion
{
    TextureID src;
    int32_t srcElement;
    int32_t srcMip;
    int32_t srcMipCount;
    int32_t srcX;
    int32_t srcY;
    int32_t srcWidth;
    int32_t srcHeight;
    TextureID dst;
    int32_t dstElement;
    int32_t dstMip;
    int32_t dstMipCount;
    int32_t dstX;
    int32_t dstY;
};
static_assert(sizeof(GfxCmdCopyTextureRegion) == 56, "CopyTexture region record");

// 10056 SkinOnGPU: the stream, the three buffers, the two counts, the
// channels and the last-this-frame flag (b32).
struct GfxCmdSkinOnGPU
{
    VertexStreamSource source; // its buffer is a client buffer
    ThreadedBuffer* skinBuffer;
    ThreadedGPUSkinPoseBuffer* poseBuffer;
    ThreadedBuffer* destination;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channels; // ShaderChannelMask
    uint32_t lastThisFrame;
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 56, "SkinOnGPU record (36 with 4-byte pointers)");
