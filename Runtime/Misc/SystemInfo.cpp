#include "Runtime/Misc/SystemInfo.h"

#include <cctype>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
const char* const kRuntimePlatformNames[] = {
    "OSXEditor",        "DEZOduvuv",     "WindowsPlayer", "OSXWebPlayer",    "OSXDashboardPlayer",
    "WindowsWebPlayer", "Unknown",       "WindowsEditor", "iPhonePlayer",    "Unknown",
    "Unknown",          "AndroidPlayer", "Unknown",       "LinuxPlayer",     "LinuxWebPlayer",
    "Unknown",          "LinuxEditor",   "WebGL",         "MetroPlayerX86",  "MetroPlayerX64",
    "MetroPlayerARM",   "Unknown",       "Unknown",       "TizenPlayer",     "Unknown",
    "Unknown",          "Unknown",       "Unknown",       "SamsungTVPlayer", "Unknown",
    "WiiUPlayer",       "tvOSPlayer",    "SwitchPlayer",
};
const int kRuntimePlatformNameCount = sizeof(kRuntimePlatformNames) / sizeof(kRuntimePlatformNames[0]);
static_assert(sizeof(kRuntimePlatformNames) / sizeof(kRuntimePlatformNames[0]) == kRuntimePlatformSwitchPlayer + 1,
              "one name for every value up to the last platform");

struct SystemLanguageNames
{
    const char* displayName;
    const char* culture;
};

// Indexed by SystemLanguage, 0 to 39.
const SystemLanguageNames kSystemLanguageNames[] = {
    {"Afrikaans", "af"},  {"Arabic", "ar"},        {"Basque", "eu"},   {"Belarusian", "be"}, {"Bulgarian", "bg"},
    {"Catalan", "ca"},    {"Chinese", "zh"},       {"Czech", "cs"},    {"Danish", "da"},     {"Dutch", "nl"},
    {"English", "en"},    {"Estonian", "et"},      {"Faroese", "fo"},  {"Finnish", "fi"},    {"French", "fr"},
    {"German", "de"},     {"Greek", "el"},         {"Hebrew", "he"},   {"Hungarian", "hu"},  {"Icelandic", "is"},
    {"Indonesian", "id"}, {"Italian", "it"},       {"Japanese", "ja"}, {"Korean", "ko"},     {"Latvian", "lv"},
    {"Lithuanian", "lt"}, {"Norwegian", "no"},     {"Polish", "pl"},   {"Portuguese", "pt"}, {"Romanian", "ro"},
    {"Russian", "ru"},    {"SerboCroatian", "hr"}, {"Slovak", "sk"},   {"Slovenian", "sl"},  {"Spanish", "es"},
    {"Swedish", "sv"},    {"Thai", "th"},          {"Turkish", "tr"},  {"Ukrainian", "uk"},  {"Vietnamese", "vi"},
};
static_assert(sizeof(kSystemLanguageNames) / sizeof(kSystemLanguageNames[0]) == kSystemLanguageVietnamese + 1,
              "names for every named language");

struct LanguageCode
{
    const char* code;
    SystemLanguage language;
};

// The ISO mapping tries these before looking for "zh" anywhere in the code.
const LanguageCode kISOCodesBeforeChinese[] = {
    {"af", kSystemLanguageAfrikaans},  {"ar", kSystemLanguageArabic},    {"eu", kSystemLanguageBasque},
    {"be", kSystemLanguageBelarusian}, {"bg", kSystemLanguageBulgarian}, {"ca", kSystemLanguageCatalan},
};

// ... and these after it.
const LanguageCode kISOCodesAfterChinese[] = {
    {"cs", kSystemLanguageCzech},         {"da", kSystemLanguageDanish},     {"nl", kSystemLanguageDutch},
    {"en", kSystemLanguageEnglish},       {"et", kSystemLanguageEstonian},   {"fo", kSystemLanguageFaroese},
    {"fi", kSystemLanguageFinnish},       {"fr", kSystemLanguageFrench},     {"de", kSystemLanguageGerman},
    {"el", kSystemLanguageGreek},         {"he", kSystemLanguageHebrew},     {"hu", kSystemLanguageHungarian},
    {"is", kSystemLanguageIcelandic},     {"id", kSystemLanguageIndonesian}, {"it", kSystemLanguageItalian},
    {"ja", kSystemLanguageJapanese},      {"ko", kSystemLanguageKorean},     {"lv", kSystemLanguageLatvian},
    {"lt", kSystemLanguageLithuanian},    {"no", kSystemLanguageNorwegian},  {"pl", kSystemLanguagePolish},
    {"pt", kSystemLanguagePortuguese},    {"ro", kSystemLanguageRomanian},   {"ru", kSystemLanguageRussian},
    {"sr", kSystemLanguageSerboCroatian}, {"sk", kSystemLanguageSlovak},     {"sl", kSystemLanguageSlovenian},
    {"es", kSystemLanguageSpanish},       {"sv", kSystemLanguageSwedish},    {"th", kSystemLanguageThai},
    {"tr", kSystemLanguageTurkish},       {"uk", kSystemLanguageUkrainian},  {"vi", kSystemLanguageVietnamese},
};

