#include "Runtime/Transform/TransformHierarchyValidation.h"

#include <algorithm>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
const int kMaxReportedFaults = 32;

// Collects fault lines; the first few are kept.
class FaultReport
{
public:
    explicit FaultReport(core::string* out) : m_Out(out), m_Count(0) {}

    void Add(const core::string& line)
    {
        if (m_Out != nullptr && m_Count < kMaxReportedFaults)
        {
            m_Out->append(line);
            m_Out->append("\n");
        }
        ++m_Count;
    }
    bool Ok() const { return m_Count == 0; }

private:
    core::string* m_Out;
    int m_Count;
};

float Lane3(const math::float3& v, int lane)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v.p);
    return lanes[lane];
}

enum ValidationSlotState : uint8_t
{
    kValidationSlotUnseen = 0,
    kValidationSlotUsed = 1,
    kValidationSlotFree = 2
};
} // namespace

bool ValidateTransformHierarchy(const TransformHierarchy& h, core::string* error)
{
    FaultReport report(error);
    const uint32_t capacity = h.capacity;
    if (capacity == 0)
    {
        report.Add("capacity is 0");
        return false;
    }
    auto inRange = [&](int32_t slot) { return slot >= 0 && static_cast<uint32_t>(slot) < capacity; };

    dynamic_array<uint8_t> state(kMemTempAlloc);
    state.resize_initialized(capacity, kValidationSlotUnseen);
    dynamic_array<int32_t> order(kMemTempAlloc); // used slots in thread order
    dynamic_array<int32_t> position(kMemTempAlloc);
    position.resize_initialized(capacity, -1);

    // The depth-first thread.
    if (h.prevIndices[0] != -1)
        report.Add(Format("prevIndices[0] is %d, not -1", h.prevIndices[0]));
    for (int32_t i = 0, prev = -1; i != -1; prev = i, i = h.nextIndices[i])
    {
        if (!inRange(i))
        {
            report.Add(Format("thread leaves the storage at %d after slot %d", i, prev));
            return false;
        }
        if (state[i] != kValidationSlotUnseen)
        {
            report.Add(Format("thread reaches slot %d twice", i));
            return false;
        }
        if (h.prevIndices[i] != prev)
            report.Add(Format("prevIndices[%d] is %d, the thread came from %d", i, h.prevIndices[i], prev));
        state[i] = kValidationSlotUsed;
        position[i] = static_cast<int32_t>(order.size());
        order.push_back(i);
    }
    const uint32_t used = static_cast<uint32_t>(order.size());

    // The free list.
    uint32_t freeCount = 0;
    if (h.firstFreeIndex != -1 && !inRange(h.firstFreeIndex))
        report.Add(Format("firstFreeIndex %d is outside the storage", h.firstFreeIndex));
    else if (h.firstFreeIndex != -1 && h.prevIndices[h.firstFreeIndex] != -1)
        report.Add(
            Format("the free list's head %d has prevIndices %d", h.firstFreeIndex, h.prevIndices[h.firstFreeIndex]));
    for (int32_t i = inRange(h.firstFreeIndex) ? h.firstFreeIndex : -1, prev = -1; i != -1;
         prev = i, i = h.nextIndices[i])
    {
        if (!inRange(i))
        {
            report.Add(Format("free list leaves the storage at %d after slot %d", i, prev));
            break;
        }
        if (state[i] != kValidationSlotUnseen)
        {
            report.Add(Format("free list reaches slot %d, which is %s", i,
                              state[i] == kValidationSlotUsed ? "used" : "free twice"));
            break;
        }
        if (prev != -1 && h.prevIndices[i] != prev)
            report.Add(Format("prevIndices[%d] is %d on the free list, which came from %d", i, h.prevIndices[i], prev));
        state[i] = kValidationSlotFree;
        ++freeCount;
    }
    if (used + freeCount != capacity)
        report.Add(Format("%u used and %u free slots in a storage of %u", used, freeCount, capacity));

    // Subtree runs and parent indices: walking the thread with a stack of
    // open subtrees (slot, end position), a slot's parent is the innermost
    // open subtree.
    if (h.deepChildCount[0] != used)
        report.Add(Format("deepChildCount[0] is %u with %u used slots", h.deepChildCount[0], used));
    if (h.parentIndices[0] != -1)
        report.Add(Format("parentIndices[0] is %d, not -1", h.parentIndices[0]));
    struct Open
    {
        int32_t slot;
        uint32_t end;
    };
    dynamic_array<Open> open(kMemTempAlloc);
    for (uint32_t p = 0; p < used; ++p)
    {
        const int32_t slot = order[p];
        while (!open.empty() && open.back().end <= p)
            open.resize_uninitialized(open.size() - 1);
        const int32_t expectedParent = open.empty() ? -1 : open.back().slot;
        if (p > 0 && open.empty())
            report.Add(Format("slot %d at position %u lies outside the root's subtree", slot, p));
        else if (h.parentIndices[slot] != expectedParent)
            report.Add(
                Format("parentIndices[%d] is %d; by the thread it is %d", slot, h.parentIndices[slot], expectedParent));
        const uint32_t count = h.deepChildCount[slot];
        if (count == 0 || p + count > used)
            report.Add(Format("deepChildCount[%d] is %u at position %u of %u", slot, count, p, used));
        else if (!open.empty() && p + count > open.back().end)
            report.Add(Format("the subtree of slot %d runs past its parent's", slot));
        open.push_back(Open{slot, p + (count == 0 ? 1 : count)});
    }

    // The transforms against the storage.
    const uint32_t legacy = GetHasChangedDeprecatedSystemMask();
    dynamic_array<int32_t> handles(kMemTempAlloc);
    for (uint32_t p = 0; p < used; ++p)
    {
        const int32_t slot = order[p];
        const Transform* t = h.transformPointers[slot];
        if (t == nullptr)
        {
            report.Add(Format("slot %d has no transform", slot));
            continue;
        }
        const TransformAccessReadOnly access = t->GetTransformAccess();
        if (access.hierarchy != &h || access.index != slot)
            report.Add(Format("the transform of slot %d names slot %d of %s storage", slot, access.index,
                              access.hierarchy == &h ? "this" : "another"));
        const Transform* father = t->GetParent();
        if (slot == 0 && father != nullptr)
            report.Add("the transform of slot 0 has a father");
        if (slot != 0)
        {
            const int32_t parentSlot = h.parentIndices[slot];
            if (father == nullptr)
                report.Add(Format("the transform of slot %d has no father", slot));
            else if (inRange(parentSlot) && h.transformPointers[parentSlot] != father)
                report.Add(
                    Format("the father of slot %d is not the transform of its parent slot %d", slot, parentSlot));
        }

        // Children: each linked child's subtree follows the previous one.
        uint32_t next = p + 1;
        uint32_t linkedChildren = 0;
        for (const Transform* child : t->GetChildrenInternal())
        {
            if (child == nullptr || child->GetParent() != t)
                continue;
            ++linkedChildren;
            const TransformAccessReadOnly childAccess = child->GetTransformAccess();
            if (childAccess.hierarchy != &h || !inRange(childAccess.index) ||
                state[childAccess.index] != kValidationSlotUsed)
            {
                report.Add(Format("a child of slot %d has no slot in this storage", slot));
                break;
            }
            if (static_cast<uint32_t>(position[childAccess.index]) != next)
            {
                report.Add(Format("child %u of slot %d is at position %d, expected %u", linkedChildren - 1, slot,
                                  position[childAccess.index], next));
                break;
            }
            next += std::max(1u, h.deepChildCount[childAccess.index]);
        }
        if (next != p + h.deepChildCount[slot] && h.deepChildCount[slot] != 0)
            report.Add(Format("the children of slot %d cover %u slots of its subtree of %u", slot, next - p,
                              h.deepChildCount[slot]));

        // Values and masks.
        const math::trsX& local = h.localTransforms[slot];
        if (Lane3(local.t, 3) != 0.0f || Lane3(local.s, 3) != 0.0f)
            report.Add(Format("the fourth lane of position or scale of slot %d is not 0", slot));
        const int32_t type =
            TransformInternal::ComputeTransformTypeOfScale(Lane3(local.s, 0), Lane3(local.s, 1), Lane3(local.s, 2));
        if (h.transformTypes[slot] != type)
            report.Add(Format("transformTypes[%d] is %d, its scale gives %d", slot, h.transformTypes[slot], type));
        if ((h.systemChanged[slot] & ~h.systemInterested[slot] & ~legacy) != 0)
            report.Add(Format("slot %d has changed bits 0x%x without interest 0x%x", slot, h.systemChanged[slot],
                              h.systemInterested[slot]));
        if (h.transformHandles[slot] != -1)
        {
            if (h.transformHandles[slot] < 0 || h.transformHandles[slot] >= TransformInternal::GetTransformHandleMax())
                report.Add(Format("slot %d holds handle %d, never given out", slot, h.transformHandles[slot]));
            handles.push_back(h.transformHandles[slot]);
        }
    }
    std::sort(handles.begin(), handles.end());
    if (std::adjacent_find(handles.begin(), handles.end()) != handles.end())
        report.Add("a transform handle is held by two slots");

    // The change dispatch's list.
    if (const TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch)
    {
        const int32_t index = h.changeDispatchIndex;
        if (index >= 0)
        {
            if (static_cast<size_t>(index) >= dispatch->GetListedHierarchyCount() ||
                dispatch->GetListedHierarchy(index) != &h)
                report.Add(Format("changeDispatchIndex %d does not name this storage's place in the list", index));
        }
        else if (index != -1)
        {
            report.Add(Format("changeDispatchIndex is %d between collections", index));
        }
        else
        {
            for (size_t i = 0; i < dispatch->GetListedHierarchyCount(); ++i)
                if (dispatch->GetListedHierarchy(i) == &h)
                    report.Add(
                        Format("the storage is listed at %u with changeDispatchIndex -1", static_cast<unsigned>(i)));
        }
    }
    return report.Ok();
}

