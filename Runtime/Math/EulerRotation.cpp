#include "Runtime/Math/EulerRotation.h"

#include <cmath>

#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Math/Simd/vec-trig.h"

namespace
{
const int kOrderCount = 6;

math::RotationOrder Sanitized(math::RotationOrder order)
{
    return IsValidRotationOrder(order) ? order : math::kRotationOrderZXY;
}

// Axes by index: 0 = x, 1 = y, 2 = z.
struct OrderAxes
{
    int first;
    int middle;
    int last;
};
const OrderAxes kOrderAxes[kOrderCount] = {
    {0, 1, 2}, // XYZ
    {0, 2, 1}, // XZY
    {1, 2, 0}, // YZX
    {1, 0, 2}, // YXZ
    {2, 0, 1}, // ZXY
    {2, 1, 0}, // ZYX
};

// Sign of the arc sine of the middle angle.
const float kMiddleSign[kOrderCount] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};

float qAtan2(float y, float x)
{
    return std::atan2(y, x);
}

float qAsin(float a, float b)
{
    // The clamp keeps NaN: neither comparison holds for it.
    const double clamped = b < -1.0f ? -1.0 : (b > 1.0f ? 1.0 : static_cast<double>(b));
    return static_cast<float>(static_cast<double>(a) * std::asin(clamped));
}

float qNull(float, float)
{
    return 0.0f;
}

typedef float (*AngleHelper)(float, float);

// Per order, the helper of the x, y and z angle outside gimbal lock.
const AngleHelper kAngleHelpers[kOrderCount][3] = {
    {qAtan2, qAsin, qAtan2}, // XYZ
    {qAtan2, qAtan2, qAsin}, // XZY
    {qAtan2, qAtan2, qAsin}, // YZX
    {qAsin, qAtan2, qAtan2}, // YXZ
    {qAsin, qAtan2, qAtan2}, // ZXY
    {qAtan2, qAsin, qAtan2}, // ZYX
};

