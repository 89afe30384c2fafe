#include "Runtime/Modules/ModuleRegistration.h"

#include <cstring>

#include "Modules/Input/InputModule.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Modules/EmptyModules.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Testing/Testing.h"

extern "C" void RegisterModule_Baselib();

UNIT_TEST_SUITE(ModuleRegistration)
{
    TEST(ModuleOrder_HasFortyPlaces_WithTheLinkedModulesInTheirs)
    {
        size_t count = 0;
        const StaticallyLinkedModule* modules = GetStaticallyLinkedModules(count);
        CHECK_EQUAL(40u, count);
        CHECK_EQUAL("ClusterRenderer", modules[0].name);
        CHECK_EQUAL("GameCenter", modules[count - 1].name);

        struct Case
        {
            const char* name;
            size_t place;
        };
        const Case linked[] = {{"Baselib", 3}, {"Timeline", 5}, {"JSONSerialize", 31}, {"Facebook", 33}, {"Input", 35}};
        for (const Case& expected : linked)
        {
            CHECK_EQUAL(expected.name, modules[expected.place].name);
            CHECK(modules[expected.place].registerModule != nullptr);
        }
        // The Web module has a registration function but no place.
        for (size_t i = 0; i < count; ++i)
            CHECK(modules[i].registerModule != &RegisterModule_Web);
        // Each name once, so no module can register twice.
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                CHECK(strcmp(modules[i].name, modules[j].name) != 0);
    }

    TEST(TheList_IsInstalledInTheModuleManager_AndRegistersEveryLinkedModuleOnce)
    {
        const ModuleManager::ModuleListFunction installed = ModuleManager::SetStaticallyLinkedModuleList(nullptr);
        ModuleManager::SetStaticallyLinkedModuleList(installed);
        CHECK(installed == &RegisterStaticallyLinkedModules);

        ModuleManager& manager = ModuleManager::Get();
        manager.Load();
        CHECK(manager.m_InternalCallCallbacks.IsRegistered(&RegisterModuleICalls_JSONSerialize));
        CHECK(manager.m_InternalCallCallbacks.IsRegistered(&RegisterModuleICalls_Input));
        // The input and application groups are core groups of the
        // registration table, not the input module's.
        CHECK(!manager.m_InternalCallCallbacks.IsRegistered(&ExportInputBindings));
        CHECK(!manager.m_InternalCallCallbacks.IsRegistered(&ExportApplicationBindings));
        CHECK(manager.m_InitializeCallbacks.IsRegistered(&InitializeModule_JSONSerialize));
        CHECK(manager.m_CleanupCallbacks.IsRegistered(&CleanupModule_Input));

        const uint32_t calls = manager.m_InternalCallCallbacks.GetNumRegistered();
        manager.Load();
        CHECK_EQUAL(calls, manager.m_InternalCallCallbacks.GetNumRegistered());
    }
}
