#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

// Facts about the platform, the machine and the system the player runs on,
// and the vocabulary of spoken languages.
//
// The platform answers and the language tables are fixed. The machine's
// answers are read from the system (uname, /etc/os-release, /proc,
// /sys, sysconf, the locale environment) on first use and cached for the
// process; a lookup that fails gives a fixed default, never an error.
// Every function may be called from any thread, except the two setters,
// which the audio and graphics back ends call while the engine starts.

// The platforms a player can run on, as scripts see them.
enum RuntimePlatform : int32_t
{
    kRuntimePlatformOSXEditor = 0,
    kRuntimePlatformDesktopPlayer = 1, // this build
    kRuntimePlatformWindowsPlayer = 2,
    kRuntimePlatformOSXWebPlayer = 3,
    kRuntimePlatformOSXDashboardPlayer = 4,
    kRuntimePlatformWindowsWebPlayer = 5,
    kRuntimePlatformWindowsEditor = 7,
    kRuntimePlatformIPhonePlayer = 8,
    kRuntimePlatformAndroidPlayer = 11,
    kRuntimePlatformLinuxPlayer = 13,
    kRuntimePlatformLinuxWebPlayer = 14,
    kRuntimePlatformLinuxEditor = 16,
    kRuntimePlatformWebGL = 17,
    kRuntimePlatformMetroPlayerX86 = 18,
    kRuntimePlatformMetroPlayerX64 = 19,
    kRuntimePlatformMetroPlayerARM = 20,
    kRuntimePlatformTizenPlayer = 23,
    kRuntimePlatformSamsungTVPlayer = 28,
    kRuntimePlatformWiiUPlayer = 30,
    kRuntimePlatformTvOSPlayer = 31,
    kRuntimePlatformSwitchPlayer = 32,
};

// Spoken languages; the values are stored by games, so they never change.
enum SystemLanguage : int32_t
{
    kSystemLanguageAfrikaans = 0,
    kSystemLanguageArabic,
    kSystemLanguageBasque,
    kSystemLanguageBelarusian,
    kSystemLanguageBulgarian,
    kSystemLanguageCatalan,
    kSystemLanguageChinese,
    kSystemLanguageCzech,
    kSystemLanguageDanish,
    kSystemLanguageDutch,
    kSystemLanguageEnglish, // 10
    kSystemLanguageEstonian,
    kSystemLanguageFaroese,
    kSystemLanguageFinnish,
    kSystemLanguageFrench,
    kSystemLanguageGerman,
    kSystemLanguageGreek,
    kSystemLanguageHebrew,
    kSystemLanguageHungarian,
    kSystemLanguageIcelandic,
    kSystemLanguageIndonesian, // 20
    kSystemLanguageItalian,
    kSystemLanguageJapanese,
    kSystemLanguageKorean,
    kSystemLanguageLatvian,
    kSystemLanguageLithuanian,
    kSystemLanguageNorwegian,
    kSystemLanguagePolish,
    kSystemLanguagePortuguese,
    kSystemLanguageRomanian,
    kSystemLanguageRussian, // 30
    kSystemLanguageSerboCroatian,
    kSystemLanguageSlovak,
    kSystemLanguageSlovenian,
    kSystemLanguageSpanish,
    kSystemLanguageSwedish,
    kSystemLanguageThai,
    kSystemLanguageTurkish,
    kSystemLanguageUkrainian,
    kSystemLanguageVietnamese, // 39
    kSystemLanguageChineseSimplified = 40,
    kSystemLanguageChineseTraditional = 41,
    kSystemLanguageUnknown = 42,
};

// The state of the machine's battery.
enum BatteryStatus : int32_t
{
    kBatteryStatusUnknown = 0, // no battery information
    kBatteryStatusCharging = 1,
    kBatteryStatusDischarging = 2,
    kBatteryStatusNotCharging = 3, // on mains power, not charging
    kBatteryStatusFull = 4,
};

// The family of operating systems this build belongs to.
enum OperatingSystemFamily : int32_t
{
    kOperatingSystemFamilyOther = 0,
    kOperatingSystemFamilyDesktop = 1, // this build
    kOperatingSystemFamilyWindows = 2,
    kOperatingSystemFamilyLinux = 3,
};

namespace systeminfo
{
// --- Platform: fixed answers ---

// kRuntimePlatformDesktopPlayer, the value games compare against.
RuntimePlatform GetRuntimePlatform();
// The platform's name ("Unknown" for values without one).
const char* GetRuntimePlatformString(RuntimePlatform platform);
const char* GetRuntimePlatformString();
OperatingSystemFamily GetOperatingSystemFamily();
// The stand-alone players: 1, 2 and 13.
bool IsPlatformStandalone(RuntimePlatform platform);
// The web players: 3, 4 and 5.
bool IsPlatformWebPlayer(RuntimePlatform platform);
bool IsHandheldPlatform();
bool SupportsAccelerometer();
bool SupportsLocationService();
bool SupportsVibration();
// True when an audio back end has installed itself with at least one
// output device (SetAudioDeviceCountQuery); false without audio.
bool SupportsAudio();
// The audio module answers how many output devices it has; null removes it.
void SetAudioDeviceCountQuery(int (*query)());

// --- Languages ---

// The language of an ISO 639 code, lower case, as bytes: only its first two
// letters count ("en-gb" is English, "a" nothing), except that a code of at
// least two characters containing "zh" is Chinese, simplified with "hans",
// traditional with "hant" (searched before the languages from cs on).
SystemLanguage ISOToSystemLanguage(const core::string& code);
// The display name and the two-letter culture code; empty outside 0 to 39.
const char* GetSystemLanguageString(SystemLanguage language);
const char* GetSystemLanguageCulture(SystemLanguage language);
// The user's language, from the locale environment; asked once per process
// (see SystemLanguageFromLocaleEnvironment). Unknown when nothing names a
// language.
SystemLanguage GetSystemLanguage();
// The language a locale value names ("de_AT.UTF-8", "pt-BR", "zh_CN",
// "nb_NO", "iw"): its language part (before '_', '-', '.' or '@') compared
// whole, in lower case, with the two-letter codes; "iw" is Hebrew, "in"
// Indonesian, "hr" and "sr" Serbo-Croatian, "nb" and "nn" Norwegian.
// Chinese is not told apart into simplified and traditional here.
SystemLanguage SystemLanguageFromLocale(const char* locale);
// The messages locale as the C library chooses it: the first set and
// non-empty of LC_ALL, LC_MESSAGES and LANG; when that is neither "C" nor
// "POSIX", the first entry of LANGUAGE (a ':' list) wins over it. Null
// arguments count as unset.
SystemLanguage SystemLanguageFromLocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang,
                                                   const char* language);

