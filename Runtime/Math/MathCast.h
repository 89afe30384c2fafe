#pragma once

#include "Runtime/Math/Simd/vec-types.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Views arrays of the math records as arrays of the packed SIMD storage
// records, without copying: both are plain runs of floats with no padding.
static_assert(sizeof(Vector2f) == sizeof(math::float2_storage), "Vector2f and float2_storage share their layout");
static_assert(sizeof(Vector3f) == sizeof(math::float3_storage), "Vector3f and float3_storage share their layout");

inline const math::float2_storage* math_cast(const Vector2f* v)
{
    return reinterpret_cast<const math::float2_storage*>(v);
}
inline const math::float3_storage* math_cast(const Vector3f* v)
{
    return reinterpret_cast<const math::float3_storage*>(v);
}
