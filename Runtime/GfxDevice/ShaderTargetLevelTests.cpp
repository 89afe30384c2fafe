#include "Runtime/GfxDevice/ShaderTargetLevel.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ShaderTargetLevel)
{
    // requirements, level, shader model in tenths.
    PARAMETRIC_TEST_SOURCE(Level_OfARequirementSet, (uint32_t, ShaderTargetLevel, int))
    {
        // Each level's defining set.
        testCase.WithName("2.0").WithValues(0x1u, kShaderTarget2_0, 20);
        testCase.WithName("2.5").WithValues(0x21u, kShaderTarget2_5, 25);
        testCase.WithName("3.0").WithValues(0xE3u, kShaderTarget3_0, 30);
        testCase.WithName("3.5").WithValues(0xFF7u, kShaderTarget3_5, 35);
        testCase.WithName("4.0").WithValues(0x201FFFu, kShaderTarget4_0, 40);
        testCase.WithName("4.5").WithValues(0xCFF7u, kShaderTarget4_5, 45);
        testCase.WithName("4.6").WithValues(0x233FFFu, kShaderTarget4_6, 46);
        testCase.WithName("5.0").WithValues(0x23FFFFu, kShaderTarget5_0, 50);
        // Sets that reach no level by containment.
        testCase.WithName("Nothing").WithValues(0x0u, kShaderTarget3_0, 30);
        testCase.WithName("NoBaseBitNoRaise").WithValues(0x2u, kShaderTarget3_0, 30);
        testCase.WithName("GeometryAlone").WithValues(1u << 12, kShaderTarget4_0, 40);
        testCase.WithName("ComputeAlone").WithValues(1u << 14, kShaderTarget4_5, 45);
        testCase.WithName("TessellationAlone").WithValues(1u << 17, kShaderTarget4_6, 46);
        testCase.WithName("ComputeWithTessellation").WithValues((1u << 14) | (1u << 17), kShaderTarget5_0, 50);
        // Single requirements raise a contained level.
        testCase.WithName("2.0WithFourTargets").WithValues(0x1u | (1u << 4), kShaderTarget3_0, 30);
        testCase.WithName("2.5With2DArrays").WithValues(0x21u | (1u << 10), kShaderTarget3_5, 35);
        testCase.WithName("2.0WithInstancing").WithValues(0x1u | (1u << 11), kShaderTarget3_5, 35);
        testCase.WithName("3.0WithGeometry").WithValues(0xE3u | (1u << 12), kShaderTarget4_0, 40);
        testCase.WithName("3.5WithSparseTextures").WithValues(0xFF7u | (1u << 18), kShaderTarget5_0, 50);
        testCase.WithName("4.5WithTessellation").WithValues(0xCFF7u | (1u << 17), kShaderTarget5_0, 50);
        // 4.5 is no superset of 4.0: containing both is 4.0 raised by compute.
        testCase.WithName("4.0And4.5").WithValues(0x201FFFu | 0xCFF7u, kShaderTarget4_5, 45);
        testCase.WithName("4.6And4.5").WithValues(0x233FFFu | 0xCFF7u, kShaderTarget5_0, 50);
        testCase.WithName("Everything").WithValues(0xFFFFFFFFu, kShaderTarget5_0, 50);
        // Bits no level names change nothing.
        testCase.WithName("3.5WithUnnamedHighBits").WithValues(0xFF7u | 0xFF000000u, kShaderTarget3_5, 35);
    }
    PARAMETRIC_TEST(Level_OfARequirementSet, (uint32_t requirements, ShaderTargetLevel level, int numeric))
    {
        CHECK_EQUAL(static_cast<int>(level),
                    static_cast<int>(GetApproximateShaderTargetLevelFromRequirementsMask(requirements)));
        CHECK_EQUAL(numeric, GetShaderModelNumericValueFromRequirementsMask(requirements));
    }
}
