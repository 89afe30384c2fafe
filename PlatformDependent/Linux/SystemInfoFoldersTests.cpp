#include "Runtime/Misc/SystemInfoFolders.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace
{
const char* const kSampleMachineId = "4c4c4544004a3310804bb4c04f5a3233";

bool IsLowerHex(const core::string& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

UNIT_TEST_SUITE(SystemInfoDeviceIdentifier)
{
    TEST(DeviceIdentifier_IsAStableApplicationSpecificHash_NeverTheRawId)
    {
        const core::string id(kSampleMachineId);
        const core::string ours = systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), id);
        CHECK_EQUAL(40u, ours.size());
        CHECK(IsLowerHex(ours));
        CHECK(ours.find(id) == core::string::npos);
        CHECK_EQUAL(ours, systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), id));
        // The file's new line and stray blanks do not change it.
        CHECK_EQUAL(ours, systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), id + "\n"));
        CHECK_EQUAL(ours, systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), " " + id + " \r\n"));
        // Another application, or another machine, gets another identifier.
        CHECK(ours != systeminfo::parse::DeviceIdentifier(core::string("com.kavex.B"), id));
        CHECK(ours != systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), id + "0"));
        // The application and the id are kept apart.
        CHECK(systeminfo::parse::DeviceIdentifier(core::string("a"), core::string("bc")) !=
              systeminfo::parse::DeviceIdentifier(core::string("ab"), core::string("c")));
    }

    TEST(DeviceIdentifier_OfNoId_IsEmpty)
    {
        CHECK_EQUAL("", systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), core::string()));
        CHECK_EQUAL("", systeminfo::parse::DeviceIdentifier(core::string("com.kavex.A"), core::string(" \n")));
    }

    TEST(GetDeviceUniqueIdentifier_HashesThisMachinesId)
    {
        core::string machineId;
        if (!IsFileCreated(core::string("/etc/machine-id")) ||
            !ReadStringFromFile(machineId, core::string("/etc/machine-id")) ||
            systeminfo::parse::DeviceIdentifier(core::string("x"), machineId).empty())
            return; // a machine without an id: covered by the parsing above
        const core::string identifier = systeminfo::GetDeviceUniqueIdentifier();
        CHECK_EQUAL(systeminfo::parse::DeviceIdentifier(systeminfo::GetBundleIdentifier(), machineId), identifier);
        CHECK(identifier.find(machineId.substr(0, 32)) == core::string::npos);
        CHECK_EQUAL(identifier, systeminfo::GetDeviceUniqueIdentifier());
    }
}
