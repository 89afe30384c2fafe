#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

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
        const Vector3f r = p * std::cos(angle) + Cross(axis, p) * std::sin(angle) +
                           axis * Dot(axis, p) * (1.0f - std::cos(angle));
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
        const Matrix4x4f rejected[] = {zero, ones, counter, Diagonal(1, 1, 0, 1), Diagonal(2, 1, 1, 0.5f), row3,
                                       permutation, Diagonal(0.42f, 0.42f, 0.42f, 0.42f), Diagonal(-1, -1, -1, -1),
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
}
