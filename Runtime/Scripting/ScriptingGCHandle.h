#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The engine's handle on a managed object: the runtime's GC handle number
// (kNoHandle for none), the handle's weakness and, for a strong handle, the
// object itself, so that reading a strong target costs no runtime call. A
// strong handle keeps its object alive; a weak one does not, and reads null
// once the collector took the object (weak handles track resurrection, so
// an object kept by its finalizer still reads as alive). Every engine object
// keeps its managed wrapper in one of these.
//
// The collector of this runtime does not move objects, so the object kept
// beside a strong handle stays valid for as long as the handle. Handles are
// plain values: copying one copies the reference, not the runtime handle,
// and exactly one copy is released. The operations call the runtime
// directly, take no lock and may run on any thread attached to the runtime.

enum ScriptingGCHandleWeakness
{
    GCHANDLE_INVALID = 0, // after Clear, or built from a bare handle number
    GCHANDLE_WEAK = 1,
    GCHANDLE_STRONG = 2
};

// The runtime's handle number; the runtime's interface gives it 32 bits.
typedef uint32_t ScriptingBackendNativeGCHandle;

class ScriptingGCHandle
{
public:
    static constexpr ScriptingBackendNativeGCHandle kNoHandle = 0xFFFFFFFFu;

    ScriptingGCHandle() : m_Handle(kNoHandle), m_Weakness(GCHANDLE_INVALID), m_Object(nullptr) {}

    // Stores the weakness and takes a runtime handle on the object: weak
    // (GCHANDLE_WEAK, no object kept) or strong and pinned (any other
    // weakness, the object kept). A null object gives no handle and no
    // object, whatever the weakness. Releases nothing held before (callers
    // release first).
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness);
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, GCHANDLE_WEAK); }
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, GCHANDLE_STRONG); }
    // Frees the runtime handle unless there is none; the fields stay as they
    // are, so the value must not be read or released again.
    void Release() const;
    void ReleaseAndClear()
    {
        Release();
        Clear();
    }
    // No handle, weakness 0, no object, without freeing anything.
    void Clear()
    {
        m_Handle = kNoHandle;
        m_Weakness = GCHANDLE_INVALID;
        m_Object = nullptr;
    }

    bool HasTarget() const { return m_Handle != kNoHandle; }
    ScriptingBackendNativeGCHandle GetHandle() const { return m_Handle; }
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }
    // The target: the kept object of a strong handle, else the runtime's
    // target of the handle number (null once collected), else null.
    ScriptingObjectPtr Resolve() const;
    // False without a handle; else whether the runtime places the handle in
    // the calling thread's current domain.
    bool HasTargetInCurrentDomain() const;

    // The runtime's target of a handle number; null when collected or for
    // kNoHandle.
    static ScriptingObjectPtr ResolveBackendNativeGCHandle(ScriptingBackendNativeGCHandle handle);
    // A value holding a bare handle number: weakness 0, no object kept, so it
    // resolves through the runtime.
    static ScriptingGCHandle FromScriptingBackendNativeGCHandle(ScriptingBackendNativeGCHandle handle)
    {
        ScriptingGCHandle result;
        result.m_Handle = handle;
        return result;
    }
    static ScriptingBackendNativeGCHandle ToScriptingBackendNativeGCHandle(ScriptingGCHandle handle)
    {
        return handle.m_Handle;
    }

    // Runtime handles taken through this class and not yet released, for
    // leak checks.
    static int GetLiveHandleCountForTesting();

private:
    ScriptingBackendNativeGCHandle m_Handle;
    ScriptingGCHandleWeakness m_Weakness;
    ScriptingObjectPtr m_Object;

    friend struct ScriptingGCHandleLayout;
};

// The layout engine objects embed: the handle number, the weakness, then the
// object at its natural pointer alignment (16 bytes on this platform).
struct ScriptingGCHandleLayout
{
    static constexpr size_t kHandleOffset = offsetof(ScriptingGCHandle, m_Handle);
    static constexpr size_t kWeaknessOffset = offsetof(ScriptingGCHandle, m_Weakness);
    static constexpr size_t kObjectOffset = offsetof(ScriptingGCHandle, m_Object);
};
static_assert(ScriptingGCHandleLayout::kHandleOffset == 0, "the handle number comes first");
static_assert(ScriptingGCHandleLayout::kWeaknessOffset == sizeof(uint32_t), "the weakness follows the handle");
static_assert(ScriptingGCHandleLayout::kObjectOffset == sizeof(void*), "the object follows at pointer alignment");
static_assert(sizeof(ScriptingGCHandle) == 2 * sizeof(void*), "a handle is a handle word and an object pointer");
