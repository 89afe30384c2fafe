#pragma once

// Tells systems that keep data derived from transforms which transforms
// changed since they last looked. Each system holds one bit (so at most 32
// systems); every slot of a hierarchy storage carries the bits of the
// systems interested in it (systemInterested) and of those not yet told of a
// change (systemChanged). A value change raises, on the changed transform
// and its subtree, the bits of the interested systems whose kinds match;
// the storage is then listed here, and each system later harvests its bits
// from the listed storages (GetAndClearChanged*).
//
// The legacy hasChanged flag of scripts is the bit of one system nobody
// harvests: it never lists a storage nor keeps one listed.
//
// Invariants:
//  - a changed bit is only ever raised together with the interest bit
//    (raised value = interest & mask);
//  - a storage is listed exactly when its changeDispatchIndex is >= 0, and
//    then m_TransformHierarchies[changeDispatchIndex] is that storage;
//  - a change is found by a collection only while the storage is listed and
//    its combinedSystemChanged holds the system's bit.
//
// Main thread only, no locks; collections run jobs that touch the masks of
// listed storages while the calling thread waits.

#include <cstdint>

#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

struct TransformHierarchy;
class ProfilerInformation;

// A system's bit in the change dispatch, kInvalidIndex for none.
struct TransformChangeSystemHandle
{
    enum
    {
        kInvalidIndex = -1
    };

    int32_t index;

    TransformChangeSystemHandle() : index(kInvalidIndex) {}
    explicit TransformChangeSystemHandle(int32_t inIndex) : index(inIndex) {}
    bool IsValid() const { return index != kInvalidIndex; }
    uint32_t GetMask() const { return 1u << (static_cast<uint32_t>(index) & 31u); }
};

class TransformChangeDispatch
{
public:
    enum InterestType : uint32_t
    {
        kInterestedInPosition = 1 << 0,
        kInterestedInRotation = 1 << 1,
        kInterestedInScale = 1 << 2,
        kInterestedInRendererUpdate = 1 << 3
    };

    // Batch callback of a collection: (user data, job index, first entry,
    // count 1..32). Runs on job threads, possibly at once with other jobs;
    // it must not change transforms, interests or the dispatch.
    typedef void (*BatchCallback)(void* userData, uint32_t jobIndex, const TransformAccessReadOnly* transforms,
                                  uint32_t count);
    // Runs on the calling thread after every job finished; may be null.
    typedef void (*CombineCallback)(void* userData);

    enum
    {
        kInterestTypeCount = 4,
        kMaxSystems = 32,
        kBatchSize = 32,
        kMaxJobs = 16
    };

    TransformChangeDispatch();
    ~TransformChangeDispatch();

    // The engine's instance, between runtime initialisation (order -2) and
    // clean-up.
    static TransformChangeDispatch* gTransformChangeDispatch;
    static void InitializeClass(void*);
    static void CleanupClass(void*);

    // --- registry ---------------------------------------------------------

    // The lowest free bit, added to the interest mask of every kind in
    // interest. With 32 systems registered: an error, kInvalidIndex, nothing
    // changed.
    TransformChangeSystemHandle RegisterSystem(InterestType interest);
    // Frees the bit and resets the handle; an invalid handle does nothing.
    // Bits set in transforms stay until
    // Transform::RemoveDeregisteredChangeSystemsFromAllTransforms.
    void UnregisterSystem(TransformChangeSystemHandle& handle);
    // The OR of the masks of every kind in interest.
    uint32_t GetChangeMaskForInterest(InterestType interest) const;
    // Refreshes the storage's cached position, rotation and scale masks.
    void InitTransformHierarchyTRSChangedMasks(TransformHierarchy& hierarchy) const;

