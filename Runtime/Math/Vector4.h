#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    explicit Vector4f(const float* data) : x(data[0]), y(data[1]), z(data[2]), w(data[3]) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    void Set(const float* data)
    {
        x = data[0];
        y = data[1];
        z = data[2];
        w = data[3];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static const Vector4f zero;
    static const Vector4f one;
};
static_assert(sizeof(Vector4f) == 16, "Vector4f is four plain floats, read as a float array by callers");

inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
