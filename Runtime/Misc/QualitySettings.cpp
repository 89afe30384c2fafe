#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

const char* const QualitySettings::kQualityPreferenceKey = "KavexGraphicsQuality";

namespace
{
const int kMaxVSyncCount = 4;
const char* const kDefaultLevelNames[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
const int kDefaultCurrentLevel = 3;

QualitySettings::PreferenceReader s_QualityPreferenceReader = nullptr;

// The shared level when a list is empty or an index is out of range, so a
// reader always gets a level.
const QualitySettings::QualitySetting& FallbackQualityLevel()
{
    static const QualitySettings::QualitySetting* level = new QualitySettings::QualitySetting();
    return *level;
}
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(QualitySettings, 47, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings);

template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(vSyncCount, "vSyncCount");
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() {}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (const char* name : kDefaultLevelNames)
    {
        QualitySetting level;
        level.name = name;
        // The lowest two levels do not wait for the vertical blank.
        level.vSyncCount = m_QualitySettings.size() < 2 ? 0 : 1;
        m_QualitySettings.push_back(level);
    }
    m_CurrentQuality = kDefaultCurrentLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
    {
        QualitySetting level;
        level.name = "Default";
        m_QualitySettings.push_back(level);
    }
    for (QualitySetting& level : m_QualitySettings)
        level.vSyncCount = std::max(0, std::min(level.vSyncCount, kMaxVSyncCount));
    m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad && s_QualityPreferenceReader != nullptr)
        m_CurrentQuality = ClampLevel(s_QualityPreferenceReader(kQualityPreferenceKey, m_CurrentQuality));
    ApplySettings(-1, false);
}

void QualitySettings::ApplySettings(int level, bool applyExpensiveChanges)
{
    (void)applyExpensiveChanges;
    if (level != -1)
        m_CurrentQuality = ClampLevel(level);
    // What a level changes lives with the renderers; the vSync count is read
    // from the current level by the frame's present.
}

const QualitySettings::QualitySetting& QualitySettings::GetQualityForIndex(int index) const
{
    if (index < 0 || index >= GetQualitySettingsCount())
        return FallbackQualityLevel();
    return m_QualitySettings[index];
}

void QualitySettings::SetQualitySettings(const std::vector<QualitySetting>& levels)
{
    m_QualitySettings = levels;
    m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

QualitySettings::PreferenceReader QualitySettings::SetPreferenceReader(PreferenceReader reader)
{
    const PreferenceReader previous = s_QualityPreferenceReader;
    s_QualityPreferenceReader = reader;
    return previous;
}

int QualitySettings::ClampLevel(int level) const
{
    if (m_QualitySettings.empty())
        return 0;
    return std::max(0, std::min(level, GetQualitySettingsCount() - 1));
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
    }
}
