#include "Runtime/Export/MathBindings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// None of these calls runs the main-thread check: they are pure functions
// of their arguments (the curve calls touch only the curve they are given)
// and scripts may call them from any thread.

namespace
{
typedef unsigned char ScriptBool;
typedef AnimationCurveTpl<float> ScriptCurve;

const float kSmallAxisLength = 0.000001f;
const float kPi = 3.1415927f;

float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// --- Vector3 ---

void Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t, Vector3f* out)
{
    *out = Slerp(a, b, Clamp01(t));
}

void Vector3_CUSTOM_INTERNAL_CALL_SlerpUnclamped(const Vector3f& a, const Vector3f& b, float t, Vector3f* out)
{
    *out = Slerp(a, b, t);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& normal, Vector3f& tangent)
{
    OrthoNormalize(&normal, &tangent);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& normal, Vector3f& tangent, Vector3f& binormal)
{
    OrthoNormalize(&normal, &tangent, &binormal);
}

void Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                                float maxMagnitudeDelta, Vector3f* out)
{
    *out = RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

// --- Quaternion ---

Quaternionf AxisAngleOrIdentity(const Vector3f& axis, float half)
{
    const float length = Magnitude(axis);
    if (!(length > kSmallAxisLength))
        return Quaternionf::identity();
    const float s = std::sin(half) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

void Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis, Quaternionf* out)
{
    // Degrees to the half angle in radians, in this order, in float.
    *out = AxisAngleOrIdentity(axis, angle / 360.0f * 2.0f * kPi * 0.5f);
}

void Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angle, Quaternionf* out)
{
    *out = AxisAngleOrIdentity(axis, angle * 0.5f);
}

void Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to, Quaternionf* out)
{
    *out = FromToQuaternionSafe(from, to);
}

void Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards, Quaternionf* out)
{
    Quaternionf q = Quaternionf::identity();
    if (!LookRotationToQuaternion(forward, upwards, &q))
    {
        const float length = Magnitude(forward);
        if (length > Vector3f::epsilon)
        {
            Matrix3x3f m;
            m.SetFromToRotation(Vector3f::zAxis, forward / length);
            MatrixToQuaternion(m, q);
        }
        else
            DebugStringToFile("Look rotation viewing vector is zero", 0,
                              "artifacts/generated/common/runtime/MathBindings.gen", 92, kLogFlagLog);
    }
    *out = q;
}

void Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = Slerp(a, b, Clamp01(t));
}

void Quaternion_CUSTOM_INTERNAL_CALL_SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t,
                                                    Quaternionf* out)
{
    *out = Slerp(a, b, t);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = Lerp(a, b, Clamp01(t));
}

void Quaternion_CUSTOM_INTERNAL_CALL_LerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t,
                                                   Quaternionf* out)
{
    *out = Lerp(a, b, t);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q, Quaternionf* out)
{
    *out = Inverse(q);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q, Vector3f* out)
{
    *out = QuaternionToEuler(NormalizeSafe(q), math::kRotationOrderZXY);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler, Quaternionf* out)
{
    *out = EulerToQuaternion(euler, math::kRotationOrderZXY);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f* axis, float* angle)
{
    QuaternionToAxisAngle(q, axis, angle);
}

// --- Matrix4x4 ---

void Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m, Matrix4x4f* out)
{
    const Matrix4x4f copy = m;
    InvertMatrix4x4_Full(copy.GetPtr(), out->GetPtr());
}

ScriptBool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& m, Matrix4x4f* out)
{
    const Matrix4x4f copy = m;
    return InvertMatrix4x4_Full(copy.GetPtr(), out->GetPtr()) ? 1 : 0;
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m, Matrix4x4f* out)
{
    Matrix4x4f copy = m;
    *out = copy.Transpose();
}

ScriptBool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f& m)
{
    return m.IsIdentity(Vector3f::epsilon) ? 1 : 0;
}

