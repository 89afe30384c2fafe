#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"

// The quality levels of the game and the one in use: slot 11 of the manager
// context, persistent type ID 47, loaded with the settings managers from
// the global managers file. The player keeps only what the player core
// reads of a level (its name and its vSync count); the renderers' own
// fields join the level record when they arrive. Main thread only.
//
// Stored form (version 5): "m_CurrentQuality" (int), "m_QualitySettings"
// (vector of levels: "name" (string), "vSyncCount" (int)).
class QualitySettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(QualitySettings, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // The player preference that remembers the chosen level.
    static const char* const kQualityPreferenceKey; // "KavexGraphicsQuality"

    struct QualitySetting
    {
        core::string name;
        // Frames between presents (0 off, 1 every vertical blank, ...);
        // kept in 0 to 4 by CheckConsistency.
        int vSyncCount = 1;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        static const char* GetTypeString() { return "QualitySetting"; }
    };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // Six levels from "Very Low" to "Ultra", the fourth ("High") current.
    void Reset() override;
    // At least one level (a "Default" one when the data had none), vSync
    // counts in 0 to 4 and the current index inside the levels.
    void CheckConsistency() override;
    // Mode 0 (the player's start-up): the level stored in the player
    // preferences, clamped to the levels, becomes current; any mode then
    // applies the current level.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ThreadedCleanup() {}

    // Makes the level current (clamped to the levels) and applies it; -1
    // re-applies the current level. `applyExpensiveChanges` is handed to
    // the renderers' settings, which are not in this build.
    void ApplySettings(int level = -1, bool applyExpensiveChanges = false);

    int GetQualitySettingsCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const QualitySetting& GetQualityForIndex(int index) const;
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return GetQualityForIndex(m_CurrentQuality); }
    const std::vector<QualitySetting>& GetQualitySettings() const { return m_QualitySettings; }
    // Replaces the levels (the current index is clamped to them).
    void SetQualitySettings(const std::vector<QualitySetting>& levels);

    // How a stored preference is read: `read(key, fallback)` gives the
    // stored integer or the fallback. The player preferences install
    // theirs; until then the current level stays as loaded.
    typedef int (*PreferenceReader)(const char* key, int fallback);
    // Returns the reader it replaces.
    static PreferenceReader SetPreferenceReader(PreferenceReader reader);

private:
    int ClampLevel(int level) const;

    int m_CurrentQuality;
    std::vector<QualitySetting> m_QualitySettings;

protected:
    ~QualitySettings() override;
};

// Null until the settings managers are loaded.
inline QualitySettings* GetQualitySettingsPtr()
{
    return GetQualitySettings();
}
