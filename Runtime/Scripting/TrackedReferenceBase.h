#pragma once

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The base of native values that scripts reach through a tracked reference
// rather than as engine objects. The managed object stands for the native
// one the same way a wrapper does (the native address in its first field)
// and is made on first use (Scripting::TrackedReferenceBaseToScriptingObjectImpl);
// the native value keeps it alive through the strong handle it begins with.
class TrackedReferenceBase
{
public:
    TrackedReferenceBase() = default;
    TrackedReferenceBase(const TrackedReferenceBase&) = delete;
    TrackedReferenceBase& operator=(const TrackedReferenceBase&) = delete;

    // The managed object forgets the native address, so that scripts
    // holding it on see a dead reference instead of freed memory, and the
    // handle is given back.
    ~TrackedReferenceBase()
    {
        if (ScriptingObjectPtr object = m_MonoObjectReference.Resolve())
            *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingWrapperCachedPtrOffset) = nullptr;
        m_MonoObjectReference.ReleaseAndClear();
    }

    ScriptingGCHandle m_MonoObjectReference;
};
