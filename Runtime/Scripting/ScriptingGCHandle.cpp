#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
volatile Kavex::atomic_word s_LiveGCHandles = 0;

enum : mono_bool
{
    kPinStrongHandles = 1,
    kWeakHandlesTrackResurrection = 1
};
} // namespace

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    m_Weakness = weakness;
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        m_Object = nullptr;
        return;
    }
    const bool weak = weakness == GCHANDLE_WEAK;
    m_Handle = weak ? mono_gchandle_new_weakref(object, kWeakHandlesTrackResurrection)
                    : mono_gchandle_new(object, kPinStrongHandles);
    Kavex::AtomicIncrement(&s_LiveGCHandles);
    m_Object = weak ? nullptr : object;
}

void ScriptingGCHandle::Release() const
{
    if (m_Handle == kNoHandle)
        return;
    mono_gchandle_free(m_Handle);
    Kavex::AtomicDecrement(&s_LiveGCHandles);
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Weakness == GCHANDLE_STRONG)
        return m_Object;
    return ResolveBackendNativeGCHandle(m_Handle);
}

bool ScriptingGCHandle::HasTargetInCurrentDomain() const
{
    if (m_Handle == kNoHandle)
        return false;
    return mono_gchandle_is_in_domain(m_Handle, mono_domain_get()) != 0;
}

ScriptingObjectPtr ScriptingGCHandle::ResolveBackendNativeGCHandle(ScriptingBackendNativeGCHandle handle)
{
    if (handle == kNoHandle)
        return nullptr;
    return mono_gchandle_get_target(handle);
}

int ScriptingGCHandle::GetLiveHandleCountForTesting()
{
    return s_LiveGCHandles;
}
