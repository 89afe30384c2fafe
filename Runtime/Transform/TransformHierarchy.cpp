#include "Runtime/Transform/TransformHierarchy.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTypeFlags.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
// Released transform handles, handed out again last-freed first, and the
// next handle never given out. Shared by every storage.
dynamic_array<int32_t>& FreeTransformHandleStack()
{
    static dynamic_array<int32_t> sFreeTransformHandles(kMemDynamicArray);
    return sFreeTransformHandles;
}
int32_t sTransformHandleMax = 0;

uint32_t LegacyReceiverWordCount(uint32_t capacity)
{
    return (capacity + 31) / 32;
}
} // namespace

namespace TransformInternal
{
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemLabelId label)
{
    Assert(capacity >= 1);
    TransformHierarchy* h = nullptr;
    BatchAllocator batch;
    batch.Allocate(h);
    batch.AllocateField<math::trsX>(0, offsetof(TransformHierarchy, localTransforms), capacity);
    batch.AllocateField<int32_t>(0, offsetof(TransformHierarchy, parentIndices), capacity);
    batch.AllocateField<uint32_t>(0, offsetof(TransformHierarchy, deepChildCount), capacity);
    batch.AllocateField<uint32_t>(0, offsetof(TransformHierarchy, legacyMessageReceivers),
                                  LegacyReceiverWordCount(capacity));
    batch.AllocateField<Transform*>(0, offsetof(TransformHierarchy, transformPointers), capacity);
    batch.AllocateField<int32_t>(0, offsetof(TransformHierarchy, transformHandles), capacity);
    batch.AllocateField<uint8_t>(0, offsetof(TransformHierarchy, pendingLegacyChanges), capacity);
    batch.AllocateField<int32_t>(0, offsetof(TransformHierarchy, transformTypes), capacity);
    batch.AllocateField<uint32_t>(0, offsetof(TransformHierarchy, systemChanged), capacity);
    batch.AllocateField<uint32_t>(0, offsetof(TransformHierarchy, systemInterested), capacity);
    batch.AllocateField<uint32_t>(0, offsetof(TransformHierarchy, hierarchySystemInterested), capacity);
    batch.AllocateField<int32_t>(0, offsetof(TransformHierarchy, nextIndices), capacity);
    batch.AllocateField<int32_t>(0, offsetof(TransformHierarchy, prevIndices), capacity);
    batch.Commit(label);
    if (h == nullptr)
        return nullptr;

    h->capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->nextIndices[i] = static_cast<int32_t>(i + 1);
        h->prevIndices[i] = static_cast<int32_t>(i) - 1;
    }
    h->nextIndices[capacity - 1] = -1;
    h->firstFreeIndex = 0;
    h->changeDispatchIndex = -1;
    h->combinedSystemChanged = 0;
    h->memLabel = label;
    // Receiver bits are set and cleared one by one; the words start clear so
    // that bits of slots never written read as "no receiver".
    memset(h->legacyMessageReceivers, 0, LegacyReceiverWordCount(capacity) * sizeof(uint32_t));
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch)
    {
        dispatch->InitTransformHierarchyTRSChangedMasks(*h);
    }
    else
    {
        h->positionChangedMask = 0;
        h->rotationChangedMask = 0;
        h->scaleChangedMask = 0;
    }
    return h;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch)
        dispatch->RemoveTransformHierarchy(*hierarchy);
    Assert(hierarchy->changeDispatchIndex < 0);
    const MemLabelId label = hierarchy->memLabel;
    free_alloc_internal(hierarchy, label);
}

void AllocateTransformThreadPrefix(TransformHierarchy& h, uint32_t count)
{
    Assert(count >= 1 && count <= h.capacity && h.firstFreeIndex == 0);
    const int32_t next = h.nextIndices[count - 1];
    h.firstFreeIndex = next;
    if (next != -1)
        h.prevIndices[next] = -1;
    h.nextIndices[count - 1] = -1;
}

void AllocateTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last)
{
    Assert(static_cast<int32_t>(first) == h.firstFreeIndex);
    const int32_t next = h.nextIndices[last];
    h.firstFreeIndex = next;
    if (next != -1)
        h.prevIndices[next] = -1;
    h.nextIndices[last] = -1;
}

void DetachTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last)
{
    const int32_t p = h.prevIndices[first];
    const int32_t n = h.nextIndices[last];
    Assert(p != -1); // a run never starts at slot 0
    h.prevIndices[first] = -1;
    h.nextIndices[p] = n;
    h.nextIndices[last] = -1;
    if (n != -1)
        h.prevIndices[n] = p;
}

void FreeTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last)
{
    Assert(h.prevIndices[first] == -1);
    const int32_t o = h.firstFreeIndex;
    h.firstFreeIndex = static_cast<int32_t>(first);
    h.nextIndices[last] = o;
    if (o != -1)
        h.prevIndices[o] = static_cast<int32_t>(last);
}

void InsertTransformThreadAfter(TransformHierarchy& h, uint32_t after, uint32_t first, uint32_t last)
{
    const int32_t n = h.nextIndices[after];
    h.nextIndices[after] = static_cast<int32_t>(first);
    h.prevIndices[first] = static_cast<int32_t>(after);
    h.nextIndices[last] = n;
    if (n != -1)
        h.prevIndices[n] = static_cast<int32_t>(last);
}

void UpdateDeepChildCountUpwards(TransformHierarchy& h, int slot, int delta)
{
    while (slot != -1)
    {
        h.deepChildCount[slot] += static_cast<uint32_t>(delta);
        slot = h.parentIndices[slot];
    }
}

