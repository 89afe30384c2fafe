#include "Runtime/Mono/ScriptBinding.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

MonoScriptCache* AcquireScriptCacheForBinding(ScriptingClassPtr klass, MonoScript* script, Object* owner)
{
    InitScriptingCacheType initType = kInitScriptingCacheWithoutScript;
    int executionOrder = 0;
    if (script != nullptr)
    {
        klass = script->GetClass();
        initType = script->IsEditorScript() ? kInitScriptingCacheForEditorScript : kInitScriptingCacheForRuntimeScript;
        executionOrder = script->GetExecutionOrder();
    }
    MonoScriptCache* cache = FindOrCreateMonoScriptCache(klass, initType, owner, executionOrder);
    if (cache != nullptr)
        cache->Retain();
    return cache;
}

MonoScript* LoadedOrLoadableScript(const PPtr<MonoScript>& script)
{
    if (script.GetInstanceID() == 0 || !IsObjectAvailable(script.GetInstanceID()))
        return nullptr;
    return script.Resolve();
}

namespace
{
// Behaviours are bound on the loading thread too (while their file is
// read), so the lookup is the one that holds on any thread.
MonoScript* LoadedScriptAsset(const PPtr<MonoScript>& script)
{
    Object* found = Object::IDToPointerThreadSafe(script.GetInstanceID());
    return found != nullptr && found->Is<MonoScript>() ? static_cast<MonoScript*>(found) : nullptr;
}
} // namespace

core::string BoundScriptClassName(const PPtr<MonoScript>& script, ScriptingClassPtr klass)
{
    if (MonoScript* asset = LoadedScriptAsset(script))
        return asset->GetScriptClassName();
    if (klass != nullptr)
        return core::string(scripting_class_get_name(klass));
    return core::string();
}

core::string BoundScriptFullClassName(const PPtr<MonoScript>& script, ScriptingClassPtr klass)
{
    if (MonoScript* asset = LoadedScriptAsset(script))
        return asset->GetScriptFullClassName();
    if (klass == nullptr)
        return core::string();
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    if (nameSpace == nullptr || *nameSpace == '\0')
        return core::string(name != nullptr ? name : "");
    return Format("%s.%s", nameSpace, name != nullptr ? name : "");
}
