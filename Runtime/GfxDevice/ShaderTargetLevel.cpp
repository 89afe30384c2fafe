#include "Runtime/GfxDevice/ShaderTargetLevel.h"

namespace
{
// The requirement set that defines each level exactly, and the level's
// shader model in tenths, indexed by ShaderTargetLevel.
struct ShaderTargetLevelInfo
{
    uint32_t definingMask;
    int numericValue;
};
const ShaderTargetLevelInfo kShaderTargetLevelInfo[kShaderTargetLevelCount] = {
    {0x1, 20}, {0x21, 25}, {0xE3, 30}, {0xFF7, 35}, {0x201FFF, 40}, {0xCFF7, 45}, {0x233FFF, 46}, {0x23FFFF, 50},
};

// Single requirements that only higher levels have.
const uint32_t kTargetRequiresFourRenderTargets = 1u << 4;
const uint32_t kTargetRequires2DArrays = 1u << 10;
const uint32_t kTargetRequiresInstancing = 1u << 11;
const uint32_t kTargetRequiresGeometryShaders = 1u << 12;
const uint32_t kTargetRequiresCompute = 1u << 14;
const uint32_t kTargetRequiresTessellation = 1u << 17;
const uint32_t kTargetRequiresSparseTextures = 1u << 18;

bool ContainsAllShaderRequirements(uint32_t requirements, uint32_t mask)
{
    return (requirements & mask) == mask;
}

bool ContainsLevelDefiningMask(uint32_t requirements, ShaderTargetLevel level)
{
    return ContainsAllShaderRequirements(requirements, kShaderTargetLevelInfo[level].definingMask);
}
} // namespace

ShaderTargetLevel GetApproximateShaderTargetLevelFromRequirementsMask(uint32_t requirements)
{
    // Exact containment, highest first; 4.5 and 4.6 are checked apart,
    // since 4.5 lacks part of 4.0.
    const ShaderTargetLevel containmentOrder[] = {kShaderTarget5_0, kShaderTarget4_0, kShaderTarget3_5,
                                                  kShaderTarget3_0, kShaderTarget2_5, kShaderTarget2_0};
    int level = -1;
    for (ShaderTargetLevel candidate : containmentOrder)
        if (ContainsLevelDefiningMask(requirements, candidate))
        {
            level = candidate;
            break;
        }
    if (level < kShaderTarget4_0 && ContainsLevelDefiningMask(requirements, kShaderTarget4_5))
        level = kShaderTarget4_5;
    if (level <= kShaderTarget4_6 && ContainsLevelDefiningMask(requirements, kShaderTarget4_6))
        level = kShaderTarget4_6;

    if (level < kShaderTarget5_0)
    {
        // Compute with tessellation is 5.0 whatever else is there.
        if (ContainsAllShaderRequirements(requirements, kTargetRequiresCompute | kTargetRequiresTessellation))
            return kShaderTarget5_0;
        const struct
        {
            uint32_t requirement;
            ShaderTargetLevel level;
        } raises[] = {
            {kTargetRequiresFourRenderTargets, kShaderTarget3_0},
            {kTargetRequires2DArrays | kTargetRequiresInstancing, kShaderTarget3_5},
            {kTargetRequiresGeometryShaders, kShaderTarget4_0},
            {kTargetRequiresCompute, kShaderTarget4_5},
            {kTargetRequiresTessellation, kShaderTarget4_6},
            {kTargetRequiresSparseTextures, kShaderTarget5_0},
        };
        for (const auto& raise : raises)
            if ((requirements & raise.requirement) != 0 && level < raise.level)
                level = raise.level;
    }
    return level < 0 ? kShaderTarget3_0 : static_cast<ShaderTargetLevel>(level);
}

int GetShaderModelNumericValueFromRequirementsMask(uint32_t requirements)
{
    return kShaderTargetLevelInfo[GetApproximateShaderTargetLevelFromRequirementsMask(requirements)].numericValue;
}
