#include "Runtime/Export/GraphicsBindings.h"

#include <cstring>
#include <vector>

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/QualitySettingsBindings.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

static_assert(sizeof(Resolution) == 12, "a script Resolution is three 32-bit integers");

namespace
{
ScreenManager* CheckedScreen(const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    return GetScreenManagerPtr();
}

bool OrientationEnabled(EnabledOrientation orientation, const char* member)
{
    const ScreenManager* screen = CheckedScreen(member);
    return screen != nullptr && screen->GetIsOrientationEnabled(orientation);
}

void EnableOrientation(EnabledOrientation orientation, unsigned char enabled, const char* member)
{
    if (ScreenManager* screen = CheckedScreen(member))
        screen->SetIsOrientationEnabled(orientation, Bindings::FromScriptBool(enabled));
}
} // namespace

ScriptingArrayPtr Screen_Get_Custom_PropResolutions()
{
    ScreenManager* screen = CheckedScreen("get_resolutions");
    ScriptingClassPtr resolutionClass = OptionalType(kCoreModuleAssembly, "KavexEngine", "Resolution");
    std::vector<Resolution> modes;
    if (screen != nullptr)
        screen->GetResolutions(modes);
    ScriptingArrayPtr array = scripting_array_new(resolutionClass, sizeof(Resolution), modes.size());
    if (!modes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Resolution)), modes.data(),
                    sizeof(Resolution) * modes.size());
    return array;
}

void Screen_CUSTOM_INTERNAL_get_currentResolution(Resolution* resolution)
{
    const ScreenManager* screen = CheckedScreen("INTERNAL_get_currentResolution");
    if (resolution != nullptr)
        *resolution = screen != nullptr ? screen->GetCurrentResolution() : Resolution();
}

void Screen_CUSTOM_SetResolution(int width, int height, unsigned char fullscreen, int preferredRefreshRate)
{
    if (ScreenManager* screen = CheckedScreen("SetResolution"))
        screen->RequestResolution(width, height, Bindings::FromScriptBool(fullscreen), preferredRefreshRate);
}

