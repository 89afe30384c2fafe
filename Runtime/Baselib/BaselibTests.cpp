#include <cstdlib>
#include <cstring>

#include "Runtime/Baselib/BuildInfo.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(Baselib)
{
    TEST(Load_RegistersTheBaseLibraryOnce)
    {
        ModuleManager& manager = ModuleManager::Get();
        manager.Load();
        const uint32_t initialize = manager.m_InitializeCallbacks.GetNumRegistered();
        const uint32_t calls = manager.m_InternalCallCallbacks.GetNumRegistered();
        const uint32_t cleanup = manager.m_CleanupCallbacks.GetNumRegistered();
        CHECK(initialize >= 1 && calls >= 1 && cleanup >= 1);
        manager.Load();
        CHECK(manager.IsLoaded());
        CHECK_EQUAL(initialize, manager.m_InitializeCallbacks.GetNumRegistered());
        CHECK_EQUAL(calls, manager.m_InternalCallCallbacks.GetNumRegistered());
        CHECK_EQUAL(cleanup, manager.m_CleanupCallbacks.GetNumRegistered());
        manager.m_InitializeCallbacks.Invoke();
        manager.m_CleanupCallbacks.Invoke();
    }

    TEST(BuildInformation_FormsOfTheVersionAgree)
    {
        const char* full = GetKavexBuildFullVersion();
        const char* noSpaces = GetKavexBuildFullVersionNoSpaces();
        const char* open = strchr(full, '(');
        CHECK_NOT_NULL(open);
        if (open == nullptr)
            return;
        const char* revision = open + 1;
        CHECK_EQUAL(')', revision[12]);
        CHECK_EQUAL(' ', open[-1]);
        const char* underscore = strrchr(noSpaces, '_');
        CHECK_NOT_NULL(underscore);
        if (underscore == nullptr)
            return;
        CHECK_EQUAL(0, strncmp(revision, underscore + 1, 12));
        CHECK_EQUAL(0, strncmp(full, noSpaces, static_cast<size_t>(underscore - noSpaces)));
        CHECK(strchr(noSpaces, ' ') == nullptr);

        char six[7];
        memcpy(six, revision, 6);
        six[6] = '\0';
        CHECK_EQUAL(static_cast<uint32_t>(strtoul(six, nullptr, 16)), GetKavexBuildNumericRevision());
        CHECK(GetKavexBuildTimeSinceEpoch() > 1600000000u);
        CHECK(strlen(GetKavexBuildBranchName()) > 0);
    }
}
