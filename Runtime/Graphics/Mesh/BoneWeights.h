#pragma once

#include <cstdint>

// The skin of one vertex: four influences, each a weight and the index of
// the bone it follows. Stored as the four weights "weight[0]" to
// "weight[3]", then the four bone indices "boneIndex[0]" to "boneIndex[3]".
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneWeights4) == 32, "four float weights, then four 32-bit bone indices");
