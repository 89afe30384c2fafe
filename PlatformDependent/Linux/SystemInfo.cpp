#include "Runtime/Misc/SystemInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#include <utility>

#include "PlatformDependent/Linux/SystemInfoLinux.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/MonotonicClock.h"

namespace
{
const char* const kSystemInfoOsReleasePaths[] = {"/etc/os-release", "/usr/lib/os-release"};
const char* const kSystemInfoPowerSupplyFolder = "/sys/class/power_supply";
const int kSystemInfoDefaultMemoryMB = 1024;
// System files are small; a longer one is cut here rather than read whole.
const size_t kSystemInfoMaxFileBytes = 1 << 20;

// Files under /proc and /sys report no size, so they are read to the end.
bool SystemInfoReadFile(const char* path, core::string& text)
{
    text.clear();
    FILE* file = fopen(path, "re");
    if (file == nullptr)
        return false;
    char buffer[4096];
    size_t got = 0;
    while (text.size() < kSystemInfoMaxFileBytes && (got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    fclose(file);
    return true;
}

core::string SystemInfoFirstLine(const char* path)
{
    core::string text;
    if (!SystemInfoReadFile(path, text))
        return text;
    const size_t end = text.find_first_of("\r\n");
    return end == core::string::npos ? text : core::string(text.c_str(), end);
}

bool SystemInfoIsSpace(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

core::string SystemInfoTrim(const core::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && SystemInfoIsSpace(text.c_str()[begin]))
        ++begin;
    while (end > begin && SystemInfoIsSpace(text.c_str()[end - 1]))
        --end;
    return core::string(text.c_str() + begin, end - begin);
}

// Calls visit(line) for each line of the text.
template<typename Visitor>
void SystemInfoForEachLine(const core::string& text, Visitor visit)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == core::string::npos)
            end = text.size();
        visit(core::string(text.c_str() + start, end - start));
        start = end + 1;
    }
}

// The value of a "key : value" line of /proc/cpuinfo when its key is `key`.
bool SystemInfoCpuInfoField(const core::string& line, const char* key, core::string& value)
{
    const size_t colon = line.find(':');
    if (colon == core::string::npos || SystemInfoTrim(core::string(line.c_str(), colon)) != key)
        return false;
    value = SystemInfoTrim(core::string(line.c_str() + colon + 1));
    return true;
}

struct SystemInfoOsRelease
{
    core::string name;
    core::string versionId;
};

SystemInfoOsRelease SystemInfoReadOsRelease()
{
    SystemInfoOsRelease release;
    for (const char* path : kSystemInfoOsReleasePaths)
    {
        core::string text;
        if (!SystemInfoReadFile(path, text))
            continue;
        release.name = systeminfo::parse::OsReleaseValue(text, "NAME");
        release.versionId = systeminfo::parse::OsReleaseValue(text, "VERSION_ID");
        break;
    }
    return release;
}

const SystemInfoOsRelease& SystemInfoGetOsRelease()
{
    static const SystemInfoOsRelease s_Release = SystemInfoReadOsRelease();
    return s_Release;
}

core::string SystemInfoKernelRelease()
{
    utsname name;
    return core::string(uname(&name) == 0 ? name.release : "");
}

int64_t SystemInfoMemInfo(const char* path, const char* key)
{
    core::string text;
    return SystemInfoReadFile(path, text) ? systeminfo::parse::MemInfoKilobytes(text, key) : -1;
}

double SystemInfoMonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The clock starts while the program starts, so that its zero is the
// player's start rather than the first question asked of it.
struct SystemInfoStartupClock
{
    SystemInfoStartupClock() : startTicks(GetMonotonicTicks()) {}

    int64_t Reading() const
    {
        return static_cast<int64_t>(MonotonicTicksToNanoseconds(GetMonotonicTicks() - startTicks));
    }

    uint64_t startTicks;
    StartupClockCorrection correction;
};