void CopyTransform(const TransformHierarchy& src, uint32_t s, TransformHierarchy& dst, uint32_t d,
                   uint32_t extraChanged)
{
    dst.localTransforms[d] = src.localTransforms[s];
    dst.transformTypes[d] = src.transformTypes[s];
    dst.deepChildCount[d] = src.deepChildCount[s];
    dst.transformPointers[d] = src.transformPointers[s];
    SetLegacyMessageReceiver(dst, d, IsLegacyMessageReceiver(src, s));
    dst.hierarchySystemInterested[d] = src.hierarchySystemInterested[s];
    dst.transformHandles[d] = src.transformHandles[s];
    dst.pendingLegacyChanges[d] = 0;
    const uint32_t interest = src.systemInterested[s];
    dst.systemInterested[d] = interest;
    const uint32_t changed = (extraChanged & interest) | src.systemChanged[s];
    dst.systemChanged[d] = changed;
    dst.combinedSystemChanged |= changed;
}

void CopyTransformForCloning(const TransformHierarchy& src, uint32_t s, TransformHierarchy& dst, uint32_t d,
                             uint32_t masks)
{
    dst.localTransforms[d] = src.localTransforms[s];
    dst.transformTypes[d] = src.transformTypes[s];
    dst.deepChildCount[d] = src.deepChildCount[s];
    dst.transformPointers[d] = src.transformPointers[s];
    SetLegacyMessageReceiver(dst, d, IsLegacyMessageReceiver(src, s));
    dst.pendingLegacyChanges[d] = 0;
    dst.systemChanged[d] = masks;
    dst.systemInterested[d] = masks;
    dst.hierarchySystemInterested[d] = 0;
    dst.transformHandles[d] = -1;
}

namespace
{
void CopyOneSlot(const TransformHierarchy& src, uint32_t s, TransformHierarchy& dst, uint32_t d, uint32_t mask,
                 bool forCloning)
{
    if (forCloning)
        CopyTransformForCloning(src, s, dst, d, mask);
    else
        CopyTransform(src, s, dst, d, mask);
}
} // namespace

void CopyTransformSubhierarchy(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t mask,
                               bool forCloning)
{
    const uint32_t n = src.deepChildCount[srcSlot];
    Assert(n <= dst.capacity);
    AllocateTransformThreadPrefix(dst, n);
    int32_t s = static_cast<int32_t>(srcSlot);
    for (uint32_t d = 0; d < n; ++d)
    {
        CopyOneSlot(src, static_cast<uint32_t>(s), dst, d, mask, forCloning);
        s = src.nextIndices[s];
    }
}

void AddTransformSubhierarchy(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t& first,
                              uint32_t& last, uint32_t mask, bool forCloning)
{
    const uint32_t n = src.deepChildCount[srcSlot];
    Assert(dst.firstFreeIndex != -1);
    first = static_cast<uint32_t>(dst.firstFreeIndex);
    int32_t s = static_cast<int32_t>(srcSlot);
    int32_t d = dst.firstFreeIndex;
    last = first;
    for (uint32_t i = 0; i < n; ++i)
    {
        Assert(d != -1); // the caller grows dst to hold the subtree first
        CopyOneSlot(src, static_cast<uint32_t>(s), dst, static_cast<uint32_t>(d), mask, forCloning);
        last = static_cast<uint32_t>(d);
        s = src.nextIndices[s];
        d = dst.nextIndices[d];
    }
    AllocateTransformThread(dst, first, last);
}

void FreeTransformHandles(TransformHierarchy& h, int slot)
{
    dynamic_array<int32_t>& stack = FreeTransformHandleStack();
    const uint32_t n = h.deepChildCount[slot];
    int32_t i = slot;
    for (uint32_t k = 0; k < n; ++k)
    {
        if (h.transformHandles[i] != -1)
        {
            stack.push_back(h.transformHandles[i]);
            h.transformHandles[i] = -1;
        }
        i = h.nextIndices[i];
    }
}

int32_t AllocateTransformHandle(TransformAccess access)
{
    int32_t& entry = access.hierarchy->transformHandles[access.index];
    if (entry != -1)
        return entry;
    dynamic_array<int32_t>& stack = FreeTransformHandleStack();
    if (!stack.empty())
    {
        entry = stack.back();
        stack.resize_uninitialized(stack.size() - 1);
    }
    else
    {
        entry = sTransformHandleMax++;
    }
    return entry;
}

int32_t GetTransformHandleMax()
{
    return sTransformHandleMax;
}

void OnTransformChangedMaskToSelfAndParents(TransformAccess access, uint32_t mask)
{
    TransformHierarchy& h = *access.hierarchy;
    for (int32_t i = access.index; i != -1; i = h.parentIndices[i])
    {
        const uint32_t raised = h.systemInterested[i] & mask;
        h.systemChanged[i] |= raised;
        h.combinedSystemChanged |= raised;
    }
}

void MarkSubtreeChanged(TransformAccess access, uint32_t mask)
{
    TransformHierarchy& h = *access.hierarchy;
    const uint32_t n = h.deepChildCount[access.index];
    uint32_t combined = 0;
    int32_t i = access.index;
    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t raised = h.systemInterested[i] & mask;
        h.systemChanged[i] |= raised;
        combined |= raised;
        i = h.nextIndices[i];
    }
    h.combinedSystemChanged |= combined;
}

int32_t ComputeTransformTypeOfScale(float x, float y, float z)
{
    return static_cast<int32_t>(CalculateTransformTypeFromScale(math::float3(x, y, z)));
}
} // namespace TransformInternal