// The language parts of locale names beyond the culture codes: the old
// codes of Hebrew and Indonesian, both halves of Serbo-Croatian and the
// written forms of Norwegian.
const LanguageCode kLocaleAliases[] = {
    {"iw", kSystemLanguageHebrew},    {"in", kSystemLanguageIndonesian}, {"sr", kSystemLanguageSerboCroatian},
    {"nb", kSystemLanguageNorwegian}, {"nn", kSystemLanguageNorwegian},
};

// The first two characters of the code equal the entry; a shorter code
// never does.
bool MatchesTwoLetterEntry(const core::string& code, const char* entry)
{
    return code.size() >= 2 && code.c_str()[0] == entry[0] && code.c_str()[1] == entry[1];
}

bool FindLanguage(const LanguageCode* codes, size_t count, const core::string& code, SystemLanguage& out)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (MatchesTwoLetterEntry(code, codes[i].code))
        {
            out = codes[i].language;
            return true;
        }
    }
    return false;
}

bool IsSetAndNotEmpty(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

int (*gAudioDeviceCountQuery)() = nullptr;
int gVideoMemoryMB = 0;
const int kDefaultVideoMemoryMB = 1024;
} // namespace

namespace systeminfo
{
RuntimePlatform GetRuntimePlatform()
{
    return kRuntimePlatformDesktopPlayer;
}

const char* GetRuntimePlatformString(RuntimePlatform platform)
{
    const int value = static_cast<int>(platform);
    return value >= 0 && value < kRuntimePlatformNameCount ? kRuntimePlatformNames[value] : "Unknown";
}

const char* GetRuntimePlatformString()
{
    return GetRuntimePlatformString(GetRuntimePlatform());
}

OperatingSystemFamily GetOperatingSystemFamily()
{
    return kOperatingSystemFamilyDesktop;
}

bool IsPlatformStandalone(RuntimePlatform platform)
{
    return platform == kRuntimePlatformDesktopPlayer || platform == kRuntimePlatformWindowsPlayer ||
           platform == kRuntimePlatformLinuxPlayer;
}

bool IsPlatformWebPlayer(RuntimePlatform platform)
{
    return platform == kRuntimePlatformOSXWebPlayer || platform == kRuntimePlatformOSXDashboardPlayer ||
           platform == kRuntimePlatformWindowsWebPlayer;
}

bool IsHandheldPlatform()
{
    return false;
}

bool SupportsAccelerometer()
{
    return false;
}

bool SupportsLocationService()
{
    return false;
}

bool SupportsVibration()
{
    return false;
}

bool SupportsAudio()
{
    return gAudioDeviceCountQuery != nullptr && gAudioDeviceCountQuery() != 0;
}

void SetAudioDeviceCountQuery(int (*query)())
{
    gAudioDeviceCountQuery = query;
}

SystemLanguage ISOToSystemLanguage(const core::string& code)
{
    SystemLanguage language = kSystemLanguageUnknown;
    if (FindLanguage(kISOCodesBeforeChinese, sizeof(kISOCodesBeforeChinese) / sizeof(kISOCodesBeforeChinese[0]), code,
                     language))
        return language;
    if (code.size() >= 2 && code.find("zh") != core::string::npos)
    {
        if (code.size() < 4)
            return kSystemLanguageChinese;
        if (code.find("hans") != core::string::npos)
            return kSystemLanguageChineseSimplified;
        if (code.find("hant") != core::string::npos)
            return kSystemLanguageChineseTraditional;
        return kSystemLanguageChinese;
    }
    if (FindLanguage(kISOCodesAfterChinese, sizeof(kISOCodesAfterChinese) / sizeof(kISOCodesAfterChinese[0]), code,
                     language))
        return language;
    return kSystemLanguageUnknown;
}

const char* GetSystemLanguageString(SystemLanguage language)
{
    const int value = static_cast<int>(language);
    return value >= 0 && value <= kSystemLanguageVietnamese ? kSystemLanguageNames[value].displayName : "";
}

const char* GetSystemLanguageCulture(SystemLanguage language)
{
    const int value = static_cast<int>(language);
    return value >= 0 && value <= kSystemLanguageVietnamese ? kSystemLanguageNames[value].culture : "";
}

SystemLanguage SystemLanguageFromLocale(const char* locale)
{
    if (locale == nullptr)
        return kSystemLanguageUnknown;
    core::string part;
    for (const char* c = locale; *c != '\0' && strchr("_-.@:", *c) == nullptr; ++c)
        part += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    if (part.size() != 2)
        return kSystemLanguageUnknown;
    SystemLanguage language = kSystemLanguageUnknown;
    if (FindLanguage(kLocaleAliases, sizeof(kLocaleAliases) / sizeof(kLocaleAliases[0]), part, language))
        return language;
    for (int value = 0; value <= kSystemLanguageVietnamese; ++value)
        if (part == kSystemLanguageNames[value].culture)
            return static_cast<SystemLanguage>(value);
    return kSystemLanguageUnknown;
}

SystemLanguage SystemLanguageFromLocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang,
                                                   const char* language)
{
    const char* locale = IsSetAndNotEmpty(lcAll) ? lcAll : IsSetAndNotEmpty(lcMessages) ? lcMessages : lang;
    if (!IsSetAndNotEmpty(locale))
        return kSystemLanguageUnknown;
    if (strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0 || strncmp(locale, "C.", 2) == 0)
        return kSystemLanguageUnknown;
    if (language != nullptr)
        while (*language == ':')
            ++language;
    if (IsSetAndNotEmpty(language))
        return SystemLanguageFromLocale(language);
    return SystemLanguageFromLocale(locale);
}

