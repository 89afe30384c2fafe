#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxSharedData.h"

// What the client hands out for a buffer at once: the description it was
// made with and, once the real device made it (at once, or when the render
// thread ran the creating command), the real buffer. Between
// BeginBufferWrite and EndBufferWrite of a recording client it holds the
// staging block the caller writes into. Allocated with kMemGfxThread; the
// render thread frees it when it runs the delete command.
class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc) {}
    // Releases nothing: the real buffer is deleted by the real device.
    ~ThreadedBuffer() override {}

    GfxBuffer* realBuffer = nullptr;
    // The staging block of a BeginBufferWrite on the recording path; all
    // zero outside such a pair.
    void* stagingData = nullptr;
    size_t stagingOffset = 0;
    size_t stagingSize = 0;

    // The real buffer behind a client buffer; null for null.
    static GfxBuffer* GetRealBuffer(GfxBuffer* buffer)
    {
        return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->realBuffer : nullptr;
    }
};

// The client's pose buffer for skinning on the GPU: the bone count it was
// last updated with, and the real device's pose buffer (null until made,
// and on a device that skins on the CPU). Allocated with kMemGfxThread.
class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~ThreadedGPUSkinPoseBuffer() override {}
    void SetBoneCount(int count) { m_BoneCount = count; }

    GPUSkinPoseBuffer* realPoseBuffer = nullptr;

    static GPUSkinPoseBuffer* GetRealPoseBuffer(GPUSkinPoseBuffer* buffer)
    {
        return buffer != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(buffer)->realPoseBuffer : nullptr;
    }
};
