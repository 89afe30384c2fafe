#include "Runtime/Export/BaseClassBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/MobileDeviceServices.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Misc/SystemInfoFolders.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Scripts see every desktop machine as this DeviceType.
const int kDeviceTypeDesktop = 3;

bool ShadowsAreBuiltAndSupported()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->hasShadows && CheckPlatformSupportsShadows();
}

bool HasShaderCap(uint32_t bit)
{
    return (GetGraphicsCaps().shaderCaps & bit) != 0;
}

ScriptingStringPtr NewString(const core::string& text)
{
    return scripting_string_new(text.c_str());
}
} // namespace

// The SystemInfo getters, in the table's order. A macro keeps each one the
// check and the one fact it reads.
#define KAVEX_SYSTEMINFO_GETTER(Type, Name, member, expression) \
    Type SystemInfo_Get_Custom_Prop##Name()                     \
    {                                                           \
        ThreadAndSerializationSafeCheck(member);                \
        return expression;                                      \
    }

KAVEX_SYSTEMINFO_GETTER(float, BatteryLevel, "get_batteryLevel", systeminfo::GetBatteryLevel())
KAVEX_SYSTEMINFO_GETTER(int, BatteryStatus, "get_batteryStatus", systeminfo::GetBatteryStatus())
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, OperatingSystem, "get_operatingSystem",
                        NewString(systeminfo::GetOperatingSystem()))
KAVEX_SYSTEMINFO_GETTER(int, OperatingSystemFamily, "get_operatingSystemFamily", systeminfo::GetOperatingSystemFamily())
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, ProcessorType, "get_processorType",
                        NewString(systeminfo::GetProcessorType()))
KAVEX_SYSTEMINFO_GETTER(int, ProcessorFrequency, "get_processorFrequency", systeminfo::GetProcessorFrequencyMHz())
KAVEX_SYSTEMINFO_GETTER(int, ProcessorCount, "get_processorCount", systeminfo::GetProcessorCount())
KAVEX_SYSTEMINFO_GETTER(int, SystemMemorySize, "get_systemMemorySize", systeminfo::GetPhysicalMemoryMB())
KAVEX_SYSTEMINFO_GETTER(int, GraphicsMemorySize, "get_graphicsMemorySize",
                        static_cast<int>(GetGraphicsCaps().videoMemoryMB))
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, GraphicsDeviceName, "get_graphicsDeviceName",
                        NewString(GetGraphicsCaps().rendererString))
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, GraphicsDeviceVendor, "get_graphicsDeviceVendor",
                        NewString(GetGraphicsCaps().vendorString))
KAVEX_SYSTEMINFO_GETTER(int, GraphicsDeviceID, "get_graphicsDeviceID", GetGraphicsCaps().rendererID)
KAVEX_SYSTEMINFO_GETTER(int, GraphicsDeviceVendorID, "get_graphicsDeviceVendorID", GetGraphicsCaps().vendorID)
// Before a device starts there is none to ask: the renderer it will be.
KAVEX_SYSTEMINFO_GETTER(int, GraphicsDeviceType, "get_graphicsDeviceType",
                        GetUncheckedGfxDevice() != nullptr ? GetUncheckedGfxDevice()->GetRenderer()
                                                           : g_ForcedGfxRenderer)
KAVEX_SYSTEMINFO_GETTER(bool, GraphicsUVStartsAtTop, "get_graphicsUVStartsAtTop",
                        !GetGraphicsCaps().usesOpenGLTextureCoords)
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, GraphicsDeviceVersion, "get_graphicsDeviceVersion",
                        NewString(GetGraphicsCaps().fixedVersionString))
KAVEX_SYSTEMINFO_GETTER(int, GraphicsShaderLevel, "get_graphicsShaderLevel",
                        GetShaderModelNumericValueFromRequirementsMask(GetGraphicsCaps().shaderCaps))
KAVEX_SYSTEMINFO_GETTER(bool, GraphicsMultiThreaded, "get_graphicsMultiThreaded",
                        GetGfxThreadingMode() == kGfxThreadingModeThreaded)
KAVEX_SYSTEMINFO_GETTER(bool, SupportsShadows, "get_supportsShadows", ShadowsAreBuiltAndSupported())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsRawShadowDepthSampling, "get_supportsRawShadowDepthSampling",
                        GetGraphicsCaps().hasRawShadowDepthSampling&& ShadowsAreBuiltAndSupported())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsRenderTextures, "get_supportsRenderTextures", true)
KAVEX_SYSTEMINFO_GETTER(bool, SupportsMotionVectors, "get_supportsMotionVectors", SupportsMotionVectors())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsRenderToCubemap, "get_supportsRenderToCubemap",
                        GetGraphicsCaps().hasRenderToCubemap)
