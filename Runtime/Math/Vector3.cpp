#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <algorithm>
#include <ostream>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector4.h"

const Vector2f Vector2f::zero(0.0f, 0.0f);
const Vector2f Vector2f::one(1.0f, 1.0f);
const Vector2f Vector2f::xAxis(1.0f, 0.0f);
const Vector2f Vector2f::yAxis(0.0f, 1.0f);
const Vector2f Vector2f::infinityVec(HUGE_VALF, HUGE_VALF);

const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
const Vector3f Vector3f::infinityVec(HUGE_VALF, HUGE_VALF, HUGE_VALF);

const Vector4f Vector4f::zero(0.0f, 0.0f, 0.0f, 0.0f);
const Vector4f Vector4f::one(1.0f, 1.0f, 1.0f, 1.0f);

namespace
{
// Below this length a vector counts as zero in the algorithms of this file.
const float kZeroLength = 1e-5f;
// Cosine above which two directions count as parallel (below its negation, as opposite).
const float kParallelCosine = 0.99999f;
} // namespace

Vector3f NormalizeRobust(const Vector3f& v, float& invScaledLength, float& maxComponent)
{
    float signedValue[3];
    float magnitude[3];
    for (int i = 0; i < 3; ++i)
    {
        const float m = std::fabs(v[i]);
        const bool isZero = m <= kZeroLength;
        magnitude[i] = isZero ? 0.0f : m;
        signedValue[i] = isZero ? 0.0f : v[i];
    }

    int largest;
    if (magnitude[0] >= magnitude[1] && magnitude[0] >= magnitude[2])
        largest = 0;
    else if (magnitude[1] >= magnitude[2])
        largest = 1;
    else
        largest = 2;

    const float m = magnitude[largest];
    if (m == 0.0f)
    {
        invScaledLength = 0.0f;
        maxComponent = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int first = (largest + 1) % 3;
    const int second = (largest + 2) % 3;
    const float a = signedValue[first] / m;
    const float b = signedValue[second] / m;
    const double sum = static_cast<double>(a) * a + static_cast<double>(b) * b + 1.0;
    const float s = static_cast<float>(1.0 / std::sqrt(sum));

    Vector3f result;
    result[largest] = signedValue[largest] < 0.0f ? -s : s;
    result[first] = a * s;
    result[second] = b * s;
    invScaledLength = s;
    maxComponent = m;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength)
{
    float invScaledLength, maxComponent;
    const Vector3f result = NormalizeRobust(v, invScaledLength, maxComponent);
    invOriginalLength = invScaledLength / maxComponent;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invScaledLength, maxComponent;
    return NormalizeRobust(v, invScaledLength, maxComponent);
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kInvSqrt2 = 0.70710677f;
    if (std::fabs(n.z) > kInvSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

namespace
{
void NormalizeFirstOrXAxis(Vector3f* u)
{
    const float length = Magnitude(*u);
    if (length > kZeroLength)
        *u /= length;
    else
        *u = Vector3f::xAxis;
}
} // namespace

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    NormalizeFirstOrXAxis(u);

    *v -= Dot(*u, *v) * *u;
    const float length = Magnitude(*v);
    if (length < kZeroLength)
        *v = OrthoNormalVectorFast(*u);
    else
        *v /= length;
}

void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    NormalizeFirstOrXAxis(u);

    *v -= Dot(*u, *v) * *u;
    const float lengthV = Magnitude(*v);
    if (lengthV > kZeroLength)
        *v /= lengthV;
    else
        *v = OrthoNormalVectorFast(*u);

    const float dotVW = Dot(*v, *w);
    const float dotUW = Dot(*u, *w);
    *w -= dotVW * *v + dotUW * *u;
    const float lengthW = Magnitude(*w);
    if (lengthW > kZeroLength)
        *w /= lengthW;
    else
        *w = Cross(*u, *v);
}

void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w)
{
    *u /= Magnitude(*u);

    *v -= Dot(*u, *v) * *u;
    *v /= Magnitude(*v);

    const float dotVW = Dot(*v, *w);
    const float dotUW = Dot(*u, *w);
    *w -= dotVW * *v + dotUW * *u;
    *w /= Magnitude(*w);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    const Vector3f delta = target - current;
    const float sqrDistance = SqrMagnitude(delta);
    if (sqrDistance > maxDistance * maxDistance)
    {
        const float distance = std::sqrt(sqrDistance);
        if (distance > kZeroLength)
            return current + delta / distance * maxDistance;
        return current;
    }
    return target;
}

namespace
{
Vector3f RotateAboutAxis(const Vector3f& axis, float angle, const Vector3f& v)
{
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    return rotation.MultiplyVector3(v);
}
} // namespace

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitudeChange)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    if (currentLength <= kZeroLength || targetLength <= kZeroLength)
        return MoveTowards(current, target, maxMagnitudeChange);

    const Vector3f currentDir = current / currentLength;
    const Vector3f targetDir = target / targetLength;
    const float cosine = Dot(currentDir, targetDir);
    if (cosine > kParallelCosine)
        return MoveTowards(current, target, maxMagnitudeChange);

    Vector3f axis;
    float angle;
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVectorFast(currentDir);
        angle = maxAngle;
    }
    else
    {
        angle = std::min(std::acos(cosine), maxAngle);
        axis = Normalize(Cross(currentDir, targetDir));
    }
    const Vector3f direction = RotateAboutAxis(axis, angle, currentDir);

    const float difference = targetLength - currentLength;
    const float length = difference > 0.0f ? currentLength + std::min(maxMagnitudeChange, difference)
                                           : currentLength - std::min(maxMagnitudeChange, -difference);
    return direction * length;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < kZeroLength || lengthB < kZeroLength)
        return a * (1.0f - t) + b * t;

    const float cosine = Dot(a, b) / (lengthA * lengthB);
    if (cosine > kParallelCosine)
        return a * (1.0f - t) + b * t;

    const float length = (1.0f - t) * lengthA + t * lengthB;
    const Vector3f directionA = a / lengthA;
    Vector3f axis;
    float angle;
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVectorFast(directionA);
        angle = t * 3.1415927f;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = t * std::acos(cosine);
    }
    return RotateAboutAxis(axis, angle, directionA) * length;
}

std::ostream& operator<<(std::ostream& stream, const Vector3f& v)
{
    return stream << "{x: " << v.x << ", y: " << v.y << ", z: " << v.z << "}";
}
