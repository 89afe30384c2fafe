#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/SphericalHarmonics.h"

namespace
{
ColorRGBAf EvaluateOne(const SphericalHarmonicsL2& sh, const Vector3f& direction)
{
    ColorRGBAf out(0, 0, 0, 0);
    sh.Evaluate(&direction, 1, &out);
    return out;
}

SphericalHarmonicsL2 Counting(float scale)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
        sh.sh[i] = (i + 1) * scale;
    return sh;
}

// The normalized basis written out: c0 + c1 y + c2 z + c3 x + c4 xy + c5 yz
// + c6 (3z^2 - 1) + c7 xz + c8 (x^2 - y^2).
float Polynomial(const float* c, const Vector3f& d)
{
    const double x = d.x, y = d.y, z = d.z;
    return float(c[0] + c[1] * y + c[2] * z + c[3] * x + c[4] * x * y + c[5] * y * z + c[6] * (3 * z * z - 1) +
                 c[7] * x * z + c[8] * (x * x - y * y));
}

float Dot4(const Vector4f& a, float x, float y, float z, float w)
{
    return a.x * x + a.y * y + a.z * z + a.w * w;
}

struct SHRecordingTransfer
{
    std::vector<std::string> names;
    std::vector<const float*> addresses;
    void Transfer(float& value, const char* name)
    {
        names.push_back(name);
        addresses.push_back(&value);
    }
};
} // namespace