KAVEX_SYSTEMINFO_GETTER(bool, SupportsImageEffects, "get_supportsImageEffects",
                        GetGraphicsCaps().npotRenderTextureSupport > 0)
KAVEX_SYSTEMINFO_GETTER(bool, Supports3DTextures, "get_supports3DTextures", GetGraphicsCaps().has3DTextures)
KAVEX_SYSTEMINFO_GETTER(bool, Supports2DArrayTextures, "get_supports2DArrayTextures",
                        HasShaderCap(kShaderRequire2DArray))
KAVEX_SYSTEMINFO_GETTER(bool, Supports3DRenderTextures, "get_supports3DRenderTextures",
                        GetGraphicsCaps().has3DRenderTextures)
KAVEX_SYSTEMINFO_GETTER(bool, SupportsCubemapArrayTextures, "get_supportsCubemapArrayTextures",
                        HasShaderCap(kShaderRequireCubeArray))
KAVEX_SYSTEMINFO_GETTER(int, CopyTextureSupport, "get_copyTextureSupport", GetGraphicsCaps().copyTextureSupport)
KAVEX_SYSTEMINFO_GETTER(bool, SupportsComputeShaders, "get_supportsComputeShaders", HasShaderCap(kShaderRequireCompute))
KAVEX_SYSTEMINFO_GETTER(bool, SupportsInstancing, "get_supportsInstancing", HasShaderCap(kShaderRequireInstancing))
KAVEX_SYSTEMINFO_GETTER(bool, SupportsSparseTextures, "get_supportsSparseTextures",
                        GetGraphicsCaps().hasSparseTextures != 0)
KAVEX_SYSTEMINFO_GETTER(int, SupportedRenderTargetCount, "get_supportedRenderTargetCount", GetGraphicsCaps().maxMRTs)
KAVEX_SYSTEMINFO_GETTER(bool, UsesReversedZBuffer, "get_usesReversedZBuffer", GetGraphicsCaps().usesReverseZ)
KAVEX_SYSTEMINFO_GETTER(int, SupportsStencil, "get_supportsStencil", 1)

bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    ThreadAndSerializationSafeCheck("SupportsRenderTextureFormat");
    if (format < 0 || format >= kRenderTextureFormatCount)
        Scripting::RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return GetGraphicsCaps().supportsRenderTextureFormat[format];
}

bool SystemInfo_CUSTOM_SupportsTextureFormat(int format)
{
    ThreadAndSerializationSafeCheck("SupportsTextureFormat");
    if (format < 1 || format >= kTextureFormatCount)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return GetGraphicsCaps().supportsTextureFormat[format];
}

KAVEX_SYSTEMINFO_GETTER(int, NpotSupport, "get_npotSupport", GetGraphicsCaps().npotSupport)
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, DeviceUniqueIdentifier, "get_deviceUniqueIdentifier",
                        NewString(systeminfo::GetDeviceUniqueIdentifier()))
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, DeviceName, "get_deviceName", NewString(systeminfo::GetDeviceName()))
KAVEX_SYSTEMINFO_GETTER(ScriptingStringPtr, DeviceModel, "get_deviceModel", NewString(systeminfo::GetDeviceModel()))
KAVEX_SYSTEMINFO_GETTER(bool, SupportsAccelerometer, "get_supportsAccelerometer", systeminfo::SupportsAccelerometer())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsGyroscope, "get_supportsGyroscope", IsGyroAvailable())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsLocationService, "get_supportsLocationService",
                        systeminfo::SupportsLocationService())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsVibration, "get_supportsVibration", systeminfo::SupportsVibration())
KAVEX_SYSTEMINFO_GETTER(bool, SupportsAudio, "get_supportsAudio", systeminfo::SupportsAudio())
KAVEX_SYSTEMINFO_GETTER(int, DeviceType, "get_deviceType", kDeviceTypeDesktop)
KAVEX_SYSTEMINFO_GETTER(int, MaxTextureSize, "get_maxTextureSize", GetGraphicsCaps().maxTextureSize)
KAVEX_SYSTEMINFO_GETTER(int, MaxCubemapSize, "get_maxCubemapSize", GetGraphicsCaps().maxCubeMapSize)
KAVEX_SYSTEMINFO_GETTER(int, MaxRenderTextureSize, "get_maxRenderTextureSize", GetGraphicsCaps().maxRenderTextureSize)

#undef KAVEX_SYSTEMINFO_GETTER

void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine* coroutine = Coroutine::FromManaged(self);
    if (coroutine == nullptr)
        return;
    Coroutine::ClearManaged(self);
    Coroutine::ReleaseCoroutineFromScript(coroutine);
}

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateEngineScriptableObject(self);
}

