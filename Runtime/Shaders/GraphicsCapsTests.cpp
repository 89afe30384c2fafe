#include "Runtime/Shaders/GraphicsCaps.h"

#include <string>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string g_CapsCallbackOrder;
void RecordCapsCallbackA()
{
    g_CapsCallbackOrder += "a";
}
void RecordCapsCallbackWithData(const void* data)
{
    g_CapsCallbackOrder += static_cast<const char*>(data);
}

// Chains 5 -> 4 -> 3 -> 0, 9 -> 0 and the loop 7 -> 8 -> 7.
GraphicsFormat TestFormatFallback(GraphicsFormat format)
{
    switch (format)
    {
        case 5:
            return GraphicsFormat(4);
        case 4:
            return GraphicsFormat(3);
        case 7:
            return GraphicsFormat(8);
        case 8:
            return GraphicsFormat(7);
        default:
            return GraphicsFormat(0);
    }
}

// The process's record with sampled 3, render at MSAA level 2 on 4,
// load/store on 5, and the test's chains; both put back afterwards.
struct FormatQueryFixture
{
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsFormatFallbackQuery savedQuery = SetGraphicsFormatFallbackQuery(TestFormatFallback);
    FormatQueryFixture()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint32_t& usage : caps.formatCaps)
            usage = 0;
        caps.formatCaps[3] = kFormatUsageSample;
        caps.formatCaps[4] = uint32_t(kFormatUsageRender) << 2;
        caps.formatCaps[5] = kFormatUsageLoadStore;
    }
    ~FormatQueryFixture()
    {
        GetGraphicsCaps() = savedCaps;
        SetGraphicsFormatFallbackQuery(savedQuery);
    }
};
} // namespace

