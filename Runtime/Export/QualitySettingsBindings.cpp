#include "Runtime/Export/QualitySettingsBindings.h"

#include <algorithm>

#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
QualitySettings* CheckedQuality(const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    return GetQualitySettingsPtr();
}

// The current level, or a new record's values without a manager.
const QualitySettings::QualitySetting& CurrentLevel(const char* member)
{
    static const QualitySettings::QualitySetting* const fallback = new QualitySettings::QualitySetting();
    const QualitySettings* quality = CheckedQuality(member);
    return quality != nullptr ? quality->GetCurrent() : *fallback;
}

void StepLevel(int step, unsigned char applyExpensiveChanges, const char* member)
{
    if (QualitySettings* quality = CheckedQuality(member))
        quality->SetCurrentIndex(quality->GetCurrentIndex() + step, Bindings::FromScriptBool(applyExpensiveChanges));
}

int ColorSpaceOfThePlayer(const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? static_cast<int>(settings->GetColorSpace()) : static_cast<int>(kGammaColorSpace);
}
} // namespace

ScriptingArrayPtr QualitySettings_Get_Custom_PropNames()
{
    const QualitySettings* quality = CheckedQuality("get_names");
    return StringVectorToScripting(quality != nullptr ? quality->GetQualitySettingsNames()
                                                      : std::vector<core::string>());
}

int QualitySettings_CUSTOM_GetQualityLevel()
{
    const QualitySettings* quality = CheckedQuality("GetQualityLevel");
    return quality != nullptr ? quality->GetCurrentIndex() : 0;
}

void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges)
{
    if (QualitySettings* quality = CheckedQuality("SetQualityLevel"))
        quality->SetCurrentIndex(index, Bindings::FromScriptBool(applyExpensiveChanges));
}

void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges)
{
    StepLevel(1, applyExpensiveChanges, "IncreaseLevel");
}

void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges)
{
    StepLevel(-1, applyExpensiveChanges, "DecreaseLevel");
}

void QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split(Vector3f* value)
{
    const QualitySettings::QualitySetting& level = CurrentLevel("INTERNAL_get_shadowCascade4Split");
    if (value != nullptr)
        *value = level.shadowCascade4Split;
}

void QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split(const Vector3f* value)
{
    QualitySettings* quality = CheckedQuality("INTERNAL_set_shadowCascade4Split");
    if (quality != nullptr && value != nullptr)
    {
        const Vector3f splits = *value;
        quality->SetShadowCascade4Split(splits);
    }
}

int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    ThreadAndSerializationSafeCheck("get_maxQueuedFrames");
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetMaxBufferedFrames() : 0;
}

void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    ThreadAndSerializationSafeCheck("set_maxQueuedFrames");
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetMaxBufferedFrames(std::max(-1, std::min(value, 10)));
}

int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    return ColorSpaceOfThePlayer("get_desiredColorSpace");
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    return ColorSpaceOfThePlayer("get_activeColorSpace");
}

int QualitySettings_Get_Custom_PropPixelLightCount()
{
    return CurrentLevel("get_pixelLightCount").pixelLightCount;
}

void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_pixelLightCount"))
        quality->SetPixelLightCount(value);
}

int QualitySettings_Get_Custom_PropShadows()
{
    return CurrentLevel("get_shadows").shadows;
}

void QualitySettings_Set_Custom_PropShadows(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadows"))
        quality->SetShadowQuality(static_cast<QualitySettings::ShadowQuality>(value));
}

int QualitySettings_Get_Custom_PropShadowProjection()
{
    return CurrentLevel("get_shadowProjection").shadowProjection;
}

void QualitySettings_Set_Custom_PropShadowProjection(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowProjection"))
        quality->SetShadowProjection(value);
}

int QualitySettings_Get_Custom_PropShadowCascades()
{
    return CurrentLevel("get_shadowCascades").shadowCascades;
}

void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowCascades"))
        quality->SetShadowCascades(value);
}

float QualitySettings_Get_Custom_PropShadowDistance()
{
    return CurrentLevel("get_shadowDistance").shadowDistance;
}

void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowDistance"))
        quality->SetShadowDistance(value);
}

int QualitySettings_Get_Custom_PropShadowResolution()
{
    return CurrentLevel("get_shadowResolution").shadowResolution;
}

void QualitySettings_Set_Custom_PropShadowResolution(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowResolution"))
        quality->SetShadowResolution(static_cast<QualitySettings::ShadowResolution>(value));
}

float QualitySettings_Get_Custom_PropShadowNearPlaneOffset()
{
    return CurrentLevel("get_shadowNearPlaneOffset").shadowNearPlaneOffset;
}

void QualitySettings_Set_Custom_PropShadowNearPlaneOffset(float value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowNearPlaneOffset"))
        quality->SetShadowNearPlaneOffset(value);
}

float QualitySettings_Get_Custom_PropShadowCascade2Split()
{
    return CurrentLevel("get_shadowCascade2Split").shadowCascade2Split;
}

void QualitySettings_Set_Custom_PropShadowCascade2Split(float value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowCascade2Split"))
        quality->SetShadowCascade2Split(value);
}

