#include "Runtime/Misc/QualitySettings.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

namespace
{
int gStoredQualityLevel = 0;
int gQualityPreferenceReads = 0;

int ReadStoredQualityLevel(const char* key, int fallback)
{
    ++gQualityPreferenceReads;
    return strcmp(key, "KavexGraphicsQuality") == 0 ? gStoredQualityLevel : fallback;
}

struct QualitySettingsFixture : ObjectTestFixture
{
    // The player's own reader is put back: later tests start the player's
    // settings as it does.
    QualitySettingsFixture() : m_PlayerReader(QualitySettings::SetPreferenceReader(nullptr))
    {
        QualitySettings::SetPreferenceReader(m_PlayerReader);
        gQualityPreferenceReads = 0;
    }
    ~QualitySettingsFixture() { QualitySettings::SetPreferenceReader(m_PlayerReader); }

    QualitySettings::PreferenceReader m_PlayerReader;

    QualitySettings* WithLevels(int count)
    {
        QualitySettings* settings = Make<QualitySettings>();
        std::vector<QualitySettings::QualitySetting> levels(count);
        for (int i = 0; i < count; ++i)
            levels[i].name = Format("L%d", i);
        settings->SetQualitySettings(levels);
        return settings;
    }
};
} // namespace

UNIT_TEST_SUITE(QualitySettings)
{
    TEST_FIXTURE(QualitySettingsFixture, Reset_SixLevelsWithHighCurrent)
    {
        QualitySettings* settings = Make<QualitySettings>();
        CHECK_EQUAL(6, settings->GetQualitySettingsCount());
        CHECK_EQUAL(3, settings->GetCurrentIndex());
        CHECK_EQUAL("High", settings->GetCurrent().name);
        CHECK_EQUAL(1, settings->GetCurrent().vSyncCount);
        CHECK_EQUAL(0, settings->GetQualityForIndex(0).vSyncCount);
        CHECK_EQUAL("Ultra", settings->GetQualityForIndex(5).name);
    }

    TEST_FIXTURE(QualitySettingsFixture, CheckConsistency_RepairsLevelsVSyncAndIndex)
    {
        QualitySettings* settings = Make<QualitySettings>();
        settings->SetQualitySettings({});
        settings->CheckConsistency();
        CHECK_EQUAL(1, settings->GetQualitySettingsCount());
        CHECK_EQUAL("Default", settings->GetCurrent().name);
        CHECK_EQUAL(0, settings->GetCurrentIndex());

        std::vector<QualitySettings::QualitySetting> levels(3);
        levels[0].vSyncCount = -2;
        levels[1].vSyncCount = 4;
        levels[2].vSyncCount = 9;
        settings->SetQualitySettings(levels);
        settings->CheckConsistency();
        CHECK_EQUAL(0, settings->GetQualityForIndex(0).vSyncCount);
        CHECK_EQUAL(4, settings->GetQualityForIndex(1).vSyncCount);
        CHECK_EQUAL(4, settings->GetQualityForIndex(2).vSyncCount);
    }

    TEST_FIXTURE(QualitySettingsFixture, AwakeFromLoad_DefaultModeTakesTheStoredLevelClamped)
    {
        QualitySettings::SetPreferenceReader(ReadStoredQualityLevel);
        struct Case
        {
            int stored, expected;
        };
        const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 3}, {-1, 0}, {100, 3}};
        for (const Case& c : cases)
        {
            QualitySettings* settings = WithLevels(4);
            gStoredQualityLevel = c.stored;
            settings->AwakeFromLoad(kDefaultAwakeFromLoad);
            CHECK_EQUAL(c.expected, settings->GetCurrentIndex());
        }

        // Loaded from disk, the stored index stands and no preference is read.
        gQualityPreferenceReads = 0;
        QualitySettings* loaded = WithLevels(4);
        loaded->ApplySettings(1);
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(1, loaded->GetCurrentIndex());
        CHECK_EQUAL(0, gQualityPreferenceReads);
    }

    TEST_FIXTURE(QualitySettingsFixture, ApplySettings_ClampsAndMinusOneKeepsTheLevel)
    {
        QualitySettings* settings = WithLevels(3);
        settings->ApplySettings(2);
        CHECK_EQUAL(2, settings->GetCurrentIndex());
        settings->ApplySettings(-1);
        CHECK_EQUAL(2, settings->GetCurrentIndex());
        settings->ApplySettings(7);
        CHECK_EQUAL(2, settings->GetCurrentIndex());
        settings->SetQualitySettings(std::vector<QualitySettings::QualitySetting>(1));
        CHECK_EQUAL(0, settings->GetCurrentIndex());
        // Out of range answers with a level, never past the list.
        CHECK_EQUAL("", settings->GetQualityForIndex(5).name);
    }

    TEST_FIXTURE(QualitySettingsFixture, StoredForm_RoundTripsThroughEveryReader)
    {
        QualitySettings* written = WithLevels(2);
        std::vector<QualitySettings::QualitySetting> levels = written->GetQualitySettings();
        levels[1].vSyncCount = 2;
        written->SetQualitySettings(levels);
        written->ApplySettings(1);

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
            CHECK_EQUAL("L1", read->GetCurrent().name);
            CHECK_EQUAL(2, read->GetCurrent().vSyncCount);
        }
    }
}
