#pragma once

#include <cstdint>

// The older single-number view of a shader requirement set (the
// ShaderRequirements bits, a 32-bit mask): the closest shader target level,
// for messages, fallbacks and script queries. Pure functions, any thread.
enum ShaderTargetLevel
{
    kShaderTarget2_0 = 0,
    kShaderTarget2_5 = 1,
    kShaderTarget3_0 = 2,
    kShaderTarget3_5 = 3,
    kShaderTarget4_0 = 4,
    // Not a superset of 4.0: 3.5 with compute and random-write targets, but
    // without geometry shaders, cube map arrays and eight render targets.
    kShaderTarget4_5 = 5,
    kShaderTarget4_6 = 6,
    kShaderTarget5_0 = 7,
    kShaderTargetLevelCount = 8
};

// The level whose defining set the requirements contain, highest first,
// then raised by single requirements that only higher levels have; a set
// that reaches no level either way is 3.0.
ShaderTargetLevel GetApproximateShaderTargetLevelFromRequirementsMask(uint32_t requirements);

// That level's shader model in tenths: 20, 25, 30, 35, 40, 45, 46 or 50.
int GetShaderModelNumericValueFromRequirementsMask(uint32_t requirements);
