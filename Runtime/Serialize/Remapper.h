#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Utilities/MemoryPool.h"

// Gives every stored object a stable instance ID: the first time an
// identifier (file index, local ID) is asked for it gets the next positive
// even ID, and keeps it until it is removed, however often its file is
// unloaded and read again.
//
// A whole file read in one pass can instead reserve one contiguous range of
// IDs (PreallocateIDs): local ID n of that file is first + 2n, found by
// arithmetic and never entered in the maps. A range is reserved only when
// it fits the positive 32-bit IDs; otherwise the caller maps the file's
// objects one by one. A local ID of the range's file that lies outside the
// range is mapped one by one too, so it can never land on another object's
// ID.
//
// A file's objects asked for together (GetOrGenerateInstanceIDs) are entered
// as one flat run when their local IDs ascend and none is mapped yet: the
// i-th gets the ID the i-th single call would have got (highest + 2 + 2i),
// so the IDs are the same either way, and both directions are found by
// arithmetic (or a binary search over the run's local IDs where they have
// gaps) in place of two tree nodes per object. A mapping dropped from a run
// leaves a hole that names nothing; a run whose entries are all dropped is
// freed.
//
// Handing out IDs past the largest positive even 32-bit value is a fatal
// error: the process ends rather than give two objects one ID.
//
// Invariants: the forward and reverse maps are exact inverses; the IDs of
// the range are in neither map; an identifier or ID live in a run is in
// neither map; runs are ordered by ID and their ID spans do not overlap; the highest mapped ID only grows except
// through SetHighestMappedInstanceID.
//
// Thread contract: no lock of its own. The persistent manager calls every
// operation with its load lock held.
class Remapper
{
public:
    // The largest ID the remapper hands out (the largest even int).
    static constexpr int kLargestInstanceID = INT_MAX - 1;

    explicit Remapper(const MemLabelId& label);
    ~Remapper();

    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1 (nothing is entered); the range's ID for a local
    // ID inside the active range of that file; else the mapped ID, entering
    // a new one (highest + 2) when the identifier is new. Fatal when no
    // positive even ID is left.
    int GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier);

    // instanceIDs[i] = GetOrGenerateInstanceID({fileIndex, localIDs[i]}) for
    // i = 0 ... count - 1 in turn, the same IDs and the same fatal limit;
    // entered as one flat run when the local IDs strictly ascend, none of
    // them is mapped, no range of fileIndex is active and the IDs fit.
    void GetOrGenerateInstanceIDs(int fileIndex, const int64_t* localIDs, int count, int* instanceIDs);

    // The identifier an ID stands for: the active range first, then the
    // reverse map. False, with {-1, 0}, for an unknown ID.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;

    // Reserves first = highest + 2 ... last = first + 2 * highestLocalID for
    // local IDs 0 ... highestLocalID of fileIndex, replacing any active
    // range, and moves the highest mapped ID to last. False, with nothing
    // changed and first = last = 0, when highestLocalID is negative or the
    // range does not fit below kLargestInstanceID.
    bool PreallocateIDs(int64_t highestLocalID, int fileIndex, int& first, int& last);
    // Ends the active range; the highest mapped ID keeps its value.
    void ClearPreallocateIDs();
    // True when a range is active and first <= instanceID <= last.
    bool IsPreallocatedID(int instanceID) const;

    // Maps instanceID <-> identifier, first dropping any mapping either side
    // had. The highest mapped ID does not move.
    void SetupRemapping(int instanceID, const SerializedObjectIdentifier& identifier);

    // Drops the mapping of instanceID, if any.
    void Remove(int instanceID);

    // Drops every mapping of fileIndex and appends the dropped IDs to
    // removedInstanceIDs in identifier order.
    void RemoveCompleteSerializedFileIndex(int fileIndex, std::vector<int>& removedInstanceIDs);

    // Inserts into result the mapped IDs of fileIndex that name a live
    // object of the object registry.
    void GetAllLoadedObjectsForSerializedFileIndex(int fileIndex, std::set<int>* result) const;

    // Whether the maps or a run hold the ID / the identifier (the range is
    // not consulted).
    bool IsInstanceIDMappedToAnything(int instanceID) const;
    bool IsSerializedObjectIdentifierMappedToAnything(const SerializedObjectIdentifier& identifier) const;

    int GetHighestMappedInstanceID() const { return m_HighestMappedInstanceID; }
    // For the persistent manager's SetHighestInstanceID only.
    void SetHighestMappedInstanceID(int instanceID) { m_HighestMappedInstanceID = instanceID; }

    // The mappings held, in the maps and in runs (the range not counted).
    size_t GetForwardMapSize() const { return m_SerializedObjectIdentifierToInstanceID.size() + m_RunEntries; }
    size_t GetReverseMapSize() const { return m_InstanceIDToSerializedObjectIdentifier.size() + m_RunEntries; }
    // The flat runs held, for tests.
    size_t GetRunCount() const { return m_Runs.size(); }

    // Nodes of both maps come from one pool whose block holds the larger node.
    template<class T>
    struct PoolAllocator
    {
        typedef T value_type;
        MemoryPool* pool;

        explicit PoolAllocator(MemoryPool* p) : pool(p) {}
        template<class U>
        PoolAllocator(const PoolAllocator<U>& other) : pool(other.pool)
        {
        }
        T* allocate(size_t count);
        void deallocate(T* block, size_t count);
        template<class U>
        bool operator==(const PoolAllocator<U>& other) const
        {
            return pool == other.pool;
        }
        template<class U>
        bool operator!=(const PoolAllocator<U>& other) const
        {
            return pool != other.pool;
        }
    };