// --- Operating system ---

// "<NAME from os-release> <VERSION_ID> (kernel <release>)", or
// "Linux <release>" when /etc/os-release names nothing.
core::string GetOperatingSystem();
// "Linux".
const char* GetDeviceSystemName();
// The distribution's version text (os-release VERSION_ID), else the
// kernel release.
core::string GetDeviceSystemVersion();
// The kernel's version as major * 10000 + minor * 100 + patch, each of the
// last two capped at 99; 0 when unknown.
int GetOperatingSystemNumeric();

// --- Processor and memory ---

// The processor's model name with runs of white space collapsed; "Unknown"
// when the system does not say.
core::string GetProcessorType();
// The processor's nominal frequency in MHz; 0 when unknown.
int GetProcessorFrequencyMHz();
// Processors this process may run on; at least 1.
int GetProcessorCount();
// Physical cores of the machine; at least 1.
int GetPhysicalProcessorCount();
// Installed memory in MB; 1024 when unknown (logged once).
int GetPhysicalMemoryMB();
// Memory in use by everything on the machine, in MB; 0 when unknown
// (logged once). Asked afresh on every call.
int GetUsedPhysicalMemoryMB();
// Virtual memory of this process in MB; asked afresh, 0 when unknown.
int GetUsedVirtualMemoryMB();
// The size of the executable file in MB, rounded down.
int GetExecutableSizeMB();

// --- Power and graphics ---

// The internal battery's charge as a fraction (not clamped); -1 without a
// battery.
float GetBatteryLevel();
BatteryStatus GetBatteryStatus();
// The graphics device's memory in MB: what the device reported through
// SetVideoMemoryMB, else 1024.
int GetVideoMemoryMB();
// Set by the graphics device when it starts; 0 or less forgets it.
void SetVideoMemoryMB(int megabytes);

// --- Device ---

// The device identifier is named after the application's identifier, so
// it is declared with the folders (SystemInfoFolders.h).
// The hardware model the firmware names, else the machine architecture.
core::string GetDeviceModel();
// The machine's host name.
core::string GetDeviceName();
} // namespace systeminfo

// The start-up clock: seconds since the player started, from the platform's
// monotonic counter (the clock starts while the program starts up). A
// reading more than one second below the last one returned is taken as the
// clock going back: the last value is returned instead and later readings
// continue from it; smaller steps back are returned as they are. Read it
// through GetTimeSinceStartup (TimeManager.h), which tests can replace.
// Safe on any thread.
namespace systeminfo
{
double GetStartupClockTime();
} // namespace systeminfo
// Seconds from the system's boot to the start of the start-up clock, so
// that event times counted from boot become clock times.
double GetTimeFromSystemBootToPlayerStartup();

// The backward-step rule of the start-up clock over given readings, in
// nanoseconds since the start. Lock-free, for any thread: readers on
// several threads may see each other's small steps back; a reader never
// sees a step back of more than a second from its own last time.
//
// A step back is measured from the larger of the calling thread's own last
// time and the last time shared between the threads. The shared one is
// written only when a time goes back or moves on by the grain, so that
// readers on several threads do not write one cache line on every reading;
// it lags the last time of the thread that wrote it by less than the grain
// and is never ahead of it, so on one thread the rule is exact.
class StartupClockCorrection
{
public:
    enum : int64_t
    {
        kLargestStepBackNanoseconds = 1000000000,
        kSharedLastTimeGrainNanoseconds = 1000000
    };

    StartupClockCorrection();

    // The time to return for a raw reading.
    int64_t Advance(int64_t readingNanoseconds);
    // The same, with the clock read only once the last time is known: a
    // reader held up between taking its reading and comparing it would
    // otherwise take its own old reading for the clock stepping back.
    template<class ReadClock>
    int64_t AdvanceReading(ReadClock readClock)
    {
        const int64_t last = LoadLastTime();
        return AdvanceFrom(last, readClock());
    }

private:
    int64_t LoadLastTime() const;
    int64_t AdvanceFrom(int64_t last, int64_t readingNanoseconds);

    // Tells this correction's entry in a thread's own last time apart from
    // another correction's; never reused.
    uint64_t m_Id;
    // Plain words changed only through the Kavex atomics.
    int64_t m_LastTime = 0;
    int64_t m_Offset = 0;
};