int QualitySettings_Get_Custom_PropShadowmaskMode()
{
    return CurrentLevel("get_shadowmaskMode").shadowmaskMode;
}

void QualitySettings_Set_Custom_PropShadowmaskMode(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_shadowmaskMode"))
        quality->SetShadowmaskMode(static_cast<QualitySettings::ShadowmaskMode>(value));
}

int QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    return CurrentLevel("get_masterTextureLimit").textureQuality;
}

void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_masterTextureLimit"))
        quality->SetMasterTextureLimit(value);
}

int QualitySettings_Get_Custom_PropAnisotropicFiltering()
{
    return CurrentLevel("get_anisotropicFiltering").anisotropicTextures;
}

void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_anisotropicFiltering"))
        quality->SetAnisotropicTextures(value);
}

float QualitySettings_Get_Custom_PropLodBias()
{
    return CurrentLevel("get_lodBias").lodBias;
}

void QualitySettings_Set_Custom_PropLodBias(float value)
{
    if (QualitySettings* quality = CheckedQuality("set_lodBias"))
        quality->SetLODBias(value);
}

int QualitySettings_Get_Custom_PropMaximumLODLevel()
{
    return CurrentLevel("get_maximumLODLevel").maximumLODLevel;
}

void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_maximumLODLevel"))
        quality->SetMaximumLODLevel(value);
}

int QualitySettings_Get_Custom_PropParticleRaycastBudget()
{
    return CurrentLevel("get_particleRaycastBudget").particleRaycastBudget;
}

void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_particleRaycastBudget"))
        quality->SetParticleRaycastBudget(value);
}

bool QualitySettings_Get_Custom_PropSoftParticles()
{
    return CurrentLevel("get_softParticles").softParticles;
}

void QualitySettings_Set_Custom_PropSoftParticles(unsigned char value)
{
    if (QualitySettings* quality = CheckedQuality("set_softParticles"))
        quality->SetSoftParticles(Bindings::FromScriptBool(value));
}

bool QualitySettings_Get_Custom_PropSoftVegetation()
{
    return CurrentLevel("get_softVegetation").softVegetation;
}

void QualitySettings_Set_Custom_PropSoftVegetation(unsigned char value)
{
    if (QualitySettings* quality = CheckedQuality("set_softVegetation"))
        quality->SetSoftVegetation(Bindings::FromScriptBool(value));
}

bool QualitySettings_Get_Custom_PropRealtimeReflectionProbes()
{
    return CurrentLevel("get_realtimeReflectionProbes").realtimeReflectionProbes;
}

void QualitySettings_Set_Custom_PropRealtimeReflectionProbes(unsigned char value)
{
    if (QualitySettings* quality = CheckedQuality("set_realtimeReflectionProbes"))
        quality->SetRealtimeReflectionProbes(Bindings::FromScriptBool(value));
}

bool QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition()
{
    return CurrentLevel("get_billboardsFaceCameraPosition").billboardsFaceCameraPosition;
}

void QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition(unsigned char value)
{
    if (QualitySettings* quality = CheckedQuality("set_billboardsFaceCameraPosition"))
        quality->SetBillboardsFaceCameraPosition(Bindings::FromScriptBool(value));
}

int QualitySettings_Get_Custom_PropVSyncCount()
{
    return CurrentLevel("get_vSyncCount").vSyncCount;
}

void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_vSyncCount"))
        quality->SetVSyncCount(value);
}

int QualitySettings_Get_Custom_PropAntiAliasing()
{
    return CurrentLevel("get_antiAliasing").antiAliasing;
}

void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_antiAliasing"))
        quality->SetAntiAliasing(value);
}

int QualitySettings_Get_Custom_PropBlendWeights()
{
    return CurrentLevel("get_blendWeights").blendWeights;
}

void QualitySettings_Set_Custom_PropBlendWeights(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_blendWeights"))
        quality->SetBlendWeights(value);
}

int QualitySettings_Get_Custom_PropAsyncUploadTimeSlice()
{
    return CurrentLevel("get_asyncUploadTimeSlice").asyncUploadTimeSlice;
}

void QualitySettings_Set_Custom_PropAsyncUploadTimeSlice(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_asyncUploadTimeSlice"))
        quality->SetAsyncUploadTimeSlice(value);
}

int QualitySettings_Get_Custom_PropAsyncUploadBufferSize()
{
    return CurrentLevel("get_asyncUploadBufferSize").asyncUploadBufferSize;
}

void QualitySettings_Set_Custom_PropAsyncUploadBufferSize(int value)
{
    if (QualitySettings* quality = CheckedQuality("set_asyncUploadBufferSize"))
        quality->SetAsyncUploadBufferSize(value);
}

float QualitySettings_Get_Custom_PropResolutionScalingFixedDPIFactor()
{
    return CurrentLevel("get_resolutionScalingFixedDPIFactor").resolutionScalingFixedDPIFactor;
}

void QualitySettings_Set_Custom_PropResolutionScalingFixedDPIFactor(float value)
{
    if (QualitySettings* quality = CheckedQuality("set_resolutionScalingFixedDPIFactor"))
        quality->SetResolutionScalingFixedDPIFactor(value);
}
