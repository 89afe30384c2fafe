#include "Runtime/Misc/PlayerStartup.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/DebuggerAttach.h"

bool InitializeEngineNoGraphics()
{
    // Before anything is set up, so a debugger sees all of it.
    GiveDebuggerChanceToAttachIfRequired();
    InitializeEngineTypesOnce();
    MessageHandler::Get()->Initialize(TypeManager::ms_Instance, TypeOf<Object>());
    ManagerContextInitializeClasses();
    CallInitializeTypesOnce();
    InitializeAsyncReadManager();
    InitializeBatchDelete();
    return true;
}

bool InitializeEngineGraphics()
{
    CallPostInitializeTypesOnce();
    MessageHandler::Get()->ResolveCallbacks();
    return true;
}

void CleanupAllObjects()
{
    dynamic_array<int> ids(kMemTempAlloc);
    Object::GetLoadedInstanceIDs(ids);
    // Run-time objects (negative IDs, newest lowest) first, then those of files.
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        DestroySingleObject(Object::IDToPointer(id));
}

void CleanupEngine()
{
    CleanupAllObjects();
    CleanupBatchDelete();
    CleanupAsyncReadManager();
    MessageHandler::Get()->Cleanup();
    CleanupAllTypesOnce();
}
