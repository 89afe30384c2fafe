#include <cmath>
#include <cstdint>

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// The script class Random: one generator shared by every script (the one
// GetScriptingRand returns). Seeded sequences are part of what scripts rely
// on, so every distribution below draws in a fixed order and evaluates its
// formula exactly as written, in single precision. Main thread only: the
// generator is not locked.

namespace
{
const float kRandomTwoPi = 6.2831855f;
// The cube root's exponent, the float nearest 1/3.
const float kRandomOneThird = 0.33333334f;

// f(r) in [0, 1]; 1 exactly when the low 23 bits of r are all set.
float UnitFloat(Rand& rand)
{
    return Rand::GetFloatFromInt(rand.Get());
}

// f · min + (1 − f) · max: f = 0 gives max, f = 1 gives min.
float RangedFloat(Rand& rand, float min, float max)
{
    const float f = UnitFloat(rand);
    return f * min + (1.0f - f) * max;
}

// Four draws; not uniform over rotations. Never a negative w.
Quaternionf RandomQuaternion(Rand& rand)
{
    Quaternionf q;
    q.x = 1.0f - 2.0f * UnitFloat(rand);
    q.y = 1.0f - 2.0f * UnitFloat(rand);
    q.z = 1.0f - 2.0f * UnitFloat(rand);
    q.w = 1.0f - 2.0f * UnitFloat(rand);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < Vector3f::epsilon)
        q = Quaternionf::identity();
    else
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}

// Three draws; uniform over unit quaternions. Never a negative w.
Quaternionf RandomQuaternionUniformDistribution(Rand& rand)
{
    const float u = RangedFloat(rand, 0.0f, 1.0f);
    const float theta1 = RangedFloat(rand, 0.0f, kRandomTwoPi);
    const float theta2 = RangedFloat(rand, 0.0f, kRandomTwoPi);
    const float a = std::sqrt(1.0f - u);
    const float b = std::sqrt(u);
    Quaternionf q(std::sin(theta1) * a, std::cos(theta1) * a, std::sin(theta2) * b, std::cos(theta2) * b);
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}

int Random_Get_Custom_PropSeed()
{
    ThreadAndSerializationSafeCheck("get_seed");
    return static_cast<int>(GetScriptingRand().GetSeed());
}

void Random_Set_Custom_PropSeed(int seed)
{
    ThreadAndSerializationSafeCheck("set_seed");
    GetScriptingRand().SetSeed(static_cast<uint32_t>(seed));
}

void Random_CUSTOM_InitState(int seed)
{
    ThreadAndSerializationSafeCheck("InitState");
    GetScriptingRand().SetSeed(static_cast<uint32_t>(seed));
}

void Random_CUSTOM_INTERNAL_get_state(RandState* out)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_state");
    *out = GetScriptingRand().GetState();
}

// Any 16 bytes are a state; the all-zero one only ever draws zeros.
void Random_CUSTOM_INTERNAL_set_state(const RandState& state)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_state");
    GetScriptingRand().SetState(state);
}

float Random_CUSTOM_Range(float min, float max)
{
    ThreadAndSerializationSafeCheck("Range");
    return RangedFloat(GetScriptingRand(), min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    ThreadAndSerializationSafeCheck("RandomRangeInt");
    return RangedRandom(GetScriptingRand(), min, max);
}

float Random_Get_Custom_PropValue()
{
    ThreadAndSerializationSafeCheck("get_value");
    return UnitFloat(GetScriptingRand());
}

void Random_CUSTOM_INTERNAL_get_insideUnitSphere(Vector3f* out)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_insideUnitSphere");
    Rand& rand = GetScriptingRand();
    const float z = 1.0f - 2.0f * UnitFloat(rand);
    const float theta = RangedFloat(rand, 0.0f, kRandomTwoPi);
    const float rho = std::sqrt(1.0f - z * z);
    const float s = std::pow(UnitFloat(rand), kRandomOneThird);
    *out = Vector3f(rho * std::cos(theta) * s, rho * std::sin(theta) * s, z * s);
}

void Random_CUSTOM_GetRandomUnitCircle(Vector2f* out)
{
    ThreadAndSerializationSafeCheck("GetRandomUnitCircle");
    Rand& rand = GetScriptingRand();
    const float theta = RangedFloat(rand, 0.0f, kRandomTwoPi);
    const float s = std::sqrt(RangedFloat(rand, 0.0f, 1.0f));
    *out = Vector2f(std::cos(theta) * s, std::sin(theta) * s);
}

void Random_CUSTOM_INTERNAL_get_onUnitSphere(Vector3f* out)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_onUnitSphere");
    Rand& rand = GetScriptingRand();
    const float z = 1.0f - 2.0f * UnitFloat(rand);
    const float theta = RangedFloat(rand, 0.0f, kRandomTwoPi);
    const float rho = std::sqrt(1.0f - z * z);
    *out = Vector3f(rho * std::cos(theta), rho * std::sin(theta), z);
}

void Random_CUSTOM_INTERNAL_get_rotation(Quaternionf* out)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_rotation");
    *out = RandomQuaternion(GetScriptingRand());
}

void Random_CUSTOM_INTERNAL_get_rotationUniform(Quaternionf* out)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_rotationUniform");
    *out = RandomQuaternionUniformDistribution(GetScriptingRand());
}
} // namespace

void ExportRandomBindings()
{
#define REGISTER(name, function) RegisterScriptingInternalCall("KavexEngine.Random::" name, &function)
    REGISTER("get_seed", Random_Get_Custom_PropSeed);
    REGISTER("set_seed", Random_Set_Custom_PropSeed);
    REGISTER("InitState", Random_CUSTOM_InitState);
    REGISTER("INTERNAL_get_state", Random_CUSTOM_INTERNAL_get_state);
    REGISTER("INTERNAL_set_state", Random_CUSTOM_INTERNAL_set_state);
    REGISTER("Range", Random_CUSTOM_Range);
    REGISTER("RandomRangeInt", Random_CUSTOM_RandomRangeInt);
    REGISTER("get_value", Random_Get_Custom_PropValue);
    REGISTER("INTERNAL_get_insideUnitSphere", Random_CUSTOM_INTERNAL_get_insideUnitSphere);
    REGISTER("GetRandomUnitCircle", Random_CUSTOM_GetRandomUnitCircle);
    REGISTER("INTERNAL_get_onUnitSphere", Random_CUSTOM_INTERNAL_get_onUnitSphere);
    REGISTER("INTERNAL_get_rotation", Random_CUSTOM_INTERNAL_get_rotation);
    REGISTER("INTERNAL_get_rotationUniform", Random_CUSTOM_INTERNAL_get_rotationUniform);
#undef REGISTER
}
