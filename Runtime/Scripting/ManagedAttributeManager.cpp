#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
ManagedAttributeManager* s_ManagedAttributeManager = nullptr;

// The static method of the attribute helper called with the class's type
// object; null when the method is missing or it threw (the invocation logs
// the exception).
ScriptingObjectPtr CallAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr klass, bool& succeeded)
{
    succeeded = false;
    if (method.method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ToScriptingObject(scripting_class_get_object(klass)));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    succeeded = exception == nullptr;
    return succeeded ? result : nullptr;
}
} // namespace

void ManagedAttributeManager::InitializeClass()
{
    if (s_ManagedAttributeManager != nullptr)
        return;
    s_ManagedAttributeManager = KAVEX_NEW_AS_ROOT(ManagedAttributeManager, kMemManagedAttributeManager, "Managers",
                                                  "ManagedAttributeManager")();
}

void ManagedAttributeManager::CleanupClass()
{
    if (s_ManagedAttributeManager == nullptr)
        return;
    KAVEX_DELETE(s_ManagedAttributeManager, kMemManagedAttributeManager);
    s_ManagedAttributeManager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_ManagedAttributeManager;
}

int ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    return CallManagedGetDefaultExecutionOrder(klass);
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass)
{
    return CallManagedGetRequiredComponents(klass);
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    return CallManagedGetParentTypeDisallowingMultipleInclusion(klass);
}

int CallManagedGetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    bool succeeded = false;
    ScriptingObjectPtr result =
        CallAttributeHelper(GetCoreScriptingClasses().getDefaultExecutionOrderFor, klass, succeeded);
    return succeeded && result != nullptr ? *static_cast<int*>(scripting_object_unbox(result)) : 0;
}

ScriptingArrayPtr CallManagedGetRequiredComponents(ScriptingClassPtr klass)
{
    bool succeeded = false;
    ScriptingObjectPtr result = CallAttributeHelper(GetCoreScriptingClasses().getRequiredComponents, klass, succeeded);
    return result != nullptr ? scripting_cast_object_to_array(result) : nullptr;
}

ScriptingClassPtr CallManagedGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    bool succeeded = false;
    ScriptingObjectPtr result =
        CallAttributeHelper(GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass, succeeded);
    return result != nullptr ? scripting_class_from_systemtypeinstance(ToScriptingSystemTypeObject(result)) : nullptr;
}
