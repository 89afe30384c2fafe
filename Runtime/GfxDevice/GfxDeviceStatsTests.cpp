#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An enabled record with some of everything counted.
void CountSomeWork(GfxDeviceStats& stats, uint32_t firstTexture)
{
    stats.AddDrawCall();
    stats.AddDrawRange(kPrimitiveTriangles, 30, 12, 2);
    stats.AddBatch(&GfxDeviceStats::DrawStats::dynamicBatches, 3, 10, 20);
    stats.AddUploadVB(256);
    stats.AddUploadIB(64);
    stats.AddRenderTargetChange();
    stats.AddUsedTexture(TextureID(firstTexture));
    stats.AddUsedTexture(TextureID(firstTexture + 1));
    stats.GetClientStats().shadowCasters += 5;
    stats.GetExtraCounters()[3] += 7;
}
} // namespace

UNIT_TEST_SUITE(GfxDeviceStats)
{
    TEST(NewRecord_IsDisabledWithA64By64ScreenOf12BytesAPixel)
    {
        GfxDeviceStats stats;
        CHECK(!stats.IsEnabled());
        CHECK_EQUAL(64 * 64 * 12, stats.GetScreenBytes());
        stats.SetScreenParams(800, 600, -1, -1, -1);
        CHECK_EQUAL(800 * 600 * 12, stats.GetScreenBytes());
        CHECK_EQUAL(0u, stats.GetDrawStats().calls);
    }

    TEST(PrimitiveCount_OfEachTopology)
    {
        const struct
        {
            int type, count, primitives;
        } cases[] = {
            {kPrimitiveTriangles, 12, 4},
            {kPrimitiveTriangleStrip, 12, 10},
            {kPrimitiveQuads, 12, 6},
            {kPrimitiveLines, 12, 6},
            {kPrimitiveLineStrip, 12, 11},
            {kPrimitivePoints, 12, 12},
            {6, 12, 0},
            {-1, 12, 0},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.primitives, GetPrimitiveCount(c.count, c.type));
    }

    TEST(Counting_OnlyWhileEnabledButSetPassAlways)
    {
        GfxDeviceStats stats;
        CountSomeWork(stats, 20);
        stats.AddSetPassStat();
        CHECK_EQUAL(0u, stats.GetDrawStats().calls);
        CHECK_EQUAL(0u, stats.GetDrawStats().vertices);
        CHECK_EQUAL(0u, stats.GetDrawStats().dynamicBatches.batches);
        CHECK_EQUAL(0u, stats.GetStateStats().vertexUploads);
        CHECK(stats.GetDrawStats().usedTextures.empty());
        CHECK_EQUAL(1u, stats.GetDrawStats().setPassCalls);

        stats.BeginFrameStats();
        CountSomeWork(stats, 20);
        const GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        CHECK_EQUAL(1u, draw.calls);
        CHECK_EQUAL(1u, draw.batches);
        CHECK_EQUAL(20u, draw.primitives); // 30 / 3 triangles, twice
        CHECK_EQUAL(20u, draw.drawnPrimitives);
        CHECK_EQUAL(24u, draw.vertices);
        CHECK_EQUAL(3u, draw.dynamicBatches.objects);
        CHECK_EQUAL(0u, draw.staticBatches.batches);
        CHECK_EQUAL(256u, stats.GetStateStats().vertexUploadBytes);
        CHECK_EQUAL(1u, stats.GetStateStats().indexUploads);
        CHECK_EQUAL(1u, stats.GetStateStats().renderTargetChanges);
        stats.EndClientFrameStats();
        CHECK(!stats.IsEnabled());
        CHECK(stats.GetClientFrameTime() >= 0.0f);
    }

    TEST(UsedTextures_CountOncePerAccumulation)
    {
        GfxDeviceStats stats;
        stats.BeginFrameStats();
        stats.AddUsedTexture(TextureID(11));
        stats.AddUsedTexture(TextureID(11));
        stats.AddUsedTexture(TextureID(12));
        stats.AccumulateUsedTextureUsage();
        CHECK_EQUAL(2u, stats.GetDrawStats().usedTextureCount);
        stats.AccumulateUsedTextureUsage();
        CHECK_EQUAL(2u, stats.GetDrawStats().usedTextureCount);
        stats.AddUsedTexture(TextureID(11));
        stats.AccumulateUsedTextureUsage();
        CHECK_EQUAL(3u, stats.GetDrawStats().usedTextureCount);
    }

    TEST(ResetFrame_KeepsTheScreenAndTheRenderTextureMemory)
    {
        GfxDeviceStats stats;
        stats.SetScreenParams(320, 200, 4, 2, 0);
        stats.AddRenderTextureBytes(4096);
        stats.BeginFrameStats();
        CountSomeWork(stats, 30);
        stats.ResetFrame();
        CHECK(stats.IsEnabled());
        CHECK_EQUAL(320 * 200 * 6, stats.GetScreenBytes());
        CHECK_EQUAL(4096, stats.GetRenderTextureBytes());
        CHECK_EQUAL(0u, stats.GetDrawStats().calls);
        CHECK_EQUAL(0u, stats.GetStateStats().indexUploadBytes);
        CHECK_EQUAL(0u, stats.GetClientStats().shadowCasters);
        CHECK_EQUAL(0u, stats.GetExtraCounters()[3]);
        CHECK(stats.GetDrawStats().usedTextures.empty());
    }

    TEST(SaveAndRestore_GiveBackExactlyTheSavedCounters)
    {
        GfxDeviceNull device;
        GfxDeviceStats& stats = device.GetFrameStats();
        device.BeginFrameStats();
        CountSomeWork(stats, 40);
        device.SaveDrawStats();
        CountSomeWork(stats, 50);
        stats.AddRenderTextureBytes(100);
        CHECK_EQUAL(4u, stats.GetDrawStats().usedTextures.size());
        device.RestoreDrawStats();
        const GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        CHECK_EQUAL(1u, draw.calls);
        CHECK_EQUAL(24u, draw.vertices);
        CHECK_EQUAL(1u, draw.dynamicBatches.batches);
        CHECK_EQUAL(1u, stats.GetStateStats().vertexUploads);
        CHECK_EQUAL(5u, stats.GetClientStats().shadowCasters);
        CHECK_EQUAL(7u, stats.GetExtraCounters()[3]);
        const std::set<TextureID> saved = {TextureID(40), TextureID(41)};
        CHECK(saved == draw.usedTextures);
        // Render-texture memory is no frame counter: never copied.
        CHECK_EQUAL(100, stats.GetRenderTextureBytes());
        // A record copied onto itself keeps its textures.
        stats.CopyAllDrawStats(stats);
        CHECK(saved == stats.GetDrawStats().usedTextures);
    }
}