// Any thread: two integers of the screen manager.
int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_Get_Custom_PropDpi()
{
    const ScreenManager* screen = CheckedScreen("get_dpi");
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

bool Screen_Get_Custom_PropFullScreen()
{
    const ScreenManager* screen = CheckedScreen("get_fullScreen");
    return screen != nullptr && screen->IsFullScreen();
}

void Screen_Set_Custom_PropFullScreen(unsigned char fullscreen)
{
    ScreenManager* screen = CheckedScreen("set_fullScreen");
    if (screen == nullptr)
        return;
    const int pending = screen->GetRequestedFullScreen();
    const bool effective = pending != -1 ? pending == 1 : screen->IsFullScreen();
    if (Bindings::FromScriptBool(fullscreen) != effective)
        screen->RequestSetFullscreen(Bindings::FromScriptBool(fullscreen));
}

bool Screen_Get_Custom_PropAutorotateToPortrait()
{
    return OrientationEnabled(kAutorotateToPortrait, "get_autorotateToPortrait");
}

void Screen_Set_Custom_PropAutorotateToPortrait(unsigned char enabled)
{
    EnableOrientation(kAutorotateToPortrait, enabled, "set_autorotateToPortrait");
}

bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown()
{
    return OrientationEnabled(kAutorotateToPortraitUpsideDown, "get_autorotateToPortraitUpsideDown");
}

void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(unsigned char enabled)
{
    EnableOrientation(kAutorotateToPortraitUpsideDown, enabled, "set_autorotateToPortraitUpsideDown");
}

bool Screen_Get_Custom_PropAutorotateToLandscapeLeft()
{
    return OrientationEnabled(kAutorotateToLandscapeLeft, "get_autorotateToLandscapeLeft");
}

void Screen_Set_Custom_PropAutorotateToLandscapeLeft(unsigned char enabled)
{
    EnableOrientation(kAutorotateToLandscapeLeft, enabled, "set_autorotateToLandscapeLeft");
}

bool Screen_Get_Custom_PropAutorotateToLandscapeRight()
{
    return OrientationEnabled(kAutorotateToLandscapeRight, "get_autorotateToLandscapeRight");
}

void Screen_Set_Custom_PropAutorotateToLandscapeRight(unsigned char enabled)
{
    EnableOrientation(kAutorotateToLandscapeRight, enabled, "set_autorotateToLandscapeRight");
}

int Screen_Get_Custom_PropOrientation()
{
    const ScreenManager* screen = CheckedScreen("get_orientation");
    return screen != nullptr ? static_cast<int>(screen->GetScreenOrientation()) : 0;
}

void Screen_Set_Custom_PropOrientation(int orientation)
{
    if (ScreenManager* screen = CheckedScreen("set_orientation"))
        screen->RequestOrientation(static_cast<ScreenOrientation>(orientation));
}

int Screen_Get_Custom_PropSleepTimeout()
{
    const ScreenManager* screen = CheckedScreen("get_sleepTimeout");
    return screen != nullptr ? screen->GetScreenTimeout() : -1;
}

void Screen_Set_Custom_PropSleepTimeout(int timeout)
{
    if (ScreenManager* screen = CheckedScreen("set_sleepTimeout"))
        screen->SetScreenTimeout(timeout);
}

namespace
{
// The Screen rows open the graphics table, QualitySettings' follow them; the
// renderers' rows come after when those classes arrive.
const int kGraphicsIcallCount = 20 + 59;

template<typename Result, typename... Parameters>
constexpr int GraphicsIcallParameterCount(Result (*)(Parameters...))
{
    return static_cast<int>(sizeof...(Parameters));
}

#define KAVEX_GRAPHICS_ICALL(function) reinterpret_cast<ScriptingInternalCallFunction>(&function)

const char* const s_Graphics_IcallNames[kGraphicsIcallCount + 1] = {
    "KavexEngine.Screen::get_resolutions",
    "KavexEngine.Screen::INTERNAL_get_currentResolution",
    "KavexEngine.Screen::SetResolution",
    "KavexEngine.Screen::get_width",
    "KavexEngine.Screen::get_height",
    "KavexEngine.Screen::get_dpi",
    "KavexEngine.Screen::get_fullScreen",
    "KavexEngine.Screen::set_fullScreen",
    "KavexEngine.Screen::get_autorotateToPortrait",
    "KavexEngine.Screen::set_autorotateToPortrait",
    "KavexEngine.Screen::get_autorotateToPortraitUpsideDown",
    "KavexEngine.Screen::set_autorotateToPortraitUpsideDown",
    "KavexEngine.Screen::get_autorotateToLandscapeLeft",
    "KavexEngine.Screen::set_autorotateToLandscapeLeft",
    "KavexEngine.Screen::get_autorotateToLandscapeRight",
    "KavexEngine.Screen::set_autorotateToLandscapeRight",
    "KavexEngine.Screen::get_orientation",
    "KavexEngine.Screen::set_orientation",
    "KavexEngine.Screen::get_sleepTimeout",
    "KavexEngine.Screen::set_sleepTimeout",
    "KavexEngine.QualitySettings::get_names",
    "KavexEngine.QualitySettings::GetQualityLevel",
    "KavexEngine.QualitySettings::SetQualityLevel",
    "KavexEngine.QualitySettings::IncreaseLevel",
    "KavexEngine.QualitySettings::DecreaseLevel",
    "KavexEngine.QualitySettings::get_pixelLightCount",
    "KavexEngine.QualitySettings::set_pixelLightCount",
    "KavexEngine.QualitySettings::get_shadows",
    "KavexEngine.QualitySettings::set_shadows",
    "KavexEngine.QualitySettings::get_shadowProjection",
    "KavexEngine.QualitySettings::set_shadowProjection",
    "KavexEngine.QualitySettings::get_shadowCascades",
    "KavexEngine.QualitySettings::set_shadowCascades",
    "KavexEngine.QualitySettings::get_shadowDistance",
    "KavexEngine.QualitySettings::set_shadowDistance",
    "KavexEngine.QualitySettings::get_shadowResolution",
    "KavexEngine.QualitySettings::set_shadowResolution",
    "KavexEngine.QualitySettings::get_shadowNearPlaneOffset",
    "KavexEngine.QualitySettings::set_shadowNearPlaneOffset",
    "KavexEngine.QualitySettings::get_shadowCascade2Split",
    "KavexEngine.QualitySettings::set_shadowCascade2Split",
    "KavexEngine.QualitySettings::INTERNAL_get_shadowCascade4Split",
    "KavexEngine.QualitySettings::INTERNAL_set_shadowCascade4Split",
    "KavexEngine.QualitySettings::get_shadowmaskMode",
    "KavexEngine.QualitySettings::set_shadowmaskMode",
    "KavexEngine.QualitySettings::get_masterTextureLimit",
    "KavexEngine.QualitySettings::set_masterTextureLimit",
    "KavexEngine.QualitySettings::get_anisotropicFiltering",
    "KavexEngine.QualitySettings::set_anisotropicFiltering",
    "KavexEngine.QualitySettings::get_lodBias",
    "KavexEngine.QualitySettings::set_lodBias",
    "KavexEngine.QualitySettings::get_maximumLODLevel",
    "KavexEngine.QualitySettings::set_maximumLODLevel",
    "KavexEngine.QualitySettings::get_particleRaycastBudget",
    "KavexEngine.QualitySettings::set_particleRaycastBudget",
    "KavexEngine.QualitySettings::get_softParticles",
    "KavexEngine.QualitySettings::set_softParticles",
    "KavexEngine.QualitySettings::get_softVegetation",
    "KavexEngine.QualitySettings::set_softVegetation",
    "KavexEngine.QualitySettings::get_realtimeReflectionProbes",
    "KavexEngine.QualitySettings::set_realtimeReflectionProbes",
    "KavexEngine.QualitySettings::get_billboardsFaceCameraPosition",
    "KavexEngine.QualitySettings::set_billboardsFaceCameraPosition",
    "KavexEngine.QualitySettings::get_maxQueuedFrames",
    "KavexEngine.QualitySettings::set_maxQueuedFrames",
    "KavexEngine.QualitySettings::get_vSyncCount",
    "KavexEngine.QualitySettings::set_vSyncCount",
    "KavexEngine.QualitySettings::get_antiAliasing",
    "KavexEngine.QualitySettings::set_antiAliasing",
    "KavexEngine.QualitySettings::get_desiredColorSpace",
    "KavexEngine.QualitySettings::get_activeColorSpace",
    "KavexEngine.QualitySettings::get_blendWeights",
    "KavexEngine.QualitySettings::set_blendWeights",
    "KavexEngine.QualitySettings::get_asyncUploadTimeSlice",
    "KavexEngine.QualitySettings::set_asyncUploadTimeSlice",
    "KavexEngine.QualitySettings::get_asyncUploadBufferSize",
    "KavexEngine.QualitySettings::set_asyncUploadBufferSize",
    "KavexEngine.QualitySettings::get_resolutionScalingFixedDPIFactor",
    "KavexEngine.QualitySettings::set_resolutionScalingFixedDPIFactor",
    nullptr,
};

const ScriptingInternalCallFunction s_Graphics_IcallFuncs[kGraphicsIcallCount] = {
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropResolutions),
    KAVEX_GRAPHICS_ICALL(Screen_CUSTOM_INTERNAL_get_currentResolution),
    KAVEX_GRAPHICS_ICALL(Screen_CUSTOM_SetResolution),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropWidth),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropHeight),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropDpi),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropFullScreen),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropFullScreen),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropAutorotateToPortrait),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropAutorotateToPortrait),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropAutorotateToPortraitUpsideDown),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropAutorotateToPortraitUpsideDown),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropAutorotateToLandscapeLeft),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropAutorotateToLandscapeLeft),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropAutorotateToLandscapeRight),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropAutorotateToLandscapeRight),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropOrientation),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropOrientation),
    KAVEX_GRAPHICS_ICALL(Screen_Get_Custom_PropSleepTimeout),
    KAVEX_GRAPHICS_ICALL(Screen_Set_Custom_PropSleepTimeout),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropNames),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_GetQualityLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_SetQualityLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_IncreaseLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_DecreaseLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropPixelLightCount),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropPixelLightCount),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadows),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadows),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowProjection),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowProjection),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowCascades),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowCascades),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowDistance),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowDistance),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowResolution),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowResolution),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowNearPlaneOffset),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowNearPlaneOffset),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowCascade2Split),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowCascade2Split),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split),
    KAVEX_GRAPHICS_ICALL(QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropShadowmaskMode),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropShadowmaskMode),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropMasterTextureLimit),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropMasterTextureLimit),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropAnisotropicFiltering),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropAnisotropicFiltering),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropLodBias),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropLodBias),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropMaximumLODLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropMaximumLODLevel),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropParticleRaycastBudget),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropParticleRaycastBudget),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropSoftParticles),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropSoftParticles),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropSoftVegetation),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropSoftVegetation),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropRealtimeReflectionProbes),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropRealtimeReflectionProbes),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropMaxQueuedFrames),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropMaxQueuedFrames),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropVSyncCount),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropVSyncCount),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropAntiAliasing),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropAntiAliasing),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropDesiredColorSpace),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropActiveColorSpace),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropBlendWeights),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropBlendWeights),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropAsyncUploadTimeSlice),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropAsyncUploadTimeSlice),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropAsyncUploadBufferSize),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropAsyncUploadBufferSize),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Get_Custom_PropResolutionScalingFixedDPIFactor),
    KAVEX_GRAPHICS_ICALL(QualitySettings_Set_Custom_PropResolutionScalingFixedDPIFactor),
};

