#include <cstdint>
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// The script class Gradient owns a native Gradient: Init (from the script
// constructor) stores it in the wrapper's m_Ptr, Cleanup (from the
// finalizer) frees it. None of these calls runs the main-thread check: a
// gradient is a plain value that scripts may use on any thread, though not
// from two threads at once.

namespace
{
const char kGradientBindingsFile[] = "artifacts/generated/common/runtime/GradientBindings.gen";

static_assert(sizeof(Gradient::ColorKey) == 20, "GradientColorKey crosses as four colour floats and a time");
static_assert(sizeof(Gradient::AlphaKey) == 8, "GradientAlphaKey crosses as an alpha and a time");

Gradient*& GradientField(ScriptingObjectPtr self)
{
    return Bindings::PlainWrapperField<Gradient>(self);
}

Gradient& GetGradientOrRaise(ScriptingObjectPtr self)
{
    return Bindings::GetPlainWrapperOrRaise<Gradient>(self);
}

// A script key array copied into a buffer of kMaxKeys; a null or too long
// array is refused with an error and leaves the gradient as it was.
template<class Key>
bool ConvertGradientKeyArray(ScriptingArrayPtr keys, Key (&out)[Gradient::kMaxKeys], int& count, const char* nullError,
                             int nullLine, const char* tooManyError, int tooManyLine)
{
    if (keys == nullptr)
    {
        DebugStringToFile(nullError, 0, kGradientBindingsFile, nullLine, kLogFlagError);
        return false;
    }
    const int length = scripting_array_length_safe(keys);
    if (length > Gradient::kMaxKeys)
    {
        char message[128];
        snprintf(message, sizeof(message), tooManyError, int(Gradient::kMaxKeys), length);
        DebugStringToFile(message, 0, kGradientBindingsFile, tooManyLine, kLogFlagError);
        return false;
    }
    for (int i = 0; i < length; ++i)
        out[i] = *static_cast<const Key*>(scripting_array_element_ptr(keys, i, sizeof(Key)));
    count = length;
    return true;
}

bool ConvertColorKeyArray(ScriptingArrayPtr keys, Gradient::ColorKey (&out)[Gradient::kMaxKeys], int& count)
{
    return ConvertGradientKeyArray(keys, out, count, "SetKeys: Invalid input ColorKey array", 68,
                                   "Max number of color keys is %d (given %d)", 75);
}

bool ConvertAlphaKeyArray(ScriptingArrayPtr keys, Gradient::AlphaKey (&out)[Gradient::kMaxKeys], int& count)
{
    return ConvertGradientKeyArray(keys, out, count, "SetKeys: Invalid input AlphaKey array", 93,
                                   "Max number of alpha keys is %d (given %d)", 100);
}

ScriptingClassPtr GradientKeyClass(ScriptingObjectPtr self, const char* name)
{
    return scripting_class_from_name(mono_class_get_image(scripting_object_get_class(self)), "KavexEngine", name);
}

void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    GradientField(self) = KAVEX_NEW(Gradient, kMemScriptManager)();
}

void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Swapped out first: a second release (the finalizer after an explicit
    // one, or two threads) finds null and frees nothing.
    Gradient* gradient = Kavex::atomic_exchange_explicit(&GradientField(self), static_cast<Gradient*>(nullptr),
                                                         Kavex::memory_order_acq_rel);
    if (gradient != nullptr)
        KAVEX_DELETE(gradient, kMemScriptManager);
}

void Gradient_CUSTOM_INTERNAL_CALL_Evaluate(ScriptingObjectPtr self, float time, ColorRGBAf* out)
{
    const Gradient& gradient = GetGradientOrRaise(self);
    const float clamped = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    const math::float4 times(clamped);
    const math::floatNx4 c = gradient.GetMode() == kGradientModeBlend ? gradient.EvaluateHDR<kGradientModeBlend>(times)
                                                                      : gradient.EvaluateHDR<kGradientModeFixed>(times);
    *out = ColorRGBAf(_mm_cvtss_f32(c.x.p), _mm_cvtss_f32(c.y.p), _mm_cvtss_f32(c.z.p), _mm_cvtss_f32(c.w.p));
}

