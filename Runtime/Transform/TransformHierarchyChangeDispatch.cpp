#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch = nullptr;

namespace
{
const char* const kHierarchyDispatchSource = "Runtime/Transform/TransformHierarchyChangeDispatch";

// Before the classes whose initialisation registers systems with it.
RegisterRuntimeInitializeAndCleanup
    sTransformHierarchyChangeDispatchRegistration(TransformHierarchyChangeDispatch::InitializeClass,
                                                  TransformHierarchyChangeDispatch::CleanupClass, -2);

// Record buffer of one dispatch: on the stack up to kMaxStackRecords
// entries, from the temporary allocator beyond.
class HierarchyDispatchRecords
{
public:
    explicit HierarchyDispatchRecords(uint32_t count) : m_Records(m_Stack)
    {
        if (count > TransformHierarchyChangeDispatch::kMaxStackRecords)
            m_Records = static_cast<TransformAccessReadOnly*>(KAVEX_MALLOC_ALIGNED(
                kMemTempAlloc, count * sizeof(TransformAccessReadOnly), alignof(TransformAccessReadOnly)));
    }
    ~HierarchyDispatchRecords()
    {
        if (m_Records != m_Stack)
            KAVEX_FREE(kMemTempAlloc, m_Records);
    }
    HierarchyDispatchRecords(const HierarchyDispatchRecords&) = delete;
    HierarchyDispatchRecords& operator=(const HierarchyDispatchRecords&) = delete;

    TransformAccessReadOnly* Get() { return m_Records; }

private:
    TransformAccessReadOnly* m_Records;
    TransformAccessReadOnly m_Stack[TransformHierarchyChangeDispatch::kMaxStackRecords];
};
} // namespace

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() : m_RegisteredSystemMask(0)
{
    memset(m_Systems, 0, sizeof(m_Systems));
}

void TransformHierarchyChangeDispatch::InitializeClass(void*)
{
    Assert(gTransformHierarchyChangeDispatch == nullptr);
    gTransformHierarchyChangeDispatch = KAVEX_NEW_ALIGNED(TransformHierarchyChangeDispatch, kMemDefault, 16)();
}

void TransformHierarchyChangeDispatch::CleanupClass(void*)
{
    KAVEX_DELETE(gTransformHierarchyChangeDispatch, kMemDefault);
    gTransformHierarchyChangeDispatch = nullptr;
}

TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystem(InterestType interest,
                                                                                      Callback callback)
{
    for (int32_t slot = 0; slot < kMaxSystems; ++slot)
    {
        HierarchyChangeSystem& system = m_Systems[slot];
        if (system.interest != 0)
            continue;
        system.interest = interest;
        system.callback = callback;
        m_RegisteredSystemMask |= 1u << slot;
        return TransformHierarchyChangeSystemHandle(slot);
    }
    DebugStringToFile("TransformHierarchyChangeDispatch only supports up to 31 systems", 0, kHierarchyDispatchSource,
                      __LINE__, kLogFlagError);
    return TransformHierarchyChangeSystemHandle();
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchyChangeSystemHandle& handle)
{
    if (handle.index == TransformHierarchyChangeSystemHandle::kInvalidIndex)
        return;
    Assert(handle.index >= 0 && handle.index < kMaxSystems);
    m_RegisteredSystemMask &= ~(1u << handle.index);
    m_Systems[handle.index].interest = static_cast<InterestType>(0);
    m_Systems[handle.index].callback = nullptr;
    handle.index = TransformHierarchyChangeSystemHandle::kInvalidIndex;
}

bool TransformHierarchyChangeDispatch::IsRegisteredSystem(TransformHierarchyChangeSystemHandle handle) const
{
    const uint32_t slot = static_cast<uint32_t>(handle.index);
    return slot < kMaxSystems && m_Systems[slot].interest != 0;
}

template<class Walk>
void TransformHierarchyChangeDispatch::DispatchWalk(TransformAccess access, InterestType kinds, uint32_t length,
                                                    const Walk& walk)
{
    const TransformHierarchy& h = *access.hierarchy;
    HierarchyDispatchRecords buffer(length);
    TransformAccessReadOnly* records = buffer.Get();
    for (int slot = 0; slot < kMaxSystems; ++slot)
    {
        const HierarchyChangeSystem& system = m_Systems[slot];
        if ((system.interest & kinds) == 0)
            continue;
        const uint32_t bit = 1u << slot;
        uint32_t count = 0;
        walk(
            [&](int32_t index)
            {
                if ((h.hierarchySystemInterested[index] & bit) != 0)
                    records[count++] = TransformAccessReadOnly(&h, index);
            });
        if (count > 0)
            system.callback(records, count);
    }
}

void TransformHierarchyChangeDispatch::DispatchSelfAndAllChildren(TransformAccess access, InterestType kinds)
{
    const TransformHierarchy& h = *access.hierarchy;
    const uint32_t n = h.deepChildCount[access.index];
    DispatchWalk(access, kinds, n,
                 [&](auto&& visit)
                 {
                     int32_t i = access.index;
                     for (uint32_t k = 0; k < n; ++k)
                     {
                         visit(i);
                         i = h.nextIndices[i];
                     }
                 });
}

void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformAccess access, InterestType kinds)
{
    const TransformHierarchy& h = *access.hierarchy;
    uint32_t n = 0;
    for (int32_t i = access.index; i != -1; i = h.parentIndices[i])
        ++n;
    DispatchWalk(access, kinds, n,
                 [&](auto&& visit)
                 {
                     for (int32_t i = access.index; i != -1; i = h.parentIndices[i])
                         visit(i);
                 });
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformAccess access,
                                                           TransformHierarchyChangeSystemHandle handle, bool interested)
{
    const uint32_t bit = 1u << (static_cast<uint32_t>(handle.index) & 31u);
    uint32_t& mask = access.hierarchy->hierarchySystemInterested[access.index];
    mask = interested ? (mask | bit) : (mask & ~bit);
}

bool TransformHierarchyChangeDispatch::GetSystemInterested(TransformAccessReadOnly access,
                                                           TransformHierarchyChangeSystemHandle handle)
{
    const uint32_t bit = 1u << (static_cast<uint32_t>(handle.index) & 31u);
    return (access.hierarchy->hierarchySystemInterested[access.index] & bit) != 0;
}