#undef KAVEX_GRAPHICS_ICALL

const int s_Graphics_IcallParameterCounts[kGraphicsIcallCount] = {
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropResolutions),
    GraphicsIcallParameterCount(&Screen_CUSTOM_INTERNAL_get_currentResolution),
    GraphicsIcallParameterCount(&Screen_CUSTOM_SetResolution),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropWidth),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropHeight),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropDpi),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropFullScreen),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropFullScreen),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropAutorotateToPortrait),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropAutorotateToPortrait),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropAutorotateToPortraitUpsideDown),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropAutorotateToPortraitUpsideDown),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropAutorotateToLandscapeLeft),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropAutorotateToLandscapeLeft),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropAutorotateToLandscapeRight),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropAutorotateToLandscapeRight),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropOrientation),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropOrientation),
    GraphicsIcallParameterCount(&Screen_Get_Custom_PropSleepTimeout),
    GraphicsIcallParameterCount(&Screen_Set_Custom_PropSleepTimeout),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropNames),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_GetQualityLevel),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_SetQualityLevel),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_IncreaseLevel),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_DecreaseLevel),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropPixelLightCount),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropPixelLightCount),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadows),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadows),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowProjection),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowProjection),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowCascades),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowCascades),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowDistance),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowDistance),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowResolution),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowResolution),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowNearPlaneOffset),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowNearPlaneOffset),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowCascade2Split),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowCascade2Split),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split),
    GraphicsIcallParameterCount(&QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropShadowmaskMode),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropShadowmaskMode),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropMasterTextureLimit),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropMasterTextureLimit),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropAnisotropicFiltering),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropAnisotropicFiltering),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropLodBias),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropLodBias),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropMaximumLODLevel),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropMaximumLODLevel),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropParticleRaycastBudget),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropParticleRaycastBudget),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropSoftParticles),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropSoftParticles),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropSoftVegetation),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropSoftVegetation),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropRealtimeReflectionProbes),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropRealtimeReflectionProbes),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropMaxQueuedFrames),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropMaxQueuedFrames),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropVSyncCount),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropVSyncCount),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropAntiAliasing),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropAntiAliasing),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropDesiredColorSpace),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropActiveColorSpace),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropBlendWeights),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropBlendWeights),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropAsyncUploadTimeSlice),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropAsyncUploadTimeSlice),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropAsyncUploadBufferSize),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropAsyncUploadBufferSize),
    GraphicsIcallParameterCount(&QualitySettings_Get_Custom_PropResolutionScalingFixedDPIFactor),
    GraphicsIcallParameterCount(&QualitySettings_Set_Custom_PropResolutionScalingFixedDPIFactor),
};
} // namespace

void ExportGraphicsBindings()
{
    for (int i = 0; i < kGraphicsIcallCount; ++i)
        RegisterScriptingInternalCall(s_Graphics_IcallNames[i], s_Graphics_IcallFuncs[i],
                                      s_Graphics_IcallParameterCounts[i]);
}