// Marking an object dirty is for the editor; the player only checks.
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_SetDirty");
    Bindings::GetSelfOrRaise<Object>(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    ThreadAndSerializationSafeCheck("CreateInstance");
    return Scripting::CreateScriptableObject(scripting_cpp_string_for(className));
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("CreateInstanceFromType");
    return Scripting::CreateScriptableObjectWithType(type, true);
}

namespace
{
// A binding in the table: the function, type-erased, and the native
// parameter count the registry checks declarations against.
struct BaseClassBinding
{
    template<typename Result, typename... Parameters>
    BaseClassBinding(Result (*f)(Parameters...))
        : function(reinterpret_cast<ScriptingInternalCallFunction>(f)), parameterCount(sizeof...(Parameters))
    {
    }
    ScriptingInternalCallFunction function;
    int parameterCount;
};

const int kBaseClassCallCount = 55;

const char* const s_BaseClass_IcallNames[kBaseClassCallCount + 1] = {
    "KavexEngine.SystemInfo::get_batteryLevel",
    "KavexEngine.SystemInfo::get_batteryStatus",
    "KavexEngine.SystemInfo::get_operatingSystem",
    "KavexEngine.SystemInfo::get_operatingSystemFamily",
    "KavexEngine.SystemInfo::get_processorType",
    "KavexEngine.SystemInfo::get_processorFrequency",
    "KavexEngine.SystemInfo::get_processorCount",
    "KavexEngine.SystemInfo::get_systemMemorySize",
    "KavexEngine.SystemInfo::get_graphicsMemorySize",
    "KavexEngine.SystemInfo::get_graphicsDeviceName",
    "KavexEngine.SystemInfo::get_graphicsDeviceVendor",
    "KavexEngine.SystemInfo::get_graphicsDeviceID",
    "KavexEngine.SystemInfo::get_graphicsDeviceVendorID",
    "KavexEngine.SystemInfo::get_graphicsDeviceType",
    "KavexEngine.SystemInfo::get_graphicsUVStartsAtTop",
    "KavexEngine.SystemInfo::get_graphicsDeviceVersion",
    "KavexEngine.SystemInfo::get_graphicsShaderLevel",
    "KavexEngine.SystemInfo::get_graphicsMultiThreaded",
    "KavexEngine.SystemInfo::get_supportsShadows",
    "KavexEngine.SystemInfo::get_supportsRawShadowDepthSampling",
    "KavexEngine.SystemInfo::get_supportsRenderTextures",
    "KavexEngine.SystemInfo::get_supportsMotionVectors",
    "KavexEngine.SystemInfo::get_supportsRenderToCubemap",
    "KavexEngine.SystemInfo::get_supportsImageEffects",
    "KavexEngine.SystemInfo::get_supports3DTextures",
    "KavexEngine.SystemInfo::get_supports2DArrayTextures",
    "KavexEngine.SystemInfo::get_supports3DRenderTextures",
    "KavexEngine.SystemInfo::get_supportsCubemapArrayTextures",
    "KavexEngine.SystemInfo::get_copyTextureSupport",
    "KavexEngine.SystemInfo::get_supportsComputeShaders",
    "KavexEngine.SystemInfo::get_supportsInstancing",
    "KavexEngine.SystemInfo::get_supportsSparseTextures",
    "KavexEngine.SystemInfo::get_supportedRenderTargetCount",
    "KavexEngine.SystemInfo::get_usesReversedZBuffer",
    "KavexEngine.SystemInfo::get_supportsStencil",
    "KavexEngine.SystemInfo::SupportsRenderTextureFormat",
    "KavexEngine.SystemInfo::SupportsTextureFormat",
    "KavexEngine.SystemInfo::get_npotSupport",
    "KavexEngine.SystemInfo::get_deviceUniqueIdentifier",
    "KavexEngine.SystemInfo::get_deviceName",
    "KavexEngine.SystemInfo::get_deviceModel",
    "KavexEngine.SystemInfo::get_supportsAccelerometer",
    "KavexEngine.SystemInfo::get_supportsGyroscope",
    "KavexEngine.SystemInfo::get_supportsLocationService",
    "KavexEngine.SystemInfo::get_supportsVibration",
    "KavexEngine.SystemInfo::get_supportsAudio",
    "KavexEngine.SystemInfo::get_deviceType",
    "KavexEngine.SystemInfo::get_maxTextureSize",
    "KavexEngine.SystemInfo::get_maxCubemapSize",
    "KavexEngine.SystemInfo::get_maxRenderTextureSize",
    "KavexEngine.Coroutine::ReleaseCoroutine",
    "KavexEngine.ScriptableObject::Internal_CreateScriptableObject",
    "KavexEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
    "KavexEngine.ScriptableObject::CreateInstance",
    "KavexEngine.ScriptableObject::CreateInstanceFromType",
    nullptr,
};

const BaseClassBinding s_BaseClass_IcallFuncs[kBaseClassCallCount] = {
    &SystemInfo_Get_Custom_PropBatteryLevel,
    &SystemInfo_Get_Custom_PropBatteryStatus,
    &SystemInfo_Get_Custom_PropOperatingSystem,
    &SystemInfo_Get_Custom_PropOperatingSystemFamily,
    &SystemInfo_Get_Custom_PropProcessorType,
    &SystemInfo_Get_Custom_PropProcessorFrequency,
    &SystemInfo_Get_Custom_PropProcessorCount,
    &SystemInfo_Get_Custom_PropSystemMemorySize,
    &SystemInfo_Get_Custom_PropGraphicsMemorySize,
    &SystemInfo_Get_Custom_PropGraphicsDeviceName,
    &SystemInfo_Get_Custom_PropGraphicsDeviceVendor,
    &SystemInfo_Get_Custom_PropGraphicsDeviceID,
    &SystemInfo_Get_Custom_PropGraphicsDeviceVendorID,
    &SystemInfo_Get_Custom_PropGraphicsDeviceType,
    &SystemInfo_Get_Custom_PropGraphicsUVStartsAtTop,
    &SystemInfo_Get_Custom_PropGraphicsDeviceVersion,
    &SystemInfo_Get_Custom_PropGraphicsShaderLevel,
    &SystemInfo_Get_Custom_PropGraphicsMultiThreaded,
    &SystemInfo_Get_Custom_PropSupportsShadows,
    &SystemInfo_Get_Custom_PropSupportsRawShadowDepthSampling,
    &SystemInfo_Get_Custom_PropSupportsRenderTextures,
    &SystemInfo_Get_Custom_PropSupportsMotionVectors,
    &SystemInfo_Get_Custom_PropSupportsRenderToCubemap,
    &SystemInfo_Get_Custom_PropSupportsImageEffects,
    &SystemInfo_Get_Custom_PropSupports3DTextures,
    &SystemInfo_Get_Custom_PropSupports2DArrayTextures,
    &SystemInfo_Get_Custom_PropSupports3DRenderTextures,
    &SystemInfo_Get_Custom_PropSupportsCubemapArrayTextures,
    &SystemInfo_Get_Custom_PropCopyTextureSupport,
    &SystemInfo_Get_Custom_PropSupportsComputeShaders,
    &SystemInfo_Get_Custom_PropSupportsInstancing,
    &SystemInfo_Get_Custom_PropSupportsSparseTextures,
    &SystemInfo_Get_Custom_PropSupportedRenderTargetCount,
    &SystemInfo_Get_Custom_PropUsesReversedZBuffer,
    &SystemInfo_Get_Custom_PropSupportsStencil,
    &SystemInfo_CUSTOM_SupportsRenderTextureFormat,
    &SystemInfo_CUSTOM_SupportsTextureFormat,
    &SystemInfo_Get_Custom_PropNpotSupport,
    &SystemInfo_Get_Custom_PropDeviceUniqueIdentifier,
    &SystemInfo_Get_Custom_PropDeviceName,
    &SystemInfo_Get_Custom_PropDeviceModel,
    &SystemInfo_Get_Custom_PropSupportsAccelerometer,
    &SystemInfo_Get_Custom_PropSupportsGyroscope,
    &SystemInfo_Get_Custom_PropSupportsLocationService,
    &SystemInfo_Get_Custom_PropSupportsVibration,
    &SystemInfo_Get_Custom_PropSupportsAudio,
    &SystemInfo_Get_Custom_PropDeviceType,
    &SystemInfo_Get_Custom_PropMaxTextureSize,
    &SystemInfo_Get_Custom_PropMaxCubemapSize,
    &SystemInfo_Get_Custom_PropMaxRenderTextureSize,
    &Coroutine_CUSTOM_ReleaseCoroutine,
    &ScriptableObject_CUSTOM_Internal_CreateScriptableObject,
    &ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty,
    &ScriptableObject_CUSTOM_CreateInstance,
    &ScriptableObject_CUSTOM_CreateInstanceFromType,
};
} // namespace

void ExportBaseClassBindings()
{
    for (int i = 0; i < kBaseClassCallCount; ++i)
        RegisterScriptingInternalCall(s_BaseClass_IcallNames[i], s_BaseClass_IcallFuncs[i].function,
                                      s_BaseClass_IcallFuncs[i].parameterCount);
}