float Matrix4x4_CUSTOM_INTERNAL_CALL_Determinant(const Matrix4x4f& m)
{
    return m.GetDeterminant();
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                                        Matrix4x4f* out)
{
    out->SetTRS(position, rotation, scale);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar,
                                          Matrix4x4f* out)
{
    out->SetOrtho(left, right, bottom, top, zNear, zFar);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f* out)
{
    out->SetPerspective(fov, aspect, zNear, zFar);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_LookAt(const Vector3f& from, const Vector3f& to, const Vector3f& up,
                                           Matrix4x4f* out)
{
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(to - from, up, &rotation))
        rotation.SetIdentity();
    Matrix4x4f& m = *out;
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) = rotation.Get(row, column);
        m.Get(3, column) = 0.0f;
    }
    m.Get(0, 3) = from.x;
    m.Get(1, 3) = from.y;
    m.Get(2, 3) = from.z;
    m.Get(3, 3) = 1.0f;
}

// --- Bounds ---

ScriptBool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.IsInside(point) ? 1 : 0;
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return CalculateSqrDistance(point, bounds);
}

ScriptBool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float* distance)
{
    return IntersectRayAABB(ray, bounds, *distance) ? 1 : 0;
}

void Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point, Vector3f* out)
{
    float sqrDistance;
    CalculateClosestPoint(point, bounds, *out, sqrDistance);
}

// --- Mathf ---

uint32_t NextPowerOfTwoWord(uint32_t v)
{
    uint32_t w = v - 1;
    w |= w >> 16;
    w |= w >> 8;
    w |= w >> 4;
    w |= w >> 2;
    w |= w >> 1;
    return w + 1;
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t n = NextPowerOfTwoWord(v);
    return static_cast<int>((v - n / 2) < (n - v) ? n / 2 : n);
}

int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return static_cast<int>(NextPowerOfTwoWord(static_cast<uint32_t>(value)));
}

ScriptBool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return (v & (v - 1)) == 0 ? 1 : 0;
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

void Mathf_CUSTOM_INTERNAL_CALL_CorrelatedColorTemperatureToRGB(float kelvin, ColorRGBAf* out)
{
    *out = CorrelatedColorTemperatureToRGB(kelvin);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return (PerlinNoise::Noise(x, y) + 0.69f) / 1.483f;
}

uint16_t Mathf_CUSTOM_FloatToHalf(float value)
{
    return FloatToHalf(value);
}

float Mathf_CUSTOM_HalfToFloat(uint16_t value)
{
    return HalfToFloat(value);
}

// --- AnimationCurve ---

ScriptCurve*& CurveField(ScriptingObjectPtr self)
{
    return Bindings::PlainWrapperField<ScriptCurve>(self);
}

ScriptCurve& GetCurveOrRaise(ScriptingObjectPtr self)
{
    return Bindings::GetPlainWrapperOrRaise<ScriptCurve>(self);
}

