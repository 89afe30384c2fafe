#include "Runtime/Modules/ModuleManager.h"

#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// A manager of the tests' own, so that Load's stages can be watched from
// the start; the process's manager is loaded long before any test runs.
struct ModuleManagerTestAccess
{
    static ModuleManager* Create() { return new ModuleManager(); }
};

namespace
{
std::string gModuleManagerJournal;
ModuleManager* gModuleManagerUnderTest = nullptr;

void NoteModuleList()
{
    gModuleManagerJournal += "list,";
}

void NoteOrderedInitialization(void*)
{
    gModuleManagerJournal += "ordered,";
}

void NoteFirstLoadCallback(ModuleManager& manager)
{
    gModuleManagerJournal += &manager == gModuleManagerUnderTest ? "load1," : "load1 of another manager,";
}

void NoteSecondLoadCallback(ModuleManager& manager)
{
    gModuleManagerJournal += "load2,";
    // A stage that asks for the modules again while they load does not
    // register them twice.
    manager.Load();
}

void ModuleManagerTestCallback() {}
void ModuleManagerTestLoadCallback(ModuleManager&) {}

class ModuleManagerFixture
{
public:
    ModuleManagerFixture()
        : manager(ModuleManagerTestAccess::Create()),
          savedList(ModuleManager::SetStaticallyLinkedModuleList(&NoteModuleList))
    {
        gModuleManagerJournal.clear();
        gModuleManagerUnderTest = manager;
    }
    ~ModuleManagerFixture()
    {
        ModuleManager::SetStaticallyLinkedModuleList(savedList);
        gModuleManagerUnderTest = nullptr;
        delete manager;
    }

    ModuleManager* manager;
    ModuleManager::ModuleListFunction savedList;
};
} // namespace

UNIT_TEST_SUITE(ModuleManager)
{
    TEST_FIXTURE(ModuleManagerFixture, Load_RunsTheModuleListThenOrderedInitialisationsThenLoadCallbacks_Once)
    {
        manager->AddInitCallback(&NoteFirstLoadCallback);
        manager->AddInitCallback(&NoteSecondLoadCallback);
        // A module's class registration adds ordered initialisations; Load
        // runs those that have not run yet before the load callbacks.
        RegisterRuntimeInitializeAndCleanup::Register(&NoteOrderedInitialization, nullptr, 0, nullptr);
        CHECK(!manager->IsLoaded());

        manager->Load();
        CHECK_EQUAL("list,ordered,load1,load2,", gModuleManagerJournal);
        CHECK(manager->IsLoaded());

        manager->Load();
        CHECK_EQUAL("list,ordered,load1,load2,", gModuleManagerJournal);
    }

    TEST_FIXTURE(ModuleManagerFixture, Load_WithoutAModuleList_StillRunsTheLoadCallbacks)
    {
        ModuleManager::SetStaticallyLinkedModuleList(nullptr);
        manager->AddInitCallback(&NoteFirstLoadCallback);
        manager->Load();
        CHECK_EQUAL("load1,", gModuleManagerJournal);
    }

    TEST_FIXTURE(ModuleManagerFixture, EveryList_KeepsSixtyFiveCallbacks_AndRefusesTheNextWithAnError)
    {
        CallbackArray* const lists[] = {&manager->m_InitializeCallbacks, &manager->m_InternalCallCallbacks,
                                        &manager->m_CleanupCallbacks};
        for (CallbackArray* list : lists)
        {
            for (int i = 0; i < 65; ++i)
                list->Register(&ModuleManagerTestCallback);
            CHECK_EQUAL(65u, list->GetNumRegistered());
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Callback registration failed. Increase kMaxCallback.");
            list->Register(&ModuleManagerTestCallback);
            CHECK_EQUAL(65u, list->GetNumRegistered());
        }
        for (int i = 0; i < 65; ++i)
            manager->AddInitCallback(&ModuleManagerTestLoadCallback);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Callback registration failed. Increase kMaxCallback.");
        manager->AddInitCallback(&ModuleManagerTestLoadCallback);
        CHECK_EQUAL(65u, manager->m_LoadCallbacks.GetNumRegistered());
    }
}
