#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
volatile Kavex::atomic_word s_LiveGCHandles = 0;
} // namespace

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        m_Weakness = GCHANDLE_INVALID;
        m_Object = nullptr;
        return;
    }
    const uint32_t handle =
        weakness == GCHANDLE_WEAK ? mono_gchandle_new_weakref(object, 0) : mono_gchandle_new(object, 0);
    Kavex::AtomicIncrement(&s_LiveGCHandles);
    m_Handle = static_cast<ScriptingBackendNativeGCHandle>(handle);
    m_Weakness = weakness;
    m_Object = weakness == GCHANDLE_STRONG ? object : nullptr;
}

void ScriptingGCHandle::ReleaseAndClear()
{
    if (m_Handle != kNoHandle)
    {
        mono_gchandle_free(static_cast<uint32_t>(m_Handle));
        Kavex::AtomicDecrement(&s_LiveGCHandles);
    }
    m_Handle = kNoHandle;
    m_Weakness = GCHANDLE_INVALID;
    m_Object = nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Handle == kNoHandle)
        return nullptr;
    if (m_Weakness == GCHANDLE_STRONG)
        return m_Object;
    return ResolveBackendNativeGCHandle(m_Handle);
}

ScriptingObjectPtr ScriptingGCHandle::ResolveBackendNativeGCHandle(ScriptingBackendNativeGCHandle handle)
{
    if (handle == kNoHandle)
        return nullptr;
    return mono_gchandle_get_target(static_cast<uint32_t>(handle));
}

int ScriptingGCHandle::GetLiveHandleCountForTesting()
{
    return s_LiveGCHandles;
}
