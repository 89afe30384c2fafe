#include "Runtime/Math/Matrix3x3.h"

#include <cmath>
#include <utility>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

const Matrix3x3f Matrix3x3f::identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
const Matrix3x3f Matrix3x3f::zero(0, 0, 0, 0, 0, 0, 0, 0, 0);

Matrix3x3f::Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
{
    Get(0, 0) = m00;
    Get(0, 1) = m01;
    Get(0, 2) = m02;
    Get(1, 0) = m10;
    Get(1, 1) = m11;
    Get(1, 2) = m12;
    Get(2, 0) = m20;
    Get(2, 1) = m21;
    Get(2, 2) = m22;
}

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * b.Get(0, c) + Get(r, 1) * b.Get(1, c) + Get(r, 2) * b.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& b)
{
    return *this *= Matrix3x3f(b);
}

Matrix3x3f& Matrix3x3f::operator*=(float factor)
{
    for (float& element : m_Data)
        element *= factor;
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    const float fCofactor0 = Get(0, 0) * Get(1, 1) * Get(2, 2);
    const float fCofactor1 = Get(0, 1) * Get(1, 2) * Get(2, 0);
    const float fCofactor2 = Get(0, 2) * Get(1, 0) * Get(2, 1);
    const float fCofactor3 = Get(0, 2) * Get(1, 1) * Get(2, 0);
    const float fCofactor4 = Get(0, 1) * Get(1, 0) * Get(2, 2);
    const float fCofactor5 = Get(0, 0) * Get(1, 2) * Get(2, 1);
    return fCofactor0 + fCofactor1 + fCofactor2 - fCofactor3 - fCofactor4 - fCofactor5;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    const bool success = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = m;
    return success;
}

void Matrix3x3f::InvertTranspose()
{
    Invert();
    Transpose();
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(2, 1), Get(1, 2));
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    return *this = identity;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    return *this = zero;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    *this = zero;
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = x * x * t + c;
    Get(0, 1) = x * y * t - s * z;
    Get(0, 2) = x * z * t + s * y;
    Get(1, 0) = x * y * t + s * z;
    Get(1, 1) = y * y * t + c;
    Get(1, 2) = y * z * t - s * x;
    Get(2, 0) = x * z * t - s * y;
    Get(2, 1) = y * z * t + s * x;
    Get(2, 2) = z * z * t + c;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // 1 - 1e-6 with 1e-6 taken as a float, compared in double.
    const double kParallel = 1.0 - static_cast<double>(1e-6f);
    const float e = Dot(from, to);
    if (static_cast<double>(e) > kParallel)
        return SetIdentity();

    if (static_cast<double>(e) < -kParallel)
    {
        // Half turn about an axis perpendicular to from.
        Vector3f u = from.y * from.y + from.z * from.z < 1e-6f ? Vector3f(-from.z, 0.0f, from.x)
                                                               : Vector3f(0.0f, from.z, -from.y);
        u *= 1.0f / Magnitude(u);
        const Vector3f v = Cross(u, from);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Get(i, j) = v[i] * v[j] - from[i] * from[j] - u[i] * u[j];
        return *this;
    }

    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = e + h * v.z * v.z;
    return *this;
}

bool Matrix3x3f::IsIdentity(float epsilon) const
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!(std::fabs(Get(r, c) - (r == c ? 1.0f : 0.0f)) <= epsilon))
                return false;
    return true;
}

void GetRotMatrixNormVec(float* out, const float* axis, float angle)
{
    Assert(std::fabs(SqrMagnitude(Vector3f(axis)) - 1.0f) < 1e-4f);
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f(axis), angle);
    for (int i = 0; i < 9; ++i)
        out[i] = m.m_Data[i];
}

void EulerToMatrix(const Vector3f& euler, Matrix3x3f& out)
{
    const float cx = std::cos(euler.x), sx = std::sin(euler.x);
    const float cy = std::cos(euler.y), sy = std::sin(euler.y);
    const float cz = std::cos(euler.z), sz = std::sin(euler.z);
    out.Get(0, 0) = cy * cz + sx * sy * sz;
    out.Get(0, 1) = sx * sy * cz - cy * sz;
    out.Get(0, 2) = cx * sy;
    out.Get(1, 0) = cx * sz;
    out.Get(1, 1) = cx * cz;
    out.Get(1, 2) = -sx;
    out.Get(2, 0) = sx * cy * sz - sy * cz;
    out.Get(2, 1) = sy * sz + sx * cy * cz;
    out.Get(2, 2) = cx * cy;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    Assert(std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) < 1e-4f);
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    out.Get(0, 0) = 1.0f - (q.y * y2 + q.z * z2);
    out.Get(0, 1) = q.x * y2 - z2 * q.w;
    out.Get(0, 2) = y2 * q.w + q.x * z2;
    out.Get(1, 0) = q.x * y2 + z2 * q.w;
    out.Get(1, 1) = 1.0f - (q.z * z2 + q.x * x2);
    out.Get(1, 2) = q.y * z2 - x2 * q.w;
    out.Get(2, 0) = q.x * z2 - y2 * q.w;
    out.Get(2, 1) = q.y * z2 + x2 * q.w;
    out.Get(2, 2) = 1.0f - (q.y * y2 + q.x * x2);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
    {
        out->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
    {
        out->SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Written so that NaN fails as well.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 1e-6f))
        return false;

    out->SetBasis(x, y, z);
    return true;
}

void OrthoNormalize(Matrix3x3f& m)
{
    Vector3f columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c].Set(m.m_Data + 3 * c);
    OrthoNormalize(&columns[0], &columns[1], &columns[2]);
    m.SetBasis(columns[0], columns[1], columns[2]);
}
