#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

void MonoManager::EndReloadAssembly()
{
    ClearTransferFunctionScriptingTraitsCache();
    AddCommonTransferFunctionsToScriptingTraitsCache();
    ClearCoreScriptingClasses();
    GlobalCallbacks::Get().didReloadMonoDomain.Invoke();
}