UNIT_TEST_SUITE(SphericalHarmonics)
{
    TEST(NormalizationConstants_HaveTheirSignsAndBandFactors)
    {
        const float* k = SphericalHarmonicsL2::kNormalizationConstants;
        uint32_t bits;
        std::memcpy(&bits, &k[0], 4);
        CHECK_EQUAL(0x3E906EBAu, bits);
        const float expected[9] = {0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
                                   -0.27313709f, 0.078847893f, -0.27313709f, 0.13656855f};
        CHECK_ARRAY_EQUAL(expected, k, 9);
    }

    // Two lights from opposite sides: each side evaluates to its own light.
    TEST(DirectionalLights_EvaluateToTheirColourFromTheirSide)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddDirectionalLight(math::float3(0, 1, 0), math::float4(0.1f, 0.1f, 0.8f, 123.0f));
        sh.AddDirectionalLight(math::float3(0, -1, 0), math::float4(0.4f, 0.4f, 0.4f, 0.0f));
        const ColorRGBAf up = EvaluateOne(sh, Vector3f(0, 1, 0));
        const ColorRGBAf down = EvaluateOne(sh, Vector3f(0, -1, 0));
        CHECK(CompareApproximately(ColorRGBAf(0.1f, 0.1f, 0.8f, 1.0f), up, 0.05f));
        CHECK(CompareApproximately(ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f), down, 0.05f));
    }

    PARAMETRIC_TEST_SOURCE(SingleWhiteLightFromAbove, (Vector3f, float, float))
    {
        testCase.WithValues(Vector3f(0, 1, 0), 1.0f, 1e-6f);
        testCase.WithValues(Vector3f(0, -1, 0), 0.0588f, 1e-4f);
        testCase.WithValues(Vector3f(1, 0, 0), 0.0882f, 1e-4f);
        testCase.WithValues(Vector3f(0, 0, -1), 0.0882f, 1e-4f);
    }
    PARAMETRIC_TEST(SingleWhiteLightFromAbove, (Vector3f direction, float expected, float tolerance))
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddDirectionalLight(math::float3(0, 1, 0), math::float4(1, 1, 1, 1));
        const ColorRGBAf c = EvaluateOne(sh, direction);
        CHECK_CLOSE(expected, c.r, tolerance);
        CHECK_CLOSE(expected, c.g, tolerance);
        CHECK_CLOSE(expected, c.b, tolerance);
        CHECK_EQUAL(1.0f, c.a);
    }

    TEST(SingleLight_EvaluatesToOneInItsOwnDirection)
    {
        const float s = 1.0f / std::sqrt(3.0f);
        const Vector3f directions[] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0.6f, 0.0f, -0.8f),
                                       Vector3f(s, -s, s)};
        for (const Vector3f& d : directions)
        {
            SphericalHarmonicsL2 sh;
            sh.SetZero();
            sh.AddDirectionalLight(math::float3(d.x, d.y, d.z), math::float4(1, 1, 1, 0));
            const ColorRGBAf c = EvaluateOne(sh, d);
            CHECK_CLOSE(1.0f, c.r, 1e-6f);
            CHECK_CLOSE(1.0f, c.b, 1e-6f);
        }
    }

    TEST(AmbientLight_ChangesOnlyTheConstantsAndIsTheSameEverywhere)
    {
        SphericalHarmonicsL2 sh = Counting(1.0f);
        const SphericalHarmonicsL2 before = sh;
        sh.AddAmbientLight(ColorRGBAf(0.5f, 0.25f, 2.0f, 9.0f));
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
        {
            const float added = i == 0 ? 0.5f : i == 9 ? 0.25f : i == 18 ? 2.0f : 0.0f;
            CHECK_EQUAL(before.sh[i] + added, sh.sh[i]);
        }

        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        ambient.AddAmbientLight(ColorRGBAf(0.3f, 0.6f, 0.9f, 0.0f));
        for (const Vector3f& d : {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0.6f, 0.8f, 0)})
            CHECK(ColorRGBAf(0.3f, 0.6f, 0.9f, 1.0f) == EvaluateOne(ambient, d));
    }

    TEST(Evaluate_IsTheNormalizedPolynomialAndTheShaderConstantsGiveTheSame)
    {
        SphericalHarmonicsL2 sh;
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
            sh.sh[i] = std::sin(1.0f + i * 0.7f);
        Vector4f constants[7];
        SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(sh, constants);
        CHECK_EQUAL(1.0f, constants[6].w);
        const Vector3f directions[3] = {Vector3f(0.48f, 0.6f, 0.64f), Vector3f(-0.8f, 0.0f, 0.6f),
                                        Vector3f(2.0f, -1.0f, 0.5f)};
        ColorRGBAf out[3];
        sh.Evaluate(directions, 3, out);
        for (int n = 0; n < 3; ++n)
        {
            const Vector3f& d = directions[n];
            const float* channels[3] = {&out[n].r, &out[n].g, &out[n].b};
            for (int c = 0; c < 3; ++c)
            {
                CHECK_CLOSE(Polynomial(sh.sh + 9 * c, d), *channels[c], 1e-5f);
                const float shader = Dot4(constants[c], d.x, d.y, d.z, 1.0f) +
                                     Dot4(constants[3 + c], d.x * d.y, d.y * d.z, d.z * d.z, d.x * d.z) +
                                     (&constants[6].x)[c] * (d.x * d.x - d.y * d.y);
                CHECK_CLOSE(*channels[c], shader, 1e-5f);
            }
            CHECK_EQUAL(1.0f, out[n].a);
        }
    }

    TEST(ShrinkThenExpand_DoublesTheLinearTermsAndDropsBand2)
    {
        const SphericalHarmonicsL2 start = Counting(0.5f);
        SphericalHarmonicsL1 l1;
        l1.Shrink(start);
        for (int c = 0; c < 3; ++c)
        {
            CHECK_EQUAL(start.sh[9 * c + 0], l1.sh[4 * c + 0]);
            CHECK_EQUAL(start.sh[9 * c + 3], l1.sh[4 * c + 1]);
            CHECK_EQUAL(start.sh[9 * c + 1], l1.sh[4 * c + 2]);
            CHECK_EQUAL(start.sh[9 * c + 2], l1.sh[4 * c + 3]);
        }
        SphericalHarmonicsL2 back = Counting(7.0f);
        back.Expand(l1);
        for (int c = 0; c < 3; ++c)
        {
            const float* s = start.GetPtr(SphericalHarmonics::ColorChannel(c));
            const float* b = back.GetPtr(SphericalHarmonics::ColorChannel(c));
            CHECK_EQUAL(s[0], b[0]);
            for (int i = 1; i <= 3; ++i)
                CHECK_EQUAL(2.0f * s[i], b[i]);
            for (int i = 4; i < 9; ++i)
                CHECK_EQUAL(0.0f, b[i]);
        }
    }

    TEST(Accumulation_IsCoefficientByCoefficient)
    {
        SphericalHarmonicsL2 sum = Counting(1.0f);
        sum += Counting(2.0f);
        sum.AddWeighted(Counting(4.0f), 0.5f);
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
            CHECK_EQUAL(5.0f * (i + 1), sum.sh[i]);

        SphericalHarmonicsL1 l1;
        l1.SetZero();
        for (int i = 0; i < SphericalHarmonicsL1::kCoefficientCount; ++i)
            l1.sh[i] = float(i + 1);
        SphericalHarmonicsL1 l1Sum;
        l1Sum.SetZero();
        l1Sum.AddWeighted(l1, 3.0f);
        CHECK_EQUAL(36.0f, l1Sum.sh[11]);

        SphericalHarmonicsL2 fromL1;
        fromL1.SetZero();
        fromL1.AddWeighted(l1, 0.5f);
        SphericalHarmonicsL2 expanded;
        expanded.Expand(l1);
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
            CHECK_EQUAL(expanded.sh[i] * 0.5f, fromL1.sh[i]);
    }

    TEST(Transfer_Names27FloatsInCoefficientOrder)
    {
        SphericalHarmonicsL2 sh = Counting(1.0f);
        SHRecordingTransfer transfer;
        sh.Transfer(transfer);
        CHECK_EQUAL(27u, transfer.names.size());
        CHECK_EQUAL("sh[ 0]", transfer.names[0]);
        CHECK_EQUAL("sh[ 9]", transfer.names[9]);
        CHECK_EQUAL("sh[10]", transfer.names[10]);
        CHECK_EQUAL("sh[26]", transfer.names[26]);
        for (int i = 0; i < 27; ++i)
            CHECK(transfer.addresses[i] == &sh.sh[i]);
    }
}