UNIT_TEST_SUITE(GraphicsCaps)
{
    TEST(Defaults_AreTheConservativeOnes)
    {
        GraphicsCaps caps;
        CHECK_EQUAL(256, caps.maxTextureSize);
        CHECK_EQUAL(64, caps.maxCubeMapSize);
        CHECK_EQUAL(128, caps.maxRenderTextureSize);
        CHECK_EQUAL(1, caps.maxMRTs);
        CHECK_EQUAL(16.0f, caps.videoMemoryMB);
        for (int format = 0; format < kRenderTextureFormatCount; ++format)
            CHECK_EQUAL(format == 7 || format == 9, caps.supportsRenderTextureFormat[format]);
        CHECK_EQUAL(8, caps.maxTexUnits);
        CHECK_EQUAL(1, caps.maxAnisoLevel);
        CHECK_EQUAL(2, caps.activeTier);
        CHECK_EQUAL(1u, caps.shaderCaps);
        CHECK_EQUAL(4u, caps.requiredShaderChannels);
        CHECK_EQUAL(1, caps.maxTextureArraySlices);
        CHECK_EQUAL(0, caps.maxRandomWrite);
        CHECK(caps.hasMipLevelBias && caps.hasBlendMinMax && caps.hasRenderTextureMips);
        CHECK(caps.isDesktopClassGPU && caps.hasShadows && caps.clearHonoursViewport);
        CHECK(!caps.hasSRGBReadWrite && !caps.hasPrePassRenderLoop && !caps.hasDeferredRenderLoop);
        for (uint32_t usage : caps.formatCaps)
            CHECK_EQUAL(0u, usage);
        for (int format = 0; format < kRenderTextureFormatCount; ++format)
        {
            CHECK(caps.supportsRandomWriteOnRenderTextureFormat[format]);
            CHECK_EQUAL(~uint64_t(0), caps.msaaSampleCountsLinear[format]);
            CHECK_EQUAL(~uint64_t(0), caps.msaaSampleCountsSRGB[format]);
        }
        for (uint64_t counts : caps.msaaSampleCountsDepth)
            CHECK_EQUAL(~uint64_t(0), counts);
        CHECK_EQUAL(0, caps.gles.majorVersion);
        CHECK_EQUAL(0, caps.gles.deviceLevel);
        CHECK(caps.rendererString.empty());
    }

    TEST(InitNull_FillsTheNullDevicesAnswersOverTheDefaults)
    {
        GraphicsCaps caps;
        caps.InitNull();
        CHECK_EQUAL("Null Device", caps.rendererString);
        CHECK_EQUAL("Kavex Technologies", caps.vendorString);
        CHECK_EQUAL("NULL 1.0 [1.0]", caps.fixedVersionString);
        CHECK_EQUAL("(null)", caps.driverLibraryString);
        CHECK_EQUAL(128.0f, caps.videoMemoryMB);
        CHECK_EQUAL(0xE3u, caps.shaderCaps);
        CHECK_EQUAL(4096, caps.maxTextureSize);
        CHECK_EQUAL(512, caps.maxCubeMapSize);
        CHECK_EQUAL(4096, caps.maxRenderTextureSize);
        CHECK_EQUAL(16, caps.maxTexUnits);
        CHECK_EQUAL(0, caps.maxAnisoLevel);
        CHECK(!caps.hasMipLevelBias && caps.hasSeparateMRTBlend && !caps.hasRenderToCubemap);
        for (int format = 0; format < kTextureFormatCount; ++format)
            CHECK(caps.supportsTextureFormat[format]);
        for (int format = 0; format < kRenderTextureFormatCount; ++format)
            CHECK_EQUAL(format == 0, caps.supportsRenderTextureFormat[format]);
        for (uint32_t dimensions : caps.vertexFormatDimensions)
            CHECK_EQUAL(15u, dimensions);
        // What InitNull does not name keeps the defaults.
        CHECK_EQUAL(1, caps.maxMRTs);
        CHECK_EQUAL(2, caps.activeTier);
        CHECK_EQUAL(0u, caps.formatCaps[1]);
    }

    TEST(ClearMemory_EmptiesTheStringsAndKeepsTheRest)
    {
        GraphicsCaps caps;
        caps.InitNull();
        caps.ClearMemory();
        CHECK(caps.rendererString.empty() && caps.vendorString.empty() && caps.driverVersionString.empty() &&
              caps.fixedVersionString.empty() && caps.driverLibraryString.empty());
        CHECK_EQUAL(4096, caps.maxTextureSize);
        caps.rendererString = "again";
        CHECK_EQUAL("again", caps.rendererString);
    }

    // shaderCaps, hasSparseTextures, the requirements asked, the answer.
    PARAMETRIC_TEST_SOURCE(SupportsShaderRequirements_NeedsEveryBit, (uint32_t, int, uint32_t, bool))
    {
        testCase.WithName("Nothing").WithValues(0x1u, 0, 0u, true);
        testCase.WithName("Subset").WithValues(0xE3u, 0, 0x21u, true);
        testCase.WithName("OneBitMissing").WithValues(0xE3u, 0, 0x23u | (1u << 4), false);
        testCase.WithName("SparseWithoutSupport").WithValues(0xE3u | (1u << 18), 0, 1u << 18, false);
        testCase.WithName("SparseWithSupport").WithValues(0xE3u | (1u << 18), 1, (1u << 18) | 1u, true);
        testCase.WithName("SupportWithoutTheBit").WithValues(0xE3u, 1, 1u << 18, false);
    }
    PARAMETRIC_TEST(SupportsShaderRequirements_NeedsEveryBit,
                    (uint32_t shaderCaps, int sparse, uint32_t requirements, bool supported))
    {
        GraphicsCaps caps;
        caps.shaderCaps = shaderCaps;
        caps.hasSparseTextures = sparse;
        CHECK_EQUAL(supported, caps.SupportsShaderRequirements(requirements));
    }

    TEST(SharedCapsPostInitialize_ChoosesTheDeferredPaths)
    {
        const struct
        {
            const char* name;
            int memoryMB; // 0: unknown
            bool deferredBit, depthFormat;
            int mrts;
            bool prePass, deferred;
        } cases[] = {
            {"EnoughMemory", 450, true, true, 4, true, true},
            {"LowMemory", 400, true, true, 4, false, false},
            {"UnknownMemory", 0, true, true, 4, true, true},
            {"ThreeTargets", 8192, true, true, 3, true, false},
            {"NoDeferredBit", 8192, false, true, 8, false, false},
            {"NoDepthFormat", 8192, true, false, 8, false, false},
        };
        for (const auto& c : cases)
        {
            GraphicsCaps caps;
            caps.shaderCaps = c.deferredBit ? 0xFFu : 0x7Fu;
            caps.supportsRenderTextureFormat[1] = c.depthFormat;
            caps.maxMRTs = c.mrts;
            // Set beforehand, so that a path left alone would show.
            caps.hasPrePassRenderLoop = !c.prePass;
            caps.hasDeferredRenderLoop = !c.deferred;
            caps.SharedCapsPostInitialize(c.memoryMB);
            CHECK_MSG(c.prePass == caps.hasPrePassRenderLoop, c.name);
            CHECK_MSG(c.deferred == caps.hasDeferredRenderLoop, c.name);
        }
    }

    TEST(SharedCapsPostInitialize_RunsTheCallbacksInRegistrationOrder)
    {
        CallbackArray& callbacks = GlobalCallbacks::Get().graphicsCapsInitialized;
        static const char kData[] = "b";
        callbacks.Register(RecordCapsCallbackA);
        callbacks.Register(nullptr, RecordCapsCallbackWithData, kData);
        g_CapsCallbackOrder.clear();
        GraphicsCaps caps;
        caps.SharedCapsPostInitialize(0);
        callbacks.Unregister(RecordCapsCallbackA);
        callbacks.Unregister(RecordCapsCallbackWithData, kData);
        // Others registered before ours run first; ours in order, last.
        CHECK(g_CapsCallbackOrder.size() >= 2);
        CHECK_EQUAL("ab", g_CapsCallbackOrder.substr(g_CapsCallbackOrder.size() - 2));
    }

    TEST(CheckGPUSupported_RefusesWhatTheRendererCannotRun)
    {
        const struct
        {
            const char* name;
            int renderer;
            bool linear, srgb;
            int major, minor, level;
            const char* message; // empty: supported
        } cases[] = {
            {"NullInLinear", 4, true, false, 0, 0, 0, ""},
            {"MetalInLinearWithoutSRGB", 16, true, false, 0, 0, 0,
             "Your GPU (R) or driver doesn't support linear rendering"},
            {"MetalInGamma", 16, false, false, 0, 0, 0, ""},
            {"CoreLinearWithSRGB", 17, true, true, 4, 5, 0, ""},
            {"Core31", 17, false, false, 3, 1, 0,
             "OpenGL 3.2 is required. Your GPU (R) or OpenGL drivers only supports OpenGL 3.1"},
            {"Core32", 17, false, false, 3, 2, 0, ""},
            {"ES31At30", 11, false, false, 3, 0, 3,
             "OpenGL ES 3.1 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 3.0"},
            {"ES31AEPAt31", 11, false, false, 3, 1, 4, ""},
            {"ES20At10", 8, false, false, 1, 0, 1,
             "OpenGL ES 2.0 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 1.0"},
            {"ES20At20", 8, false, false, 2, 0, 1, ""},
            {"ES30None", 11, false, false, 0, 0, 2, "Your GPU (R) or driver doesn't support OpenGL ES 3"},
            {"ES30At20", 11, false, false, 2, 0, 2,
             "OpenGL ES 3.0 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 2.0"},
            {"ES30At30", 11, false, false, 3, 0, 2, ""},
            {"ESWithoutLevel", 11, false, false, 0, 0, 0, ""},
        };
        for (const auto& c : cases)
        {
            GraphicsCaps caps;
            caps.rendererString = "R";
            caps.hasSRGBReadWrite = c.srgb;
            caps.gles.majorVersion = c.major;
            caps.gles.minorVersion = c.minor;
            caps.gles.deviceLevel = c.level;
            // The expected message names the case when it differs.
            CHECK_EQUAL(c.message, caps.CheckGPUSupported(c.renderer, c.linear));
            CHECK_MSG(caps.CheckGPUSupported(c.renderer, c.linear) == c.message, c.name);
        }
    }

    // The defining mask of each level, and the single requirements that
    // raise a level.
    PARAMETRIC_TEST_SOURCE(ShaderModel_OfARequirementSet, (uint32_t, int))
    {
        testCase.WithValues(0x1u, 20);
        testCase.WithValues(0x21u, 25);
        testCase.WithValues(0xE3u, 30);
        testCase.WithValues(0xFF7u, 35);
        testCase.WithValues(0x201FFFu, 40);
        testCase.WithValues(0xCFF7u, 45);
        testCase.WithValues(0x233FFFu, 46);
        testCase.WithValues(0x23FFFFu, 50);
        testCase.WithValues(0x0u, 30);
        testCase.WithValues(0xFF7u | (1u << 18), 50);
        testCase.WithValues(0xE3u | (1u << 12), 40);
        testCase.WithValues(0x201FFFu | 0xCFF7u, 45);
        testCase.WithValues(0x233FFFu | 0xCFF7u, 50);
        testCase.WithValues(0x1u | (1u << 4), 30);
    }
    PARAMETRIC_TEST(ShaderModel_OfARequirementSet, (uint32_t requirements, int numeric))
    {
        CHECK_EQUAL(numeric, GetShaderModelNumericValueFromRequirementsMask(requirements));
    }

    TEST_FIXTURE(FormatQueryFixture, FormatQueries_WalkTheFallbackChain)
    {
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(0)));
        CHECK_EQUAL(3, GetFallbackSampledFormat(GraphicsFormat(5)));
        CHECK_EQUAL(3, GetFallbackSampledFormat(GraphicsFormat(3)));
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(9)));
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(7))); // a loop ends the walk
        CHECK_EQUAL(4, GetFallbackRenderFormat(GraphicsFormat(5), 2));
        CHECK_EQUAL(0, GetFallbackRenderFormat(GraphicsFormat(5), 0));
        CHECK_EQUAL(0, GetFallbackRenderFormat(GraphicsFormat(5), kMSAALevelCount));
        CHECK_EQUAL(5, GetFallbackLoadStoreFormat(GraphicsFormat(5)));
        CHECK_EQUAL(0, GetFallbackLoadStoreFormat(GraphicsFormat(4)));
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(kGraphicsFormatCount)));
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(-1)));
    }

    TEST_FIXTURE(FormatQueryFixture, HasQueries_ExactOrAnyFallback)
    {
        const struct
        {
            const char* name;
            GraphicsFormat format;
            int formatSupport;
            bool sampled;
        } cases[] = {
            {"ExactHas", GraphicsFormat(3), 0, true},
            {"ExactLacks", GraphicsFormat(5), 0, false},
            {"FallbackHas", GraphicsFormat(5), 1, true},
            {"FallbackLacks", GraphicsFormat(9), 1, false},
            {"Loop", GraphicsFormat(7), 1, false},
            {"OtherSupportValue", GraphicsFormat(5), 2, false},
            {"OtherSupportExact", GraphicsFormat(3), 2, true},
            {"None", GraphicsFormat(0), 1, false},
            {"OutOfRange", GraphicsFormat(kGraphicsFormatCount), 1, false},
        };
        for (const auto& c : cases)
            CHECK_MSG(c.sampled == HasSampledTexture(c.format, c.formatSupport), c.name);
        CHECK(HasRenderTexture(GraphicsFormat(5), 2, 1));
        CHECK(!HasRenderTexture(GraphicsFormat(5), 2, 0));
        CHECK(!HasRenderTexture(GraphicsFormat(4), -1, 0));
        CHECK(HasLoadStoreTexture(GraphicsFormat(5), 0));
        CHECK(!HasLoadStoreTexture(GraphicsFormat(4), 1));
        // Without the format descriptions no format has a fall-back.
        SetGraphicsFormatFallbackQuery(nullptr);
        CHECK(!HasSampledTexture(GraphicsFormat(5), 1));
        CHECK_EQUAL(0, GetFallbackSampledFormat(GraphicsFormat(4)));
    }
}
