#pragma once

#include <cstdint>

class Object;

// The managed side of an engine object, as far as the engine holds it. No
// scripting runtime is linked yet: a managed object is a plain record that
// carries the wrapper's pointer back to its native object, and handles are
// entries of a process-wide table. A weak handle's target disappears when
// the stand-in collector is told that the managed object was collected.
//
// Every managed object begins with the runtime's object header (its class
// and a monitor word; see ScriptingRuntime.h). The first field of the
// script class KavexEngine.Object, the native object's pointer, follows it.
struct ScriptingClass;
struct ScriptingObject
{
    ScriptingClass* klass = nullptr; // object header: the object's class
    void* monitor = nullptr;         // object header: unused by the engine
    Object* cachedPtr = nullptr;     // null marks a destroyed wrapper
};
typedef ScriptingObject* ScriptingObjectPtr;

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

    // Stand-in collector: clears every weak handle's target that is object.
    // Strong handles keep it.
    static void CollectObjectForTesting(ScriptingObjectPtr object);
    // Handles currently held, for leak checks.
    static int GetLiveHandleCountForTesting();

private:
    ScriptingBackendNativeGCHandle m_Handle;
    ScriptingGCHandleWeakness m_Weakness;
    ScriptingObjectPtr m_Object;
};

namespace Scripting
{
// Stores the native object in the managed wrapper; null marks the wrapper
// as destroyed.
inline void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper != nullptr)
        wrapper->cachedPtr = object;
}
} // namespace Scripting
