#pragma once

#include <cmath>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// Two floats and nothing else: arrays of it are read as arrays of floats.
struct Vector2f
{
    float x, y;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}
    explicit Vector2f(const float* data) : x(data[0]), y(data[1]) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }
    void Set(const float* data)
    {
        x = data[0];
        y = data[1];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    Vector2f& Scale(const Vector2f& v)
    {
        x *= v.x;
        y *= v.y;
        return *this;
    }

    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    static constexpr float epsilon = 1e-5f;
    static constexpr float infinity = HUGE_VALF;
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
    static const Vector2f infinityVec;
};
static_assert(sizeof(Vector2f) == 8, "Vector2f is two plain floats, read as a float array by callers");

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }

inline Vector2f Normalize(const Vector2f& v) { return v / Magnitude(v); }
inline Vector2f NormalizeFast(const Vector2f& v) { return v / Magnitude(v); }
// One reciprocal-square-root estimate refined by a Newton step: well inside
// 0.01 of the exact result on every processor, whatever its estimate table.
inline float ApproximateInverseSqrt(float value)
{
    const float half = 0.5f * value;
    float r = BitsAsFloat(0x5F375A86u - (FloatAsBits(value) >> 1));
    r = r * (1.5f - half * r * r);
    return r;
}
inline Vector2f NormalizeFastest(const Vector2f& v) { return v * ApproximateInverseSqrt(SqrMagnitude(v)); }
inline Vector2f NormalizeSafe(const Vector2f& v, const Vector2f& fallback = Vector2f(0.0f, 0.0f))
{
    const float magnitude = Magnitude(v);
    return magnitude > Vector2f::epsilon ? v / magnitude : fallback;
}

inline Vector2f Inverse(const Vector2f& v) { return Vector2f(1.0f / v.x, 1.0f / v.y); }
inline Vector2f Abs(const Vector2f& v) { return Vector2f(std::fabs(v.x), std::fabs(v.y)); }
inline Vector2f Min(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y); }
inline Vector2f Max(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y); }
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t) { return to * t + from * (1.0f - t); }

inline bool IsFinite(const Vector2f& v) { return IsFinite(v.x) && IsFinite(v.y); }
inline bool IsNormalized(const Vector2f& v, float epsilon = Vector2f::epsilon)
{
    return std::fabs(SqrMagnitude(v) - 1.0f) <= epsilon;
}
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = Vector2f::epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
