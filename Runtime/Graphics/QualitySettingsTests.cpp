#include "Runtime/Graphics/QualitySettings.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
typedef QualitySettings::QualitySetting Level;

// The stored preference is put back after each test, and the screen
// manager is made anew (nothing pending) so that a rebuild of the back
// buffer shows as a pending request.
struct QualitySettingsFixture : ObjectTestFixture
{
    QualitySettingsFixture()
        : m_HadPreference(PlayerPrefs::HasKey(QualitySettings::kQualityPreferenceKey)),
          m_Preference(PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, 0)),
          m_Width(GetScreenManager().GetWidth()), m_Height(GetScreenManager().GetHeight())
    {
        PlayerPrefs::DeleteKey(QualitySettings::kQualityPreferenceKey);
        InitScreenManager();
    }
    ~QualitySettingsFixture()
    {
        if (m_HadPreference)
            PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, m_Preference);
        else
            PlayerPrefs::DeleteKey(QualitySettings::kQualityPreferenceKey);
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(m_Width, m_Height, false, 0);
    }

    // Applies a rebuild request, if any, and says whether there was one.
    bool TakeScreenRebuild()
    {
        const bool pending = GetScreenManager().HasPendingResolution();
        if (pending)
            GetScreenManager().SetRequestedResolution();
        return pending;
    }

    QualitySettings* WithLevels(int count)
    {
        QualitySettings* settings = Make<QualitySettings>();
        std::vector<Level> levels(count);
        for (int i = 0; i < count; ++i)
            levels[i].name = Format("L%d", i);
        settings->SetQualitySettings(levels);
        return settings;
    }

    bool m_HadPreference;
    int m_Preference;
    int m_Width, m_Height;
};

// The old stored forms: levels of version 1 (an on/off sync flag) under a
// manager of version 4 (a default level per platform).
struct OldQualityLevel
{
    core::string name;
    int antiAliasing = 0;
    bool syncToVBL = false;
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(antiAliasing, "antiAliasing");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
};

struct OldQualitySettings
{
    int version = 4;
    int current = 0;
    std::vector<OldQualityLevel> levels;
    bool writeStandalone = true;
    int standalone = 1;
    std::vector<OldQualityLevel> fixedLevels{6};
    static const char* GetTypeString() { return "QualitySettings"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        if (writeStandalone)
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        if (version <= 3)
        {
            const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(fixedLevels[i], names[i]);
        }
    }
};

void ReadOldData(OldQualitySettings& old, QualitySettings& read)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    old.Transfer(writer);
    writer.CompleteWriting();
    TypeTree tree;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(old, "Base");
    SafeBinaryRead tolerant(tree, bytes.data(), bytes.size());
    read.VirtualRedirectTransfer(tolerant);
}
} // namespace

