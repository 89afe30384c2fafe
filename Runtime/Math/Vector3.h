#pragma once

#include <cmath>
#include <iosfwd>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// Three floats and nothing else: arrays of it are read as arrays of floats,
// copied with memory copies and handed to vectorised code.
struct Vector3f
{
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* data) : x(data[0]), y(data[1]), z(data[2]) {}

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }
    void Set(const float* data)
    {
        x = data[0];
        y = data[1];
        z = data[2];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    Vector3f& Scale(const Vector3f& v)
    {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }

    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    static constexpr float epsilon = 1e-5f;
    static constexpr float infinity = HUGE_VALF;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
};
static_assert(sizeof(Vector3f) == 12, "Vector3f is three plain floats, read as a float array by callers");

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }

inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f NormalizeFast(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f NormalizeFastest(const Vector3f& v) { return v * ApproximateInverseSqrt(SqrMagnitude(v)); }
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f(0.0f, 0.0f, 0.0f))
{
    const float magnitude = Magnitude(v);
    return magnitude > Vector3f::epsilon ? v / magnitude : fallback;
}

inline Vector3f Inverse(const Vector3f& v) { return Vector3f(1.0f / v.x, 1.0f / v.y, 1.0f / v.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return to * t + from * (1.0f - t); }

inline bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool IsNormalized(const Vector3f& v, float epsilon = Vector3f::epsilon)
{
    return std::fabs(SqrMagnitude(v) - 1.0f) <= epsilon;
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}

// Unit vector along v, exact for very small and very large v too: the
// largest component is scaled to one before anything is squared.
Vector3f NormalizeRobust(const Vector3f& v);
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength);
Vector3f NormalizeRobust(const Vector3f& v, float& invScaledLength, float& maxComponent);

void OrthoNormalize(Vector3f* u, Vector3f* v);
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w);
Vector3f OrthoNormalVectorFast(const Vector3f& n);

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitudeChange);
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);

std::ostream& operator<<(std::ostream& stream, const Vector3f& v);
