#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Misc/SystemInfo.h"

// The reading of the system's own files behind the machine's answers, over
// the text they hold, so that it can be checked against fixtures.
namespace systeminfo
{
namespace parse
{
// A "Key:   1234 kB" line of /proc/meminfo or /proc/self/status, in kB;
// -1 when the key is missing or not a number.
int64_t MemInfoKilobytes(const core::string& text, const char* key);
// A KEY=value line of os-release, quotes and escapes removed; empty when
// missing.
core::string OsReleaseValue(const core::string& text, const char* key);
// The first "model name" of /proc/cpuinfo, white space collapsed (each run
// keeps its last character); empty when missing.
core::string CpuInfoModelName(const core::string& text);
// Distinct (physical id, core id) pairs of /proc/cpuinfo; 0 when it lists
// none.
int CpuInfoPhysicalCores(const core::string& text);
// "major.minor.patch..." of a kernel release as the numeric version.
int KernelReleaseNumeric(const char* release);
// The battery of a power-supply class folder (/sys/class/power_supply):
// the first supply whose "type" is "Battery". Level from capacity (percent)
// or energy_now/energy_full or charge_now/charge_full; status from
// "status" ("Charging", "Discharging", "Not charging", "Full"), with a full
// battery on mains power reported full. -1 and unknown without one.
void BatteryFromPowerSupplyFolder(const char* folder, float& level, BatteryStatus& status);
} // namespace parse
} // namespace systeminfo
