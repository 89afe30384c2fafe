#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"

// The quality levels of the game and the one in use: slot 11 of the manager
// context, persistent type ID 47, loaded with the settings managers from
// the global managers file. The renderers pull the current level's values
// whenever they need them (GetCurrent); the manager itself applies only the
// texture limits and the LOD values, and on request the expensive
// anti-aliasing and vertical-sync changes. The chosen index is also kept in
// the player preferences ("KavexGraphicsQuality"), which win over the
// stored index when the manager wakes. Main thread only.
//
// Stored form (version 5): "m_CurrentQuality" (int), "m_QualitySettings"
// (vector of QualitySetting, version 2, aligned), "m_StrippedMaximumLODLevel"
// (int). Older data is upgraded by the tolerant reader.
class QualitySettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(QualitySettings, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // The player preference that remembers the chosen level.
    static const char* const kQualityPreferenceKey; // "KavexGraphicsQuality"

    // Every int is a value of these (scripts hand over any), clamped by the
    // setters.
    enum ShadowQuality : int
    {
        kShadowsDisable = 0,
        kShadowsHardOnly = 1,
        kShadowsAll = 2,
    };
    enum ShadowResolution : int
    {
        kShadowResolutionLow = 0,
        kShadowResolutionMedium = 1,
        kShadowResolutionHigh = 2,
        kShadowResolutionVeryHigh = 3,
    };
    enum ShadowmaskMode : int
    {
        kShadowmask = 0,
        kDistanceShadowmask = 1,
    };

    // One level. A new record holds the values of "Very Low", name included,
    // so that records a reader adds start as that level.
    struct QualitySetting
    {
        core::string name = "Very Low";
        int pixelLightCount = 0;
        int shadows = 0;
        int shadowResolution = 0;
        int shadowProjection = 1;
        int shadowCascades = 1;
        float shadowDistance = 15.0f;
        float shadowNearPlaneOffset = 3.0f;
        float shadowCascade2Split = 1.0f / 3.0f;
        Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 1.0f / 5.0f, 7.0f / 15.0f);
        int shadowmaskMode = 0;
        int blendWeights = 1;
        // Top mip levels skipped: "Very Low" uses half-resolution textures.
        int textureQuality = 1;
        int anisotropicTextures = 0;
        int antiAliasing = 0;
        // Vertical blanks to wait per frame; 0 turns vertical sync off.
        int vSyncCount = 0;
        bool softParticles = false;
        bool softVegetation = false;
        bool realtimeReflectionProbes = false;
        bool billboardsFaceCameraPosition = false;
        float lodBias = 0.3f;
        int maximumLODLevel = 0;
        int particleRaycastBudget = 4;
        int asyncUploadTimeSlice = 2;
        int asyncUploadBufferSize = 4;
        float resolutionScalingFixedDPIFactor = 1.0f;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        static const char* GetTypeString() { return "QualitySetting"; }
    };

    // The six default levels, "Very Low" to "Ultra".
    static void InitializeDefaultQualitySettings(QualitySetting (&levels)[6]);
    // shadowDistance of the current level of the context's manager.
    static float GetShadowDistanceForRendering();

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // The six default levels, "Ultra" (index 5) current.
    void Reset() override;
    // At least one level (the default "High" when there is none), every
    // level's values in their ranges and the current index inside the list.
    void CheckConsistency() override;
    // The preference, when stored, picks the current level; then it is
    // applied.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ThreadedCleanup() {}

    // Makes the level current (clamped to the list), remembers it in the
    // preferences and applies it.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // The first level named exactly `name` becomes current; false, with
    // nothing changed, when there is none.
    bool SetCurrent(const core::string& name, bool applyExpensiveChanges);
    // Applies the current level: texture limits and LOD values always; the
    // screen's back buffer is rebuilt only when asked and the level at
    // `previousIndex` (then a valid index) differs in anti-aliasing or
    // vertical sync.
    void ApplySettings(int previousIndex = -1, bool applyExpensiveChanges = false);
    // Rebuilds what anti-aliasing and vertical sync shape, unconditionally.
    void ApplyExpensiveSettings();

    int GetQualitySettingsCount() const { return static_cast<int>(m_QualitySettings.size()); }
    // A level of the list; an index outside it gives a shared default record.
    const QualitySetting& GetQualityForIndex(int index) const;
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return GetQualityForIndex(m_CurrentQuality); }
    const std::vector<QualitySetting>& GetQualitySettings() const { return m_QualitySettings; }
    std::vector<core::string> GetQualitySettingsNames() const;
    // Replaces the levels (the current index is clamped to them).
    void SetQualitySettings(const std::vector<QualitySetting>& levels);
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    // Setters of the current level.
    void SetPixelLightCount(int count);
    void SetShadowQuality(ShadowQuality quality);
    void SetShadowResolution(ShadowResolution resolution);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    // Reflection-probe rendering overrides the distance while it renders.
    void SetShadowDistanceTemporarily(float distance) { SetShadowDistance(distance); }
    void SetShadowNearPlaneOffset(float offset);
    void SetShadowCascade2Split(float split);
    void SetShadowCascade4Split(const Vector3f& splits);
    void SetShadowmaskMode(ShadowmaskMode mode);
    void SetSoftVegetation(bool enabled);
    void SetSoftParticles(bool enabled);
    void SetRealtimeReflectionProbes(bool enabled);
    void SetBillboardsFaceCameraPosition(bool enabled);
    void SetVSyncCount(int count);
    void SetAntiAliasing(int samples);
    void SetAnisotropicTextures(int filtering);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    void SetMasterTextureLimit(int limit);
    void SetAsyncUploadTimeSlice(int milliseconds);
    void SetAsyncUploadBufferSize(int megabytes);
    void SetResolutionScalingFixedDPIFactor(float factor);

private:
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    // Stores a changed value, then checks the levels and re-applies the
    // current one.
    template<typename T>
    void SetAndReapply(T QualitySetting::*field, T value);
    void ApplyExpensiveChangesOfTheScreen();
    int ClampLevel(int level) const;

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;

protected:
    ~QualitySettings() override;
};

// Null until the settings managers are loaded.
inline QualitySettings* GetQualitySettingsPtr()
{
    return GetQualitySettings();
}
