#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Keeps the bytes each buffer was made with.
class ContentKeepingBuffer : public GfxBuffer
{
public:
    ContentKeepingBuffer(const GfxBufferDesc& desc, const void* data) : GfxBuffer(desc), bytes(desc.size)
    {
        if (data != nullptr)
            std::memcpy(bytes.data(), data, desc.size);
    }
    std::vector<uint8_t> bytes;
};

class ContentKeepingDevice : public GfxDeviceNull
{
public:
    int created = 0;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override
    {
        ++created;
        GfxBuffer* buffer = KAVEX_NEW(ContentKeepingBuffer, kMemGfxDevice)(desc, initialData);
        OnCreateBuffer(buffer);
        return buffer;
    }
};

GfxBufferDesc VertexBufferDesc(size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kGfxBufferTargetVertex;
    return desc;
}
} // namespace

UNIT_TEST_SUITE(GfxDeviceBuffers)
{
    TEST(Registry_CountsTheCallersBuffersOnly)
    {
        GfxDeviceNull device;
        CHECK_EQUAL(0, device.GetTotalBufferCount());
        GfxBuffer* a = device.CreateBuffer(VertexBufferDesc(100), nullptr);
        GfxBuffer* b = device.CreateBuffer(VertexBufferDesc(28), nullptr);
        int stride = 0;
        CHECK(device.GetDefaultVertexBuffer(GfxDevice::kDefaultVertexBufferFloats, 64, &stride) != nullptr);
        CHECK_EQUAL(2, device.GetTotalBufferCount());
        CHECK_EQUAL(size_t(128), device.GetTotalBufferBytes());
        device.DeleteBuffer(a);
        CHECK_EQUAL(1, device.GetTotalBufferCount());
        CHECK_EQUAL(size_t(28), device.GetTotalBufferBytes());
        // Listing twice keeps one entry.
        device.OnCreateBuffer(b);
        CHECK_EQUAL(1, device.GetTotalBufferCount());
        device.DeleteBuffer(b);
        device.DeleteBuffer(nullptr);
        CHECK_EQUAL(0, device.GetTotalBufferCount());
    }

    TEST(DefaultVertexBuffer_GrowsToPowersOfTwoAndHoldsItsVertex)
    {
        ContentKeepingDevice device;
        int stride = 0;
        GfxBuffer* one = device.GetDefaultVertexBuffer(GfxDevice::kDefaultVertexBufferFloats, 0, &stride);
        CHECK_EQUAL(28, stride);
        CHECK_EQUAL(size_t(28), one->GetBufferSize());
        CHECK_EQUAL(1u, one->GetDesc().internal);
        CHECK_EQUAL(uint32_t(kGfxBufferTargetVertex), one->GetDesc().target);
        GfxBuffer* eight = device.GetDefaultVertexBuffer(GfxDevice::kDefaultVertexBufferFloats, 5, &stride);
        CHECK_EQUAL(size_t(8 * 28), eight->GetBufferSize());
        CHECK(device.GetDefaultVertexBuffer(GfxDevice::kDefaultVertexBufferFloats, 3, &stride) == eight);
        CHECK_EQUAL(2, device.created);
        const float* floats = reinterpret_cast<const float*>(static_cast<ContentKeepingBuffer*>(eight)->bytes.data());
        const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
        for (int vertex = 0; vertex < 8; ++vertex)
            CHECK_ARRAY_EQUAL(expected, floats + vertex * 7, 7);

        // The colour and normal streams: two words a vertex; the normal
        // words swap for swizzled vertex colours.
        GraphicsCaps& caps = GetGraphicsCaps();
        const bool savedSwizzle = caps.needsToSwizzleVertexColors;
        const struct
        {
            GfxDevice::DefaultVertexBufferType type;
            bool swizzle;
            uint32_t first, second;
        } cases[] = {
            {GfxDevice::kDefaultVertexBufferColor, false, 0xFFFFFFFFu, 0u},
            {GfxDevice::kDefaultVertexBufferColor, true, 0xFFFFFFFFu, 0u},
            {GfxDevice::kDefaultVertexBufferNormalTangent, false, 0x00FF0000u, 0x000000FFu},
            {GfxDevice::kDefaultVertexBufferNormalTangent, true, 0x000000FFu, 0x00FF0000u},
        };
        for (const auto& c : cases)
        {
            caps.needsToSwizzleVertexColors = c.swizzle;
            ContentKeepingDevice fresh;
            GfxBuffer* buffer = fresh.GetDefaultVertexBuffer(c.type, 3, &stride);
            CHECK_EQUAL(8, stride);
            CHECK_EQUAL(size_t(4 * 8), buffer->GetBufferSize());
            const uint32_t* words =
                reinterpret_cast<const uint32_t*>(static_cast<ContentKeepingBuffer*>(buffer)->bytes.data());
            CHECK_EQUAL(c.first, words[6]);
            CHECK_EQUAL(c.second, words[7]);
        }
        caps.needsToSwizzleVertexColors = savedSwizzle;
    }

    TEST(DefaultVertexBuffer_IsNullOnADeviceWithoutBuffers)
    {
        GfxDevice device(kGfxRendererNull);
        int stride = 0;
        CHECK(device.GetDefaultVertexBuffer(GfxDevice::kDefaultVertexBufferColor, 4, &stride) == nullptr);
        CHECK_EQUAL(8, stride);
    }

    TEST(InvalidateState_ClearsTheBackfaceFlipAndTheForcedCullMode)
    {
        GfxDeviceNull device;
        device.SetUserBackfaceMode(true);
        device.SetForceCullMode(1);
        device.BeforePluginRender();
        CHECK(!device.GetUserBackfaceMode());
        CHECK_EQUAL(-1, device.GetForceCullMode());
        device.SetForceCullMode(2);
        device.AfterPluginRender();
        CHECK_EQUAL(-1, device.GetForceCullMode());

        GraphicsCaps& caps = GetGraphicsCaps();
        const int savedTier = caps.activeTier;
        device.SetActiveTier(0);
        CHECK_EQUAL(0, caps.activeTier);
        caps.activeTier = savedTier;
        CHECK_EQUAL(kGfxLevelNone, device.GetDeviceLevel());
    }
}
