#pragma once

// One storage per tree of transforms: a structure of arrays, one element per
// slot, all in one allocation. Slot 0 holds the root. The slots in use are
// threaded in depth-first pre-order through nextIndices/prevIndices, and
// deepChildCount[slot] counts the slot's subtree (the slot included), so a
// subtree is always the run of deepChildCount[slot] slots that starts at
// slot on the thread. The free slots form a second list through the same two
// arrays, starting at firstFreeIndex.
//
// Invariants between operations (ValidateTransformHierarchy checks them all):
//  - every slot is either on the thread (starting at slot 0, prevIndices[0]
//    -1) or on the free list (its head's prevIndices -1), never both;
//  - parentIndices[0] is -1 and deepChildCount[0] the number of used slots;
//  - a used slot is followed by its whole subtree, its children's subtrees
//    in the order of the parent's m_Children;
//  - deepChildCount[slot] is 1 plus the children's counts;
//  - transformPointers[slot]->m_Access names this storage and slot, and
//    parentIndices[slot] is the slot of that transform's father.
// The contents of a free slot other than its two links mean nothing; taking
// a slot into use writes all its arrays.
//
// Main thread only, except that change collection jobs read and clear the
// change masks while the main thread waits for them. No locks.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformAccess.h"

class Transform;

struct TransformHierarchy
{
    uint32_t capacity;      // number of slots
    int32_t firstFreeIndex; // head of the free list; -1 when every slot is used

    math::trsX* localTransforms;      // local position t, rotation q, scale s (16-byte aligned)
    int32_t* parentIndices;           // slot of the parent; -1 for slot 0
    uint32_t* deepChildCount;         // slots in the subtree, the slot itself included
    uint32_t* legacyMessageReceivers; // bit per slot: its game object handles "OnTransformChanged"
    Transform** transformPointers;    // owner of each slot; main thread only
    int32_t* transformHandles;        // engine-wide handle of the slot; -1 when none was given out
    uint8_t* pendingLegacyChanges;    // legacy change bits recorded and not yet sent

    int32_t changeDispatchIndex; // position in the change dispatch's list; -1 unlisted, -2 kept by a running collection
    uint32_t combinedSystemChanged; // union of the change bits raised in the storage and not yet harvested
    uint32_t positionChangedMask;   // copies of the change dispatch's interest masks
    uint32_t rotationChangedMask;
    uint32_t scaleChangedMask;
    uint32_t* systemChanged;             // per slot: systems with an unreported change
    uint32_t* systemInterested;          // per slot: systems interested in the slot
    uint32_t* hierarchySystemInterested; // per slot: hierarchy change dispatch interest

    int32_t* transformTypes; // per slot: TransformType flags of the local scale
    int32_t* nextIndices;    // next slot of the slot's thread (depth-first or free); -1 at the end
    int32_t* prevIndices;    // previous slot of the same thread; -1 at the start

    MemLabelId memLabel; // the block is allocated and freed under it
};

// The largest storage a script may ask for (about 100 bytes a slot, in one
// allocation): the script setter lowers a larger request to this, or to the
// tree's count when that is larger still.
const uint32_t kMaxTransformHierarchyCapacity = 1u << 20;

namespace TransformInternal
{
// Conversions between the slot's SIMD lanes and the serialized value types.
inline math::float3 ToFloat3(const Vector3f& v)
{
    return math::float3(v.x, v.y, v.z);
}
inline math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}
inline Vector3f ToVector3(const math::float3& v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v.p);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}
inline Quaternionf ToQuaternion(const math::float4& q)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, q.p);
    return Quaternionf(lanes[0], lanes[1], lanes[2], lanes[3]);
}

// Bit of the legacy-receiver mask of a slot.
inline bool IsLegacyMessageReceiver(const TransformHierarchy& h, uint32_t slot)
{
    return (h.legacyMessageReceivers[slot >> 5] & (1u << (slot & 31))) != 0;
}
inline void SetLegacyMessageReceiver(TransformHierarchy& h, uint32_t slot, bool value)
{
    const uint32_t bit = 1u << (slot & 31);
    if (value)
        h.legacyMessageReceivers[slot >> 5] |= bit;
    else
        h.legacyMessageReceivers[slot >> 5] &= ~bit;
}

// A new storage of `capacity` slots (at least 1), every slot on the free
// list in index order, unlisted in the change dispatch, with the dispatch's
// current position, rotation and scale interest masks cached.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemLabelId label);
// Unlists the storage from the change dispatch and frees its block; null is
// ignored.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy);

// Takes slots 0..count-1 of a fresh storage (its free list still runs
// 0, 1, 2, ...); they stay linked in index order.
void AllocateTransformThreadPrefix(TransformHierarchy& h, uint32_t count);
// Takes first..last off the head of the free list; first must be the head
// and last reachable from it along nextIndices.
void AllocateTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last);
// Cuts first..last out of the depth-first thread (never a run from slot 0).
void DetachTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last);
// Pushes a detached run onto the head of the free list.
void FreeTransformThread(TransformHierarchy& h, uint32_t first, uint32_t last);
// Links a run into the thread right after slot `after`.
void InsertTransformThreadAfter(TransformHierarchy& h, uint32_t after, uint32_t first, uint32_t last);
// Adds delta to deepChildCount of slot and every ancestor; slot -1 does
// nothing.
void UpdateDeepChildCountUpwards(TransformHierarchy& h, int slot, int delta);

// Copies one slot between storages with its handle, interests and pending
// changes; systemChanged[d] becomes (extraChanged & interest) | the source's
// changes, ORed into dst.combinedSystemChanged. Parent index and links are
// the caller's.
void CopyTransform(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t dstSlot,
                   uint32_t extraChanged);
// Copies one slot for a clone: no handle, no hierarchy interest, changed and
// interested masks both `masks`; combinedSystemChanged is left alone.
void CopyTransformForCloning(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t dstSlot,
                             uint32_t masks);
// Copies the subtree of srcSlot into slots 0.. of a fresh dst.
void CopyTransformSubhierarchy(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t mask,
                               bool forCloning);
// Copies the subtree of srcSlot into free slots of dst (which must have
// deepChildCount[srcSlot] of them) and reports the run; the run is taken off
// the free list but not yet linked into dst's thread.
void AddTransformSubhierarchy(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, uint32_t& first,
                              uint32_t& last, uint32_t mask, bool forCloning);

// Gives back the handles of the slot's subtree; they are handed out again
// last-freed first.
void FreeTransformHandles(TransformHierarchy& h, int slot);
// The slot's handle, allocated on first use.
int32_t AllocateTransformHandle(TransformAccess access);
inline void ValidateTransformHandle(TransformAccess) {}
// The slot's handle, -1 when it has none.
inline int32_t GetTransformHandle(TransformAccessReadOnly access)
{
    return access.hierarchy->transformHandles[access.index];
}
// Number of handles ever given out (the next new handle).
int32_t GetTransformHandleMax();

// For the slot and each ancestor: its interest bits within mask become
// changed, in the slot and in combinedSystemChanged.
void OnTransformChangedMaskToSelfAndParents(TransformAccess access, uint32_t mask);

// The subtree mark of every value change: for the slot and its whole subtree,
// systemChanged |= mask & systemInterested, ORed into combinedSystemChanged.
void MarkSubtreeChanged(TransformAccess access, uint32_t mask);

// The transform-type flags of a local scale (0 none, 1 uniform, 2
// non-uniform, 6 non-uniform with an odd number of negative axes).
int32_t ComputeTransformTypeOfScale(float x, float y, float z);
} // namespace TransformInternal