UNIT_TEST_SUITE(QualitySettings)
{
    TEST_FIXTURE(QualitySettingsFixture, Reset_SixDefaultLevels_UltraCurrent)
    {
        QualitySettings* settings = Make<QualitySettings>();
        CHECK_EQUAL(6, settings->GetQualitySettingsCount());
        CHECK_EQUAL(5, settings->GetCurrentIndex());
        CHECK_EQUAL("Ultra", settings->GetCurrent().name);

        struct Row
        {
            const char* name;
            int pixelLights, shadows, shadowResolution, cascades, blendWeights, textureQuality, aniso, antiAliasing,
                vSync;
            float shadowDistance, lodBias;
            int raycastBudget, shadowmask;
            bool softParticles, softVegetation;
        };
        const Row rows[] = {
            {"Very Low", 0, 0, 0, 1, 1, 1, 0, 0, 0, 15, 0.3f, 4, 0, false, false},
            {"Low", 0, 0, 0, 1, 2, 0, 0, 0, 0, 20, 0.4f, 16, 0, false, false},
            {"Medium", 1, 1, 0, 1, 2, 0, 1, 0, 1, 20, 0.7f, 64, 0, false, false},
            {"High", 2, 2, 1, 2, 2, 0, 1, 0, 1, 40, 1.0f, 256, 1, false, true},
            {"Very High", 3, 2, 2, 2, 4, 0, 2, 2, 1, 70, 1.5f, 1024, 1, true, true},
            {"Ultra", 4, 2, 2, 4, 4, 0, 2, 2, 1, 150, 2.0f, 4096, 1, true, true},
        };
        for (int i = 0; i < 6; ++i)
        {
            const Level& level = settings->GetQualityForIndex(i);
            const Row& row = rows[i];
            CHECK_EQUAL(row.name, level.name);
            CHECK_EQUAL(row.pixelLights, level.pixelLightCount);
            CHECK_EQUAL(row.shadows, level.shadows);
            CHECK_EQUAL(row.shadowResolution, level.shadowResolution);
            CHECK_EQUAL(row.cascades, level.shadowCascades);
            CHECK_EQUAL(row.blendWeights, level.blendWeights);
            CHECK_EQUAL(row.textureQuality, level.textureQuality);
            CHECK_EQUAL(row.aniso, level.anisotropicTextures);
            CHECK_EQUAL(row.antiAliasing, level.antiAliasing);
            CHECK_EQUAL(row.vSync, level.vSyncCount);
            CHECK_EQUAL(row.shadowDistance, level.shadowDistance);
            CHECK_EQUAL(row.lodBias, level.lodBias);
            CHECK_EQUAL(row.raycastBudget, level.particleRaycastBudget);
            CHECK_EQUAL(row.shadowmask, level.shadowmaskMode);
            CHECK_EQUAL(row.softParticles, level.softParticles);
            CHECK_EQUAL(row.softVegetation, level.softVegetation);
            CHECK_EQUAL(row.softVegetation, level.realtimeReflectionProbes);
            CHECK_EQUAL(row.softVegetation, level.billboardsFaceCameraPosition);
            CHECK_EQUAL(1, level.shadowProjection);
            CHECK_EQUAL(3.0f, level.shadowNearPlaneOffset);
            CHECK_EQUAL(1.0f / 3.0f, level.shadowCascade2Split);
            CHECK_EQUAL(7.0f / 15.0f, level.shadowCascade4Split.z);
            CHECK_EQUAL(2, level.asyncUploadTimeSlice);
            CHECK_EQUAL(4, level.asyncUploadBufferSize);
        }
        // A new record is "Very Low", and the stripped LOD floor survives a
        // reset.
        CHECK_EQUAL("Very Low", Level().name);
        CHECK_EQUAL(1, Level().textureQuality);
        settings->SetStrippedMaximumLODLevel(2);
        settings->Reset();
        CHECK_EQUAL(2, settings->GetStrippedMaximumLODLevel());
    }

    TEST_FIXTURE(QualitySettingsFixture, CheckConsistency_AnEmptyListGetsHigh_AndValuesComeIntoRange)
    {
        QualitySettings* settings = Make<QualitySettings>();
        settings->SetQualitySettings({});
        settings->CheckConsistency();
        CHECK_EQUAL(1, settings->GetQualitySettingsCount());
        CHECK_EQUAL("High", settings->GetCurrent().name);
        CHECK_EQUAL(40.0f, settings->GetCurrent().shadowDistance);
        CHECK_EQUAL(0, settings->GetCurrentIndex());

        struct Case
        {
            int antiAliasing, cascades, blendWeights, maximumLOD, vSync, textureQuality;
            float lodBias;
            int expectedAntiAliasing, expectedCascades, expectedBlendWeights, expectedMaximumLOD, expectedVSync,
                expectedTextureQuality;
            float expectedLodBias;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const Case cases[] = {
            {1, 3, 3, 9, 3, 11, 0.0f, 0, 2, 2, 7, 2, 10, 0.01f},
            {3, 0, 7, -1, -1, -1, nan, 2, 1, 4, 0, 0, 0, 0.01f},
            {5, 5, 0, 7, 2, 10, 0.02f, 4, 4, 1, 7, 2, 10, 0.02f},
            {16, 2, 4, 0, 0, 0, 0.01f, 8, 2, 4, 0, 0, 0, 0.01f},
        };
        for (const Case& test : cases)
        {
            Level level;
            level.antiAliasing = test.antiAliasing;
            level.shadowCascades = test.cascades;
            level.blendWeights = test.blendWeights;
            level.maximumLODLevel = test.maximumLOD;
            level.vSyncCount = test.vSync;
            level.textureQuality = test.textureQuality;
            level.lodBias = test.lodBias;
            level.shadowDistance = -1.0f;
            level.pixelLightCount = -4;
            level.shadows = 7;
            settings->SetQualitySettings({level});
            settings->CheckConsistency();
            const Level& checked = settings->GetCurrent();
            CHECK_EQUAL(test.expectedAntiAliasing, checked.antiAliasing);
            CHECK_EQUAL(test.expectedCascades, checked.shadowCascades);
            CHECK_EQUAL(test.expectedBlendWeights, checked.blendWeights);
            CHECK_EQUAL(test.expectedMaximumLOD, checked.maximumLODLevel);
            CHECK_EQUAL(test.expectedVSync, checked.vSyncCount);
            CHECK_EQUAL(test.expectedTextureQuality, checked.textureQuality);
            CHECK_EQUAL(test.expectedLodBias, checked.lodBias);
            CHECK_EQUAL(0.0f, checked.shadowDistance);
            CHECK_EQUAL(0, checked.pixelLightCount);
            CHECK_EQUAL(2, checked.shadows);
        }
    }

    // The stored index is kept inside the list; a stored preference wins
    // over it when the manager wakes, and without one the index stands.
    TEST_FIXTURE(QualitySettingsFixture, CurrentIndex_ClampedOnCheck_PreferenceWinsOnAwake)
    {
        struct Case
        {
            int storedIndex;
            int preference; // -100: none stored
            int expected;
        };
        const Case cases[] = {{9, -100, 5}, {-3, -100, 0}, {2, -100, 2}, {2, 7, 5}, {4, 1, 1}, {4, -2, 0}};
        for (const Case& test : cases)
        {
            QualitySettings* settings = WithLevels(6);
            settings->SetCurrentIndex(0, false);
            if (test.preference == -100)
                PlayerPrefs::DeleteKey(QualitySettings::kQualityPreferenceKey);
            else
                PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, test.preference);
            // The index as it comes from the stored data, unchecked.
            dynamic_array<uint8_t> bytes(kMemTest);
            StreamedBinaryWrite<false> writer(bytes);
            int index = test.storedIndex;
            writer.Transfer(index, "m_CurrentQuality");
            std::vector<Level> levels = settings->GetQualitySettings();
            writer.Transfer(levels, "m_QualitySettings");
            int stripped = 0;
            writer.Transfer(stripped, "m_StrippedMaximumLODLevel");
            writer.CompleteWriting();
            StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
            settings->VirtualRedirectTransfer(reader);
            CHECK_EQUAL(test.storedIndex, settings->GetCurrentIndex());
            settings->CheckConsistency();
            settings->AwakeFromLoad(kDidLoadFromDisk);
            CHECK_EQUAL(test.expected, settings->GetCurrentIndex());
        }
    }

    TEST_FIXTURE(QualitySettingsFixture, SetCurrent_ExactNamesOnly_IndexClampedAndRemembered)
    {
        QualitySettings* settings = Make<QualitySettings>();
        CHECK(!settings->SetCurrent("high", false));
        CHECK(!settings->SetCurrent("High ", false));
        CHECK_EQUAL(5, settings->GetCurrentIndex());
        CHECK(!PlayerPrefs::HasKey(QualitySettings::kQualityPreferenceKey));
        CHECK(settings->SetCurrent("High", false));
        CHECK_EQUAL(3, settings->GetCurrentIndex());
        CHECK_EQUAL(3, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));

        settings->SetCurrentIndex(100, false);
        CHECK_EQUAL(5, settings->GetCurrentIndex());
        CHECK_EQUAL(5, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
        settings->SetCurrentIndex(-5, false);
        CHECK_EQUAL(0, settings->GetCurrentIndex());
        CHECK_EQUAL(0, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
        // Applying sets the level's texture limits.
        CHECK_EQUAL(1, Texture::GetMasterTextureLimit());
        CHECK_EQUAL(0, Texture::GetAnisoLimit());
        settings->SetCurrentIndex(4, false);
        CHECK_EQUAL(0, Texture::GetMasterTextureLimit());
        CHECK_EQUAL(2, Texture::GetAnisoLimit());
    }

    // Only anti-aliasing and sync changes rebuild the back buffer, and only
    // when asked for.
    TEST_FIXTURE(QualitySettingsFixture, SwitchingLevels_RebuildsTheScreenOnlyForExpensiveChanges)
    {
        QualitySettings* settings = Make<QualitySettings>();
        struct Case
        {
            int from, to;
            bool expensive, rebuilds;
        };
        const Case cases[] = {
            {3, 4, true, true},   // anti-aliasing 0 to 2
            {4, 5, true, false},  // equal anti-aliasing and sync
            {1, 2, true, true},   // sync 0 to 1
            {3, 4, false, false}, // not asked for
            {5, 5, true, false},
        };
        for (const Case& test : cases)
        {
            settings->SetCurrentIndex(test.from, false);
            TakeScreenRebuild();
            settings->SetCurrentIndex(test.to, test.expensive);
            CHECK_EQUAL(test.rebuilds, TakeScreenRebuild());
        }
        settings->ApplyExpensiveSettings();
        CHECK(TakeScreenRebuild());
    }

    TEST_FIXTURE(QualitySettingsFixture, Setters_ClampOrStore_AndOnlyChangesReapply)
    {
        QualitySettings* settings = Make<QualitySettings>();
        const Level& level = settings->GetCurrent();
        settings->SetAsyncUploadTimeSlice(0);
        CHECK_EQUAL(1, level.asyncUploadTimeSlice);
        settings->SetAsyncUploadTimeSlice(100);
        CHECK_EQUAL(33, level.asyncUploadTimeSlice);
        settings->SetAsyncUploadBufferSize(1);
        CHECK_EQUAL(2, level.asyncUploadBufferSize);
        settings->SetAsyncUploadBufferSize(1000);
        CHECK_EQUAL(512, level.asyncUploadBufferSize);
        settings->SetResolutionScalingFixedDPIFactor(0.0f);
        CHECK_EQUAL(0.1f, level.resolutionScalingFixedDPIFactor);
        settings->SetResolutionScalingFixedDPIFactor(20.0f);
        CHECK_EQUAL(10.0f, level.resolutionScalingFixedDPIFactor);
        settings->SetShadowCascade4Split(Vector3f(-1.0f, 0.5f, 2.0f));
        CHECK_EQUAL(0.0f, level.shadowCascade4Split.x);
        CHECK_EQUAL(0.5f, level.shadowCascade4Split.y);
        CHECK_EQUAL(1.0f, level.shadowCascade4Split.z);
        settings->SetShadowCascades(3);
        CHECK_EQUAL(2, level.shadowCascades);
        settings->SetShadowCascades(0);
        CHECK_EQUAL(1, level.shadowCascades);
        settings->SetShadowCascades(9);
        CHECK_EQUAL(4, level.shadowCascades);
        settings->SetShadowQuality(static_cast<QualitySettings::ShadowQuality>(-1));
        CHECK_EQUAL(0, level.shadows);
        settings->SetShadowDistance(-3.0f);
        CHECK_EQUAL(0.0f, level.shadowDistance);
        settings->SetPixelLightCount(-2);
        CHECK_EQUAL(-2, level.pixelLightCount);
        // The other levels keep their values.
        CHECK_EQUAL(1, settings->GetQualityForIndex(0).shadowCascades);

        // Anti-aliasing is only stored and checked; sync also rebuilds.
        settings->SetAntiAliasing(3);
        CHECK_EQUAL(2, level.antiAliasing);
        CHECK(!TakeScreenRebuild());
        settings->SetVSyncCount(3);
        CHECK_EQUAL(2, level.vSyncCount);
        CHECK(TakeScreenRebuild());
        settings->SetVSyncCount(2);
        CHECK(!TakeScreenRebuild());

        // A changed texture limit is checked and applied; the same value
        // does nothing, so a limit set elsewhere stays.
        settings->SetMasterTextureLimit(12);
        CHECK_EQUAL(10, level.textureQuality);
        CHECK_EQUAL(10, Texture::GetMasterTextureLimit());
        Texture::SetMasterTextureLimit(0, false);
        settings->SetMasterTextureLimit(10);
        CHECK_EQUAL(0, Texture::GetMasterTextureLimit());
        settings->SetLODBias(std::numeric_limits<float>::quiet_NaN());
        CHECK_EQUAL(0.01f, level.lodBias);
        settings->SetBlendWeights(3);
        CHECK_EQUAL(2, level.blendWeights);
    }

    TEST_FIXTURE(QualitySettingsFixture, StoredForm_RoundTripsThroughEveryReader)
    {
        QualitySettings* written = WithLevels(2);
        std::vector<Level> levels = written->GetQualitySettings();
        levels[1].vSyncCount = 2;
        levels[1].softVegetation = true;
        levels[1].shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.3f);
        levels[1].resolutionScalingFixedDPIFactor = 2.5f;
        written->SetQualitySettings(levels);
        written->SetCurrentIndex(1, false);
        written->SetStrippedMaximumLODLevel(3);

        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        written->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        written->VirtualRedirectTransfer(generator);

        for (int reader = 0; reader < 2; ++reader)
        {
            QualitySettings* read = Make<QualitySettings>();
            if (reader == 0)
            {
                StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
                read->VirtualRedirectTransfer(stream);
                CHECK_EQUAL(0u, stream.GetBytesLeft());
            }
            else
            {
                SafeBinaryRead tolerant(tree, bytes.data(), bytes.size());
                read->VirtualRedirectTransfer(tolerant);
            }
            CHECK_EQUAL(1, read->GetCurrentIndex());
            CHECK_EQUAL(2, read->GetQualitySettingsCount());
            CHECK_EQUAL(3, read->GetStrippedMaximumLODLevel());
            const Level& level = read->GetCurrent();
            CHECK_EQUAL("L1", level.name);
            CHECK_EQUAL(2, level.vSyncCount);
            CHECK(level.softVegetation);
            CHECK_EQUAL(0.3f, level.shadowCascade4Split.z);
            CHECK_EQUAL(2.5f, level.resolutionScalingFixedDPIFactor);
        }
    }

    TEST_FIXTURE(QualitySettingsFixture, OldData_GetsDefaultNames_StandaloneLevel_AndSyncFromTheFlag)
    {
        struct Case
        {
            int levelCount;
            bool writeStandalone;
            int expectedCurrent;
            const char* expectedFirstName;
        };
        const Case cases[] = {{6, true, 1, "Very Low"}, {6, false, 3, "Very Low"}, {2, true, 1, "old0"}};
        for (const Case& test : cases)
        {
            OldQualitySettings old;
            old.current = 0;
            old.writeStandalone = test.writeStandalone;
            old.levels.resize(test.levelCount);
            for (int i = 0; i < test.levelCount; ++i)
                old.levels[i].name = Format("old%d", i);
            old.levels[1].syncToVBL = true;
            old.levels[1].antiAliasing = 4;
            QualitySettings* read = Make<QualitySettings>();
            ReadOldData(old, *read);
            CHECK_EQUAL(test.levelCount, read->GetQualitySettingsCount());
            CHECK_EQUAL(test.expectedCurrent, read->GetCurrentIndex());
            CHECK_EQUAL(test.expectedFirstName, read->GetQualityForIndex(0).name);
            CHECK_EQUAL(0, read->GetQualityForIndex(0).vSyncCount);
            CHECK_EQUAL(1, read->GetQualityForIndex(1).vSyncCount);
            CHECK_EQUAL(4, read->GetQualityForIndex(1).antiAliasing);
        }

        // Before the list: the six fixed levels read over the defaults (what
        // they lack keeps the default's value), shadow projection 0 for data
        // of version 2.
        OldQualitySettings fixedLevels;
        fixedLevels.version = 2;
        fixedLevels.standalone = 4;
        fixedLevels.fixedLevels[3].syncToVBL = true;
        fixedLevels.fixedLevels[5].antiAliasing = 8;
        fixedLevels.fixedLevels[5].name = "Fantastic";
        QualitySettings* read = Make<QualitySettings>();
        ReadOldData(fixedLevels, *read);
        CHECK_EQUAL(6, read->GetQualitySettingsCount());
        CHECK_EQUAL(4, read->GetCurrentIndex());
        CHECK_EQUAL("Fantastic", read->GetQualityForIndex(5).name);
        CHECK_EQUAL(8, read->GetQualityForIndex(5).antiAliasing);
        CHECK_EQUAL(150.0f, read->GetQualityForIndex(5).shadowDistance);
        CHECK_EQUAL(1, read->GetQualityForIndex(3).vSyncCount);
        CHECK_EQUAL(0, read->GetQualityForIndex(4).vSyncCount);
        CHECK_EQUAL(0, read->GetQualityForIndex(0).shadowProjection);
    }
}
