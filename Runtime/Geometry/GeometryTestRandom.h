#pragma once
// Random points, directions and rotations for the geometry tests: uniform
// floats from a fixed seed, the same on every run.

#include <cstdint>
#include <random>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct GeometryTestRandom
{
    explicit GeometryTestRandom(uint32_t seed) : engine(seed) {}

    std::mt19937 engine;
    float Unit() { return float(engine() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    Vector3f InCube(float half) { return Vector3f(Range(-half, half), Range(-half, half), Range(-half, half)); }
    Vector3f Direction()
    {
        for (;;)
        {
            const Vector3f v = InCube(1);
            const float length = Magnitude(v);
            if (length > 0.1f && length <= 1.0f)
                return v / length;
        }
    }
    // A unit vector perpendicular to n (a unit vector).
    Vector3f Perpendicular(const Vector3f& n)
    {
        for (;;)
        {
            const Vector3f v = Cross(n, Direction());
            const float length = Magnitude(v);
            if (length > 0.1f)
                return v / length;
        }
    }
    Quaternionf Rotation() { return AxisAngleToQuaternion(Direction(), Range(-3.1f, 3.1f)); }
};
