#include "Runtime/Export/NativeValueBindings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// The wrapper's m_Ptr, right after the object header.
template<class T>
T*& WrappedNative(ScriptingObjectPtr self)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// The managed Keyframe: time, value, inTangent, outTangent.
struct ManagedKeyframe
{
    float time;
    float value;
    float inTangent;
    float outTangent;
};
} // namespace

void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurveTpl<float>* curve = KAVEX_NEW(AnimationCurveTpl<float>, kMemScriptManager)();
    const int count = scripting_array_length_safe(keys);
    for (int i = 0; i < count; ++i)
    {
        const ManagedKeyframe& managed =
            *static_cast<const ManagedKeyframe*>(scripting_array_element_ptr(keys, i, sizeof(ManagedKeyframe)));
        KeyframeTpl<float> key(managed.time, managed.value);
        key.inSlope = managed.inTangent;
        key.outSlope = managed.outTangent;
        curve->AddKey(key);
    }
    WrappedNative<AnimationCurveTpl<float>>(self) = curve;
}

void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    AnimationCurveTpl<float>*& curve = WrappedNative<AnimationCurveTpl<float>>(self);
    KAVEX_DELETE(curve, kMemScriptManager);
    curve = nullptr;
}

void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    WrappedNative<Gradient>(self) = KAVEX_NEW(Gradient, kMemScriptManager)();
}

void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    Gradient*& gradient = WrappedNative<Gradient>(self);
    KAVEX_DELETE(gradient, kMemScriptManager);
    gradient = nullptr;
}

void ExportNativeValueBindings()
{
    RegisterScriptingInternalCall("KavexEngine.AnimationCurve::Init", &AnimationCurve_CUSTOM_Init);
    RegisterScriptingInternalCall("KavexEngine.AnimationCurve::Cleanup", &AnimationCurve_CUSTOM_Cleanup);
    RegisterScriptingInternalCall("KavexEngine.Gradient::Init", &Gradient_CUSTOM_Init);
    RegisterScriptingInternalCall("KavexEngine.Gradient::Cleanup", &Gradient_CUSTOM_Cleanup);
}

