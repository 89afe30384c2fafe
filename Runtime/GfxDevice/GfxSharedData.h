#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicOps.h"

// Data a mesh or texture shares with the device while an upload may still
// read it: reference counted from any thread, freed by the thread that drops
// the last reference (GfxDevice::ReleaseSharedMeshData and
// ReleaseSharedTextureData) with the label stored in it. Made with
// KAVEX_NEW under that label; starts with one reference.
struct SharedMeshData
{
    explicit SharedMeshData(const MemLabelId& label) : m_Label(label) {}
    virtual ~SharedMeshData() {}
    SharedMeshData(const SharedMeshData&) = delete;
    SharedMeshData& operator=(const SharedMeshData&) = delete;

    void AddRef() { Kavex::AtomicIncrement(&m_RefCount); }
    // The count after the release.
    Kavex::atomic_word ReleaseRef() { return Kavex::AtomicDecrement(&m_RefCount); }
    Kavex::atomic_word GetRefCount() const { return m_RefCount; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

private:
    volatile Kavex::atomic_word m_RefCount = 1;
    MemLabelId m_Label;
};

// A texture's pixels shared with the device. The pixel array is allocated
// under its own label (KAVEX_MALLOC), and freed with it before the record.
struct SharedTextureData
{
    explicit SharedTextureData(const MemLabelId& label) : m_Label(label), m_DataLabel(label) {}
    virtual ~SharedTextureData() {}
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    void AddRef() { Kavex::AtomicIncrement(&m_RefCount); }
    Kavex::atomic_word ReleaseRef() { return Kavex::AtomicDecrement(&m_RefCount); }
    Kavex::atomic_word GetRefCount() const { return m_RefCount; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // Takes ownership of data, allocated under dataLabel.
    void SetData(uint8_t* data, size_t size, const MemLabelId& dataLabel)
    {
        m_Data = data;
        m_DataSize = size;
        m_DataLabel = dataLabel;
    }
    uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    // Frees the pixel array; called once the last reference is gone.
    void FreeData();

private:
    volatile Kavex::atomic_word m_RefCount = 1;
    MemLabelId m_Label;
    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    MemLabelId m_DataLabel;
};

// A device's buffer of bone matrices for skinning on the GPU.
class GPUSkinPoseBuffer
{
public:
    virtual int GetBoneCount() const { return m_BoneCount; }
    virtual ~GPUSkinPoseBuffer() {}

protected:
    int m_BoneCount = 0;
};
