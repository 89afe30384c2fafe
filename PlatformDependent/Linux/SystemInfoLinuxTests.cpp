#include "PlatformDependent/Linux/SystemInfoLinux.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A power-supply class folder made of the supplies a test names, removed
// afterwards.
class PowerSupplyFixture
{
public:
    PowerSupplyFixture()
    {
        char path[] = "/tmp/kavex-power-supply-XXXXXX";
        folder = mkdtemp(path) != nullptr ? path : "";
    }
    ~PowerSupplyFixture()
    {
        const std::string command = "rm -rf '" + folder + "'";
        if (!folder.empty())
            CHECK_EQUAL(0, system(command.c_str()));
    }

    void Write(const char* supply, const char* file, const char* text)
    {
        const std::string dir = folder + "/" + supply;
        mkdir(dir.c_str(), 0700);
        FILE* out = fopen((dir + "/" + file).c_str(), "w");
        CHECK(out != nullptr);
        if (out == nullptr)
            return;
        fputs(text, out);
        fclose(out);
    }

    void Read(float& level, BatteryStatus& status)
    {
        systeminfo::parse::BatteryFromPowerSupplyFolder(folder.c_str(), level, status);
    }

    std::string folder;
};
} // namespace

UNIT_TEST_SUITE(SystemInfoLinux)
{
    TEST(MemInfoKilobytes_ReadsSizesByWholeKey)
    {
        const core::string meminfo("MemTotal:       16318412 kB\n"
                                   "MemFree:         1034212 kB\n"
                                   "MemAvailable:    9876543 kB\n"
                                   "HugePages_Total:       0\n"
                                   "Hugepagesize:       2048 kB\n");
        struct Case
        {
            const char* key;
            int64_t kilobytes;
        };
        const Case cases[] = {
            {"MemTotal", 16318412},  {"MemAvailable", 9876543},
            {"Hugepagesize", 2048},  {"Mem", -1}, // a prefix of a key is not the key
            {"HugePages_Total", -1},              // a count, not a size
            {"SwapTotal", -1},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.kilobytes, systeminfo::parse::MemInfoKilobytes(meminfo, c.key));
        CHECK_EQUAL(-1, systeminfo::parse::MemInfoKilobytes(core::string("MemTotal: lots kB\n"), "MemTotal"));
        CHECK_EQUAL(512, systeminfo::parse::MemInfoKilobytes(core::string("VmSize:\t     512 kB"), "VmSize"));
    }

    TEST(OsReleaseValue_RemovesQuotesAndEscapes)
    {
        const core::string release("NAME=\"Debian GNU/Linux\"\n"
                                   "VERSION_ID='12'\n"
                                   "ID=debian\n"
                                   "PRETTY_NAME=\"Say \\\"hi\\\"\"\n"
                                   "ID_LIKE=\n");
        struct Case
        {
            const char* key;
            const char* value;
        };
        const Case cases[] = {{"NAME", "Debian GNU/Linux"},  {"VERSION_ID", "12"}, {"ID", "debian"},
                              {"PRETTY_NAME", "Say \"hi\""}, {"ID_LIKE", ""},      {"VERSION", ""}};
        for (const Case& c : cases)
            CHECK_EQUAL(c.value, systeminfo::parse::OsReleaseValue(release, c.key));
    }

    TEST(CpuInfo_ModelNameCollapsesWhiteSpace_AndCoresCountPhysicalPairs)
    {
        const core::string cpuinfo("processor\t: 0\n"
                                   "model name\t: Intel(R)  Core(TM)   i7-8700 CPU  \n"
                                   "physical id\t: 0\n"
                                   "core id\t\t: 0\n"
                                   "\n"
                                   "processor\t: 1\n"
                                   "model name\t: Other\n"
                                   "physical id\t: 0\n"
                                   "core id\t\t: 0\n"
                                   "\n"
                                   "processor\t: 2\n"
                                   "physical id\t: 0\n"
                                   "core id\t\t: 1\n"
                                   "\n"
                                   "processor\t: 3\n"
                                   "physical id\t: 1\n"
                                   "core id\t\t: 0\n");
        // Each run keeps its last character; the value's own trailing white
        // space goes with the field's.
        CHECK_EQUAL("Intel(R) Core(TM) i7-8700 CPU", systeminfo::parse::CpuInfoModelName(cpuinfo));
        CHECK_EQUAL(3, systeminfo::parse::CpuInfoPhysicalCores(cpuinfo));
        CHECK_EQUAL("", systeminfo::parse::CpuInfoModelName(core::string("processor : 0\n")));
        CHECK_EQUAL(0, systeminfo::parse::CpuInfoPhysicalCores(core::string("processor : 0\n")));
    }

    TEST(KernelReleaseNumeric_TwoDigitsForMinorAndPatch)
    {
        struct Case
        {
            const char* release;
            int numeric;
        };
        const Case cases[] = {{"6.1.0-18-amd64", 60100},
                              {"5.15.133+", 51599},
                              {"10.9.5", 100905},
                              {"4.19", 41900},
                              {"7", 70000},
                              {"", 0},
                              {"rc1", 0}};
        for (const Case& c : cases)
            CHECK_EQUAL(c.numeric, systeminfo::parse::KernelReleaseNumeric(c.release));
    }

    TEST_FIXTURE(PowerSupplyFixture, Battery_MissingFolderOrNoBattery_IsUnknown)
    {
        float level = 0.0f;
        BatteryStatus status = kBatteryStatusFull;
        systeminfo::parse::BatteryFromPowerSupplyFolder("/nonexistent/power_supply", level, status);
        CHECK_EQUAL(-1.0f, level);
        CHECK_EQUAL(kBatteryStatusUnknown, status);

        Write("AC", "type", "Mains\n");
        Write("AC", "online", "1\n");
        Read(level, status);
        CHECK_EQUAL(-1.0f, level);
        CHECK_EQUAL(kBatteryStatusUnknown, status);
    }

    TEST_FIXTURE(PowerSupplyFixture, Battery_LevelAndStatusFromTheFirstBattery)
    {
        struct Case
        {
            const char* status;
            BatteryStatus expected;
        };
        const Case cases[] = {{"Charging\n", kBatteryStatusCharging},
                              {"Discharging\n", kBatteryStatusDischarging},
                              {"Not charging\n", kBatteryStatusNotCharging},
                              {"Full\n", kBatteryStatusFull},
                              {"Unknown\n", kBatteryStatusNotCharging}}; // on mains below
        Write("AC", "type", "Mains\n");
        Write("AC", "online", "1\n");
        Write("BAT1", "type", "Battery\n");
        Write("BAT1", "capacity", "10\n");
        Write("BAT0", "type", "Battery\n");
        Write("BAT0", "capacity", "73\n");
        for (const Case& c : cases)
        {
            Write("BAT0", "status", c.status);
            float level = 0.0f;
            BatteryStatus status = kBatteryStatusUnknown;
            Read(level, status);
            CHECK_CLOSE(0.73f, level, 1e-6f);
            CHECK_EQUAL(c.expected, status);
        }

        // On mains with the battery at 100%, it is full even while it
        // still says it is charging; off mains it is as it says.
        Write("BAT0", "capacity", "100\n");
        Write("BAT0", "status", "Charging\n");
        float level = 0.0f;
        BatteryStatus status = kBatteryStatusUnknown;
        Read(level, status);
        CHECK_EQUAL(kBatteryStatusFull, status);
        Write("AC", "online", "0\n");
        Read(level, status);
        CHECK_EQUAL(kBatteryStatusCharging, status);
    }

    TEST_FIXTURE(PowerSupplyFixture, Battery_WithoutCapacity_UsesEnergyOrCharge)
    {
        Write("BAT0", "type", "Battery\n");
        Write("BAT0", "charge_now", "2500000\n");
        Write("BAT0", "charge_full", "5000000\n");
        float level = 0.0f;
        BatteryStatus status = kBatteryStatusUnknown;
        Read(level, status);
        CHECK_CLOSE(0.5f, level, 1e-6f);
        CHECK_EQUAL(kBatteryStatusDischarging, status); // no state and no mains

        Write("BAT0", "energy_now", "30\n");
        Write("BAT0", "energy_full", "40\n");
        Read(level, status);
        CHECK_CLOSE(0.75f, level, 1e-6f);
    }

    TEST(MachineAnswers_AreSaneOnThisMachine)
    {
        CHECK(systeminfo::GetPhysicalMemoryMB() > 0);
        CHECK(systeminfo::GetUsedPhysicalMemoryMB() <= systeminfo::GetPhysicalMemoryMB());
        CHECK(systeminfo::GetUsedVirtualMemoryMB() > 0);
        CHECK(systeminfo::GetProcessorCount() >= 1);
        CHECK(systeminfo::GetPhysicalProcessorCount() >= 1);
        CHECK(!systeminfo::GetProcessorType().empty());
        CHECK(systeminfo::GetExecutableSizeMB() >= 1); // the player is several MB
        CHECK(systeminfo::GetOperatingSystemNumeric() >= 30000);
        CHECK_EQUAL("Linux", systeminfo::GetDeviceSystemName());
        const core::string os = systeminfo::GetOperatingSystem();
        CHECK(!os.empty());
        CHECK(os == systeminfo::GetOperatingSystem());
        CHECK(!systeminfo::GetDeviceSystemVersion().empty());
        CHECK(!systeminfo::GetDeviceModel().empty());
    }
}
