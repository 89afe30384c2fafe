#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <xmmintrin.h>

#include "Runtime/Math/Quaternion.h"

namespace
{
Matrix4x4f MakeIdentity()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return m;
}
} // namespace

const Matrix4x4f Matrix4x4f::identity = MakeIdentity();

Matrix4x4f::Matrix4x4f(const float* data)
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = m;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

// Column j of the product is formed four rows at a time as
// ((A.col0 * b(0,j) + A.col1 * b(1,j)) + A.col2 * b(2,j)) + A.col3 * b(3,j);
// the reference product follows the same order, so the two agree bit for bit.
Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    const __m128 c0 = _mm_loadu_ps(m_Data + 0);
    const __m128 c1 = _mm_loadu_ps(m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(m_Data + 12);
    __m128 result[4];
    for (int j = 0; j < 4; ++j)
    {
        const __m128 sum01 =
            _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(b.Get(0, j))), _mm_mul_ps(c1, _mm_set1_ps(b.Get(1, j))));
        const __m128 sum012 = _mm_add_ps(sum01, _mm_mul_ps(c2, _mm_set1_ps(b.Get(2, j))));
        result[j] = _mm_add_ps(sum012, _mm_mul_ps(c3, _mm_set1_ps(b.Get(3, j))));
    }
    for (int j = 0; j < 4; ++j)
        _mm_storeu_ps(m_Data + 4 * j, result[j]);
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Leibniz sum over the 24 permutations of the columns, in double.
    int permutation[4] = {0, 1, 2, 3};
    double sum = 0.0;
    do
    {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int k = i + 1; k < 4; ++k)
                inversions += permutation[i] > permutation[k];
        double product = 1.0;
        for (int r = 0; r < 4; ++r)
            product *= static_cast<double>(Get(r, permutation[r]));
        sum += (inversions & 1) ? -product : product;
    } while (std::next_permutation(permutation, permutation + 4));
    return static_cast<float>(sum);
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    __m128 c0 = _mm_loadu_ps(m_Data + 0);
    __m128 c1 = _mm_loadu_ps(m_Data + 4);
    __m128 c2 = _mm_loadu_ps(m_Data + 8);
    __m128 c3 = _mm_loadu_ps(m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(m_Data + 0, c0);
    _mm_storeu_ps(m_Data + 4, c1);
    _mm_storeu_ps(m_Data + 8, c2);
    _mm_storeu_ps(m_Data + 12, c3);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    return *this = identity;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
        Get(r, 3) = pos[r];
    }
    Get(3, 0) = 0.0f;
    Get(3, 1) = 0.0f;
    Get(3, 2) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    Get(0, 3) = t.x;
    Get(1, 3) = t.y;
    Get(2, 3) = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += t.x * Get(r, 0) + t.y * Get(r, 1) + t.z * Get(r, 2);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    Get(0, 3) = pos.x;
    Get(1, 3) = pos.y;
    Get(2, 3) = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    Get(0, 3) = pos.x;
    Get(1, 3) = pos.y;
    Get(2, 3) = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate's block is the transposed rotation; the translation is
    // then -(R^T * pos), formed from the columns just written.
    QuaternionToMatrix(Quaternionf(-q.x, -q.y, -q.z, q.w), *this);
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = -pos.x * Get(r, 0) - pos.y * Get(r, 1) - pos.z * Get(r, 2) + (r == 3 ? 1.0f : 0.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    return *this = m;
}