ScriptingArrayPtr Gradient_Get_Custom_PropColorKeys(ScriptingObjectPtr self)
{
    const Gradient& gradient = GetGradientOrRaise(self);
    const int count = gradient.GetNumColorKeys() < Gradient::kMaxKeys ? gradient.GetNumColorKeys() : Gradient::kMaxKeys;
    ScriptingArrayPtr keys =
        scripting_array_new(GradientKeyClass(self, "GradientColorKey"), sizeof(Gradient::ColorKey), count);
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBAf& c = gradient.GetKey(i);
        *static_cast<Gradient::ColorKey*>(scripting_array_element_ptr(keys, i, sizeof(Gradient::ColorKey))) =
            Gradient::ColorKey(ColorRGBAf(c.r, c.g, c.b, 1.0f), float(gradient.GetColorTime(i)) / 65535.0f);
    }
    return keys;
}

void Gradient_Set_Custom_PropColorKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    Gradient::ColorKey converted[Gradient::kMaxKeys];
    int count = 0;
    if (!ConvertColorKeyArray(keys, converted, count))
        return;
    GetGradientOrRaise(self).SetColorKeys(converted, unsigned(count));
}

ScriptingArrayPtr Gradient_Get_Custom_PropAlphaKeys(ScriptingObjectPtr self)
{
    const Gradient& gradient = GetGradientOrRaise(self);
    const int count = gradient.GetNumAlphaKeys() < Gradient::kMaxKeys ? gradient.GetNumAlphaKeys() : Gradient::kMaxKeys;
    ScriptingArrayPtr keys =
        scripting_array_new(GradientKeyClass(self, "GradientAlphaKey"), sizeof(Gradient::AlphaKey), count);
    for (int i = 0; i < count; ++i)
        *static_cast<Gradient::AlphaKey*>(scripting_array_element_ptr(keys, i, sizeof(Gradient::AlphaKey))) =
            Gradient::AlphaKey(gradient.GetKey(i).a, float(gradient.GetAlphaTime(i)) / 65535.0f);
    return keys;
}

void Gradient_Set_Custom_PropAlphaKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    Gradient::AlphaKey converted[Gradient::kMaxKeys];
    int count = 0;
    if (!ConvertAlphaKeyArray(keys, converted, count))
        return;
    GetGradientOrRaise(self).SetAlphaKeys(converted, unsigned(count));
}

int Gradient_Get_Custom_PropMode(ScriptingObjectPtr self)
{
    return GetGradientOrRaise(self).GetMode();
}

// Any value is kept; only 0 evaluates as blend.
void Gradient_Set_Custom_PropMode(ScriptingObjectPtr self, int mode)
{
    GetGradientOrRaise(self).SetMode(static_cast<GradientMode>(mode));
}

void Gradient_CUSTOM_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    Gradient::ColorKey colors[Gradient::kMaxKeys];
    Gradient::AlphaKey alphas[Gradient::kMaxKeys];
    int colorCount = 0, alphaCount = 0;
    if (!ConvertColorKeyArray(colorKeys, colors, colorCount))
        return;
    if (!ConvertAlphaKeyArray(alphaKeys, alphas, alphaCount))
        return;
    GetGradientOrRaise(self).SetKeys(colors, unsigned(colorCount), alphas, unsigned(alphaCount));
}
} // namespace

void ExportGradientBindings()
{
#define REGISTER(name, function) RegisterScriptingInternalCall("KavexEngine.Gradient::" name, &function)
    REGISTER("Init", Gradient_CUSTOM_Init);
    REGISTER("Cleanup", Gradient_CUSTOM_Cleanup);
    REGISTER("INTERNAL_CALL_Evaluate", Gradient_CUSTOM_INTERNAL_CALL_Evaluate);
    REGISTER("get_colorKeys", Gradient_Get_Custom_PropColorKeys);
    REGISTER("set_colorKeys", Gradient_Set_Custom_PropColorKeys);
    REGISTER("get_alphaKeys", Gradient_Get_Custom_PropAlphaKeys);
    REGISTER("set_alphaKeys", Gradient_Set_Custom_PropAlphaKeys);
    REGISTER("get_mode", Gradient_Get_Custom_PropMode);
    REGISTER("set_mode", Gradient_Set_Custom_PropMode);
    REGISTER("SetKeys", Gradient_CUSTOM_SetKeys);
#undef REGISTER
}