bool ValidateTransformHierarchyOf(const Transform& transform, core::string* error)
{
    const TransformAccessReadOnly access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        if (error != nullptr)
            error->append("the transform has no storage\n");
        return false;
    }
    bool ok = ValidateTransformHierarchy(*access.hierarchy, error);
    const Transform* root = &transform;
    for (uint32_t steps = 0; root->GetParent() != nullptr && steps <= access.hierarchy->capacity; ++steps)
        root = root->GetParent();
    if (access.hierarchy->transformPointers[0] != root)
    {
        ok = false;
        if (error != nullptr)
            error->append("slot 0 is not held by the transform's root\n");
    }
    return ok;
}

bool ValidateTransformChangeDispatchList(const TransformChangeDispatch& dispatch, core::string* error)
{
    FaultReport report(error);
    for (size_t i = 0; i < dispatch.GetListedHierarchyCount(); ++i)
    {
        const TransformHierarchy* h = dispatch.GetListedHierarchy(i);
        if (h == nullptr)
            report.Add(Format("list entry %u is null", static_cast<unsigned>(i)));
        else if (h->changeDispatchIndex != static_cast<int32_t>(i))
            report.Add(
                Format("list entry %u has changeDispatchIndex %d", static_cast<unsigned>(i), h->changeDispatchIndex));
    }
    return report.Ok();
}
