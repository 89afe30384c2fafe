#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <emmintrin.h>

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

namespace
{
// One lane in all four. The float shuffle passes its result to float
// arithmetic without a bypass delay, so it serves the steps that wait on
// each other; the integer shuffle has more execution ports and serves the
// rest.
template<int Lane>
inline __m128 BroadcastLane(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

template<int Lane>
inline __m128 BroadcastLaneOffPath(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

inline __m128 Abs(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

inline bool FailInversion(float* out)
{
    std::memset(out, 0, 16 * sizeof(float));
    return false;
}

struct AugmentedRow
{
    __m128 left, right;
};

inline AugmentedRow Eliminate(const AugmentedRow& row, __m128 factor, const AugmentedRow& pivot, __m128 used)
{
    return {_mm_sub_ps(row.left, _mm_mul_ps(factor, pivot.left)),
            _mm_sub_ps(row.right, _mm_and_ps(_mm_mul_ps(factor, pivot.right), used))};
}
} // namespace

// Gauss-Jordan elimination with partial pivoting on the augmented rows
// [M | I]. A row's eight floats sit in two four-lane vectors and every
// update is lane-wise, in the order of the scalar steps:
//   column 0: r1..r3 -= (ri[0] / r0[0]) * r0, right half only where r0's
//             entry is not zero;
//   column 1: r2, r3 -= (ri[1] / r1[1]) * r1, the same way;
//   column 2: r3 -= (r3[2] / r2[2]) * r2, all of it;
// then back-substitution on the right halves, always multiplying by a
// reciprocal. A skipped right-hand entry subtracts +0 instead, which leaves
// every float as it was. Lanes left of the pivot column take values that are
// never read. Pivoting compares absolute values bottom-up and exchanges only
// on strictly greater (never on NaN); rows are exchanged as whole registers.
bool InvertMatrix4x4_Full(const float* in, float* out)
{
    __m128 c0 = _mm_loadu_ps(in + 0);
    __m128 c1 = _mm_loadu_ps(in + 4);
    __m128 c2 = _mm_loadu_ps(in + 8);
    __m128 c3 = _mm_loadu_ps(in + 12);
    // Column 0 of the matrix is in[0..3]; its pass decides which rows lead
    // before the rows are formed.
    float a0 = std::fabs(in[0]), a1 = std::fabs(in[1]), a2 = std::fabs(in[2]), a3 = std::fabs(in[3]);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    AugmentedRow t0 = {c0, _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)};
    AugmentedRow t1 = {c1, _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f)};
    AugmentedRow t2 = {c2, _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)};
    AugmentedRow t3 = {c3, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)};
    if (a3 > a2)
    {
        std::swap(t3, t2);
        a2 = a3;
    }
    if (a2 > a1)
    {
        std::swap(t2, t1);
        a1 = a2;
    }
    if (a1 > a0)
        std::swap(t1, t0);
    const AugmentedRow& pivot0 = t0;
    // Each pivot, broadcast once for its divisions and its reciprocal.
    const __m128 p0 = BroadcastLane<0>(pivot0.left);
    const __m128 zero = _mm_setzero_ps();

    AugmentedRow u1, u2, u3;
    {
        // Column 0 of t1, t2, t3 over the pivot.
        const __m128 m = _mm_div_ps(_mm_movelh_ps(_mm_unpacklo_ps(t1.left, t2.left), t3.left), p0);
        // The pivot row's right half is a unit row, 1 in the lane it marks,
        // so its product with a factor there is the factor itself.
        const __m128 used = _mm_cmpneq_ps(pivot0.right, zero);
        const __m128 f1 = BroadcastLane<0>(m), f2 = BroadcastLane<1>(m), f3 = BroadcastLane<2>(m);
        u1 = {_mm_sub_ps(t1.left, _mm_mul_ps(f1, pivot0.left)), _mm_sub_ps(t1.right, _mm_and_ps(f1, used))};
        u2 = {_mm_sub_ps(t2.left, _mm_mul_ps(f2, pivot0.left)), _mm_sub_ps(t2.right, _mm_and_ps(f2, used))};
        u3 = {_mm_sub_ps(t3.left, _mm_mul_ps(f3, pivot0.left)), _mm_sub_ps(t3.right, _mm_and_ps(f3, used))};
    }

    // Column 1: the pass over u1, u2, u3.
    {
        // (u1[1], u2[1], u3[1], u3[1]) as magnitudes a1, a2, a3.
        const __m128 a = Abs(_mm_shuffle_ps(_mm_unpacklo_ps(u1.left, u2.left), u3.left, _MM_SHUFFLE(1, 1, 3, 2)));
        // Bits 0, 1, 2: a3 > a2, a3 > a1, a2 > a1.
        const int greater = _mm_movemask_ps(
            _mm_cmpgt_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 2)), _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 0, 0, 1))));
        if (greater & 1)
        {
            std::swap(u2, u3);
            if (greater & 2)
                std::swap(u1, u2);
        }
        else if (greater & 4)
            std::swap(u1, u2);
    }
    const AugmentedRow& pivot1 = u1;
    const __m128 p1 = BroadcastLane<1>(pivot1.left);
    AugmentedRow w2, w3;
    {
        // Lanes 2 and 3 hold u2[1] / p1 and u3[1] / p1.
        const __m128 m = _mm_div_ps(_mm_unpacklo_ps(u2.left, u3.left), p1);
        const __m128 used = _mm_cmpneq_ps(pivot1.right, zero);
        w2 = Eliminate(u2, BroadcastLane<2>(m), pivot1, used);
        w3 = Eliminate(u3, BroadcastLane<3>(m), pivot1, used);
    }

    // Column 2.
    {
        const __m128 a = Abs(_mm_unpackhi_ps(w2.left, w3.left)); // w2[2], w3[2], ...
        if (_mm_comigt_ss(BroadcastLane<1>(a), a))
            std::swap(w2, w3);
    }
    const AugmentedRow& pivot2 = w2;
    const __m128 m3 = BroadcastLane<2>(_mm_div_ps(w3.left, BroadcastLane<2>(pivot2.left)));
    const __m128 l3 = _mm_sub_ps(w3.left, _mm_mul_ps(m3, pivot2.left));
    __m128 r3 = _mm_sub_ps(w3.right, _mm_mul_ps(m3, pivot2.right));
    // A zero pivot fails the inversion. The steps after the first zero pivot
    // only make infinities and NaN, without traps, so one test at the end
    // stands for the test at each step.
    const __m128 pivots =
        _mm_shuffle_ps(_mm_shuffle_ps(pivot0.left, pivot1.left, _MM_SHUFFLE(1, 1, 0, 0)),
                       _mm_shuffle_ps(pivot2.left, l3, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
    if (_mm_movemask_ps(_mm_cmpeq_ps(pivots, zero)) != 0)
        return FailInversion(out);

    // Back-substitution. Each reciprocal is taken as soon as its pivot is
    // known; only the last one waits for the elimination.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 l0 = pivot0.left, l1 = pivot1.left, l2 = pivot2.left;
    __m128 r0 = pivot0.right, r1 = pivot1.right, r2 = pivot2.right;
    r3 = _mm_mul_ps(r3, _mm_div_ps(one, BroadcastLane<3>(l3)));
    r2 = _mm_mul_ps(_mm_div_ps(one, BroadcastLane<2>(l2)), _mm_sub_ps(r2, _mm_mul_ps(r3, BroadcastLaneOffPath<3>(l2))));
    r1 = _mm_sub_ps(r1, _mm_mul_ps(r3, BroadcastLaneOffPath<3>(l1)));
    r0 = _mm_sub_ps(r0, _mm_mul_ps(r3, BroadcastLaneOffPath<3>(l0)));
    r1 = _mm_mul_ps(_mm_div_ps(one, BroadcastLane<1>(l1)), _mm_sub_ps(r1, _mm_mul_ps(r2, BroadcastLaneOffPath<2>(l1))));
    r0 = _mm_sub_ps(r0, _mm_mul_ps(r2, BroadcastLaneOffPath<2>(l0)));
    r0 = _mm_mul_ps(_mm_div_ps(one, BroadcastLane<0>(l0)), _mm_sub_ps(r0, _mm_mul_ps(r1, BroadcastLaneOffPath<1>(l0))));

    // Row r of the inverse is the right half of pivot row r.
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out + 0, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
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
// The lanes of v in _MM_SHUFFLE order, by the integer shuffle, which does
// not overwrite v and has more execution ports than the float one.
template<int L3, int L2, int L1, int L0>
inline __m128 Swizzle(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(L3, L2, L1, L0)));
}

