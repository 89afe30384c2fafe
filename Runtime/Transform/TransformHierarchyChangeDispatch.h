#pragma once

// Tells systems, at once and inside the operation, about structural changes
// of the transforms they declared interest in: a changed TransformAccess
// (the storage moved or the slot changed), changed descendants, a changed
// chain of ancestors, destruction. A system registers once with its kinds
// and a callback and receives a slot (0..30, so at most 31 systems); every
// slot of a hierarchy storage carries one mask of the systems interested in
// it (hierarchySystemInterested). A dispatch walks the subtree or the chain
// of ancestors of one transform and calls, in increasing slot order, every
// system whose kinds overlap the event's, once, with all the interested
// transforms of the walk (in walk order), if there is any.
//
// Main thread only; nothing is locked, nothing is queued.

#include <cstdint>

#include "Runtime/Transform/TransformAccess.h"

struct TransformHierarchy;

// A system's slot in the hierarchy change dispatch, kInvalidIndex for none.
struct TransformHierarchyChangeSystemHandle
{
    enum
    {
        kInvalidIndex = -1
    };

    int32_t index;

    TransformHierarchyChangeSystemHandle() : index(kInvalidIndex) {}
    explicit TransformHierarchyChangeSystemHandle(int32_t inIndex) : index(inIndex) {}
    bool IsValid() const { return index != kInvalidIndex; }
};

class TransformHierarchyChangeDispatch
{
public:
    enum InterestType : uint32_t
    {
        kInterestedInTransformAccess = 1 << 0,
        kInterestedInChildHierarchy = 1 << 1,
        kInterestedInParentHierarchy = 1 << 2,
        kInterestedInDestruction = 1 << 3
    };

    // Receives `count` (at least 1) consecutive records, valid only during
    // the call.
    typedef void (*Callback)(const TransformAccessReadOnly* transforms, unsigned int count);

    enum
    {
        kMaxSystems = 31,
        // Record buffers up to this many entries live on the stack.
        kMaxStackRecords = 249
    };

    struct HierarchyChangeSystem
    {
        InterestType interest; // 0 marks the slot free
        Callback callback;     // null in a free slot
    };

    // All zeros: no system, every slot free.
    TransformHierarchyChangeDispatch();
    ~TransformHierarchyChangeDispatch() {}

    // The lowest free slot (interest 0), or an error and kInvalidIndex when
    // all 31 are taken.
    TransformHierarchyChangeSystemHandle RegisterSystem(InterestType interest, Callback callback);
    // Frees the slot and resets the handle; an invalid handle does nothing.
    void UnregisterSystem(TransformHierarchyChangeSystemHandle& handle);
    // The handle names an occupied slot.
    bool IsRegisteredSystem(TransformHierarchyChangeSystemHandle handle) const;
    uint32_t GetRegisteredSystemMask() const { return m_RegisteredSystemMask; }

    // Reports the transform and its whole subtree, depth-first.
    void DispatchSelfAndAllChildren(TransformAccess access, InterestType kinds);
    // Reports the transform and every ancestor, upwards.
    void DispatchSelfAndParents(TransformAccess access, InterestType kinds);

    // Interest of one transform; touches only the storage. The bit is the
    // handle's index modulo 32.
    static void SetSystemInterested(TransformAccess access, TransformHierarchyChangeSystemHandle handle,
                                    bool interested);
    static bool GetSystemInterested(TransformAccessReadOnly access, TransformHierarchyChangeSystemHandle handle);

    static void InitializeClass(void*);
    static void CleanupClass(void*);

private:
    // Fills `records` with the interested slots along the walk and calls each
    // matching system; walk is either the subtree or the ancestor chain.
    template<class Walk>
    void DispatchWalk(TransformAccess access, InterestType kinds, uint32_t length, const Walk& walk);

    uint32_t m_RegisteredSystemMask;
    HierarchyChangeSystem m_Systems[kMaxSystems];
};

inline TransformHierarchyChangeDispatch::InterestType operator|(TransformHierarchyChangeDispatch::InterestType a,
                                                                TransformHierarchyChangeDispatch::InterestType b)
{
    return static_cast<TransformHierarchyChangeDispatch::InterestType>(static_cast<uint32_t>(a) |
                                                                       static_cast<uint32_t>(b));
}

// The engine's instance, between runtime initialisation (order -2) and
// clean-up.
extern TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch;