private:
    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                     PoolAllocator<std::pair<const SerializedObjectIdentifier, int>>>
        ForwardMap;
    typedef std::map<int, SerializedObjectIdentifier, std::less<int>,
                     PoolAllocator<std::pair<const int, SerializedObjectIdentifier>>>
        ReverseMap;

    // Whether id is an ID of the active range.
    bool InRange(int64_t instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast;
    }

    // One batch of a file's identifiers: entry i maps local ID LocalAt(i) and
    // ID firstID + 2i, unless it is a hole.
    struct FlatRun
    {
        int fileIndex = -1;
        int firstID = 0;
        size_t count = 0;
        size_t liveCount = 0;
        int64_t firstLocal = 0;
        // Local IDs with gaps, ascending; empty when they are firstLocal + i.
        std::vector<int64_t> localIDs;
        // Holes, by entry; empty while there is none.
        std::vector<bool> holes;

        int64_t LocalAt(size_t i) const
        {
            return localIDs.empty() ? firstLocal + static_cast<int64_t>(i) : localIDs[i];
        }
        int64_t LastLocal() const { return LocalAt(count - 1); }
        int LastID() const { return static_cast<int>(firstID + 2 * static_cast<int64_t>(count - 1)); }
        bool IsLive(size_t i) const { return holes.empty() || !holes[i]; }
        // The live entry of a local ID, or false.
        bool FindLocal(int64_t local, size_t& index) const;
        // The live entry of an ID, or false.
        bool FindID(int instanceID, size_t& index) const;
    };

    // The run and entry live for an identifier / an ID.
    bool FindRunEntry(const SerializedObjectIdentifier& identifier, size_t& run, size_t& index) const;
    bool FindRunEntryOfID(int instanceID, size_t& run, size_t& index) const;
    // Makes the entry a hole, freeing the run once it holds nothing.
    void DropRunEntry(size_t run, size_t index);
    // Whether the batch may be entered as a run (see GetOrGenerateInstanceIDs).
    bool CanEnterRun(int fileIndex, const int64_t* localIDs, int count) const;

    MemoryPool m_Pool;
    ForwardMap m_SerializedObjectIdentifierToInstanceID;
    ReverseMap m_InstanceIDToSerializedObjectIdentifier;
    int m_HighestMappedInstanceID = 0;
    int m_PreallocatedFirst = 0;
    int m_PreallocatedLast = 0;
    int m_PreallocatedFileIndex = -1;
    // Ordered by first ID.
    std::vector<std::unique_ptr<FlatRun>> m_Runs;
    size_t m_RunEntries = 0;
};

template<class T>
T* Remapper::PoolAllocator<T>::allocate(size_t count)
{
    if (count == 1 && sizeof(T) <= static_cast<size_t>(pool->GetBlockSize()))
        return static_cast<T*>(pool->Allocate());
    return static_cast<T*>(::operator new(count * sizeof(T)));
}

template<class T>
void Remapper::PoolAllocator<T>::deallocate(T* block, size_t count)
{
    if (count == 1 && sizeof(T) <= static_cast<size_t>(pool->GetBlockSize()))
        pool->Deallocate(block);
    else
        ::operator delete(block);
}
