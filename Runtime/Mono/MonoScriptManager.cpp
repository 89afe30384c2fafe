#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"

MonoScript* ScriptsIterator::Next()
{
    while (m_Next != m_End)
    {
        const int instanceID = m_Next->GetInstanceID();
        ++m_Next;
        if (instanceID == 0)
            continue;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        if (MonoScript* script = dynamic_pptr_cast<MonoScript*>(object))
            return script;
    }
    return nullptr;
}

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    m_Scripts.insert(PPtr<MonoScript>(&script));
}

MonoScript* MonoScriptManager::FindRuntimeScript(const core::string& name) const
{
    const PPtr<MonoScript>* first = m_Scripts.get_vector().data();
    ScriptsIterator scripts(first, first + m_Scripts.size());
    const size_t dot = name.rfind('.');
    if (dot != core::string::npos)
    {
        const core::string nameSpace(name, 0, dot);
        const core::string className(name, dot + 1);
        while (MonoScript* script = scripts.Next())
            if (script->GetScriptClassName() == className && script->GetNameSpace() == nameSpace)
                return script;
        return nullptr;
    }
    while (MonoScript* script = scripts.Next())
        if (script->GetScriptClassName() == name)
            return script;
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr klass) const
{
    const PPtr<MonoScript>* first = m_Scripts.get_vector().data();
    ScriptsIterator scripts(first, first + m_Scripts.size());
    while (MonoScript* script = scripts.Next())
        if (script->GetScriptCache() != nullptr && script->GetScriptCache()->klass == klass)
            return script;
    return nullptr;
}

void MonoScriptManager::CollectGarbage()
{
    dynamic_array<PPtr<MonoScript>> kept(kMemTempAlloc);
    kept.reserve(m_Scripts.size());
    const PPtr<MonoScript>* first = m_Scripts.get_vector().data();
    ScriptsIterator scripts(first, first + m_Scripts.size());
    while (MonoScript* script = scripts.Next())
        kept.push_back(PPtr<MonoScript>(script));
    m_Scripts.assign(kept.begin(), kept.end());
}

void MonoScriptManager::GetAllRuntimeScripts(dynamic_array<MonoScript*>& out) const
{
    const PPtr<MonoScript>* first = m_Scripts.get_vector().data();
    ScriptsIterator scripts(first, first + m_Scripts.size());
    while (MonoScript* script = scripts.Next())
        out.push_back(script);
}
