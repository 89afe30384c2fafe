#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

TransformChangeDispatch* TransformChangeDispatch::gTransformChangeDispatch = nullptr;
int32_t gHasChangedDeprecatedSystem = -1;

namespace
{
const char* const kChangeDispatchSource = "Runtime/Transform/TransformChangeDispatch";

// Before the transform class registers the legacy system with it.
RegisterRuntimeInitializeAndCleanup sTransformChangeDispatchRegistration(TransformChangeDispatch::InitializeClass,
                                                                         TransformChangeDispatch::CleanupClass, -2);
} // namespace

TransformChangeDispatch::TransformChangeDispatch()
    : m_TransformHierarchies(kMemDynamicArray), m_InterestMasks{0, 0, 0, 0}, m_RegisteredSystems(0),
      m_HasChangedDeprecatedSystemMask(0)
{
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Storages still listed outlive the dispatch; they must not point into it.
    for (TransformHierarchy* hierarchy : m_TransformHierarchies)
        hierarchy->changeDispatchIndex = -1;
}

void TransformChangeDispatch::InitializeClass(void*)
{
    Assert(gTransformChangeDispatch == nullptr);
    gTransformChangeDispatch = KAVEX_NEW_ALIGNED(TransformChangeDispatch, kMemDefault, 16)();
}

void TransformChangeDispatch::CleanupClass(void*)
{
    KAVEX_DELETE(gTransformChangeDispatch, kMemDefault);
    gTransformChangeDispatch = nullptr;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(InterestType interest)
{
    for (int32_t bit = 0; bit < kMaxSystems; ++bit)
    {
        const uint32_t mask = 1u << bit;
        if ((m_RegisteredSystems & mask) != 0)
            continue;
        m_RegisteredSystems |= mask;
        for (int k = 0; k < kInterestTypeCount; ++k)
            if ((static_cast<uint32_t>(interest) & (1u << k)) != 0)
                m_InterestMasks[k] |= mask;
        return TransformChangeSystemHandle(bit);
    }
    DebugStringToFile("Only up to 32 systems are supported in TransformChangeDispatch", 0, kChangeDispatchSource,
                      __LINE__, kLogFlagError);
    return TransformChangeSystemHandle();
}

void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (handle.index == TransformChangeSystemHandle::kInvalidIndex)
        return;
    const uint32_t keep = ~handle.GetMask();
    m_RegisteredSystems &= keep;
    for (uint32_t& mask : m_InterestMasks)
        mask &= keep;
    handle.index = TransformChangeSystemHandle::kInvalidIndex;
}

uint32_t TransformChangeDispatch::GetChangeMaskForInterest(InterestType interest) const
{
    uint32_t result = 0;
    for (int k = 0; k < kInterestTypeCount; ++k)
        if ((static_cast<uint32_t>(interest) & (1u << k)) != 0)
            result |= m_InterestMasks[k];
    return result;
}

void TransformChangeDispatch::InitTransformHierarchyTRSChangedMasks(TransformHierarchy& hierarchy) const
{
    hierarchy.positionChangedMask = m_InterestMasks[0];
    hierarchy.rotationChangedMask = m_InterestMasks[1];
    hierarchy.scaleChangedMask = m_InterestMasks[2];
}

int32_t TransformChangeDispatch::RegisterHasChangedDeprecatedSystem(InterestType interest)
{
    const TransformChangeSystemHandle handle = RegisterSystem(interest);
    if (!handle.IsValid())
        return -1;
    m_HasChangedDeprecatedSystemMask = handle.GetMask();
    return handle.index;
}

void TransformChangeDispatch::UnregisterHasChangedDeprecatedSystem(int32_t bit)
{
    if (bit < 0)
        return;
    TransformChangeSystemHandle handle(bit);
    UnregisterSystem(handle);
    m_HasChangedDeprecatedSystemMask &= ~(1u << bit);
}

void TransformChangeDispatch::SetSystemInterested(TransformAccess access, TransformChangeSystemHandle handle,
                                                  bool interested)
{
    Assert(handle.IsValid());
    TransformHierarchy& h = *access.hierarchy;
    InitTransformHierarchyTRSChangedMasks(h);
    const uint32_t bit = handle.GetMask();
    if (interested)
    {
        h.systemInterested[access.index] |= bit;
    }
    else
    {
        h.systemInterested[access.index] &= ~bit;
        h.systemChanged[access.index] &= ~bit;
    }
}

bool TransformChangeDispatch::GetSystemInterested(TransformAccessReadOnly access, TransformChangeSystemHandle handle)
{
    Assert(handle.IsValid());
    return (access.hierarchy->systemInterested[access.index] & handle.GetMask()) != 0;
}

void TransformChangeDispatch::SetChangedSingle(TransformAccess access, InterestType kinds) const
{
    TransformHierarchy& h = *access.hierarchy;
    const uint32_t raised = h.systemInterested[access.index] & GetChangeMaskForInterest(kinds);
    h.systemChanged[access.index] |= raised;
    h.combinedSystemChanged |= raised;
}

void TransformChangeDispatch::QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy)
{
    if (hierarchy.changeDispatchIndex != -1)
        return;
    if ((hierarchy.combinedSystemChanged & ~m_HasChangedDeprecatedSystemMask) == 0)
        return;
    hierarchy.changeDispatchIndex = static_cast<int32_t>(m_TransformHierarchies.size());
    m_TransformHierarchies.push_back(&hierarchy);
}

void TransformChangeDispatch::RemoveTransformHierarchy(TransformHierarchy& hierarchy)
{
    const int32_t index = hierarchy.changeDispatchIndex;
    if (index < 0)
        return;
    Assert(static_cast<size_t>(index) < m_TransformHierarchies.size() && m_TransformHierarchies[index] == &hierarchy);
    TransformHierarchy* last = m_TransformHierarchies.back();
    m_TransformHierarchies[index] = last;
    last->changeDispatchIndex = index;
    m_TransformHierarchies.resize_uninitialized(m_TransformHierarchies.size() - 1);
    hierarchy.changeDispatchIndex = -1;
}

namespace TransformInternal
{
void SetSelfTransformHasChanged_Deprecated(TransformAccess access, uint32_t mask, bool value)
{
    TransformHierarchy& h = *access.hierarchy;
    if (value)
    {
        h.systemChanged[access.index] |= mask;
        h.combinedSystemChanged |= mask;
    }
    else
    {
        h.systemChanged[access.index] &= ~mask;
    }
}
} // namespace TransformInternal
