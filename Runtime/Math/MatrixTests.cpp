#include "Runtime/Testing/Testing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
Matrix4x4f FromColumns(const Vector4f& c0, const Vector4f& c1, const Vector4f& c2, const Vector4f& c3)
{
    const float data[16] = {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
                            c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w};
    return Matrix4x4f(data);
}

Matrix4x4f Diagonal(float a, float b, float c, float d)
{
    Matrix4x4f m;
    m.SetZero();
    m.Get(0, 0) = a;
    m.Get(1, 1) = b;
    m.Get(2, 2) = c;
    m.Get(3, 3) = d;
    return m;
}

bool SameBytes(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// A rotation from axis and angle, built here without the matrix code.
Matrix3x3f Rotation(Vector3f axis, float angle)
{
    axis = Normalize(axis);
    Matrix3x3f m;
    const Vector3f columns[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int c = 0; c < 3; ++c)
    {
        const Vector3f& p = columns[c];
        const Vector3f r =
            p * std::cos(angle) + Cross(axis, p) * std::sin(angle) + axis * Dot(axis, p) * (1.0f - std::cos(angle));
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) = r[row];
    }
    return m;
}

// Records every field a Transfer hands over, in order.
struct RecordingTransfer
{
    std::vector<std::string> names;
    std::vector<float*> addresses;
    template<class T>
    void Transfer(T& data, const char* name)
    {
        names.push_back(name);
        addresses.push_back(&data);
    }
};

// The results of the inversion and the point transforms are pinned bit for
// bit: faster forms must give exactly what these plain scalar forms give.
float ReferenceAbs(float x)
{
    return std::fabs(x);
}

bool ReferenceInvertMatrix4x4_Full(const float* in, float* out)
{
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
    if (ReferenceAbs(r3[0]) > ReferenceAbs(r2[0]))
        std::swap(r3, r2);
    if (ReferenceAbs(r2[0]) > ReferenceAbs(r1[0]))
        std::swap(r2, r1);
    if (ReferenceAbs(r1[0]) > ReferenceAbs(r0[0]))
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
            if (r0[j] != 0.0f)
            {
                r1[j] -= m1 * r0[j];
                r2[j] -= m2 * r0[j];
                r3[j] -= m3 * r0[j];
            }
    }
    if (ReferenceAbs(r3[1]) > ReferenceAbs(r2[1]))
        std::swap(r3, r2);
    if (ReferenceAbs(r2[1]) > ReferenceAbs(r1[1]))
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
            if (r1[j] != 0.0f)
            {
                r2[j] -= m2 * r1[j];
                r3[j] -= m3 * r1[j];
            }
    }
    if (ReferenceAbs(r3[2]) > ReferenceAbs(r2[2]))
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

// One point at a time, each read whole before its result is written.
void ReferenceTransformPoints(const Matrix4x4f& m, bool withTranslation, const Vector3f* in, size_t inStride,
                              Vector3f* out, size_t outStride, int count)
{
    const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
    unsigned char* destination = reinterpret_cast<unsigned char*>(out);
    const float* e = m.m_Data;
    for (int i = 0; i < count; ++i)
    {
        float p[3];
        std::memcpy(p, source, sizeof(p));
        float r[3];
        for (int k = 0; k < 3; ++k)
        {
            r[k] = e[k] * p[0] + e[4 + k] * p[1] + e[8 + k] * p[2];
            if (withTranslation)
                r[k] = r[k] + e[12 + k];
        }
        std::memcpy(destination, r, sizeof(r));
        source += inStride;
        destination += outStride;
    }
}

// Equal bits, or NaN on both sides: the payload of a NaN is not pinned.
bool SameFloat(float a, float b)
{
    return FloatAsBits(a) == FloatAsBits(b) || (a != a && b != b);
}

bool SameFloats(const float* a, const float* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!SameFloat(a[i], b[i]))
            return false;
    return true;
}

// Floats that stress the arithmetic: signed zeros, denormals, infinities,
// NaN, the largest and smallest normals, and plain values.
class SpecialFloats
{
public:
    explicit SpecialFloats(uint32_t seed) : m_Rng(seed) {}
    float Plain(float range) { return std::uniform_real_distribution<float>(-range, range)(m_Rng); }
    // Small integers make ties, exact zeros and singular matrices common.
    float SmallInteger() { return float(std::uniform_int_distribution<int>(-2, 2)(m_Rng)); }
    float Special()
    {
        static const float kSpecials[] = {0.0f,
                                          -0.0f,
                                          1.0f,
                                          -1.0f,
                                          1e-40f,
                                          -1e-40f,
                                          std::numeric_limits<float>::min(),
                                          std::numeric_limits<float>::max(),
                                          -std::numeric_limits<float>::max(),
                                          std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::quiet_NaN(),
                                          1e20f,
                                          1e-20f};
        return kSpecials[std::uniform_int_distribution<size_t>(0, std::size(kSpecials) - 1)(m_Rng)];
    }
    // Mostly plain values with a given share of special ones.
    float Mixed(int specialPercent, float range)
    {
        if (std::uniform_int_distribution<int>(0, 99)(m_Rng) < specialPercent)
            return Special();
        return Plain(range);
    }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }

private:
    std::mt19937 m_Rng;
};

