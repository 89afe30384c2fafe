#pragma once

#include <cstddef>

// The table of internal calls: the native functions that managed code calls
// by name ("Namespace.Class::Method"). Bindings register their functions
// here during the internal-call stage of start-up (ModuleManager's
// m_InternalCallCallbacks); the scripting host hands every entry to its
// runtime once that runtime is up, and until then tests and the least
// scripting forms find a function by its name here.
//
// A function is stored type-erased; whoever calls it casts it back to the
// signature its binding declares (FindScriptingInternalCall<F> does that).
// The table is filled and read on the main thread only.

typedef void (*ScriptingInternalCallFunction)();

// Adds `function` under `name` (the text is copied), with the number of
// parameters its native signature takes (-1 when unknown; the managed
// declaration must take as many, plus the object for an instance method).
// Registering the same name again with the same function does nothing, so
// a registration stage may run twice; a different function for a name
// already taken is refused with an error and the first one stays. Returns
// whether the name now maps to `function`.
bool RegisterScriptingInternalCall(const char* name, ScriptingInternalCallFunction function, int parameterCount = -1);

template<typename Result, typename... Parameters>
bool RegisterScriptingInternalCall(const char* name, Result (*function)(Parameters...))
{
    return RegisterScriptingInternalCall(name, reinterpret_cast<ScriptingInternalCallFunction>(function),
                                         static_cast<int>(sizeof...(Parameters)));
}

// The function registered under `name`; null when there is none.
ScriptingInternalCallFunction FindScriptingInternalCallFunction(const char* name);

template<typename Function>
Function* FindScriptingInternalCall(const char* name)
{
    return reinterpret_cast<Function*>(FindScriptingInternalCallFunction(name));
}

// The parameter count registered with `name`; -1 when unknown or when the
// name is not registered.
int GetScriptingInternalCallParameterCount(const char* name);

// The number of registered calls.
size_t GetScriptingInternalCallCount();

// Calls `visit` for every entry in the order of registration (the order the
// host hands them to its runtime).
typedef void (*ScriptingInternalCallVisitor)(const char* name, ScriptingInternalCallFunction function, void* userData);
void ForEachScriptingInternalCall(ScriptingInternalCallVisitor visit, void* userData);

// Removes every entry (the host does this at shutdown; tests restore the
// table with it).
void ClearScriptingInternalCalls();

// Registers every internal call of the player, once, after the script
// runtime's root domain exists and before any script assembly loads: the
// core binding groups in the order of their table, then the modules (the
// module manager's first load registers the statically linked ones) and
// every module's registration callback in the order the modules added
// them. Then hands every entry to the script runtime when it is bound;
// calls registered later reach the runtime as they are registered.
void RegisterAllInternalCalls();

// The registration table of the core groups: its length, the exporter's
// name in each slot (a group that registers twice has two slots), and
// whether the player has the group's engine side (an empty slot registers
// nothing).
size_t GetCoreBindingGroupCount();
const char* GetCoreBindingGroupExporterName(size_t index);
bool IsCoreBindingGroupBuilt(size_t index);
