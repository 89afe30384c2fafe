#include "Runtime/Math/SphericalHarmonics.h"

const float SphericalHarmonicsL2::kNormalizationConstants[SphericalHarmonicsL2::kCoefficientsPerChannel] = {
    0.28209478f,  // 0x3E906EBA
    -0.32573497f, // y
    0.32573497f,  // z
    -0.32573497f, // x
    0.27313709f,  // xy
    -0.27313709f, // yz
    0.078847893f, // 3z^2 - 1
    -0.27313709f, // xz
    0.13656855f,  // x^2 - y^2
};

void SphericalHarmonicsL1::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

void SphericalHarmonicsL1::AddWeighted(const SphericalHarmonicsL1& other, float weight)
{
    for (int i = 0; i < kCoefficientCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL1::Shrink(const SphericalHarmonicsL2& s)
{
    for (int c = 0; c < 3; ++c)
    {
        const float* from = s.sh + SphericalHarmonicsL2::kCoefficientsPerChannel * c;
        float* to = sh + kCoefficientsPerChannel * c;
        to[0] = from[0];
        to[1] = from[3];
        to[2] = from[1];
        to[3] = from[2];
    }
}

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kCoefficientCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kCoefficientCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL1& other, float weight)
{
    SphericalHarmonicsL2 expanded;
    expanded.Expand(other);
    AddWeighted(expanded, weight);
}

void SphericalHarmonicsL2::Expand(const SphericalHarmonicsL1& other)
{
    for (int c = 0; c < 3; ++c)
    {
        const float* from = other.sh + SphericalHarmonicsL1::kCoefficientsPerChannel * c;
        float* to = sh + kCoefficientsPerChannel * c;
        to[0] = from[0];
        to[1] = 2.0f * from[2];
        to[2] = 2.0f * from[3];
        to[3] = 2.0f * from[1];
        for (int i = 4; i < kCoefficientsPerChannel; ++i)
            to[i] = 0.0f;
    }
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    sh[0] += color.r;
    sh[kCoefficientsPerChannel] += color.g;
    sh[2 * kCoefficientsPerChannel] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const math::float3& direction, const math::float4& color)
{
    float d[3];
    math::vstore3f(d, direction);
    float rgba[4];
    math::vstore4f(rgba, color);
    const float x = d[0], y = d[1], z = d[2];

    // 16 pi / 17: the irradiance of a clamped cosine lobe in three bands.
    const float k[3] = {rgba[0] * 2.956793f, rgba[1] * 2.956793f, rgba[2] * 2.956793f};

    float b[kCoefficientsPerChannel] = {
        0.28209481f, // one step above the band-0 constant
        -0.48860252f * y,
        0.48860252f * z,
        -0.48860252f * x,
        1.0925485f * x * y,
        -1.0925485f * y * z,
        0.9461747f * (z * z - 0.33333334f),
        -1.0925485f * x * z,
        0.54627424f * (x * x - y * y),
    };
    for (int i = 0; i < kCoefficientsPerChannel; ++i)
        b[i] *= kNormalizationConstants[i];

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kCoefficientsPerChannel; ++i)
            sh[kCoefficientsPerChannel * c + i] += k[c] * b[i];
}

void SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& sh, Vector4f (&out)[7])
{
    for (int c = 0; c < 3; ++c)
    {
        const float* s = sh.sh + kCoefficientsPerChannel * c;
        out[c] = Vector4f(s[3], s[1], s[2], s[0] - s[6]);
        out[3 + c] = Vector4f(s[4], s[5], 3.0f * s[6], s[7]);
    }
    out[6] = Vector4f(sh.sh[8], sh.sh[kCoefficientsPerChannel + 8], sh.sh[2 * kCoefficientsPerChannel + 8], 1.0f);
}

void SphericalHarmonicsL2::Evaluate(const Vector3f* directions, int count, ColorRGBAf* out) const
{
    for (int n = 0; n < count; ++n)
    {
        const float x = directions[n].x, y = directions[n].y, z = directions[n].z;
        float result[3];
        for (int c = 0; c < 3; ++c)
        {
            const float* s = sh + kCoefficientsPerChannel * c;
            result[c] = x * s[3] + y * s[1] + z * s[2] + (s[0] - s[6]) + x * y * s[4] + y * z * s[5] +
                        z * z * (3.0f * s[6]) + x * z * s[7] + (x * x - y * y) * s[8];
        }
        out[n] = ColorRGBAf(result[0], result[1], result[2], 1.0f);
    }
}
