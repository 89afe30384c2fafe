#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/Testing/Testing.h"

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
}
