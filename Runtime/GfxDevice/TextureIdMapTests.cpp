#include "Runtime/GfxDevice/TextureIdMap.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A fresh map for the test; the map that was there (with its contents) is
// not kept, but its existence is.
struct TextureIdMapFixture
{
    bool hadMap = TextureIdMap::IsInitialized();
    TextureIdMapFixture()
    {
        TextureIdMap::Cleanup();
        TextureIdMap::Initialize();
    }
    ~TextureIdMapFixture()
    {
        TextureIdMap::Cleanup();
        if (hadMap)
            TextureIdMap::Initialize();
    }
};

class TargetRecordingDevice : public GfxDevice
{
public:
    TargetRecordingDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    int applied = 0;

protected:
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        (void)setup;
        ++applied;
    }
};
} // namespace

UNIT_TEST_SUITE(TextureIdMap)
{
    TEST_FIXTURE(TextureIdMapFixture, Register_ReplacesAndUnregisterForgets)
    {
        TargetRecordingDevice device;
        const TextureID texture = GfxDevice::CreateTextureID();
        CHECK_EQUAL(0, TextureIdMap::QueryNativeTexture(texture));
        device.RegisterNativeTexture(texture, 0x1000, kTexDim2D);
        device.RegisterNativeTexture(texture, 0x2000, kTexDim2D);
        CHECK_EQUAL(1u, TextureIdMap::GetTextureCount());
        CHECK_EQUAL(0x2000, TextureIdMap::QueryNativeTexture(texture));
        device.UnregisterNativeTexture(texture);
        CHECK_EQUAL(0u, TextureIdMap::GetTextureCount());
        CHECK_EQUAL(0, TextureIdMap::QueryNativeTexture(texture));
        device.UnregisterNativeTexture(texture);
        device.RegisterNativeTexture(texture, 0x3000, kTexDim3D);
        CHECK_EQUAL(0x3000, TextureIdMap::QueryNativeTexture(texture));
    }

    TEST_FIXTURE(TextureIdMapFixture, ManyTextures_SurviveEraseAndRegrowth)
    {
        // Erased buckets are reused and the table grows past its first size.
        for (uint32_t id = 11; id < 2011; ++id)
            TextureIdMap::UpdateTexture(TextureID(id), intptr_t(id) * 16);
        for (uint32_t id = 11; id < 2011; id += 2)
            TextureIdMap::RemoveTexture(TextureID(id));
        for (uint32_t id = 3000; id < 3500; ++id)
            TextureIdMap::UpdateTexture(TextureID(id), intptr_t(id) * 16);
        CHECK_EQUAL(1500u, TextureIdMap::GetTextureCount());
        for (uint32_t id = 11; id < 2011; ++id)
            CHECK_EQUAL(id % 2 == 0 ? intptr_t(id) * 16 : 0, TextureIdMap::QueryNativeTexture(TextureID(id)));
        CHECK_EQUAL(intptr_t(3499) * 16, TextureIdMap::QueryNativeTexture(TextureID(3499)));
    }

    TEST_FIXTURE(TextureIdMapFixture, TheMapsOwnKeys_AreNeverStored)
    {
        TextureIdMap::UpdateTexture(TextureID(0xFFFFFFFFu), 1);
        TextureIdMap::UpdateTexture(TextureID(0xFFFFFFFEu), 2);
        TextureIdMap::RemoveTexture(TextureID(0xFFFFFFFEu));
        CHECK_EQUAL(0u, TextureIdMap::GetTextureCount());
        CHECK_EQUAL(0, TextureIdMap::QueryNativeTexture(TextureID(0xFFFFFFFFu)));
    }

    TEST(Identifiers_AreNeverHandedOutTwiceAcrossThreads)
    {
        const TextureID first = GfxDevice::CreateTextureID();
        CHECK(first.m_ID >= 11);
        CHECK_EQUAL(first.m_ID + 1, GfxDevice::CreateTextureID().m_ID);
        const ComputeBufferID buffer = GfxDevice::CreateComputeBufferID();
        CHECK(buffer.m_ID >= 1);
        CHECK_EQUAL(buffer.m_ID + 1, GfxDevice::CreateComputeBufferID().m_ID);

        const int kThreads = 4, kEach = 500;
        std::vector<uint32_t> ids[kThreads];
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&ids, t]
                {
                    for (int i = 0; i < kEach; ++i)
                        ids[t].push_back(GfxDevice::CreateTextureID().m_ID);
                });
        for (std::thread& thread : threads)
            thread.join();
        std::vector<uint32_t> all;
        for (const std::vector<uint32_t>& some : ids)
            all.insert(all.end(), some.begin(), some.end());
        std::sort(all.begin(), all.end());
        CHECK(std::adjacent_find(all.begin(), all.end()) == all.end());
        CHECK_EQUAL(size_t(kThreads * kEach), all.size());
    }
}

UNIT_TEST_SUITE(GfxDeviceRenderTargets)
{
    TEST(SetRenderTargets_RefusesSurfacesOfTheWrongKind)
    {
        TargetRecordingDevice device;
        RenderSurfaceBase color, depth;
        color.colorSurface = true;
        GfxRenderTargetSetup setup;
        setup.color[0] = &color;
        setup.depth = &depth;
        setup.colorCount = 1;
        setup.mipLevel = 2;
        setup.cubemapFace = 3;
        setup.depthSlice = 4;
        device.SetRenderTargets(setup);
        CHECK_EQUAL(1, device.applied);
        CHECK_EQUAL(2, device.GetActiveMipLevel());
        CHECK_EQUAL(3, device.GetActiveCubemapFace());
        CHECK_EQUAL(4, device.GetActiveDepthSlice());

        GfxRenderTargetSetup depthAsColor = setup;
        depthAsColor.color[1] = &depth;
        depthAsColor.colorCount = 2;
        depthAsColor.mipLevel = 5;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "SetRenderTargets: Cannot set a depth surface as a color render target");
        device.SetRenderTargets(depthAsColor);
        GfxRenderTargetSetup colorAsDepth = setup;
        colorAsDepth.depth = &color;
        colorAsDepth.cubemapFace = 0;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "SetRenderTargets: Cannot set a color surface as a depth render target");
        device.SetRenderTargets(colorAsDepth);
        // Refused set-ups change nothing.
        CHECK_EQUAL(1, device.applied);
        CHECK_EQUAL(2, device.GetActiveMipLevel());
        CHECK_EQUAL(3, device.GetActiveCubemapFace());
        CHECK_EQUAL(4, device.GetActiveDepthSlice());
        // A depth surface beyond the colour count is not looked at.
        depthAsColor.colorCount = 1;
        device.SetRenderTargets(depthAsColor);
        CHECK_EQUAL(2, device.applied);
    }
}