SystemInfoStartupClock& GetSystemInfoStartupClock()
{
    static SystemInfoStartupClock s_Clock;
    return s_Clock;
}
SystemInfoStartupClock& gSystemInfoStartupClockPinned = GetSystemInfoStartupClock();
} // namespace

namespace systeminfo
{
namespace parse
{
int64_t MemInfoKilobytes(const core::string& text, const char* key)
{
    const size_t keyLength = strlen(key);
    int64_t result = -1;
    SystemInfoForEachLine(text,
                          [&](const core::string& line)
                          {
                              if (result >= 0 || line.size() <= keyLength ||
                                  strncmp(line.c_str(), key, keyLength) != 0 || line.c_str()[keyLength] != ':')
                                  return;
                              const char* digits = line.c_str() + keyLength + 1;
                              while (*digits == ' ' || *digits == '\t')
                                  ++digits;
                              if (!isdigit(static_cast<unsigned char>(*digits)))
                                  return;
                              char* end = nullptr;
                              const long long value = strtoll(digits, &end, 10);
                              // Values without a unit are counts, not sizes.
                              if (end != nullptr && strstr(end, "kB") != nullptr)
                                  result = value;
                          });
    return result;
}

core::string OsReleaseValue(const core::string& text, const char* key)
{
    const size_t keyLength = strlen(key);
    core::string result;
    bool found = false;
    SystemInfoForEachLine(text,
                          [&](const core::string& line)
                          {
                              if (found || line.size() <= keyLength || strncmp(line.c_str(), key, keyLength) != 0 ||
                                  line.c_str()[keyLength] != '=')
                                  return;
                              found = true;
                              const core::string raw = SystemInfoTrim(core::string(line.c_str() + keyLength + 1));
                              const char* c = raw.c_str();
                              const char quote = (*c == '"' || *c == '\'') ? *c++ : '\0';
                              for (; *c != '\0' && *c != quote; ++c)
                              {
                                  if (*c == '\\' && quote == '"' && c[1] != '\0')
                                      ++c;
                                  result += *c;
                              }
                          });
    return result;
}

core::string CpuInfoModelName(const core::string& text)
{
    core::string model;
    bool found = false;
    SystemInfoForEachLine(text,
                          [&](const core::string& line)
                          {
                              if (!found && SystemInfoCpuInfoField(line, "model name", model))
                                  found = true;
                          });
    if (!found)
        return core::string();
    // Each run of white space keeps its last character.
    core::string collapsed;
    for (size_t i = 0; i < model.size(); ++i)
        if (!(SystemInfoIsSpace(model.c_str()[i]) && i + 1 < model.size() && SystemInfoIsSpace(model.c_str()[i + 1])))
            collapsed += model.c_str()[i];
    return collapsed;
}

int CpuInfoPhysicalCores(const core::string& text)
{
    std::set<std::pair<core::string, core::string>> cores;
    core::string physical;
    core::string value;
    SystemInfoForEachLine(text,
                          [&](const core::string& line)
                          {
                              if (SystemInfoCpuInfoField(line, "physical id", value))
                                  physical = value;
                              else if (SystemInfoCpuInfoField(line, "core id", value))
                                  cores.insert(std::make_pair(physical, value));
                              else if (SystemInfoTrim(line).empty())
                                  physical.clear();
                          });
    return static_cast<int>(cores.size());
}

int KernelReleaseNumeric(const char* release)
{
    int parts[3] = {0, 0, 0};
    const char* c = release;
    for (int i = 0; i < 3; ++i)
    {
        if (!isdigit(static_cast<unsigned char>(*c)))
            break;
        char* end = nullptr;
        parts[i] = static_cast<int>(strtol(c, &end, 10));
        c = end;
        if (*c != '.')
            break;
        ++c;
    }
    const int minor = parts[1] > 99 ? 99 : parts[1];
    const int patch = parts[2] > 99 ? 99 : parts[2];
    return parts[0] * 10000 + minor * 100 + patch;
}

void BatteryFromPowerSupplyFolder(const char* folder, float& level, BatteryStatus& status)
{
    level = -1.0f;
    status = kBatteryStatusUnknown;
    DIR* directory = opendir(folder);
    if (directory == nullptr)
        return;
    core::string battery;
    bool onMains = false;
    // Entries come in no particular order; the first battery by name wins.
    while (dirent* entry = readdir(directory))
    {
        if (entry->d_name[0] == '.')
            continue;
        const core::string supply = core::string(folder) + "/" + entry->d_name;
        const core::string type = SystemInfoFirstLine((supply + "/type").c_str());
        if (type == "Battery" && (battery.empty() || supply < battery))
            battery = supply;
        else if (type == "Mains" && SystemInfoFirstLine((supply + "/online").c_str()) == "1")
            onMains = true;
    }
    closedir(directory);
    if (battery.empty())
        return;

    const core::string capacity = SystemInfoFirstLine((battery + "/capacity").c_str());
    const char* const pairs[][2] = {{"/energy_now", "/energy_full"}, {"/charge_now", "/charge_full"}};
    if (!capacity.empty() && isdigit(static_cast<unsigned char>(capacity.c_str()[0])))
        level = static_cast<float>(atof(capacity.c_str()) / 100.0);
    else
    {
        for (const auto& pair : pairs)
        {
            const double now = atof(SystemInfoFirstLine((battery + pair[0]).c_str()).c_str());
            const double full = atof(SystemInfoFirstLine((battery + pair[1]).c_str()).c_str());
            if (full > 0.0)
            {
                level = static_cast<float>(now / full);
                break;
            }
        }
    }

    const core::string state = SystemInfoFirstLine((battery + "/status").c_str());
    // A full battery on mains power is full, even while it still reports
    // charging.
    if (state == "Full" || (onMains && level >= 1.0f))
        status = kBatteryStatusFull;
    else if (state == "Charging")
        status = kBatteryStatusCharging;
    else if (state == "Not charging")
        status = kBatteryStatusNotCharging;
    else if (state == "Discharging")
        status = kBatteryStatusDischarging;
    else
        status = onMains ? kBatteryStatusNotCharging : kBatteryStatusDischarging;
}
} // namespace parse

core::string GetOperatingSystem()
{
    const SystemInfoOsRelease& release = SystemInfoGetOsRelease();
    const core::string kernel = SystemInfoKernelRelease();
    if (release.name.empty())
        return core::string("Linux ") + kernel;
    core::string text = release.name;
    if (!release.versionId.empty())
        text += " " + release.versionId;
    text += " (kernel " + kernel + ")";
    return text;
}

const char* GetDeviceSystemName()
{
    return "Linux";
}

core::string GetDeviceSystemVersion()
{
    const SystemInfoOsRelease& release = SystemInfoGetOsRelease();
    return release.versionId.empty() ? SystemInfoKernelRelease() : release.versionId;
}

int GetOperatingSystemNumeric()
{
    static const int s_Numeric = parse::KernelReleaseNumeric(SystemInfoKernelRelease().c_str());
    return s_Numeric;
}

core::string GetProcessorType()
{
    static const core::string s_Type = []
    {
        core::string text;
        const core::string model = SystemInfoReadFile("/proc/cpuinfo", text) ? parse::CpuInfoModelName(text) : text;
        return model.empty() ? core::string("Unknown") : model;
    }();
    return s_Type;
}

int GetProcessorFrequencyMHz()
{
    static const int s_MHz = []
    {
        // The nominal frequency when the kernel knows it, else the current
        // one of the first processor.
        const core::string khz = SystemInfoFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        int mhz = khz.empty() ? 0 : static_cast<int>(atol(khz.c_str()) / 1000);
        core::string text;
        core::string value;
        if (mhz <= 0 && SystemInfoReadFile("/proc/cpuinfo", text))
        {
            mhz = 0;
            SystemInfoForEachLine(text,
                                  [&](const core::string& line)
                                  {
                                      if (mhz == 0 && SystemInfoCpuInfoField(line, "cpu MHz", value))
                                          mhz = static_cast<int>(atof(value.c_str()));
                                  });
        }
        return mhz > 0 ? mhz : 0;
    }();
    return s_MHz;
}

int GetProcessorCount()
{
    // The processors of the affinity mask, so that a container limited to
    // some of the machine's processors counts only those.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int GetPhysicalProcessorCount()
{
    static const int s_Count = []
    {
        core::string text;
        const int cores = SystemInfoReadFile("/proc/cpuinfo", text) ? parse::CpuInfoPhysicalCores(text) : 0;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return cores > 0 ? cores : online > 0 ? static_cast<int>(online) : 1;
    }();
    return s_Count;
}

int GetPhysicalMemoryMB()
{
    static const int s_MB = []
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        int mb = 0;
        if (pages > 0 && pageSize > 0)
            mb = static_cast<int>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20);
        else
        {
            const int64_t kb = SystemInfoMemInfo("/proc/meminfo", "MemTotal");
            mb = kb > 0 ? static_cast<int>(kb >> 10) : 0;
        }
        if (mb > 0)
            return mb;
        LogString("Could not retrieve amount of RAM, using 1024MB. ");
        return kSystemInfoDefaultMemoryMB;
    }();
    return s_MB;
}