// Every lane computes ((m(r,0) * x + m(r,1) * y) + m(r,2) * z) + m(r,3), the
// sum MultiplyPoint3 and MultiplyVector3 form, so each path below gives
// exactly their bits.
struct PointTransform
{
    __m128 c0, c1, c2, c3;
    explicit PointTransform(const Matrix4x4f& m)
        : c0(_mm_loadu_ps(m.m_Data + 0)), c1(_mm_loadu_ps(m.m_Data + 4)), c2(_mm_loadu_ps(m.m_Data + 8)),
          c3(_mm_loadu_ps(m.m_Data + 12))
    {
    }
    template<bool WithTranslation>
    __m128 Apply(__m128 x, __m128 y, __m128 z) const
    {
        const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z));
        return WithTranslation ? _mm_add_ps(r, c3) : r;
    }
};

template<bool WithTranslation>
inline void TransformOnePoint(const PointTransform& t, const unsigned char* source, unsigned char* destination)
{
    float p[3];
    std::memcpy(p, source, sizeof(p));
    const __m128 r = t.Apply<WithTranslation>(_mm_set1_ps(p[0]), _mm_set1_ps(p[1]), _mm_set1_ps(p[2]));
    float result[4];
    _mm_storeu_ps(result, r);
    std::memcpy(destination, result, 3 * sizeof(float));
}