// Matrices of many kinds: well conditioned, nearly and exactly singular,
// permutations, small integers with ties, and special values.
std::vector<Matrix4x4f> MatricesToInvert()
{
    SpecialFloats f(20261215);
    std::vector<Matrix4x4f> v;
    for (int i = 0; i < 3000; ++i)
    {
        Matrix4x4f m;
        const int kind = i % 6;
        for (int k = 0; k < 16; ++k)
        {
            switch (kind)
            {
                case 0:
                    m.m_Data[k] = f.Plain(2.0f) + (k % 5 == 0 ? 4.0f : 0.0f);
                    break;
                case 1:
                    m.m_Data[k] = f.Plain(1000.0f);
                    break;
                case 2:
                    m.m_Data[k] = f.SmallInteger();
                    break;
                case 3:
                    m.m_Data[k] = f.Mixed(15, 3.0f);
                    break;
                case 4:
                    m.m_Data[k] = f.Special();
                    break;
                default:
                    m.m_Data[k] = f.Below(3) == 0 ? 0.0f : f.Plain(1.0f);
                    break;
            }
        }
        if (i % 7 == 3)
        {
            // A repeated row (or a scaled copy of one) makes it singular.
            const int a = f.Below(4), b = (a + 1 + f.Below(3)) % 4;
            for (int c = 0; c < 4; ++c)
                m.Get(b, c) = m.Get(a, c) * (i % 2 ? 1.0f : -2.0f);
        }
        v.push_back(m);
    }
    const int permutation[4] = {2, 0, 3, 1};
    Matrix4x4f p;
    p.SetZero();
    for (int r = 0; r < 4; ++r)
        p.Get(r, permutation[r]) = 1.0f;
    v.push_back(p);
    Matrix4x4f zero;
    zero.SetZero();
    v.push_back(zero);
    v.push_back(Matrix4x4f::identity);
    return v;
}
} // namespace