int GetVideoMemoryMB()
{
    return gVideoMemoryMB > 0 ? gVideoMemoryMB : kDefaultVideoMemoryMB;
}

void SetVideoMemoryMB(int megabytes)
{
    gVideoMemoryMB = megabytes > 0 ? megabytes : 0;
}
} // namespace systeminfo

namespace
{
// The calling thread's last time of the correction it used last: one entry,
// as a thread reads one clock.
struct StartupClockThreadLastTime
{
    uint64_t correctionId;
    int64_t lastTime;
};
thread_local StartupClockThreadLastTime t_StartupClockLastTime = {0, 0};

uint64_t gStartupClockCorrectionIds = 0;
} // namespace

StartupClockCorrection::StartupClockCorrection()
    : m_Id(Kavex::atomic_fetch_add_explicit(&gStartupClockCorrectionIds, uint64_t(1), Kavex::memory_order_relaxed) + 1)
{
}

int64_t StartupClockCorrection::LoadLastTime() const
{
    const int64_t shared = Kavex::atomic_load_explicit(&m_LastTime, Kavex::memory_order_acquire);
    const StartupClockThreadLastTime& own = t_StartupClockLastTime;
    return own.correctionId == m_Id && own.lastTime > shared ? own.lastTime : shared;
}

int64_t StartupClockCorrection::Advance(int64_t readingNanoseconds)
{
    return AdvanceFrom(LoadLastTime(), readingNanoseconds);
}

int64_t StartupClockCorrection::AdvanceFrom(int64_t last, int64_t readingNanoseconds)
{
    int64_t offset = Kavex::atomic_load_explicit(&m_Offset, Kavex::memory_order_relaxed);
    int64_t time = offset + readingNanoseconds;
    while (time < last - kLargestStepBackNanoseconds)
    {
        // The clock went back: continue from the last time. When another
        // reader corrected first, its offset already holds the correction.
        if (Kavex::atomic_compare_exchange_strong_explicit(&m_Offset, &offset, offset + (last - time),
                                                           Kavex::memory_order_relaxed, Kavex::memory_order_relaxed))
        {
            time = last;
            break;
        }
        time = offset + readingNanoseconds;
    }
    t_StartupClockLastTime.correctionId = m_Id;
    t_StartupClockLastTime.lastTime = time;
    const int64_t shared = Kavex::atomic_load_explicit(&m_LastTime, Kavex::memory_order_relaxed);
    if (time < shared || time - shared >= kSharedLastTimeGrainNanoseconds)
        Kavex::atomic_store_explicit(&m_LastTime, time, Kavex::memory_order_release);
    return time;
}
