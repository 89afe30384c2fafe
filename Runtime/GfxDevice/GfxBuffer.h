#pragma once

#include <cstddef>
#include <cstdint>

// A device buffer as the device layer sees it: the links of its device's
// buffer list, then the description it was made with; a concrete device's
// data follows in its derived record.

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1u << 0,
    kGfxBufferTargetIndex = 1u << 1
};

struct GfxBufferDesc
{
    size_t size = 0;     // bytes
    uint32_t target = 0; // GfxBufferTarget bits
    uint32_t usage = 0;
    // Non-zero for the device's own buffers (its default vertex streams),
    // which the buffer totals leave out.
    uint32_t internal = 0;
    uint32_t extra[2] = {};
};

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    size_t GetBufferSize() const { return m_Desc.size; }
    bool IsListed() const { return m_Next != nullptr; }

private:
    friend class GfxDevice;
    // The device's circular list; both null while not listed.
    GfxBuffer* m_Prev = nullptr;
    GfxBuffer* m_Next = nullptr;
    GfxBufferDesc m_Desc;
};
