#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

// Nine floats, column-major: element (row r, column c) is float 3 * c + r.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& operator=(const Matrix4x4f& m);
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& operator*=(const Matrix4x4f& b);
    Matrix3x3f& operator*=(float factor);

    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const { return MultiplyPoint3(v); }

    float GetDeterminant() const;
    // False, and all zeros, for a singular matrix.
    bool Invert();
    // A singular matrix becomes all zeros; nothing is reported.
    void InvertTranspose();
    Matrix3x3f& Transpose();

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& s);
    Matrix3x3f& Scale(const Vector3f& s);

    // Rotation by angle (radians) about the unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation turning the unit vector from into the unit vector to: the
    // identity for parallel, a half turn for opposite directions.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    bool IsIdentity(float epsilon = Vector3f::epsilon) const;

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};
static_assert(sizeof(Matrix3x3f) == 9 * sizeof(float), "Matrix3x3f is a plain array of nine floats");

// The rotation matrix of SetAxisAngle written to nine floats in the same
// column-major order; the axis must have unit length.
void GetRotMatrixNormVec(float* out, const float* axis, float angle);
// Ry(euler.y) * Rx(euler.x) * Rz(euler.z): z turns first, then x, then y.
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& out);
// The quaternion must have unit length; it is not normalised.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
// A basis whose third column points along view and whose second column is as
// close to up as possible. False with the identity for a zero view or an up
// parallel to it; false with out untouched when the basis comes out not
// orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
// Orthonormalises the columns in place, column 0 first.
void OrthoNormalize(Matrix3x3f& m);