// Four packed points: three loads, transposed to x, y and z lanes, the
// rows of the matrix applied to all four at once, and transposed back.
template<bool WithTranslation>
void TransformPackedPoints(const Matrix4x4f& m, const float* in, float* out, int count)
{
    const __m128 m00 = _mm_set1_ps(m.m_Data[0]), m10 = _mm_set1_ps(m.m_Data[1]), m20 = _mm_set1_ps(m.m_Data[2]);
    const __m128 m01 = _mm_set1_ps(m.m_Data[4]), m11 = _mm_set1_ps(m.m_Data[5]), m21 = _mm_set1_ps(m.m_Data[6]);
    const __m128 m02 = _mm_set1_ps(m.m_Data[8]), m12 = _mm_set1_ps(m.m_Data[9]), m22 = _mm_set1_ps(m.m_Data[10]);
    const __m128 m03 = _mm_set1_ps(m.m_Data[12]), m13 = _mm_set1_ps(m.m_Data[13]), m23 = _mm_set1_ps(m.m_Data[14]);
    int i = 0;
    for (; i + 4 <= count; i += 4, in += 12, out += 12)
    {
        const __m128 a = _mm_loadu_ps(in);     // x0 y0 z0 x1
        const __m128 b = _mm_loadu_ps(in + 4); // y1 z1 x2 y2
        const __m128 c = _mm_loadu_ps(in + 8); // z2 x3 y3 z3
        const __m128 x2y2x3y3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));
        const __m128 y0z0y1z1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
        const __m128 x = _mm_shuffle_ps(a, x2y2x3y3, _MM_SHUFFLE(2, 0, 3, 0));
        const __m128 y = _mm_shuffle_ps(y0z0y1z1, x2y2x3y3, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128 z = _mm_shuffle_ps(y0z0y1z1, c, _MM_SHUFFLE(3, 0, 3, 1));

        __m128 rx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m00, x), _mm_mul_ps(m01, y)), _mm_mul_ps(m02, z));
        __m128 ry = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m10, x), _mm_mul_ps(m11, y)), _mm_mul_ps(m12, z));
        __m128 rz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m20, x), _mm_mul_ps(m21, y)), _mm_mul_ps(m22, z));
        if (WithTranslation)
        {
            rx = _mm_add_ps(rx, m03);
            ry = _mm_add_ps(ry, m13);
            rz = _mm_add_ps(rz, m23);
        }

        const __m128 ry0rz0ry1rz1 = _mm_unpacklo_ps(ry, rz);
        const __m128 rx2ry2rx3ry3 = _mm_unpackhi_ps(rx, ry);
        const __m128 x0x1y0z0 = _mm_shuffle_ps(rx, ry0rz0ry1rz1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 z2z3x3y3 = _mm_shuffle_ps(rz, rx2ry2rx3ry3, _MM_SHUFFLE(3, 2, 3, 2));
        _mm_storeu_ps(out, Swizzle<1, 3, 2, 0>(x0x1y0z0));
        _mm_storeu_ps(out + 4, _mm_shuffle_ps(ry0rz0ry1rz1, rx2ry2rx3ry3, _MM_SHUFFLE(1, 0, 3, 2)));
        _mm_storeu_ps(out + 8, Swizzle<1, 3, 2, 0>(z2z3x3y3));
    }
    const PointTransform t(m);
    for (; i < count; ++i, in += 3, out += 3)
        TransformOnePoint<WithTranslation>(t, reinterpret_cast<const unsigned char*>(in),
                                           reinterpret_cast<unsigned char*>(out));
}

template<bool WithTranslation>
void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                            int count)
{
    if (count <= 0)
        return;
    // Four at a time reads points ahead of the writes, which only a point's
    // own slot (in place) or a separate array may see.
    const size_t bytes = size_t(count) * sizeof(Vector3f);
    const uintptr_t source = reinterpret_cast<uintptr_t>(in);
    const uintptr_t destination = reinterpret_cast<uintptr_t>(out);
    if (inStride == sizeof(Vector3f) && outStride == sizeof(Vector3f) &&
        (source == destination || source + bytes <= destination || destination + bytes <= source))
    {
        TransformPackedPoints<WithTranslation>(m, reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out),
                                               count);
        return;
    }
    const PointTransform t(m);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(in);
    unsigned char* to = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, from += inStride, to += outStride)
        TransformOnePoint<WithTranslation>(t, from, to);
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
