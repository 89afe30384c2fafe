#pragma once

// Values of the serializable types of the math, geometry, container and
// utility headers, each with every field away from its default, for tests
// that carry them through a transfer and back (streamed, tolerant,
// type-tree). Included by tests only.

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/fixed_bitset.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

namespace RoundTripSamples
{
inline Vector2f MakeVector2()
{
    return Vector2f(1.5f, -2.0f);
}
inline Vector3f MakeVector3()
{
    return Vector3f(1, 2, 3);
}
inline Vector4f MakeVector4()
{
    return Vector4f(-1, 0.5f, 3, 1e30f);
}
inline Quaternionf MakeQuaternion()
{
    return Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
}
inline Matrix4x4f MakeMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.Get(i % 4, i / 4) = static_cast<float>(i) + 0.5f;
    return m;
}
inline ColorRGBAf MakeColor()
{
    return ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
}
inline ColorRGBA32 MakeColor32()
{
    return ColorRGBA32(1, 2, 3, 4);
}
inline Rectf MakeRect()
{
    return Rectf(1, 2, 30, 40);
}

// Three colour keys and two alpha keys.
inline Gradient MakeGradient()
{
    Gradient gradient;
    const Gradient::ColorKey colors[] = {
        {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0.5f, 1, 1), 0.25f}, {ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 1.0f}};
    const Gradient::AlphaKey alphas[] = {{0.5f, 0.0f}, {1.0f, 0.75f}};
    gradient.SetKeys(colors, 3, alphas, 2);
    return gradient;
}

// Seventy keys: the key array spans several 256-byte blocks.
inline AnimationCurveTpl<float> MakeCurve()
{
    AnimationCurveTpl<float> curve;
    for (int i = 0; i < 70; ++i)
    {
        KeyframeTpl<float> key(static_cast<float>(i) * 0.5f, static_cast<float>(i * i) - 3.0f);
        key.inSlope = 0.25f * static_cast<float>(i);
        key.outSlope = -1.5f;
        curve.AddKeyBackFast(key);
    }
    return curve;
}

inline SphericalHarmonicsL2 MakeSphericalHarmonics()
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
        sh.sh[i] = static_cast<float>(i) * 0.125f - 1.0f;
    return sh;
}

inline AABB MakeAABB()
{
    return AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
}

// Two paths of 3 and 40 points.
inline Polygon2D MakePolygon()
{
    Polygon2D polygon(kMemTest);
    polygon.SetPathCount(2);
    Polygon2D::TPath first(kMemTest);
    first.push_back(Vector2f(1, 2));
    first.push_back(Vector2f(-3, 4.5f));
    first.push_back(Vector2f(0, -7));
    Polygon2D::TPath second(kMemTest);
    for (int i = 0; i < 40; ++i)
        second.push_back(Vector2f(static_cast<float>(i), 0.5f * static_cast<float>(i)));
    polygon.SetPath(0, first);
    polygon.SetPath(1, second);
    return polygon;
}

inline ConstantString MakeConstantString()
{
    ConstantString text;
    text = "a constant string";
    return text;
}

// Bits in each of three words.
inline fixed_bitset<70> MakeBitset()
{
    fixed_bitset<70> bits;
    bits.set(0, true);
    bits.set(33, true);
    bits.set(69, true);
    return bits;
}

inline vector_map<int32_t, core::string> MakeVectorMap()
{
    vector_map<int32_t, core::string> map;
    map[7] = "seven";
    map[-2] = "minus two";
    map[300] = "";
    return map;
}

inline vector_set<int64_t> MakeVectorSet()
{
    vector_set<int64_t> set;
    for (int64_t v : {5ll, -9ll, 0x123456789ll})
        set.insert(v);
    return set;
}

inline Hash128 MakeHash()
{
    return Hash128(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u);
}
} // namespace RoundTripSamples
