#include "Runtime/Terrain/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
// The reference permutation, twice in a row, so that a lattice index plus
// one plus a hash (up to 255 + 1 + 255) needs no wrap.
#define KAVEX_PERLIN_PERMUTATION                                                                                       \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240,  \
        21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33,   \
        88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158,  \
        231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63,   \
        161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,     \
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, \
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,   \
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218,     \
        246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107,   \
        49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205,    \
        93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

const uint8_t kPerlinPermutation[512] = {KAVEX_PERLIN_PERMUTATION, KAVEX_PERLIN_PERMUTATION};
#undef KAVEX_PERLIN_PERMUTATION

float PerlinFade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float PerlinLerp(float w, float first, float second)
{
    return first + w * (second - first);
}

// The reference gradient with z = 0: h's low four bits pick one of twelve
// edge directions of the cube (four repeated).
float PerlinGrad(int hash, float a, float b)
{
    const int h = hash & 15;
    const float u = h < 8 ? a : b;
    const float v = h < 4 ? b : (h == 12 || h == 14 ? a : 0.0f);
    return ((h & 1) != 0 ? -u : u) + ((h & 2) != 0 ? -v : v);
}

// The integer part of a non-negative coordinate. A magnitude beyond the
// 32-bit range (or NaN) is not representable as an int; such a float has no
// fraction either (NaN aside), so it reads as lattice point 0 and the table
// index stays in range whatever the input.
int32_t PerlinLatticeIndex(float& magnitude)
{
    if (magnitude < 2147483648.0f)
        return static_cast<int32_t>(magnitude);
    if (magnitude == magnitude)
        magnitude = 0.0f;
    return 0;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    float X = std::fabs(x);
    float Y = std::fabs(y);
    const int32_t xi = PerlinLatticeIndex(X);
    const int32_t yi = PerlinLatticeIndex(Y);
    const float fx = X - static_cast<float>(xi);
    const float fy = Y - static_cast<float>(yi);
    const int cx = xi & 255;
    const int cy = yi & 255;

    const uint8_t* p = kPerlinPermutation;
    const int A = p[cx] + cy;
    const int B = p[cx + 1] + cy;

    // The weights are taken of at most 1, as the reference does.
    const float u = PerlinFade(fx < 1.0f ? fx : 1.0f);
    const float v = PerlinFade(fy < 1.0f ? fy : 1.0f);

    const float bottom = PerlinLerp(u, PerlinGrad(p[p[A]], fx, fy), PerlinGrad(p[p[B]], fx - 1.0f, fy));
    const float top =
        PerlinLerp(u, PerlinGrad(p[p[A + 1]], fx, fy - 1.0f), PerlinGrad(p[p[B + 1]], fx - 1.0f, fy - 1.0f));
    return PerlinLerp(v, bottom, top);
}