namespace
{
// Every projection starts from all zeros and sets its few elements.
Matrix4x4f& SetOffCenterPerspective(Matrix4x4f& m, float left, float right, float bottom, float top, float zNear,
                                    float zFar)
{
    m.SetZero();
    m.Get(0, 0) = (2.0f * zNear) / (right - left);
    m.Get(0, 2) = (left + right) / (right - left);
    m.Get(1, 1) = (2.0f * zNear) / (top - bottom);
    m.Get(1, 2) = (bottom + top) / (top - bottom);
    m.Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    m.Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    m.Get(3, 2) = -1.0f;
    return m;
}
} // namespace

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians; this order of operations fixes the
    // last bit of the cotangent.
    float angle = fovY * 0.5f;
    angle = angle / 360.0f;
    angle = angle * 2.0f;
    angle = angle * 3.1415927f;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = (2.0f * zNear * zFar) / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    return SetOffCenterPerspective(*this, left, right, bottom, top, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return SetOffCenterPerspective(*this, left, right, bottom, top, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float oldNear, float newNear, float newFar)
{
    const bool orthographic = m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && m_Data[15] == 1.0f;
    if (orthographic)
    {
        Get(2, 2) = -2.0f / (newFar - newNear);
        Get(2, 3) = -(newNear + newFar) / (newFar - newNear);
        return *this;
    }

    // The edges at the old near plane, read back from the matrix and scaled
    // to the new near plane.
    const float k = newNear / oldNear;
    const float width = 2.0f * oldNear / Get(0, 0);
    const float u = (Get(0, 2) + 1.0f) * 0.5f;
    const float right = width * u * k;
    const float left = width * (u - 1.0f) * k;
    const float height = 2.0f * oldNear / Get(1, 1);
    const float v = (Get(1, 2) + 1.0f) * 0.5f;
    const float top = height * v * k;
    const float bottom = height * (v - 1.0f) * k;
    return SetFrustum(left, right, bottom, top, newNear, newFar);
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) <= epsilon))
            return false;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(q, rotation);
    out = rotation;
}

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Augmented rows [M | I]; swapping rows exchanges the handles only.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = in[4 * c + r];
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [out]()
    {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    };

    // Column 0: pivot bottom-up, exchanging only on strictly greater.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return fail();
    {
        const float m1 = r1[0] / r0[0];
        const float m2 = r2[0] / r0[0];
        const float m3 = r3[0] / r0[0];
        for (int j = 1; j < 4; ++j)
        {
            r1[j] -= m1 * r0[j];
            r2[j] -= m2 * r0[j];
            r3[j] -= m3 * r0[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            if (r0[j] != 0.0f)
            {
                r1[j] -= m1 * r0[j];
                r2[j] -= m2 * r0[j];
                r3[j] -= m3 * r0[j];
            }
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    {
        const float m2 = r2[1] / r1[1];
        const float m3 = r3[1] / r1[1];
        for (int j = 2; j < 4; ++j)
        {
            r2[j] -= m2 * r1[j];
            r3[j] -= m3 * r1[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            if (r1[j] != 0.0f)
            {
                r2[j] -= m2 * r1[j];
                r3[j] -= m3 * r1[j];
            }
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        const float m3 = r3[2] / r2[2];
        for (int j = 3; j < 8; ++j)
            r3[j] -= m3 * r2[j];
    }

    if (r3[3] == 0.0f)
        return fail();

    // Back-substitution on the right-hand halves.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    float m = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m);
    m = r1[3];
    for (int j = 4; j < 8; ++j)
        r1[j] -= r3[j] * m;
    m = r0[3];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r3[j] * m;

    m = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * m);
    m = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * m;

    m = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * m);

    const float* handles[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = handles[r][4 + c];
    return true;
}

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    const float m00 = in[0], m10 = in[1], m20 = in[2];
    const float m01 = in[4], m11 = in[5], m21 = in[6];
    const float m02 = in[8], m12 = in[9], m22 = in[10];
    const float tx = in[12], ty = in[13], tz = in[14];

    // Positive and negative triple products are summed apart, which keeps
    // the cancellation to one final addition.
    float positive = 0.0f;
    float negative = 0.0f;
    auto accumulate = [&positive, &negative](float product)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    };
    accumulate(m00 * m11 * m22);
    accumulate(m10 * m21 * m02);
    accumulate(m20 * m01 * m12);
    accumulate(-m20 * m11 * m02);
    accumulate(-m10 * m01 * m22);
    accumulate(-m00 * m21 * m12);
    const float det = positive + negative;

    if (static_cast<double>(det * det) < 1e-25)
    {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    }

    const float invDet = 1.0f / det;
    const float i00 = (m11 * m22 - m21 * m12) * invDet;
    const float i01 = -(m01 * m22 - m21 * m02) * invDet;
    const float i02 = (m01 * m12 - m11 * m02) * invDet;
    const float i10 = -(m10 * m22 - m20 * m12) * invDet;
    const float i11 = (m00 * m22 - m20 * m02) * invDet;
    const float i12 = -(m00 * m12 - m10 * m02) * invDet;
    const float i20 = (m10 * m21 - m20 * m11) * invDet;
    const float i21 = -(m00 * m21 - m20 * m01) * invDet;
    const float i22 = (m00 * m11 - m10 * m01) * invDet;

    out[0] = i00;
    out[1] = i10;
    out[2] = i20;
    out[3] = 0.0f;
    out[4] = i01;
    out[5] = i11;
    out[6] = i21;
    out[7] = 0.0f;
    out[8] = i02;
    out[9] = i12;
    out[10] = i22;
    out[11] = 0.0f;
    out[12] = -(i00 * tx + i01 * ty + i02 * tz);
    out[13] = -(i10 * tx + i11 * ty + i12 * tz);
    out[14] = -(i20 * tx + i21 * ty + i22 * tz);
    out[15] = 1.0f;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) =
                lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) + lhs.Get(r, 2) * rhs.Get(2, c);
        result.Get(r, 3) = lhs.Get(r, 0) * rhs.Get(0, 3) + lhs.Get(r, 1) * rhs.Get(1, 3) +
                           lhs.Get(r, 2) * rhs.Get(2, 3) + lhs.Get(r, 3);
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = ((lhs->Get(r, 0) * rhs->Get(0, c) + lhs->Get(r, 1) * rhs->Get(1, c)) +
                                lhs->Get(r, 2) * rhs->Get(2, c)) +
                               lhs->Get(r, 3) * rhs->Get(3, c);
    *out = result;
}

