#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/BoneWeights.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Merges the duplicate vertices of an indexed mesh in place. Vertices weld
// when their positions are exactly equal (compared as floats: +0 equals -0,
// a NaN equals nothing) and, with bone weights, when every influence k has
// |weight[k] difference| <= 1e-6 and equal bone indices. The survivors keep
// the order of their first occurrence, the lists shrink to them (no
// reallocation), every index is rewritten, and remap[i] tells where input
// vertex i went.
//
// Returns true when at least one vertex was merged. False leaves vertices,
// bone weights and indices as they were, with remap the identity; so does
// an empty vertex list (remap empty).
//
// Refused (false, nothing touched, remap included): more than 65536
// vertices (the 16-bit indices cannot address them), an index that is not
// below the vertex count, or a bone-weight list that is neither empty nor
// one entry per vertex.
//
// Expected linear time: one pass with hash chains in one temporary table of
// (B + N) 32-bit entries, B the smallest power of two not below N.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneWeights4>& boneWeights,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);

// The most vertices 16-bit indices address.
const size_t kMaxWeldVertexCount = 65536;
