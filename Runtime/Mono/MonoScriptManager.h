#pragma once

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/vector_set.h"

class MonoScript;

// The script registry: every script asset known at run time, as a set of
// references sorted by instance ID without duplicates, which the scripting
// manager stores as "m_Scripts". Entries go only through CollectGarbage.
// Lookups skip references whose object is neither loaded nor loadable and
// load the loadable ones. Main thread; no lock.
class MonoScriptManager
{
public:
    typedef vector_set<PPtr<MonoScript>, std::less<PPtr<MonoScript>>,
                       stl_allocator<PPtr<MonoScript>, kMemScriptManagerId>>
        Scripts;

    // Inserts the script at its sorted place unless it is there.
    void RegisterRuntimeScript(MonoScript& script);
    // "Namespace.Class" (split at the last "."): the first script with
    // exactly that class name and namespace. A name without a dot: the
    // first script of that class name in any namespace. Null when none.
    MonoScript* FindRuntimeScript(const core::string& name) const;
    // The first script whose cache's class is the class; null when none.
    MonoScript* FindRuntimeScript(ScriptingClassPtr klass) const;
    // Drops the references whose object is neither loaded nor loadable.
    void CollectGarbage();
    // Appends every registered script that is loaded or loadable.
    void GetAllRuntimeScripts(dynamic_array<MonoScript*>& scripts) const;

    Scripts m_Scripts;
};

// Walks the objects of an array of references, from `begin` to `end`,
// skipping null IDs and objects that are neither loaded nor loadable (a
// loadable one is loaded).
class ScriptsIterator
{
public:
    ScriptsIterator(const PPtr<MonoScript>* begin, const PPtr<MonoScript>* end) : m_Next(begin), m_End(end) {}
    // The next script; null at the end.
    MonoScript* Next();

private:
    const PPtr<MonoScript>* m_Next;
    const PPtr<MonoScript>* m_End;
};