int GetUsedPhysicalMemoryMB()
{
    core::string text;
    const bool read = SystemInfoReadFile("/proc/meminfo", text);
    const int64_t total = read ? parse::MemInfoKilobytes(text, "MemTotal") : -1;
    const int64_t available = read ? parse::MemInfoKilobytes(text, "MemAvailable") : -1;
    if (total < 0 || available < 0 || available > total)
    {
        // Once per process.
        static const bool s_Logged = (LogString("Could not retrieve amount of used RAM, using 0MB. "), true);
        (void)s_Logged;
        return 0;
    }
    return static_cast<int>((total - available) >> 10);
}

int GetUsedVirtualMemoryMB()
{
    const int64_t kb = SystemInfoMemInfo("/proc/self/status", "VmSize");
    return kb > 0 ? static_cast<int>(kb >> 10) : 0;
}

int GetExecutableSizeMB()
{
    struct stat info;
    if (stat("/proc/self/exe", &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<int>(static_cast<uint64_t>(info.st_size) / 1048576u);
}

float GetBatteryLevel()
{
    float level = -1.0f;
    BatteryStatus status = kBatteryStatusUnknown;
    parse::BatteryFromPowerSupplyFolder(kSystemInfoPowerSupplyFolder, level, status);
    return level;
}

BatteryStatus GetBatteryStatus()
{
    float level = -1.0f;
    BatteryStatus status = kBatteryStatusUnknown;
    parse::BatteryFromPowerSupplyFolder(kSystemInfoPowerSupplyFolder, level, status);
    return status;
}

SystemLanguage GetSystemLanguage()
{
    static const SystemLanguage s_Language = SystemLanguageFromLocaleEnvironment(
        getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG"), getenv("LANGUAGE"));
    return s_Language;
}

core::string GetDeviceModel()
{
    static const core::string s_Model = []
    {
        const core::string model = SystemInfoTrim(SystemInfoFirstLine("/sys/devices/virtual/dmi/id/product_name"));
        if (!model.empty())
            return model;
        utsname name;
        return core::string(uname(&name) == 0 ? name.machine : "");
    }();
    return s_Model;
}

core::string GetDeviceName()
{
    static const core::string s_Name = []
    {
        utsname name;
        return core::string(uname(&name) == 0 ? name.nodename : "");
    }();
    return s_Name;
}

double GetStartupClockTime()
{
    SystemInfoStartupClock& clock = GetSystemInfoStartupClock();
    return static_cast<double>(clock.correction.AdvanceReading([&clock] { return clock.Reading(); })) * 1e-9;
}
} // namespace systeminfo

double GetTimeFromSystemBootToPlayerStartup()
{
    // The monotonic clock counts from boot.
    const double uptime = SystemInfoMonotonicSeconds();
    return uptime - systeminfo::GetStartupClockTime();
}
