#pragma once

#include <type_traits>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;
class MonoScriptCache;
class Object;

// What every native object bound to a script does the same way, whether it
// is a script behaviour or another scripted object.

// The script cache for binding `owner` to a script: with `script`, the
// script's class, its editor flag and execution order; without, `klass`
// bound without a script at order 0. The answer carries one reference for
// the caller (release it with MonoScriptCache::Release); null when no cache
// could be made.
MonoScriptCache* AcquireScriptCacheForBinding(ScriptingClassPtr klass, MonoScript* script, Object* owner);

// The script asset of the ID when it is loaded or can be loaded; null
// otherwise (0 or a missing asset).
MonoScript* LoadedOrLoadableScript(const PPtr<MonoScript>& script);

// The names of a bound script: the asset's when `script` is a loaded script
// asset, else those of `klass` (the full name joins the namespace with a
// dot); empty without either.
core::string BoundScriptClassName(const PPtr<MonoScript>& script, ScriptingClassPtr klass);
core::string BoundScriptFullClassName(const PPtr<MonoScript>& script, ScriptingClassPtr klass);

// The part of a scripted object's stored form after its m_Script: a read
// (or a written-back remap) binds `script`, safe reading names the root
// after the script class, then the bound instance's fields are transferred.
// `host` answers SetScript(script), GetInstance(), GetClass(),
// GetScriptCache() and GetScriptClassName().
template<class TransferFunction, class Host>
void TransferBoundScriptFields(TransferFunction& transfer, const PPtr<MonoScript>& script, Host& host)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (transfer.IsReadingPPtr())
            host.SetScript(script);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        host.SetScript(script);
        if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
            if (host.GetInstance() != nullptr)
                transfer.OverrideRootTypeName(host.GetScriptClassName().c_str());
    }
    if (ScriptingObjectPtr instance = host.GetInstance())
        TransferScriptingObject(transfer, instance, host.GetClass(), host.GetScriptCache());
}