// Sum of squares of the two vector components other than k.
float OtherSquares(const float* c, int k)
{
    const int i = k == 0 ? 1 : 0;
    const int j = k == 2 ? 1 : 2;
    return c[i] * c[i] + c[j] * c[j];
}
} // namespace

Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order)
{
    const float hx = euler.x * 0.5f, hy = euler.y * 0.5f, hz = euler.z * 0.5f;
    const Quaternionf qX(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qY(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qZ(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    switch (Sanitized(order))
    {
        case math::kRotationOrderXYZ: return (qZ * qY) * qX;
        case math::kRotationOrderXZY: return (qY * qZ) * qX;
        case math::kRotationOrderYZX: return (qX * qZ) * qY;
        case math::kRotationOrderYXZ: return (qZ * qX) * qY;
        case math::kRotationOrderZYX: return (qX * qY) * qZ;
        case math::kRotationOrderZXY:
        default: return (qY * qX) * qZ;
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder inOrder)
{
    const math::RotationOrder order = Sanitized(inOrder);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    // (first, second) argument of the helper of each axis, and the term that
    // tells gimbal lock.
    float args[3][2];
    float h;
    switch (order)
    {
        case math::kRotationOrderXYZ:
            args[0][0] = 2.0f * (xw + yz), args[0][1] = ww - xx - yy + zz;
            args[1][0] = -1.0f, args[1][1] = 2.0f * (xz - yw);
            args[2][0] = 2.0f * (xy + zw), args[2][1] = ww + xx - yy - zz;
            h = xz - yw;
            break;
        case math::kRotationOrderXZY:
            args[0][0] = 2.0f * (xw - yz), args[0][1] = ww - xx + yy - zz;
            args[1][0] = 2.0f * (yw - xz), args[1][1] = ww + xx - yy - zz;
            args[2][0] = 1.0f, args[2][1] = 2.0f * (xy + zw);
            h = xy + zw;
            break;
        case math::kRotationOrderYZX:
            args[0][0] = 2.0f * (xw + yz), args[0][1] = ww - xx + yy - zz;
            args[1][0] = 2.0f * (xz + yw), args[1][1] = ww + xx - yy - zz;
            args[2][0] = -1.0f, args[2][1] = 2.0f * (xy - zw);
            h = xy - zw;
            break;
        case math::kRotationOrderYXZ:
            args[0][0] = 1.0f, args[0][1] = 2.0f * (xw + yz);
            args[1][0] = 2.0f * (yw - xz), args[1][1] = ww - xx - yy + zz;
            args[2][0] = 2.0f * (zw - xy), args[2][1] = ww - xx + yy - zz;
            h = xw + yz;
            break;
        case math::kRotationOrderZYX:
            args[0][0] = 2.0f * (xw - yz), args[0][1] = ww - xx - yy + zz;
            args[1][0] = 1.0f, args[1][1] = 2.0f * (xz + yw);
            args[2][0] = 2.0f * (zw - xy), args[2][1] = ww + xx - yy - zz;
            h = xz + yw;
            break;
        case math::kRotationOrderZXY:
        default:
            args[0][0] = -1.0f, args[0][1] = 2.0f * (yz - xw);
            args[1][0] = 2.0f * (xz + yw), args[1][1] = ww - xx - yy + zz;
            args[2][0] = 2.0f * (xy + zw), args[2][1] = ww - xx + yy - zz;
            h = yz - xw;
            break;
    }

    AngleHelper helpers[3] = {kAngleHelpers[order][0], kAngleHelpers[order][1], kAngleHelpers[order][2]};
    if (!(std::fabs(h) < 0.499999f))
    {
        // Gimbal lock: the middle axis is turned by close to +-90 degrees and
        // the outer rotations share one axis. The first one is dropped and
        // the last one, k, takes the whole turn about it. With i and j the
        // other two axes the bilinear terms give 2 q_k w S and (w^2 - q_k^2) S,
        // S = q_i^2 + q_j^2, kept uncancelled in both arguments.
        const OrderAxes& axes = kOrderAxes[order];
        const float c[3] = {x, y, z};
        const int k = axes.last;
        const int i = k == 0 ? 1 : 0;
        const int j = k == 2 ? 1 : 2;
        const float a = c[i] * c[k] - c[j] * w;
        const float b = c[i] * c[k] + c[j] * w;
        const float cc = c[i] * w + c[j] * c[k];
        const float d = c[i] * w - c[j] * c[k];
        helpers[axes.first] = qNull;
        args[k][0] = cc * b + a * d;
        args[k][1] = d * cc - b * a;
    }
    return Vector3f(helpers[0](args[0][0], args[0][1]), helpers[1](args[1][0], args[1][1]),
                    helpers[2](args[2][0], args[2][1]));
}

namespace math
{
float3 quatToEuler(const float4& quat, RotationOrder inOrder)
{
    using namespace math::detail;
    const RotationOrder order = Sanitized(inOrder);
    alignas(16) float c[4];
    _mm_store_ps(c, quat.p);
    const float x = c[0], y = c[1], z = c[2], w = c[3];

    // Doubled products and squares, formed once.
    const __m128 q = quat.p;
    const __m128 q2 = _mm_add_ps(q, q);
    alignas(16) float d1[4], d2[4], sq[4];
    // (2xw, 2yw, 2zw, 2ww) and (2xy, 2yz, 2zx, 2ww) and the squares.
    _mm_store_ps(d1, _mm_mul_ps(q2, _mm_shuffle_ps(q, q, MATH_SHUFFLE(3, 3, 3, 3))));
    _mm_store_ps(d2, _mm_mul_ps(q2, _mm_shuffle_ps(q, q, MATH_SHUFFLE(1, 2, 0, 3))));
    _mm_store_ps(sq, _mm_mul_ps(q, q));
    const float xw2 = d1[0], yw2 = d1[1], zw2 = d1[2];
    const float xy2 = d2[0], yz2 = d2[1], zx2 = d2[2];
    const float xx = sq[0], yy = sq[1], zz = sq[2], ww = sq[3];

    // Numerators and denominators of the two outer angles (the middle lane
    // is filled with 0 / 1 and replaced below), and the sine term s.
    float n[3] = {0.0f, 0.0f, 0.0f};
    float d[3] = {1.0f, 1.0f, 1.0f};
    float s;
    switch (order)
    {
        case kRotationOrderXYZ:
            n[0] = xw2 + yz2, d[0] = ww - xx - yy + zz;
            n[2] = xy2 + zw2, d[2] = ww + xx - yy - zz;
            s = zx2 - yw2;
            break;
        case kRotationOrderXZY:
            n[0] = xw2 - yz2, d[0] = ww - xx + yy - zz;
            n[1] = yw2 - zx2, d[1] = ww + xx - yy - zz;
            s = xy2 + zw2;
            break;
        case kRotationOrderYZX:
            n[0] = xw2 + yz2, d[0] = ww - xx + yy - zz;
            n[1] = zx2 + yw2, d[1] = ww + xx - yy - zz;
            s = xy2 - zw2;
            break;
        case kRotationOrderYXZ:
            n[1] = yw2 - zx2, d[1] = ww - xx - yy + zz;
            n[2] = zw2 - xy2, d[2] = ww - xx + yy - zz;
            s = xw2 + yz2;
            break;
        case kRotationOrderZYX:
            n[0] = xw2 - yz2, d[0] = ww - xx - yy + zz;
            n[2] = zw2 - xy2, d[2] = ww + xx - yy - zz;
            s = zx2 + yw2;
            break;
        case kRotationOrderZXY:
        default:
            n[1] = zx2 + yw2, d[1] = ww - xx - yy + zz;
            n[2] = xy2 + zw2, d[2] = ww - xx + yy - zz;
            s = yz2 - xw2;
            break;
    }

    const OrderAxes& axes = kOrderAxes[order];
    const bool gimbal = !(s * s < 0.99999595f);
    if (gimbal)
    {
        // The axis applied last is dropped; the one applied first, k, takes
        // the whole turn about the shared axis.
        const float qc[3] = {x, y, z};
        const int k = axes.first;
        const float S = OtherSquares(qc, k);
        const float qk = qc[k];
        n[k] = 8.0f * qk * w * S;
        d[k] = 4.0f * (ww - qk * qk) * S;
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    }

    const __m128 outer = atan2<kPrecisionHigh>(_mm_setr_ps(n[0], n[1], n[2], 0.0f), _mm_setr_ps(d[0], d[1], d[2], 1.0f));
    const __m128 middle = _mm_mul_ps(asin<kPrecisionHigh>(_mm_set1_ps(s)), _mm_set1_ps(kMiddleSign[order]));
    alignas(16) int laneMask[4] = {0, 0, 0, 0};
    laneMask[axes.middle] = -1;
    __m128 result = fsel(outer, middle, _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(laneMask))));
    if (gimbal)
    {
        alignas(16) int zeroMask[4] = {-1, -1, -1, -1};
        zeroMask[axes.last] = 0;
        result = _mm_and_ps(result, _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(zeroMask))));
    }
    return float3(result);
}
} // namespace math
