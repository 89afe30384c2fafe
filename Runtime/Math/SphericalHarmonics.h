#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/vec-types.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace SphericalHarmonics
{
enum ColorChannel
{
    kColorChannelRed = 0,
    kColorChannelGreen = 1,
    kColorChannelBlue = 2,
};
}

struct SphericalHarmonicsL2;

// First-order RGB light: per channel (red, green, blue) the constant term and
// the x, y and z terms.
struct SphericalHarmonicsL1
{
    enum
    {
        kCoefficientsPerChannel = 4,
        kCoefficientCount = 12
    };

    float sh[kCoefficientCount];

    void SetZero();
    void AddWeighted(const SphericalHarmonicsL1& other, float weight);
    // Copies the constant and linear terms of s, unscaled.
    void Shrink(const SphericalHarmonicsL2& s);
};
static_assert(sizeof(SphericalHarmonicsL1) == 48, "SphericalHarmonicsL1 is twelve packed floats");

// Second-order RGB light: nine coefficients per channel, red, green, then
// blue. Within a channel they stand for 1, y, z, x, xy, yz, 3z^2 - 1, xz and
// x^2 - y^2. Normalized sets already carry each basis function's constant, so
// their value in a direction is that plain polynomial.
struct SphericalHarmonicsL2
{
    enum
    {
        kCoefficientsPerChannel = 9,
        kCoefficientCount = 27
    };

    float sh[kCoefficientCount];

    // Basis constants with their signs, times 1, 2/3 and 1/4 for bands 0, 1
    // and 2.
    static const float kNormalizationConstants[kCoefficientsPerChannel];

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddWeighted(const SphericalHarmonicsL1& other, float weight);
    // Constant term copied, linear terms doubled, band 2 zero.
    void Expand(const SphericalHarmonicsL1& other);

    float* GetPtr(SphericalHarmonics::ColorChannel channel) { return sh + kCoefficientsPerChannel * channel; }
    const float* GetPtr(SphericalHarmonics::ColorChannel channel) const
    {
        return sh + kCoefficientsPerChannel * channel;
    }

    // Alpha is ignored.
    void AddAmbientLight(const ColorRGBAf& color);
    // A light from the unit direction; the colour's fourth lane is ignored.
    void AddDirectionalLight(const math::float3& direction, const math::float4& color);

    // The seven shader vectors of a normalized set, in upload order.
    static void GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& sh, Vector4f (&out)[7]);

    // The value of a normalized set in count directions (used as given, not
    // normalised); alpha is 1.
    void Evaluate(const Vector3f* directions, int count, ColorRGBAf* out) const;

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kCoefficientCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kCoefficientCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};
static_assert(sizeof(SphericalHarmonicsL2) == 108, "SphericalHarmonicsL2 is written to files as 27 floats");