// The index checks of the keyed calls: a negative index is refused before
// the curve is resolved, one past the keys after.
ScriptCurve& GetCurveAtIndexOrRaise(ScriptingObjectPtr self, int index, const char* member)
{
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", member);
    ScriptCurve& curve = GetCurveOrRaise(self);
    if (index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", member);
    return curve;
}

// Keys as given, sorted by time; neither duplicates nor non-finite values
// are refused.
void SetKeysOnAnimationCurve(ScriptCurve& curve, ScriptingArrayPtr keys)
{
    if (curve.GetKeyCount() > 0)
        curve.RemoveKeys(&curve.GetKey(0), &curve.GetKey(0) + curve.GetKeyCount());
    const int count = scripting_array_length_safe(keys);
    for (int i = 0; i < count; ++i)
        curve.AddKeyBackFast(
            *static_cast<const KeyframeTpl<float>*>(scripting_array_element_ptr(keys, i, sizeof(KeyframeTpl<float>))));
    curve.Sort();
    curve.InvalidateCache();
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    float value = 0.0f;
    GetCurveOrRaise(self).EvaluateWithoutCache(time, value);
    return value;
}

int AnimationCurve_CUSTOM_AddKey(ScriptingObjectPtr self, float time, float value)
{
    return AddKeySmoothTangents(GetCurveOrRaise(self), time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(ScriptingObjectPtr self, const KeyframeTpl<float>& key)
{
    return GetCurveOrRaise(self).AddKey(key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(ScriptingObjectPtr self, int index, const KeyframeTpl<float>& key)
{
    ScriptCurve& curve = GetCurveAtIndexOrRaise(self, index, "MoveKey");
    return MoveCurveKey(curve, index, key);
}

void AnimationCurve_CUSTOM_RemoveKey(ScriptingObjectPtr self, int index)
{
    ScriptCurve& curve = GetCurveAtIndexOrRaise(self, index, "RemoveKey");
    curve.RemoveKeys(&curve.GetKey(index), &curve.GetKey(index) + 1);
}

int AnimationCurve_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return GetCurveOrRaise(self).GetKeyCount();
}

void AnimationCurve_CUSTOM_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    SetKeysOnAnimationCurve(GetCurveOrRaise(self), keys);
}

void AnimationCurve_CUSTOM_INTERNAL_CALL_GetKey_Internal(ScriptingObjectPtr self, int index, KeyframeTpl<float>* out)
{
    *out = GetCurveAtIndexOrRaise(self, index, "GetKey").GetKey(index);
}

ScriptingArrayPtr AnimationCurve_CUSTOM_GetKeys(ScriptingObjectPtr self)
{
    ScriptCurve& curve = GetCurveOrRaise(self);
    ScriptingClassPtr keyframeClass =
        scripting_class_from_name(mono_class_get_image(scripting_object_get_class(self)), "KavexEngine", "Keyframe");
    const int count = curve.GetKeyCount();
    ScriptingArrayPtr keys = scripting_array_new(keyframeClass, sizeof(KeyframeTpl<float>), count);
    for (int i = 0; i < count; ++i)
        *static_cast<KeyframeTpl<float>*>(scripting_array_element_ptr(keys, i, sizeof(KeyframeTpl<float>))) =
            curve.GetKey(i);
    return keys;
}

void AnimationCurve_CUSTOM_SmoothTangents(ScriptingObjectPtr self, int index, float weight)
{
    RecalculateSplineSlope(GetCurveAtIndexOrRaise(self, index, "SmoothTangents"), index, weight);
}

int AnimationCurve_Get_Custom_PropPreWrapMode(ScriptingObjectPtr self)
{
    return GetCurveOrRaise(self).GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptingObjectPtr self, int mode)
{
    GetCurveOrRaise(self).SetPreInfinity(static_cast<WrapMode>(mode));
}

int AnimationCurve_Get_Custom_PropPostWrapMode(ScriptingObjectPtr self)
{
    return GetCurveOrRaise(self).GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptingObjectPtr self, int mode)
{
    GetCurveOrRaise(self).SetPostInfinity(static_cast<WrapMode>(mode));
}
} // namespace

void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    ScriptCurve* curve = KAVEX_NEW(ScriptCurve, kMemScriptManager)();
    CurveField(self) = curve;
    SetKeysOnAnimationCurve(*curve, keys);
}

void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Swapped out first: a second release (the finalizer after an explicit
    // one, or two threads) finds null and frees nothing.
    ScriptCurve* curve = Kavex::atomic_exchange_explicit(&CurveField(self), static_cast<ScriptCurve*>(nullptr),
                                                         Kavex::memory_order_acq_rel);
    if (curve != nullptr)
        KAVEX_DELETE(curve, kMemScriptManager);
}

void ExportMathBindings()
{
    // Table order: the 5 Vector3 calls, 12 Quaternion, 9 Matrix4x4, 4 Bounds,
    // 9 Mathf, then the 16 AnimationCurve calls.
#define REGISTER(name, function) RegisterScriptingInternalCall("KavexEngine." name, &function)
    REGISTER("Vector3::INTERNAL_CALL_Slerp", Vector3_CUSTOM_INTERNAL_CALL_Slerp);
    REGISTER("Vector3::INTERNAL_CALL_SlerpUnclamped", Vector3_CUSTOM_INTERNAL_CALL_SlerpUnclamped);
    REGISTER("Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2);
    REGISTER("Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3);
    REGISTER("Vector3::INTERNAL_CALL_RotateTowards", Vector3_CUSTOM_INTERNAL_CALL_RotateTowards);
    REGISTER("Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis);
    REGISTER("Quaternion::INTERNAL_CALL_AxisAngle", Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle);
    REGISTER("Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation);
    REGISTER("Quaternion::INTERNAL_CALL_LookRotation", Quaternion_CUSTOM_INTERNAL_CALL_LookRotation);
    REGISTER("Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp);
    REGISTER("Quaternion::INTERNAL_CALL_SlerpUnclamped", Quaternion_CUSTOM_INTERNAL_CALL_SlerpUnclamped);
    REGISTER("Quaternion::INTERNAL_CALL_Lerp", Quaternion_CUSTOM_INTERNAL_CALL_Lerp);
    REGISTER("Quaternion::INTERNAL_CALL_LerpUnclamped", Quaternion_CUSTOM_INTERNAL_CALL_LerpUnclamped);
    REGISTER("Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse);
    REGISTER("Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad);
    REGISTER("Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad);
    REGISTER("Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
             Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad);
    REGISTER("Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse);
    REGISTER("Matrix4x4::INTERNAL_CALL_Invert", Matrix4x4_CUSTOM_INTERNAL_CALL_Invert);
    REGISTER("Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose);
    REGISTER("Matrix4x4::get_isIdentity", Matrix4x4_Get_Custom_PropIsIdentity);
    REGISTER("Matrix4x4::INTERNAL_CALL_Determinant", Matrix4x4_CUSTOM_INTERNAL_CALL_Determinant);
    REGISTER("Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS);
    REGISTER("Matrix4x4::INTERNAL_CALL_Ortho", Matrix4x4_CUSTOM_INTERNAL_CALL_Ortho);
    REGISTER("Matrix4x4::INTERNAL_CALL_Perspective", Matrix4x4_CUSTOM_INTERNAL_CALL_Perspective);
    REGISTER("Matrix4x4::INTERNAL_CALL_LookAt", Matrix4x4_CUSTOM_INTERNAL_CALL_LookAt);
    REGISTER("Bounds::INTERNAL_CALL_Internal_Contains", Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains);
    REGISTER("Bounds::INTERNAL_CALL_Internal_SqrDistance", Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance);
    REGISTER("Bounds::INTERNAL_CALL_Internal_IntersectRay", Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay);
    REGISTER("Bounds::INTERNAL_CALL_Internal_GetClosestPoint", Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint);
    REGISTER("Mathf::ClosestPowerOfTwo", Mathf_CUSTOM_ClosestPowerOfTwo);
    REGISTER("Mathf::NextPowerOfTwo", Mathf_CUSTOM_NextPowerOfTwo);
    REGISTER("Mathf::IsPowerOfTwo", Mathf_CUSTOM_IsPowerOfTwo);
    REGISTER("Mathf::GammaToLinearSpace", Mathf_CUSTOM_GammaToLinearSpace);
    REGISTER("Mathf::LinearToGammaSpace", Mathf_CUSTOM_LinearToGammaSpace);
    REGISTER("Mathf::INTERNAL_CALL_CorrelatedColorTemperatureToRGB",
             Mathf_CUSTOM_INTERNAL_CALL_CorrelatedColorTemperatureToRGB);
    REGISTER("Mathf::PerlinNoise", Mathf_CUSTOM_PerlinNoise);
    REGISTER("Mathf::FloatToHalf", Mathf_CUSTOM_FloatToHalf);
    REGISTER("Mathf::HalfToFloat", Mathf_CUSTOM_HalfToFloat);
    REGISTER("AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup);
    REGISTER("AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate);
    REGISTER("AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey);
    REGISTER("AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal);
    REGISTER("AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey);
    REGISTER("AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey);
    REGISTER("AnimationCurve::get_length", AnimationCurve_Get_Custom_PropLength);
    REGISTER("AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys);
    REGISTER("AnimationCurve::INTERNAL_CALL_GetKey_Internal", AnimationCurve_CUSTOM_INTERNAL_CALL_GetKey_Internal);
    REGISTER("AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys);
    REGISTER("AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents);
    REGISTER("AnimationCurve::get_preWrapMode", AnimationCurve_Get_Custom_PropPreWrapMode);
    REGISTER("AnimationCurve::set_preWrapMode", AnimationCurve_Set_Custom_PropPreWrapMode);
    REGISTER("AnimationCurve::get_postWrapMode", AnimationCurve_Get_Custom_PropPostWrapMode);
    REGISTER("AnimationCurve::set_postWrapMode", AnimationCurve_Set_Custom_PropPostWrapMode);
    REGISTER("AnimationCurve::Init", AnimationCurve_CUSTOM_Init);
#undef REGISTER
}
