#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        const float f = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Largest diagonal element; ties keep the lower index.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* vector = &q.x;
        vector[i] = 0.5f * s;
        const float f = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        vector[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        vector[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternion(Matrix3x3f(m), q);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
        return false;
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
        return false;
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Written so that NaN fails as well.
    if (!(std::fabs(Dot(y, y) - 1.0f) <= 1e-6f))
        return false;

    Matrix3x3f m;
    m.SetBasis(x, y, z);
    MatrixToQuaternion(m, *out);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity();
    return FromToQuaternion(from / fromLength, to / toLength);
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    const float d = Dot(q1, q2);
    Quaternionf b = d < 0.0f ? -q2 : q2;
    const float c = std::fabs(d);
    // Closer than about 36 degrees the normalized lerp is used (also for NaN).
    if (c < 0.95f)
    {
        const float angle = std::acos(c);
        const float invSin = 1.0f / std::sin(angle);
        return (b * std::sin(t * angle) + q1 * std::sin((1.0f - t) * angle)) * invSin;
    }
    if (Dot(b, q1) < 0.0f)
        b = -b;
    const Quaternionf r = q1 + t * (b - q1);
    return r / std::sqrt(Dot(r, r));
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // Rounding may push the dot product above 1, outside the domain of acos.
    const float c = std::fabs(Dot(a, b));
    return 2.0f * std::acos(std::min(c, 1.0f));
}

void CreateQuaternionFromAxisQuaternions(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c,
                                         Quaternionf& out)
{
    const Quaternionf ab = a * b;
    out = ab * c;
}
