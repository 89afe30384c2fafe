#include "Runtime/Export/ScriptingInternalCalls.h"

#include <vector>

#include "PlatformDependent/Linux/AdvertisingIdentifierBindings.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/ComponentQueryBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/MonoBehaviourCoroutineBindings.h"
#include "Runtime/Export/MonoBehaviourInvokeBindings.h"
#include "Runtime/Export/NativeValueBindings.h"
#include "Runtime/Export/ScriptingObjectBindings.h"
#include "Runtime/Export/TextAssetBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Utilities/Format.h"

namespace
{
bool s_InternalCallsHandedToRuntime = false;

struct InternalCallEntry
{
    core::string name;
    ScriptingInternalCallFunction function;
};

// Few hundred entries, looked up only while bindings register and while the
// host binds them: a linear table keeps the registration order for free.
std::vector<InternalCallEntry>& InternalCallTable()
{
    static std::vector<InternalCallEntry> table;
    return table;
}

InternalCallEntry* FindInternalCallEntry(const char* name)
{
    for (InternalCallEntry& entry : InternalCallTable())
        if (entry.name == name)
            return &entry;
    return nullptr;
}
} // namespace

bool RegisterScriptingInternalCall(const char* name, ScriptingInternalCallFunction function)
{
    if (name == nullptr || *name == '\0' || function == nullptr)
    {
        ErrorString("An internal call needs a name and a function.");
        return false;
    }
    if (InternalCallEntry* existing = FindInternalCallEntry(name))
    {
        if (existing->function == function)
            return true;
        ErrorString(Format("Internal call '%s' is already registered with another function.", name));
        return false;
    }
    InternalCallEntry entry;
    entry.name = name;
    entry.function = function;
    InternalCallTable().push_back(entry);
    // Registered after the runtime took the table: the runtime learns it at
    // once.
    if (s_InternalCallsHandedToRuntime)
        mono_add_internal_call(name, reinterpret_cast<const void*>(function));
    return true;
}

ScriptingInternalCallFunction FindScriptingInternalCallFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    InternalCallEntry* entry = FindInternalCallEntry(name);
    return entry != nullptr ? entry->function : nullptr;
}

size_t GetScriptingInternalCallCount()
{
    return InternalCallTable().size();
}

void ForEachScriptingInternalCall(ScriptingInternalCallVisitor visit, void* userData)
{
    for (const InternalCallEntry& entry : InternalCallTable())
        visit(entry.name.c_str(), entry.function, userData);
}

void ClearScriptingInternalCalls()
{
    InternalCallTable().clear();
}

void RegisterAllScriptingInternalCalls()
{
    // The modules' calls: those loaded now, the others when they load (a
    // call registered after the hand-over reaches the runtime at once).
    ModuleManager::Get().RegisterModuleInternalCalls();
    // The core module's own calls belong to no module: wrappers of native
    // values, text assets, script logging, the script components' delayed
    // calls and coroutines, the object services and component queries.
    ExportNativeValueBindings();
    ExportTextAssetBindings();
    ExportDebugBindings();
    ExportMonoBehaviourInvokeBindings();
    ExportScriptingObjectBindings();
    ExportComponentQueryBindings();
    ExportMonoBehaviourCoroutineBindings();
    ExportAdvertisingIdentifierBindings();
    if (mono_add_internal_call == nullptr)
        return;
    for (const InternalCallEntry& entry : InternalCallTable())
        mono_add_internal_call(entry.name.c_str(), reinterpret_cast<const void*>(entry.function));
    s_InternalCallsHandedToRuntime = true;
}
