#pragma once

#include <cstddef>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct Quaternionf;

// How a matrix scales; a bit set.
enum TransformType
{
    kTransformTypeNoScale = 0,
    kTransformTypeUniformScale = 1 << 0,
    kTransformTypeNonUniformScale = 1 << 1,
    // Mirroring transforms; set by the transform hierarchy only.
    kTransformTypeOddNegativeScale = 1 << 2,
};

// Sixteen floats, column-major: element (row r, column c) is float 4 * c + r.
// Acts on column vectors; A *= B gives A * B, so B acts first.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float* data);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& operator=(const Matrix3x3f& m);
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    // The affine transform of a point; the bottom row is not read.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    float GetDeterminant() const;
    Matrix4x4f& Transpose();

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);

    // Placements from a translation, a unit quaternion (not normalised) and
    // a scale: T(pos) * R(q), T(pos) * R(q) * S(s), and the inverse of
    // T(pos) * R(q), which is R(q)^T * T(-pos).
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    // Matrix3x3f::SetFromToRotation in the upper-left block, no translation.
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // Projections. View space looks down -z; normalised depth runs from -1
    // at the near plane to +1 at the far plane. Every element is written.
    // Degenerate arguments give infinities or NaN without a report.
    //
    // Symmetric perspective from the vertical field of view in degrees and
    // the width / height aspect.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    // Symmetric perspective from the cotangent of half the field of view,
    // used on both axes.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Off-centre perspective from the edges of the near rectangle. Note the
    // order: top before bottom here, bottom before top in SetFrustum.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Re-fits a projection made by the setters above to a new depth range,
    // keeping the field of view and the lens shift. A matrix whose bottom row
    // is exactly (0, 0, 0, 1) is orthographic; any other is taken to be an
    // off-centre perspective whose near distance is oldNear.
    Matrix4x4f& AdjustDepthRange(float oldNear, float newNear, float newFar);

    bool IsIdentity(float epsilon = Vector3f::epsilon) const;

    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Written row by row as "e<row><column>", while memory runs column by column.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(Get(0, 0), "e00");
        transfer.Transfer(Get(0, 1), "e01");
        transfer.Transfer(Get(0, 2), "e02");
        transfer.Transfer(Get(0, 3), "e03");
        transfer.Transfer(Get(1, 0), "e10");
        transfer.Transfer(Get(1, 1), "e11");
        transfer.Transfer(Get(1, 2), "e12");
        transfer.Transfer(Get(1, 3), "e13");
        transfer.Transfer(Get(2, 0), "e20");
        transfer.Transfer(Get(2, 1), "e21");
        transfer.Transfer(Get(2, 2), "e22");
        transfer.Transfer(Get(2, 3), "e23");
        transfer.Transfer(Get(3, 0), "e30");
        transfer.Transfer(Get(3, 1), "e31");
        transfer.Transfer(Get(3, 2), "e32");
        transfer.Transfer(Get(3, 3), "e33");
    }

    static const Matrix4x4f identity;
};
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is written to files as sixteen floats");

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = Vector3f::epsilon);

// The rotation of a unit quaternion (not normalised) in the upper-left
// block, no translation, bottom row (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);

// Both return false and write sixteen zeros when the matrix is singular; in
// and out may be the same array.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix; the input's bottom row is ignored.
bool InvertMatrix4x4_General3D(const float* in, float* out);

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* out, size_t count);
void TransposeMatrix4x4REF(const Matrix4x4f* in, Matrix4x4f* out);

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon);
float ComputeUniformScale(const Matrix4x4f& m);

// Nothing happens for count <= 0. Every point is read before its result is
// written, so in and out may be the same array.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Strides in bytes, so a point may sit inside a larger vertex record.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