    uint32_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    uint32_t GetInterestMask(int kind) const { return m_InterestMasks[kind]; }
    uint32_t GetHasChangedDeprecatedSystemMask() const { return m_HasChangedDeprecatedSystemMask; }
    // The legacy hasChanged system, excluded from every listing decision.
    void SetHasChangedDeprecatedSystemMask(uint32_t mask) { m_HasChangedDeprecatedSystemMask = mask; }
    // Registers a bit with its kinds as the legacy system (used by the
    // transform class initialisation); returns the bit number or -1.
    int32_t RegisterHasChangedDeprecatedSystem(InterestType interest);
    // Drops the legacy system's bit from the registry and every mask.
    void UnregisterHasChangedDeprecatedSystem(int32_t bit);

    // --- interest -----------------------------------------------------------

    // Sets or clears the system's interest in one transform (clearing also
    // drops its pending change there). Never raises a changed bit. The
    // handle must be valid.
    void SetSystemInterested(TransformAccess access, TransformChangeSystemHandle handle, bool interested);
    static bool GetSystemInterested(TransformAccessReadOnly access, TransformChangeSystemHandle handle);

    // --- raising changes ------------------------------------------------------

    // Raises, on one slot, the changed bits of interested systems of the
    // given kinds (for kinds the transform code never raises).
    void SetChangedSingle(TransformAccess access, InterestType kinds) const;
    // Lists the storage when it holds a pending bit other than the legacy
    // one and is not listed yet.
    void QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy);
    void QueueTransformChangeIfHasChanged(TransformAccess& access)
    {
        QueueTransformChangeIfHasChanged(*access.hierarchy);
    }

    // --- storages -------------------------------------------------------------

    // Unlists a storage (the last entry takes its place); an unlisted one is
    // left alone. Called before a storage is freed or replaced.
    void RemoveTransformHierarchy(TransformHierarchy& hierarchy);
    size_t GetListedHierarchyCount() const { return m_TransformHierarchies.size(); }
    TransformHierarchy* GetListedHierarchy(size_t position) const { return m_TransformHierarchies[position]; }

    // --- collection (TransformChangeCollection.cpp) ------------------------

    // Harvests the system's changes from every listed storage in parallel
    // jobs; returns after every job finished, the list is compacted and the
    // combine callback returned. marker may be null.
    void GetAndClearChangedAsBatchedJobs_Internal(TransformChangeSystemHandle handle, BatchCallback batch,
                                                  void* userData, CombineCallback combine, ProfilerInformation* marker);
    // Exactly the transforms that had a change for the system.
    void GetAndClearChangedTransforms(TransformChangeSystemHandle handle,
                                      dynamic_array<TransformAccessReadOnly>& changed,
                                      ProfilerInformation* marker = nullptr);
    // Whether any transform had a change for the system; clears them.
    bool CheckAndClearChanged(TransformChangeSystemHandle handle, ProfilerInformation* marker = nullptr);

    // Consistency checks of the list and the combined masks; as in release
    // they verify nothing.
    void AssertUnnecessaryTransformHierarchies() const {}
    void AssertConsistentCombinedSystemChanged() const {}

private:
    dynamic_array<TransformHierarchy*> m_TransformHierarchies;
    uint32_t m_InterestMasks[kInterestTypeCount];
    uint32_t m_RegisteredSystems;
    uint32_t m_HasChangedDeprecatedSystemMask;
};

inline TransformChangeDispatch::InterestType operator|(TransformChangeDispatch::InterestType a,
                                                       TransformChangeDispatch::InterestType b)
{
    return static_cast<TransformChangeDispatch::InterestType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// The bit number of the legacy hasChanged system; -1 while none is
// registered.
extern int32_t gHasChangedDeprecatedSystem;
// 1 << gHasChangedDeprecatedSystem (0 while none is registered).
inline uint32_t GetHasChangedDeprecatedSystemMask()
{
    return gHasChangedDeprecatedSystem < 0 ? 0u : (1u << gHasChangedDeprecatedSystem);
}

namespace TransformInternal
{
// The legacy flag of one slot with a given mask: true sets the bits in the
// slot and in combinedSystemChanged, false clears them from the slot only.
// Never lists the storage.
void SetSelfTransformHasChanged_Deprecated(TransformAccess access, uint32_t mask, bool value);
} // namespace TransformInternal