UNIT_TEST_SUITE(MatrixMath)
{
    TEST(IsIdentity_RejectsNearMisses)
    {
        CHECK(Matrix4x4f::identity.IsIdentity());
        Matrix4x4f ones;
        for (float& e : ones.m_Data)
            e = 1.0f;
        Matrix4x4f counter;
        counter.SetZero();
        for (int i = 0; i < 4; ++i)
            counter.Get(i, 3 - i) = 1.0f;
        Matrix4x4f row3 = Matrix4x4f::identity;
        row3.Get(3, 0) = 1.0f;
        Matrix4x4f permutation;
        permutation.SetZero();
        permutation.Get(0, 1) = permutation.Get(1, 0) = permutation.Get(2, 2) = permutation.Get(3, 3) = 1.0f;
        Matrix4x4f zero;
        zero.SetZero();
        Matrix4x4f nan = Matrix4x4f::identity;
        nan.Get(1, 2) = std::nanf("");
        const Matrix4x4f rejected[] = {zero,
                                       ones,
                                       counter,
                                       Diagonal(1, 1, 0, 1),
                                       Diagonal(2, 1, 1, 0.5f),
                                       row3,
                                       permutation,
                                       Diagonal(0.42f, 0.42f, 0.42f, 0.42f),
                                       Diagonal(-1, -1, -1, -1),
                                       nan};
        for (const Matrix4x4f& m : rejected)
            CHECK(!m.IsIdentity(1e-5f));
        CHECK(Matrix3x3f::identity.IsIdentity());
        CHECK(!Matrix3x3f::zero.IsIdentity());
    }

    TEST(CopiesAndConversions_KeepEveryFloat)
    {
        const Matrix4x4f m = FromColumns(Vector4f(-1, -2, -3, -4), Vector4f(0.1f, 0.2f, 0.3f, 0.4f),
                                         Vector4f(1, 2, 3, 4), Vector4f(100.001f, 200.002f, 300.003f, 400.004f));
        const Matrix4x4f copy(m);
        Matrix4x4f assigned;
        assigned = m;
        CHECK(SameBytes(m, copy) && SameBytes(m, assigned));

        Matrix3x3f m3;
        m3.SetBasis(Vector3f(-1, -2, -3), Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1, 2, 3));
        Matrix4x4f from3 = m;
        from3 = m3;
        const float expected[16] = {-1, -2, -3, 0, 0.1f, 0.2f, 0.3f, 0, 1, 2, 3, 0, 0, 0, 0, 1};
        CHECK_ARRAY_EQUAL(expected, from3.m_Data, 16);
        const Matrix3x3f back(m);
        const float block[9] = {-1, -2, -3, 0.1f, 0.2f, 0.3f, 1, 2, 3};
        CHECK_ARRAY_EQUAL(block, back.m_Data, 9);
    }

    TEST(ComputeTransformType_ClassifiesScale)
    {
        Matrix4x4f uniform, nonUniform, negative, zeroColumn, nearUnit;
        uniform.SetScale(Vector3f(2, 2, 2));
        nonUniform.SetScale(Vector3f(1, 2, 1));
        negative.SetScale(Vector3f(-1, 1, -1));
        zeroColumn.SetScale(Vector3f(0, 0, 0));
        nearUnit.SetScale(Vector3f(1.000004f, 0.999996f, 1));
        CHECK_EQUAL(kTransformTypeNoScale, ComputeTransformType(Matrix4x4f::identity, Vector3f::epsilon));
        CHECK_EQUAL(kTransformTypeUniformScale, ComputeTransformType(uniform, Vector3f::epsilon));
        CHECK_EQUAL(kTransformTypeNonUniformScale, ComputeTransformType(nonUniform, Vector3f::epsilon));
        CHECK_EQUAL(kTransformTypeNoScale, ComputeTransformType(negative, Vector3f::epsilon));
        CHECK_EQUAL(kTransformTypeNonUniformScale, ComputeTransformType(zeroColumn, Vector3f::epsilon));
        CHECK_EQUAL(kTransformTypeNoScale, ComputeTransformType(nearUnit, Vector3f::epsilon));
        CHECK_EQUAL(2.0f, ComputeUniformScale(uniform));
    }

    TEST(ReferenceProductAndTranspose_MatchTheFourWideForms)
    {
        float ascending[16], descending[16];
        for (int i = 0; i < 16; ++i)
        {
            ascending[i] = float(i) * 1.1f + 0.3f;
            descending[i] = float(15 - i) * 0.7f - 2.0f;
        }
        const Matrix4x4f a(ascending), b(descending);
        Matrix4x4f product = a;
        product *= b;
        Matrix4x4f reference;
        MultiplyMatrices4x4REF(&a, &b, &reference);
        CHECK(SameBytes(reference, product));

        // Aliased operand of the in-place product.
        Matrix4x4f squared = a;
        squared *= squared;
        MultiplyMatrices4x4REF(&a, &a, &reference);
        CHECK(SameBytes(reference, squared));

        Matrix4x4f transposed = a, referenceTransposed;
        transposed.Transpose();
        TransposeMatrix4x4REF(&a, &referenceTransposed);
        CHECK(SameBytes(referenceTransposed, transposed));
        CHECK_EQUAL(a.Get(1, 3), transposed.Get(3, 1));
    }

    TEST(ArrayProducts_MultiplyEachPair)
    {
        Matrix4x4f base, a[2], b[2], out[2], expected;
        base.SetTranslate(Vector3f(1, 2, 3));
        a[0].SetScale(Vector3f(2, 3, 4));
        a[1] = Matrix4x4f(Rotation(Vector3f(0, 1, 0), 0.5f));
        b[0].SetTranslate(Vector3f(-1, 0, 5));
        b[1].SetScale(Vector3f(0.5f, 0.5f, 2));
        MultiplyMatrixArrayWithBase4x4REF(&base, a, b, out, 2);
        for (int i = 0; i < 2; ++i)
        {
            expected = base;
            expected *= a[i];
            expected *= b[i];
            CHECK(SameBytes(expected, out[i]));
        }
        MultiplyMatrixArray4x4REF(a, b, out, 2);
        expected = a[1];
        expected *= b[1];
        CHECK(SameBytes(expected, out[1]));
    }

    TEST(MultiplyMatrices3x4_IgnoresBottomRows)
    {
        Matrix4x4f lhs(Rotation(Vector3f(1, 2, 3), 0.7f)), rhs(Rotation(Vector3f(-1, 0, 1), 1.2f));
        lhs.Get(0, 3) = 4;
        lhs.Get(1, 3) = -2;
        rhs.Get(2, 3) = 7;
        Matrix4x4f expected = lhs;
        expected *= rhs;
        lhs.Get(3, 0) = 9;
        lhs.Get(3, 3) = 3;
        rhs.Get(3, 1) = 5;
        Matrix4x4f out;
        MultiplyMatrices3x4(lhs, rhs, out);
        CHECK(CompareApproximately(expected, out, 1e-5f));
        CHECK_EQUAL(0.0f, out.Get(3, 0));
        CHECK_EQUAL(1.0f, out.Get(3, 3));
    }

    TEST(Determinants)
    {
        Matrix4x4f m(Rotation(Vector3f(1, 1, 0), 0.9f));
        m.Scale(Vector3f(2, 3, 0.5f));
        m.Get(0, 3) = 5;
        CHECK_CLOSE(3.0f, m.GetDeterminant(), 1e-5f);
        CHECK_CLOSE(3.0f, Matrix3x3f(m).GetDeterminant(), 1e-5f);
        // Cancellation that single precision loses: all four rows nearly equal.
        const float data[16] = {1, 1, 1, 1, 1, 1.0001f, 1, 1, 1, 1, 1.0001f, 1, 1, 1, 1, 1.0001f};
        CHECK_CLOSE(1e-12, double(Matrix4x4f(data).GetDeterminant()), 1e-14);
    }

    TEST(InvertFull_InvertsAndRoundTrips)
    {
        const float data[16] = {0, 2, 0, 1, 3, 0, 1, 0, 1, 1, 4, 2, 0.5f, 0, 2, 3};
        const Matrix4x4f m(data);
        Matrix4x4f inverse;
        CHECK(InvertMatrix4x4_Full(m.GetPtr(), inverse.GetPtr()));
        Matrix4x4f product = m;
        product *= inverse;
        CHECK(product.IsIdentity(1e-5f));
        // In place gives the same bits.
        Matrix4x4f inPlace = m;
        CHECK(InvertMatrix4x4_Full(inPlace.GetPtr(), inPlace.GetPtr()));
        CHECK(SameBytes(inverse, inPlace));
    }

    TEST(InvertFull_OfSingularMatrix_WritesZeros)
    {
        Matrix4x4f zeroColumn = Matrix4x4f::identity;
        zeroColumn.Get(2, 2) = 0;
        const float zeros[16] = {};
        for (const Matrix4x4f& singular : {zeroColumn, Diagonal(1, 1, 1, 0)})
        {
            Matrix4x4f out = Matrix4x4f::identity;
            CHECK(!InvertMatrix4x4_Full(singular.GetPtr(), out.GetPtr()));
            CHECK_ARRAY_EQUAL(zeros, out.m_Data, 16);
            Matrix4x4f inPlace = singular;
            CHECK(!InvertMatrix4x4_Full(inPlace.GetPtr(), inPlace.GetPtr()));
            CHECK_ARRAY_EQUAL(zeros, inPlace.m_Data, 16);
        }
    }

    TEST(InvertGeneral3D_DeterminantThreshold)
    {
        Matrix4x4f tiny, small;
        tiny.SetScale(Vector3f(1e-13f, 1, 1));
        small.SetScale(Vector3f(1e-12f, 1, 1));
        const float zeros[16] = {};
        Matrix4x4f out = Matrix4x4f::identity;
        CHECK(!InvertMatrix4x4_General3D(tiny.GetPtr(), out.GetPtr()));
        CHECK_ARRAY_EQUAL(zeros, out.m_Data, 16);
        CHECK(InvertMatrix4x4_General3D(small.GetPtr(), out.GetPtr()));
        CHECK_CLOSE(1e12f, out.Get(0, 0), 1e6f);
    }

    TEST(InvertGeneral3D_InvertsAffineMatrices)
    {
        Matrix4x4f m(Rotation(Vector3f(0.3f, -1, 2), 2.1f));
        m.Scale(Vector3f(2, -0.5f, 3));
        m.Get(0, 3) = 10;
        m.Get(1, 3) = -4;
        m.Get(2, 3) = 0.25f;
        // The bottom row is ignored.
        Matrix4x4f withJunk = m;
        withJunk.Get(3, 0) = 7;
        withJunk.Get(3, 3) = 2;
        Matrix4x4f inverse;
        CHECK(InvertMatrix4x4_General3D(withJunk.GetPtr(), inverse.GetPtr()));
        const Vector3f p(1.5f, -2, 3);
        CHECK(CompareApproximately(p, inverse.MultiplyPoint3(m.MultiplyPoint3(p)), 1e-4f));
        CHECK_EQUAL(0.0f, inverse.Get(3, 0));
        CHECK_EQUAL(1.0f, inverse.Get(3, 3));
        Matrix4x4f full;
        CHECK(InvertMatrix4x4_Full(m.GetPtr(), full.GetPtr()));
        CHECK(CompareApproximately(full, inverse, 1e-5f));
        Matrix4x4f inPlace = withJunk;
        CHECK(InvertMatrix4x4_General3D(inPlace.GetPtr(), inPlace.GetPtr()));
        CHECK(SameBytes(inverse, inPlace));
    }

    TEST(Matrix3x3Invert_RoundTripsARotation)
    {
        const Matrix3x3f rotation = Rotation(Vector3f(1, 2, -1), 0.8f);
        Matrix3x3f inverse = rotation;
        CHECK(inverse.Invert());
        const Vector3f p(25.3f, 27.14f, 34.2f);
        CHECK(CompareApproximately(p, inverse.MultiplyPoint3(rotation.MultiplyPoint3(p)), 1e-3f));

        Matrix3x3f inverseTranspose = rotation;
        inverseTranspose.InvertTranspose();
        for (int i = 0; i < 9; ++i)
            CHECK_CLOSE(rotation[i], inverseTranspose[i], 1e-6f);

        Matrix3x3f singular = Matrix3x3f::identity;
        singular.Get(1, 1) = 0;
        CHECK(!singular.Invert());
        CHECK_ARRAY_EQUAL(Matrix3x3f::zero.m_Data, singular.m_Data, 9);
        singular = Matrix3x3f::identity;
        singular.Get(1, 1) = 0;
        singular.InvertTranspose();
        CHECK_ARRAY_EQUAL(Matrix3x3f::zero.m_Data, singular.m_Data, 9);
    }

    TEST(Setters_BuildTheirLayouts)
    {
        const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), t(10, 11, 12);
        Matrix4x4f m;
        m.SetPositionAndOrthoNormalBasis(t, x, y, z);
        const float placed[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
        CHECK_ARRAY_EQUAL(placed, m.m_Data, 16);
        m.SetBasisTransposed(x, y, z);
        const float transposed[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
        CHECK_ARRAY_EQUAL(transposed, m.m_Data, 16);

        // Translate and Scale post-multiply: M * T(t), M * diag(s).
        Matrix4x4f r(Rotation(Vector3f(0, 0, 1), 1.0f)), translated = r, expected;
        translated.Translate(t);
        expected.SetTranslate(t);
        Matrix4x4f product = r;
        product *= expected;
        CHECK(CompareApproximately(product, translated, 1e-5f));
        Matrix4x4f scaled = r;
        scaled.Scale(Vector3f(2, 3, 4));
        expected.SetScale(Vector3f(2, 3, 4));
        product = r;
        product *= expected;
        CHECK(CompareApproximately(product, scaled, 1e-6f));
    }

    struct PointFixture
    {
        PointFixture()
        {
            m = Matrix4x4f(Rotation(Vector3f(1, -1, 2), 0.6f));
            m.Get(0, 3) = 3;
            m.Get(1, 3) = -1;
            m.Get(2, 3) = 0.5f;
            m.Get(3, 0) = 100; // never read
            for (int i = 0; i < 7; ++i)
                points[i] = Vector3f(float(i), float(i * i) * 0.5f, -float(i) + 2);
        }
        Matrix4x4f m;
        Vector3f points[7];
    };

    TEST_FIXTURE(PointFixture, TransformPoints_MatchSinglePointsAndWorkInPlace)
    {
        Vector3f out3x3[7], out3x4[7];
        TransformPoints3x3(m, points, out3x3, 7);
        TransformPoints3x4(m, points, out3x4, 7);
        for (int i = 0; i < 7; ++i)
        {
            CHECK(out3x3[i] == m.MultiplyVector3(points[i]));
            CHECK(out3x4[i] == m.MultiplyPoint3(points[i]));
        }
        Vector3f inPlace[7];
        std::memcpy(inPlace, points, sizeof(points));
        TransformPoints3x4(m, inPlace, inPlace, 7);
        CHECK(std::memcmp(inPlace, out3x4, sizeof(inPlace)) == 0);
        std::memcpy(inPlace, points, sizeof(points));
        TransformPoints3x3(m, inPlace, inPlace, 7);
        CHECK(std::memcmp(inPlace, out3x3, sizeof(inPlace)) == 0);
    }

    TEST_FIXTURE(PointFixture, TransformPoints_NonPositiveCountWritesNothing)
    {
        Vector3f out[2] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
        for (int count : {0, -1, -100})
        {
            TransformPoints3x3(m, points, out, count);
            TransformPoints3x4(m, points, out, count);
            TransformPoints3x4(m, points, 12, out, 12, count);
        }
        CHECK(out[0] == Vector3f(9, 9, 9) && out[1] == Vector3f(9, 9, 9));
    }

    TEST_FIXTURE(PointFixture, TransformPoints_StridedRecords)
    {
        struct Vertex
        {
            Vector3f position;
            float uv[2];
        };
        Vertex vertices[7];
        for (int i = 0; i < 7; ++i)
        {
            vertices[i].position = points[i];
            vertices[i].uv[0] = vertices[i].uv[1] = float(i);
        }
        Vector3f out[7];
        TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), out, sizeof(Vector3f), 7);
        for (int i = 0; i < 7; ++i)
            CHECK(out[i] == m.MultiplyPoint3(points[i]));
        TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 7);
        for (int i = 0; i < 7; ++i)
        {
            CHECK(vertices[i].position == m.MultiplyVector3(points[i]));
            CHECK_EQUAL(float(i), vertices[i].uv[1]);
        }
    }

    TEST(Transfer_NamesElementsRowByRow)
    {
        Matrix4x4f m;
        RecordingTransfer transfer;
        m.Transfer(transfer);
        CHECK_EQUAL(16u, transfer.names.size());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                const size_t field = size_t(r * 4 + c);
                CHECK_EQUAL("e" + std::to_string(r) + std::to_string(c), transfer.names[field]);
                CHECK(transfer.addresses[field] == &m.m_Data[4 * c + r]);
            }
    }

    TEST(InvertFull_GivesTheReferenceBitsForAnyInput)
    {
        int failures = 0, singular = 0;
        for (const Matrix4x4f& m : MatricesToInvert())
        {
            float expected[16], actual[16], inPlace[16];
            std::memset(actual, 0x5A, sizeof(actual));
            const bool expectedResult = ReferenceInvertMatrix4x4_Full(m.m_Data, expected);
            const bool result = InvertMatrix4x4_Full(m.m_Data, actual);
            std::memcpy(inPlace, m.m_Data, sizeof(inPlace));
            const bool inPlaceResult = InvertMatrix4x4_Full(inPlace, inPlace);
            singular += !expectedResult;
            if (result != expectedResult || inPlaceResult != expectedResult || !SameFloats(expected, actual, 16) ||
                !SameFloats(expected, inPlace, 16))
                ++failures;
        }
        CHECK_EQUAL(0, failures);
        // The table reaches the failure paths too.
        CHECK(singular > 100);
    }

    TEST(TransformPoints_GiveTheReferenceBitsForAnyInput)
    {
        SpecialFloats f(77);
        int failures = 0;
        for (int round = 0; round < 400; ++round)
        {
            Matrix4x4f m;
            for (float& e : m.m_Data)
                e = f.Mixed(round % 4 == 0 ? 30 : 0, 10.0f);
            // Counts around the four-at-a-time grouping, and a long run.
            const int count = round % 4 == 3 ? 67 : round % 14;
            std::vector<Vector3f> points(size_t(count) + 2);
            for (Vector3f& p : points)
                p = Vector3f(f.Mixed(10, 100.0f), f.Mixed(10, 100.0f), f.Mixed(10, 100.0f));
            for (bool withTranslation : {false, true})
            {
                auto transform = [withTranslation, &m](const Vector3f* in, size_t inStride, Vector3f* out,
                                                       size_t outStride, int n, bool strided)
                {
                    if (strided)
                        withTranslation ? TransformPoints3x4(m, in, inStride, out, outStride, n)
                                        : TransformPoints3x3(m, in, inStride, out, outStride, n);
                    else
                        withTranslation ? TransformPoints3x4(m, in, out, n) : TransformPoints3x3(m, in, out, n);
                };
                std::vector<Vector3f> expected(points.size(), Vector3f(7, 7, 7)), actual(expected);

                // Separate arrays, through both overloads.
                for (bool strided : {false, true})
                {
                    std::fill(expected.begin(), expected.end(), Vector3f(7, 7, 7));
                    std::fill(actual.begin(), actual.end(), Vector3f(7, 7, 7));
                    ReferenceTransformPoints(m, withTranslation, points.data(), 12, expected.data(), 12, count);
                    transform(points.data(), 12, actual.data(), 12, count, strided);
                    failures += !SameFloats(&expected[0].x, &actual[0].x, 3 * expected.size());
                }

                // In place, and overlapping by one point either way: each
                // point is read before its own result is written.
                for (int shift : {0, 1, -1})
                {
                    std::vector<Vector3f> a(points), b(points);
                    const int first = shift < 0 ? 1 : 0;
                    const int n = std::max(0, std::min(count, int(points.size()) - 1));
                    ReferenceTransformPoints(m, withTranslation, &a[first], 12, &a[first + shift], 12, n);
                    transform(&b[first], 12, &b[first + shift], 12, n, shift != 0 && (round & 1));
                    failures += !SameFloats(&a[0].x, &b[0].x, 3 * a.size());
                }

                // Points inside larger records, written into records of
                // another size; the other floats are left alone.
                const size_t inStride = 20, outStride = 16;
                std::vector<float> records(points.size() * inStride / 4 + 1);
                for (size_t i = 0; i < points.size(); ++i)
                {
                    std::memcpy(&records[i * inStride / 4], &points[i], sizeof(Vector3f));
                    records[i * inStride / 4 + 3] = float(i);
                    records[i * inStride / 4 + 4] = -float(i);
                }
                std::vector<float> expectedOut(points.size() * 4, 9.0f), actualOut(expectedOut);
                const Vector3f* source = reinterpret_cast<const Vector3f*>(records.data());
                ReferenceTransformPoints(m, withTranslation, source, inStride,
                                         reinterpret_cast<Vector3f*>(expectedOut.data()), outStride, count);
                transform(source, inStride, reinterpret_cast<Vector3f*>(actualOut.data()), outStride, count, true);
                failures += !SameFloats(expectedOut.data(), actualOut.data(), expectedOut.size());
            }
        }
        CHECK_EQUAL(0, failures);
    }
}

