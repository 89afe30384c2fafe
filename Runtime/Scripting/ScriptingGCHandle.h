#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// A handle of a managed object held by native code: the runtime's handle
// number (-1 for none), its kind and, for a strong handle, the object kept
// beside it. A strong handle keeps the object alive; a weak one lets the
// collector take it, after which it resolves to null. Least form of the
// handles of the thread-attachment and handle services.

enum ScriptingGCHandleWeakness
{
    GCHANDLE_INVALID = 0,
    GCHANDLE_WEAK = 1,
    GCHANDLE_STRONG = 2
};

typedef int32_t ScriptingBackendNativeGCHandle;

// A handle of a managed object: a handle value (-1 for none), its kind and,
// for a strong handle, the object pointer kept beside it.
class ScriptingGCHandle
{
public:
    static const ScriptingBackendNativeGCHandle kNoHandle = -1;

    ScriptingGCHandle() : m_Handle(kNoHandle), m_Weakness(GCHANDLE_INVALID), m_Object(nullptr) {}

    // Takes a handle of the given kind on the object; releases nothing held
    // before (callers release first).
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, GCHANDLE_STRONG); }
    // Frees the handle's table entry and returns to no handle.
    void ReleaseAndClear();

    bool HasTarget() const { return m_Handle != kNoHandle; }
    ScriptingBackendNativeGCHandle GetHandle() const { return m_Handle; }
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }
    // The kept object of a strong handle, the current target of a weak one;
    // null without a handle or once a weak target was collected.
    ScriptingObjectPtr Resolve() const;

    // The current target of a handle value; null when collected or unknown.
    static ScriptingObjectPtr ResolveBackendNativeGCHandle(ScriptingBackendNativeGCHandle handle);

    // Handles currently held through this class, for leak checks.
    static int GetLiveHandleCountForTesting();

private:
    ScriptingBackendNativeGCHandle m_Handle;
    ScriptingGCHandleWeakness m_Weakness;
    ScriptingObjectPtr m_Object;
};

