#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// One vertex of each default stream.
const uint32_t kDefaultColorVertex[2] = {0xFFFFFFFFu, 0u};
const uint32_t kDefaultNormalTangentVertex[2] = {0x00FF0000u, 0x000000FFu};
const float kDefaultFloatsVertex[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};

size_t NextPowerOfTwo(size_t value)
{
    size_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

GfxDevice::GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer)
{
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    DeleteDynamicVBO();
    for (GfxBuffer* buffer : m_DefaultVertexBuffers)
        GfxDevice::DeleteBuffer(buffer);
    // Buffers their owners still hold are unlisted, not freed: their links
    // would name the freed list otherwise.
    while (m_BufferList.m_Next != &m_BufferList)
        OnDeleteBuffer(m_BufferList.m_Next);
}

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
}

void GfxDevice::SetActiveTier(int tier)
{
    GetGraphicsCaps().activeTier = tier;
}

GfxBuffer* GfxDevice::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    (void)desc;
    (void)initialData;
    return nullptr;
}

void GfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    for (GfxBuffer*& stored : m_DefaultVertexBuffers)
        if (stored == buffer)
            stored = nullptr;
    OnDeleteBuffer(buffer);
    KAVEX_DELETE(buffer, kMemGfxDevice);
}

void GfxDevice::OnCreateBuffer(GfxBuffer* buffer)
{
    OnDeleteBuffer(buffer);
    buffer->m_Prev = &m_BufferList;
    buffer->m_Next = m_BufferList.m_Next;
    m_BufferList.m_Next->m_Prev = buffer;
    m_BufferList.m_Next = buffer;
}

void GfxDevice::OnDeleteBuffer(GfxBuffer* buffer)
{
    if (buffer->m_Next == nullptr)
        return;
    buffer->m_Prev->m_Next = buffer->m_Next;
    buffer->m_Next->m_Prev = buffer->m_Prev;
    buffer->m_Prev = buffer->m_Next = nullptr;
}

int GfxDevice::GetTotalBufferCount() const
{
    int count = 0;
    for (const GfxBuffer* buffer = m_BufferList.m_Next; buffer != &m_BufferList; buffer = buffer->m_Next)
        if (buffer->m_Desc.internal == 0)
            ++count;
    return count;
}

size_t GfxDevice::GetTotalBufferBytes() const
{
    size_t bytes = 0;
    for (const GfxBuffer* buffer = m_BufferList.m_Next; buffer != &m_BufferList; buffer = buffer->m_Next)
        if (buffer->m_Desc.internal == 0)
            bytes += buffer->m_Desc.size;
    return bytes;
}

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(DefaultVertexBufferType type, size_t vertexCount, int* stride)
{
    const size_t vertexSize = type == kDefaultVertexBufferFloats ? sizeof(kDefaultFloatsVertex) : 8;
    if (stride != nullptr)
        *stride = static_cast<int>(vertexSize);
    const size_t count = vertexCount > 0 ? vertexCount : 1;
    GfxBuffer*& stored = m_DefaultVertexBuffers[type];
    if (stored != nullptr && stored->GetBufferSize() >= count * vertexSize)
        return stored;
    DeleteBuffer(stored);

    uint8_t vertex[sizeof(kDefaultFloatsVertex)];
    if (type == kDefaultVertexBufferFloats)
        std::memcpy(vertex, kDefaultFloatsVertex, sizeof(kDefaultFloatsVertex));
    else if (type == kDefaultVertexBufferNormalTangent)
    {
        const bool swapped = GetGraphicsCaps().needsToSwizzleVertexColors;
        const uint32_t words[2] = {kDefaultNormalTangentVertex[swapped ? 1 : 0],
                                   kDefaultNormalTangentVertex[swapped ? 0 : 1]};
        std::memcpy(vertex, words, sizeof(words));
    }
    else
        std::memcpy(vertex, kDefaultColorVertex, sizeof(kDefaultColorVertex));

    const size_t allocated = NextPowerOfTwo(count);
    std::vector<uint8_t> data(allocated * vertexSize);
    for (size_t i = 0; i < allocated; ++i)
        std::memcpy(data.data() + i * vertexSize, vertex, vertexSize);
    GfxBufferDesc desc;
    desc.size = data.size();
    desc.target = kGfxBufferTargetVertex;
    desc.usage = 0;
    desc.internal = 1;
    stored = CreateBuffer(desc, data.data());
    return stored;
}
