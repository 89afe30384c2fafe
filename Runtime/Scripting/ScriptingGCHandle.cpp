#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
// The handle table: slot i is handle value i. Freed slots are reused, so a
// handle value is only meaningful while its owner holds it.
struct GCHandleSlot
{
    ScriptingObjectPtr target;
    bool used;
};

struct GCHandleTable
{
    Mutex mutex;
    dynamic_array<GCHandleSlot> slots{kMemScriptManager};
    int liveCount = 0;
};

GCHandleTable& GetGCHandleTable()
{
    static GCHandleTable table;
    return table;
}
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
    GCHandleTable& table = GetGCHandleTable();
    Mutex::AutoLock lock(table.mutex);
    size_t index = 0;
    while (index < table.slots.size() && table.slots[index].used)
        ++index;
    if (index == table.slots.size())
        table.slots.push_back(GCHandleSlot{nullptr, false});
    table.slots[index].target = object;
    table.slots[index].used = true;
    ++table.liveCount;
    m_Handle = static_cast<ScriptingBackendNativeGCHandle>(index);
    m_Weakness = weakness;
    m_Object = weakness == GCHANDLE_STRONG ? object : nullptr;
}

void ScriptingGCHandle::ReleaseAndClear()
{
    if (m_Handle != kNoHandle)
    {
        GCHandleTable& table = GetGCHandleTable();
        Mutex::AutoLock lock(table.mutex);
        Assert(static_cast<size_t>(m_Handle) < table.slots.size() && table.slots[m_Handle].used);
        table.slots[m_Handle].used = false;
        table.slots[m_Handle].target = nullptr;
        --table.liveCount;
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
    if (handle < 0)
        return nullptr;
    GCHandleTable& table = GetGCHandleTable();
    Mutex::AutoLock lock(table.mutex);
    if (static_cast<size_t>(handle) >= table.slots.size() || !table.slots[handle].used)
        return nullptr;
    return table.slots[handle].target;
}

void ScriptingGCHandle::CollectObjectForTesting(ScriptingObjectPtr object)
{
    GCHandleTable& table = GetGCHandleTable();
    Mutex::AutoLock lock(table.mutex);
    // Only weak entries lose their target; a strong handle keeps the object
    // alive, so the caller should not collect it while one exists.
    for (GCHandleSlot& slot : table.slots)
        if (slot.used && slot.target == object)
            slot.target = nullptr;
}

int ScriptingGCHandle::GetLiveHandleCountForTesting()
{
    GCHandleTable& table = GetGCHandleTable();
    Mutex::AutoLock lock(table.mutex);
    return table.liveCount;
}
