#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/PlayerPrefs.h"

const char* const QualitySettings::kQualityPreferenceKey = "KavexGraphicsQuality";

namespace
{
const int kDefaultLevelCount = 6;
const int kHighLevel = 3;
const int kUltraLevel = 5;
const char* const kDefaultLevelNames[kDefaultLevelCount] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
// The level names of data stored before the levels had their present names.
const char* const kOldLevelFieldNames[kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                             "Good",    "Beautiful", "Fantastic"};
const float kMinimumLODBias = 0.01f;

ProfilerInformation gApplyQualityChanges("QualitySettings.ApplyChanges", kProfilerOther, 0);

// The shared level when an index is outside the list, so a reader always
// gets a level.
const QualitySettings::QualitySetting& FallbackQualityLevel()
{
    static const QualitySettings::QualitySetting* level = new QualitySettings::QualitySetting();
    return *level;
}

int ClampInt(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

float ClampFloat(float value, float low, float high)
{
    return std::max(low, std::min(value, high));
}

// 1, 2 or 4: out of range to the nearest end, 3 down to 2.
int OneTwoOrFour(int value)
{
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}

int MultisampleCount(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(QualitySettings, 47, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings);

template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kMetaHidden);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Levels stored before the sync interval had only an on/off flag.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

void QualitySettings::InitializeDefaultQualitySettings(QualitySetting (&levels)[6])
{
    for (QualitySetting& level : levels)
        level = QualitySetting();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        levels[i].name = kDefaultLevelNames[i];

    QualitySetting& low = levels[1];
    low.shadowDistance = 20.0f;
    low.blendWeights = 2;
    low.textureQuality = 0;
    low.lodBias = 0.4f;
    low.particleRaycastBudget = 16;

    QualitySetting& medium = levels[2];
    medium.pixelLightCount = 1;
    medium.shadows = 1;
    medium.shadowDistance = 20.0f;
    medium.blendWeights = 2;
    medium.textureQuality = 0;
    medium.anisotropicTextures = 1;
    medium.vSyncCount = 1;
    medium.lodBias = 0.7f;
    medium.particleRaycastBudget = 64;

    QualitySetting& high = levels[3];
    high.pixelLightCount = 2;
    high.shadows = 2;
    high.shadowResolution = 1;
    high.shadowCascades = 2;
    high.shadowDistance = 40.0f;
    high.shadowmaskMode = 1;
    high.blendWeights = 2;
    high.textureQuality = 0;
    high.anisotropicTextures = 1;
    high.vSyncCount = 1;
    high.softVegetation = true;
    high.realtimeReflectionProbes = true;
    high.billboardsFaceCameraPosition = true;
    high.lodBias = 1.0f;
    high.particleRaycastBudget = 256;

    QualitySetting& veryHigh = levels[4];
    veryHigh.pixelLightCount = 3;
    veryHigh.shadows = 2;
    veryHigh.shadowResolution = 2;
    veryHigh.shadowCascades = 2;
    veryHigh.shadowDistance = 70.0f;
    veryHigh.shadowmaskMode = 1;
    veryHigh.blendWeights = 4;
    veryHigh.textureQuality = 0;
    veryHigh.anisotropicTextures = 2;
    veryHigh.antiAliasing = 2;
    veryHigh.vSyncCount = 1;
    veryHigh.softParticles = true;
    veryHigh.softVegetation = true;
    veryHigh.realtimeReflectionProbes = true;
    veryHigh.billboardsFaceCameraPosition = true;
    veryHigh.lodBias = 1.5f;
    veryHigh.particleRaycastBudget = 1024;

    QualitySetting& ultra = levels[5];
    ultra.pixelLightCount = 4;
    ultra.shadows = 2;
    ultra.shadowResolution = 2;
    ultra.shadowCascades = 4;
    ultra.shadowDistance = 150.0f;
    ultra.shadowmaskMode = 1;
    ultra.blendWeights = 4;
    ultra.textureQuality = 0;
    ultra.anisotropicTextures = 2;
    ultra.antiAliasing = 2;
    ultra.vSyncCount = 1;
    ultra.softParticles = true;
    ultra.softVegetation = true;
    ultra.realtimeReflectionProbes = true;
    ultra.billboardsFaceCameraPosition = true;
    ultra.lodBias = 2.0f;
    ultra.particleRaycastBudget = 4096;
}

float QualitySettings::GetShadowDistanceForRendering()
{
    return ::GetQualitySettings()->GetCurrent().shadowDistance;
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() {}

void QualitySettings::Reset()
{
    Super::Reset();
    QualitySetting levels[kDefaultLevelCount];
    InitializeDefaultQualitySettings(levels);
    m_QualitySettings.assign(levels, levels + kDefaultLevelCount);
    m_CurrentQuality = kUltraLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
    {
        QualitySetting levels[kDefaultLevelCount];
        InitializeDefaultQualitySettings(levels);
        m_QualitySettings.push_back(levels[kHighLevel]);
    }
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(0, level.pixelLightCount);
        level.shadows = ClampInt(level.shadows, 0, 2);
        level.shadowResolution = ClampInt(level.shadowResolution, 0, 3);
        level.shadowProjection = ClampInt(level.shadowProjection, 0, 1);
        level.shadowCascades = OneTwoOrFour(level.shadowCascades);
        level.antiAliasing = MultisampleCount(level.antiAliasing);
        level.shadowDistance = std::max(0.0f, level.shadowDistance);
        level.shadowNearPlaneOffset = std::max(0.0f, level.shadowNearPlaneOffset);
        level.blendWeights = OneTwoOrFour(level.blendWeights);
        level.textureQuality = ClampInt(level.textureQuality, 0, 10);
        level.anisotropicTextures = ClampInt(level.anisotropicTextures, 0, 2);
        level.vSyncCount = ClampInt(level.vSyncCount, 0, 2);
        // Written so that NaN fails the test too.
        if (!(level.lodBias > kMinimumLODBias))
            level.lodBias = kMinimumLODBias;
        level.maximumLODLevel = ClampInt(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CurrentQuality = ClampLevel(PlayerPrefs::GetInt(kQualityPreferenceKey, m_CurrentQuality));
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    m_CurrentQuality = ClampLevel(index);
    PlayerPrefs::SetInt(kQualityPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

bool QualitySettings::SetCurrent(const core::string& name, bool applyExpensiveChanges)
{
    PROFILER_AUTO(gApplyQualityChanges);
    for (int i = 0; i < GetQualitySettingsCount(); ++i)
    {
        if (m_QualitySettings[i].name == name)
        {
            SetCurrentIndex(i, applyExpensiveChanges);
            return true;
        }
    }
    return false;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisoLimit(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    // The LOD values go to the LOD group manager, which this build does not
    // have yet; the stripped floor applies while the world plays.
    int maximumLOD = level.maximumLODLevel;
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    (void)maximumLOD;
    if (!applyExpensiveChanges)
        return;
    const QualitySetting& previous = GetQualityForIndex(previousIndex);
    if (previous.antiAliasing == level.antiAliasing && previous.vSyncCount == level.vSyncCount)
        return;
    ApplyExpensiveChangesOfTheScreen();
}

void QualitySettings::ApplyExpensiveSettings()
{
    ApplyExpensiveChangesOfTheScreen();
}

void QualitySettings::ApplyExpensiveChangesOfTheScreen()
{
    // A new resolution request with the same values rebuilds the back buffer
    // with the level's anti-aliasing and sync interval. No VR device exists
    // in this build to apply its own.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ReapplyRequestedResolution();
}

const QualitySettings::QualitySetting& QualitySettings::GetQualityForIndex(int index) const
{
    if (index < 0 || index >= GetQualitySettingsCount())
        return FallbackQualityLevel();
    return m_QualitySettings[index];
}

std::vector<core::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<core::string> names;
    names.reserve(m_QualitySettings.size());
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetQualitySettings(const std::vector<QualitySetting>& levels)
{
    m_QualitySettings = levels;
    m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

void QualitySettings::SetPixelLightCount(int count)
{
    Current().pixelLightCount = count;
}

void QualitySettings::SetShadowQuality(ShadowQuality quality)
{
    Current().shadows = ClampInt(quality, 0, 2);
}

void QualitySettings::SetShadowResolution(ShadowResolution resolution)
{
    Current().shadowResolution = ClampInt(resolution, 0, 3);
}

void QualitySettings::SetShadowProjection(int projection)
{
    Current().shadowProjection = ClampInt(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    Current().shadowCascades = OneTwoOrFour(cascades);
}

void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = std::max(0.0f, distance);
}

void QualitySettings::SetShadowNearPlaneOffset(float offset)
{
    Current().shadowNearPlaneOffset = std::max(0.0f, offset);
}

void QualitySettings::SetShadowCascade2Split(float split)
{
    Current().shadowCascade2Split = ClampFloat(split, 0.0f, 1.0f);
}

void QualitySettings::SetShadowCascade4Split(const Vector3f& splits)
{
    Current().shadowCascade4Split =
        Vector3f(ClampFloat(splits.x, 0.0f, 1.0f), ClampFloat(splits.y, 0.0f, 1.0f), ClampFloat(splits.z, 0.0f, 1.0f));
}

void QualitySettings::SetShadowmaskMode(ShadowmaskMode mode)
{
    Current().shadowmaskMode = ClampInt(mode, 0, 1);
}

void QualitySettings::SetSoftVegetation(bool enabled)
{
    Current().softVegetation = enabled;
}

void QualitySettings::SetSoftParticles(bool enabled)
{
    Current().softParticles = enabled;
}

void QualitySettings::SetRealtimeReflectionProbes(bool enabled)
{
    Current().realtimeReflectionProbes = enabled;
}

void QualitySettings::SetBillboardsFaceCameraPosition(bool enabled)
{
    Current().billboardsFaceCameraPosition = enabled;
}

void QualitySettings::SetVSyncCount(int count)
{
    if (Current().vSyncCount == count)
        return;
    Current().vSyncCount = count;
    CheckConsistency();
    ApplyExpensiveChangesOfTheScreen();
}

void QualitySettings::SetAntiAliasing(int samples)
{
    if (Current().antiAliasing == samples)
        return;
    Current().antiAliasing = samples;
    CheckConsistency();
}

template<typename T>
void QualitySettings::SetAndReapply(T QualitySetting::*field, T value)
{
    // Ordered comparison: a NaN on either side counts as a change.
    if (Current().*field == value)
        return;
    Current().*field = value;
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetAnisotropicTextures(int filtering)
{
    SetAndReapply(&QualitySetting::anisotropicTextures, filtering);
}

void QualitySettings::SetLODBias(float bias)
{
    SetAndReapply(&QualitySetting::lodBias, bias);
}

void QualitySettings::SetMaximumLODLevel(int level)
{
    SetAndReapply(&QualitySetting::maximumLODLevel, level);
}

void QualitySettings::SetParticleRaycastBudget(int budget)
{
    SetAndReapply(&QualitySetting::particleRaycastBudget, budget);
}

void QualitySettings::SetBlendWeights(int weights)
{
    SetAndReapply(&QualitySetting::blendWeights, weights);
}

void QualitySettings::SetMasterTextureLimit(int limit)
{
    SetAndReapply(&QualitySetting::textureQuality, limit);
}

void QualitySettings::SetAsyncUploadTimeSlice(int milliseconds)
{
    Current().asyncUploadTimeSlice = ClampInt(milliseconds, 1, 33);
}

void QualitySettings::SetAsyncUploadBufferSize(int megabytes)
{
    Current().asyncUploadBufferSize = ClampInt(megabytes, 2, 512);
}

void QualitySettings::SetResolutionScalingFixedDPIFactor(float factor)
{
    Current().resolutionScalingFixedDPIFactor = ClampFloat(factor, 0.1f, 10.0f);
}

int QualitySettings::ClampLevel(int level) const
{
    if (level < 0 || m_QualitySettings.empty())
        return 0;
    return std::min(level, GetQualitySettingsCount() - 1);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Align();
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            // Data from before one current index: the standalone default
            // becomes current, the other platforms' are dropped.
            if (transfer.IsVersionSmallerOrEqual(4))
            {
                int standalone = 3, webPlayer = 3, mobile = 2, editor = 0;
                transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
                transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
                transfer.Transfer(mobile, "m_DefaultMobileQuality");
                transfer.Transfer(editor, "m_EditorQuality");
                m_CurrentQuality = standalone;
                if (m_QualitySettings.size() == kDefaultLevelCount)
                    for (int i = 0; i < kDefaultLevelCount; ++i)
                        m_QualitySettings[i].name = kDefaultLevelNames[i];
            }
            // Data from before the list: six fixed levels under old names.
            if (transfer.IsVersionSmallerOrEqual(3))
            {
                QualitySetting levels[kDefaultLevelCount];
                InitializeDefaultQualitySettings(levels);
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    transfer.Transfer(levels[i], kOldLevelFieldNames[i]);
                if (transfer.IsVersionSmallerOrEqual(2))
                    for (QualitySetting& level : levels)
                        level.shadowProjection = 0;
                m_QualitySettings.assign(levels, levels + kDefaultLevelCount);
            }
        }
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}
