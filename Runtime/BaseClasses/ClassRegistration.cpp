#include "Runtime/BaseClasses/ClassRegistration.h"

#include <cstdlib>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Filled by static constructors before main: zero-initialised, no heap.
ClassProviderList gClassProviders;

bool gTypesInitialized = false;
bool gInitHooksCalled = false;
bool gPostInitHooksCalled = false;
bool gCleanupHooksCalled = false;

} // namespace

ClassRegistrar::ClassRegistrar(TypeRegistrationDesc& desc, void (*complete)(TypeRegistrationDesc& desc))
{
    if (gClassProviders.count >= ClassProviderList::kMaxProviders)
    {
        // A class left out would be unknown to every file that names it:
        // the player does not start with part of its classes.
        DebugStringToFile("ClassRegistrar: more classes than ClassProviderList::kMaxProviders", 0, __FILE__, __LINE__,
                          kLogFlagError);
        exit(-1);
    }
    gClassProviders.providers[gClassProviders.count++] = ClassProvider{&desc, complete};
}

const ClassProviderList& GetStaticClassProviders()
{
    return gClassProviders;
}

void InitializeEngineTypesOnce()
{
    if (gTypesInitialized || TypeManager::ms_Instance == nullptr)
        return;
    gTypesInitialized = true;
    RegisterAllClasses();
    TypeManager::ms_Instance->InitializeAllTypes();
}

void CallInitializeTypesOnce()
{
    if (gInitHooksCalled || TypeManager::ms_Instance == nullptr)
        return;
    gInitHooksCalled = true;
    TypeManager::ms_Instance->CallInitializeTypes();
}

void CallPostInitializeTypesOnce()
{
    if (gPostInitHooksCalled || TypeManager::ms_Instance == nullptr)
        return;
    gPostInitHooksCalled = true;
    TypeManager::ms_Instance->CallPostInitializeTypes();
}

void CleanupAllTypesOnce()
{
    if (gCleanupHooksCalled || !gInitHooksCalled || TypeManager::ms_Instance == nullptr)
        return;
    gCleanupHooksCalled = true;
    TypeManager::ms_Instance->CleanupAllTypes();
}