namespace
{
const float kHalfPi = 1.57079633f;

Matrix3x3f Product(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f m = a;
    m *= b;
    return m;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f m = a;
    m *= b;
    return m;
}

bool IsOrthonormal(const Matrix3x3f& m, float epsilon)
{
    Matrix3x3f transposed = m;
    transposed.Transpose();
    return Product(transposed, m).IsIdentity(epsilon);
}

bool SameBits(const float* a, const float* b, int count)
{
    return std::memcmp(a, b, sizeof(float) * size_t(count)) == 0;
}

// Unit quaternions of a few rotations, among them a half turn (w = 0).
const Quaternionf kRotations[] = {
    Quaternionf(0, 0, 0, 1),
    Quaternionf(0, 0.70710677f, 0, 0.70710677f),
    AxisAngleToQuaternion(Normalize(Vector3f(1, 2, -1)), 0.8f),
    AxisAngleToQuaternion(Normalize(Vector3f(-3, 0.5f, 2)), 2.9f),
    Quaternionf(0, 0, 1, 0),
};
} // namespace

UNIT_TEST_SUITE(RotationMatrices)
{
    TEST(QuaternionToMatrix_RotatesLikeTheQuaternion)
    {
        Matrix3x3f quarterY;
        QuaternionToMatrix(Quaternionf(0, 0.70710677f, 0, 0.70710677f), quarterY);
        CHECK(CompareApproximately(Vector3f(2, 5, -2), quarterY.MultiplyPoint3(Vector3f(2, 5, 2))));

        const Vector3f probes[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(2, -5, 0.5f)};
        for (const Quaternionf& q : kRotations)
        {
            Matrix3x3f m;
            QuaternionToMatrix(q, m);
            CHECK(IsOrthonormal(m, 1e-6f));
            CHECK_CLOSE(1.0f, m.GetDeterminant(), 1e-5f);
            for (const Vector3f& v : probes)
                CHECK(CompareApproximately(RotateVectorByQuat(q, v), m.MultiplyPoint3(v), 1e-5f));

            // The 4x4 form holds the same block and nothing else.
            Matrix4x4f m4;
            for (float& e : m4.m_Data)
                e = std::nanf("");
            QuaternionToMatrix(q, m4);
            CHECK(SameBytes(Matrix4x4f(m), m4));
        }
    }

    TEST(QuaternionToMatrix_InverseIsTheConjugate)
    {
        Matrix3x3f m;
        QuaternionToMatrix(Quaternionf(0, 0.70710677f, 0, 0.70710677f), m);
        CHECK(m.Invert());
        Quaternionf back;
        MatrixToQuaternion(m, back);
        const Quaternionf conjugate(0, -0.70710677f, 0, 0.70710677f);
        CHECK_CLOSE(1.0f, std::fabs(Dot(conjugate, back)), 1e-6f);
        CHECK(CompareApproximately(Vector3f(2, 5, 2), m.MultiplyPoint3(Vector3f(2, 5, -2))));
    }

    TEST(AxisAngle_TurnsCounterClockwiseSeenFromTheAxisTip)
    {
        struct Case
        {
            Vector3f axis;
            float angle;
            Vector3f in, out;
        };
        const Case cases[] = {
            {Vector3f(0, 0, 1), kHalfPi, Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
            {Vector3f(1, 0, 0), kHalfPi, Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
            {Vector3f(0, 1, 0), kHalfPi, Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
            {Vector3f(0, 0, 1), -kHalfPi, Vector3f(1, 0, 0), Vector3f(0, -1, 0)},
        };
        for (const Case& c : cases)
        {
            Matrix3x3f m;
            m.SetAxisAngle(c.axis, c.angle);
            CHECK(CompareApproximately(c.out, m.MultiplyPoint3(c.in), 1e-6f));
        }

        // The plain-array form writes the same nine floats, in the same order.
        const Vector3f axis = Normalize(Vector3f(1, 2, -1));
        Matrix3x3f m;
        m.SetAxisAngle(axis, 0.8f);
        float plain[9];
        GetRotMatrixNormVec(plain, axis.GetPtr(), 0.8f);
        CHECK(SameBits(m.m_Data, plain, 9));
        const Matrix3x3f reference = Rotation(axis, 0.8f);
        CHECK_ARRAY_CLOSE(reference.m_Data, m.m_Data, 9, 1e-6f);
    }

    TEST(EulerToMatrix_TurnsZThenXThenY)
    {
        Matrix3x3f m;
        EulerToMatrix(Vector3f(0, 0, 0), m);
        CHECK_ARRAY_EQUAL(Matrix3x3f::identity.m_Data, m.m_Data, 9);
        EulerToMatrix(Vector3f(0, kHalfPi, 0), m);
        CHECK(CompareApproximately(Vector3f(0, 0, -1), m.MultiplyPoint3(Vector3f(1, 0, 0)), 1e-6f));

        const Vector3f angles[] = {Vector3f(0.3f, 0, 0), Vector3f(0, 0, -1.1f), Vector3f(0.4f, -0.9f, 2.0f),
                                   Vector3f(-2.5f, 1.3f, 0.2f)};
        for (const Vector3f& e : angles)
        {
            const Matrix3x3f expected = Product(Product(Rotation(Vector3f::yAxis, e.y), Rotation(Vector3f::xAxis, e.x)),
                                                Rotation(Vector3f::zAxis, e.z));
            EulerToMatrix(e, m);
            CHECK_ARRAY_CLOSE(expected.m_Data, m.m_Data, 9, 1e-6f);
        }
    }

    TEST(SetFromToRotation_TurnsFromIntoTo)
    {
        struct Case
        {
            Vector3f from, to;
        };
        const Case cases[] = {
            {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
            {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 0.5f, 1))},
            {Normalize(Vector3f(0, 1, 1e-3f)), Normalize(Vector3f(0, 1, 3e-3f))},
            // Opposite directions: along x, and off the x axis.
            {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
            {Vector3f(0, 1, 0), Vector3f(0, -1, 0)},
            {Normalize(Vector3f(1, -2, 2)), Normalize(Vector3f(-1, 2, -2))},
        };
        for (const Case& c : cases)
        {
            Matrix3x3f m;
            m.SetFromToRotation(c.from, c.to);
            CHECK(CompareApproximately(c.to, m.MultiplyPoint3(c.from), 1e-5f));
            CHECK(IsOrthonormal(m, 1e-5f));
            CHECK_CLOSE(1.0f, m.GetDeterminant(), 1e-5f);

            Matrix4x4f m4;
            for (float& e : m4.m_Data)
                e = std::nanf("");
            m4.SetFromToRotation(c.from, c.to);
            CHECK(SameBytes(Matrix4x4f(m), m4));
        }

        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
        Matrix3x3f halfTurn;
        halfTurn.SetScale(Vector3f(-1, 1, -1));
        CHECK_ARRAY_EQUAL(halfTurn.m_Data, m.m_Data, 9);
    }

    TEST(LookRotationToMatrix_BuildsTheBasisOrFails)
    {
        Matrix3x3f m;
        m.SetScale(Vector3f(7, 7, 7));
        CHECK(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &m));
        CHECK_ARRAY_EQUAL(Matrix3x3f::identity.m_Data, m.m_Data, 9);

        CHECK(LookRotationToMatrix(Vector3f(3, 0, 0), Vector3f(0, 2, 0.1f), &m));
        CHECK(IsOrthonormal(m, 1e-6f));
        CHECK(CompareApproximately(Vector3f(1, 0, 0), m.MultiplyPoint3(Vector3f::zAxis), 1e-6f));
        // The second column is up made perpendicular to the view.
        CHECK(CompareApproximately(Normalize(Vector3f(0, 2, 0.1f)), m.MultiplyPoint3(Vector3f::yAxis), 1e-6f));

        struct Case
        {
            Vector3f view, up;
            bool identity; // false: the output is left as it was
        };
        const Case failing[] = {
            {Vector3f(0, 0, 0), Vector3f(0, 1, 0), true},
            {Vector3f(0, 5, 0), Vector3f(0, 1, 0), true},
            {Vector3f(0, 0, 1), Vector3f(0, 0, -2), true},
            {Vector3f(0, 0, 1), Vector3f(0, 0, 0), true},
            {Vector3f(std::nanf(""), 0, 1), Vector3f(0, 1, 0), false},
        };
        Matrix3x3f preset;
        preset.SetScale(Vector3f(7, 8, 9));
        for (const Case& c : failing)
        {
            m = preset;
            CHECK(!LookRotationToMatrix(c.view, c.up, &m));
            CHECK(SameBits((c.identity ? Matrix3x3f::identity : preset).m_Data, m.m_Data, 9));
        }
    }

    TEST(SetTRS_ComposesTranslationRotationScale)
    {
        const Vector3f pos(3, -1, 12.5f), scale(2, -0.5f, 3);
        for (const Quaternionf& q : kRotations)
        {
            Matrix4x4f t, r, s;
            t.SetTranslate(pos);
            QuaternionToMatrix(q, r);
            s.SetScale(scale);

            Matrix4x4f tr;
            tr.SetTR(pos, q);
            CHECK(CompareApproximately(Product(t, r), tr, 1e-6f));
            Matrix4x4f trs;
            trs.SetTRS(pos, q, scale);
            CHECK(CompareApproximately(Product(Product(t, r), s), trs, 1e-6f));
            Matrix4x4f unitScale;
            unitScale.SetTRS(pos, q, Vector3f::one);
            CHECK(SameBytes(tr, unitScale));

            Matrix4x4f inverse;
            for (float& e : inverse.m_Data)
                e = std::nanf("");
            inverse.SetTRInverse(pos, q);
            CHECK(Product(inverse, tr).IsIdentity(1e-5f));
            CHECK(Product(tr, inverse).IsIdentity(1e-5f));
            CHECK(CompareApproximately(Vector3f(0, 0, 0), inverse.MultiplyPoint3(pos), 1e-5f));
            const float bottom[4] = {0, 0, 0, 1};
            const float inverseBottom[4] = {inverse.Get(3, 0), inverse.Get(3, 1), inverse.Get(3, 2), inverse.Get(3, 3)};
            CHECK_ARRAY_EQUAL(bottom, inverseBottom, 4);
        }
    }

    TEST(OrthoNormalize_KeepsTheFirstColumnsDirections)
    {
        Matrix3x3f m;
        m.SetBasis(Vector3f(2, 0, 0), Vector3f(1, 3, 0), Vector3f(1, 1, 0.5f));
        OrthoNormalize(m);
        CHECK(IsOrthonormal(m, 1e-6f));
        const Matrix3x3f expected = Matrix3x3f::identity;
        CHECK_ARRAY_CLOSE(expected.m_Data, m.m_Data, 9, 1e-6f);

        // A skewed rotation comes back as the rotation it started from.
        const Matrix3x3f rotation = Rotation(Vector3f(1, -1, 2), 0.6f);
        m = rotation;
        m.Get(0, 1) += 0.01f;
        m.Get(2, 2) *= 1.02f;
        OrthoNormalize(m);
        CHECK(IsOrthonormal(m, 1e-6f));
        for (int r = 0; r < 3; ++r)
            CHECK_CLOSE(rotation.Get(r, 0), m.Get(r, 0), 1e-6f);
        CHECK_ARRAY_CLOSE(rotation.m_Data, m.m_Data, 9, 2e-2f);
    }
}

namespace
{
// Normalised device coordinates of a view-space point.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
    return Vector3f(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
}

Matrix4x4f Poisoned()
{
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = std::nanf("");
    return m;
}
} // namespace

UNIT_TEST_SUITE(ProjectionMatrices)
{
    TEST(EverySetter_MapsNearToMinusOneAndFarToPlusOne)
    {
        struct Case
        {
            const char* name;
            Matrix4x4f m;
            float zNear, zFar;
        };
        const Case cases[] = {
            {"perspective", Poisoned().SetPerspective(60, 1.5f, 0.3f, 1000), 0.3f, 1000},
            {"cotangent", Poisoned().SetPerspectiveCotan(2.5f, 0.5f, 40), 0.5f, 40},
            {"off-centre", Poisoned().SetPerspective(-0.2f, 0.4f, 0.3f, -0.1f, 0.25f, 50), 0.25f, 50},
            {"frustum", Poisoned().SetFrustum(-1, 2, -0.5f, 1.5f, 1, 10), 1, 10},
            {"ortho", Poisoned().SetOrtho(-4, 6, -2, 3, -5, 20), -5, 20},
        };
        for (const Case& c : cases)
        {
            for (float e : c.m.m_Data)
                CHECK_MSG(!std::isnan(e), c.name);
            CHECK_CLOSE(-1.0f, Project(c.m, Vector3f(0, 0, -c.zNear)).z, 1e-5f);
            CHECK_CLOSE(1.0f, Project(c.m, Vector3f(0, 0, -c.zFar)).z, 1e-4f);
        }
    }

    TEST(SetPerspective_SymmetricLayout)
    {
        Matrix4x4f m = Poisoned();
        m.SetPerspective(90, 1, 0.5f, 100);
        CHECK_CLOSE(1.0f, m.Get(0, 0), 1e-6f);
        CHECK_EQUAL(m.Get(0, 0), m.Get(1, 1));
        const float expected[16] = {m.Get(0, 0),     0, 0, 0, 0, m.Get(1, 1), 0, 0, 0, 0, 100.5f / -99.5f, -1, 0, 0,
                                    100.0f / -99.5f, 0};
        CHECK_ARRAY_CLOSE(expected, m.m_Data, 16, 1e-6f);

        // The aspect narrows x only; the cotangent form is aspect 1.
        Matrix4x4f wide;
        wide.SetPerspective(90, 2, 0.5f, 100);
        CHECK_EQUAL(m.Get(0, 0) / 2, wide.Get(0, 0));
        CHECK_EQUAL(m.Get(1, 1), wide.Get(1, 1));
        Matrix4x4f cotangent;
        cotangent.SetPerspectiveCotan(m.Get(1, 1), 0.5f, 100);
        CHECK(SameBytes(m, cotangent));

        // The edges of the field of view land on the clip borders.
        Matrix4x4f narrow;
        narrow.SetPerspective(60, 1.5f, 1, 10);
        const float halfHeight = std::tan(30.0f * 3.14159265f / 180.0f);
        const Vector3f corner = Project(narrow, Vector3f(1.5f * halfHeight * 4, halfHeight * 4, -4));
        CHECK(CompareApproximately(Vector3f(1, 1, corner.z), corner, 1e-5f));
    }

    TEST(OffCentre_TheTwoArgumentOrdersAgree)
    {
        const float l = -0.3f, r = 0.5f, b = -0.2f, t = 0.4f, n = 0.5f, f = 30;
        Matrix4x4f frustum = Poisoned(), perspective = Poisoned();
        frustum.SetFrustum(l, r, b, t, n, f);
        perspective.SetPerspective(l, r, t, b, n, f);
        CHECK(SameBytes(frustum, perspective));

        // The corners of the near rectangle reach the corners of clip space;
        // the top edge is y = +1.
        CHECK(CompareApproximately(Vector3f(-1, -1, -1), Project(frustum, Vector3f(l, b, -n)), 1e-5f));
        CHECK(CompareApproximately(Vector3f(1, 1, -1), Project(frustum, Vector3f(r, t, -n)), 1e-5f));
        CHECK(CompareApproximately(Vector3f(-1, 1, -1), Project(frustum, Vector3f(l, t, -n)), 1e-5f));
        CHECK_EQUAL(-1.0f, frustum.Get(3, 2));
        CHECK_EQUAL(0.0f, frustum.Get(3, 3));
    }

    TEST(SetOrtho_MapsTheBoxOntoClipSpace)
    {
        Matrix4x4f m = Poisoned();
        m.SetOrtho(-4, 6, -2, 3, 0.5f, 20);
        CHECK(CompareApproximately(Vector3f(-1, -1, -1), Project(m, Vector3f(-4, -2, -0.5f)), 1e-6f));
        CHECK(CompareApproximately(Vector3f(1, 1, 1), Project(m, Vector3f(6, 3, -20)), 1e-6f));
        const float bottom[4] = {m.Get(3, 0), m.Get(3, 1), m.Get(3, 2), m.Get(3, 3)};
        const float expected[4] = {0, 0, 0, 1};
        CHECK_ARRAY_EQUAL(expected, bottom, 4);
    }

    TEST(AdjustDepthRange_RefitsPerspectiveKeepingTheLens)
    {
        Matrix4x4f adjusted, fresh;
        adjusted.SetPerspective(60, 1.5f, 0.3f, 1000);
        adjusted.AdjustDepthRange(0.3f, 0.3f, 50);
        fresh.SetPerspective(60, 1.5f, 0.3f, 50);
        CHECK(CompareApproximately(fresh, adjusted, 1e-5f));

        // A shifted lens and a new near plane: the edges scale with the near
        // distance.
        const float l = -0.3f, r = 0.5f, b = -0.2f, t = 0.4f;
        adjusted.SetFrustum(l, r, b, t, 0.5f, 30);
        adjusted.AdjustDepthRange(0.5f, 2, 80);
        fresh.SetFrustum(4 * l, 4 * r, 4 * b, 4 * t, 2, 80);
        CHECK(CompareApproximately(fresh, adjusted, 1e-5f));
        CHECK_CLOSE(-1.0f, Project(adjusted, Vector3f(0, 0, -2)).z, 1e-5f);
        CHECK_CLOSE(1.0f, Project(adjusted, Vector3f(0, 0, -80)).z, 1e-4f);
    }

    TEST(AdjustDepthRange_OrthographicOnlyWhenTheBottomRowIsExact)
    {
        Matrix4x4f ortho;
        ortho.SetOrtho(-4, 6, -2, 3, 0.5f, 20);
        Matrix4x4f adjusted = ortho;
        adjusted.AdjustDepthRange(0.5f, 1, 8);
        Matrix4x4f expected;
        expected.SetOrtho(-4, 6, -2, 3, 1, 8);
        for (int i = 0; i < 16; ++i)
        {
            if (i == 10 || i == 14)
                CHECK_EQUAL(expected.m_Data[i], adjusted.m_Data[i]);
            else
                CHECK_EQUAL(ortho.m_Data[i], adjusted.m_Data[i]);
        }

        // One unit in the last place off: read as a perspective and rewritten.
        Matrix4x4f nearly = ortho;
        nearly.Get(3, 3) = std::nextafter(1.0f, 0.0f);
        nearly.AdjustDepthRange(0.5f, 1, 8);
        CHECK_EQUAL(-1.0f, nearly.Get(3, 2));
        CHECK_EQUAL(0.0f, nearly.Get(3, 3));
        CHECK_EQUAL(0.0f, nearly.Get(0, 3));
    }
}
