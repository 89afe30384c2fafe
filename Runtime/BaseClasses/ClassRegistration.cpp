#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Filled by static constructors before main: zero-initialised, no heap.
struct ClassRegistrarList
{
    enum
    {
        kMaxClasses = RTTI::kMaxRuntimeTypeCount
    };
    void (*functions[kMaxClasses])();
    int count;
};
ClassRegistrarList gClassRegistrars;

// Until the engine's start-up sequence exists, the ordered initialisation
// registers and numbers the classes right after the registry is made (order
// 0), and runs the class hooks afterwards; code that must run between the
// numbering and the hooks (the message handler's set-up) uses an order
// between the two.
void InitializeEngineTypes(void*)
{
    RegisterAllClasses();
    TypeManager::ms_Instance->InitializeAllTypes();
}

void CallClassInitializeHooks(void*)
{
    TypeManager::ms_Instance->CallInitializeTypes();
    TypeManager::ms_Instance->CallPostInitializeTypes();
}

void CallClassCleanupHooks(void*)
{
    if (TypeManager::ms_Instance != nullptr)
        TypeManager::ms_Instance->CleanupAllTypes();
}

RegisterRuntimeInitializeAndCleanup gEngineTypesInitializer(InitializeEngineTypes, nullptr, 100);
RegisterRuntimeInitializeAndCleanup gClassHooksInitializer(CallClassInitializeHooks, CallClassCleanupHooks, 300);
} // namespace

ClassRegistrar::ClassRegistrar(void (*registerFunction)())
{
    if (gClassRegistrars.count >= ClassRegistrarList::kMaxClasses)
        return;
    gClassRegistrars.functions[gClassRegistrars.count++] = registerFunction;
}

void RegisterAllClasses()
{
    for (int i = 0; i < gClassRegistrars.count; ++i)
        gClassRegistrars.functions[i]();
}