void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4REF(a + i, b + i, out + i);
}

void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f baseTimesA;
        MultiplyMatrices4x4REF(base, a + i, &baseTimesA);
        MultiplyMatrices4x4REF(&baseTimesA, b + i, out + i);
    }
}

void TransposeMatrix4x4REF(const Matrix4x4f* in, Matrix4x4f* out)
{
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = in->Get(c, r);
    *out = result;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    const float sqrX = SqrMagnitude(m.GetAxisX());
    const float sqrY = SqrMagnitude(m.GetAxisY());
    const float sqrZ = SqrMagnitude(m.GetAxisZ());
    const float minSq = std::min(sqrX, std::min(sqrY, sqrZ));
    const float maxSq = std::max(sqrX, std::max(sqrY, sqrZ));

    // Unit columns are tested on the squared lengths, uniformity on the
    // ratio of the lengths.
    if (1.0f - epsilon > minSq || maxSq > 1.0f + epsilon)
    {
        if (minSq == 0.0f)
            return kTransformTypeNonUniformScale;
        if (std::sqrt(maxSq) / std::sqrt(minSq) < 1.0f + epsilon)
            return kTransformTypeUniformScale;
        return kTransformTypeNonUniformScale;
    }
    return kTransformTypeNoScale;
}

float ComputeUniformScale(const Matrix4x4f& m)
{
    return Magnitude(m.GetAxisX());
}

namespace
{
template<bool WithTranslation>
void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                            int count)
{
    const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
    unsigned char* destination = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i)
    {
        Vector3f point;
        std::memcpy(&point, source, sizeof(point));
        const Vector3f result = WithTranslation ? m.MultiplyPoint3(point) : m.MultiplyVector3(point);
        std::memcpy(destination, &result, sizeof(result));
        source += inStride;
        destination += outStride;
    }
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPointsStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPointsStrided<true>(m, in, inStride, out, outStride, count);
}
