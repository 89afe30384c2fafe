#include "Runtime/Serialize/Remapper.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A map node: the tree's colour and three links (32 bytes with 64-bit
// pointers) and the 24-byte value of either map, rounded up to 16 bytes.
const int kRemapperPoolBlockSize = 64;
const int kRemapperPoolChunkSize = 16384;
const int kRemapperPoolAlignment = 16;

static_assert(sizeof(std::pair<const SerializedObjectIdentifier, int>) + 4 * sizeof(void*) <= kRemapperPoolBlockSize,
              "a forward map node fits a pool block");
static_assert(sizeof(std::pair<const int, SerializedObjectIdentifier>) + 4 * sizeof(void*) <= kRemapperPoolBlockSize,
              "a reverse map node fits a pool block");

[[noreturn]] void FatalRemapperOutOfInstanceIDs()
{
    FatalErrorString("Out of instance IDs for stored objects: more than 2^30 objects have been mapped.");
    abort();
}
} // namespace

Remapper::Remapper(const MemLabelId& label)
    : m_Pool(label, false, "Remapper pool", kRemapperPoolBlockSize, kRemapperPoolChunkSize, kRemapperPoolAlignment),
      m_SerializedObjectIdentifierToInstanceID(std::less<SerializedObjectIdentifier>(),
                                               ForwardMap::allocator_type(&m_Pool)),
      m_InstanceIDToSerializedObjectIdentifier(std::less<int>(), ReverseMap::allocator_type(&m_Pool))
{
}

Remapper::~Remapper()
{
    // The maps give their nodes back before the pool frees its chunks.
    m_SerializedObjectIdentifierToInstanceID.clear();
    m_InstanceIDToSerializedObjectIdentifier.clear();
}

int Remapper::GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;

    if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex)
    {
        // A stored identifier may be any 64-bit value: it is compared with
        // the range before it is scaled.
        const int64_t local = identifier.localIdentifierInFile;
        if (local >= 0 && local <= (static_cast<int64_t>(m_PreallocatedLast) - m_PreallocatedFirst) / 2)
            return static_cast<int>(static_cast<int64_t>(m_PreallocatedFirst) + 2 * local);
    }

    size_t run, index;
    if (FindRunEntry(identifier, run, index))
        return m_Runs[run]->firstID + 2 * static_cast<int>(index);

    ForwardMap::iterator found = m_SerializedObjectIdentifierToInstanceID.lower_bound(identifier);
    if (found != m_SerializedObjectIdentifierToInstanceID.end() && found->first == identifier)
        return found->second;

    if (m_HighestMappedInstanceID > kLargestInstanceID - 2)
        FatalRemapperOutOfInstanceIDs();
    m_HighestMappedInstanceID += 2;
    const int instanceID = m_HighestMappedInstanceID;
    m_SerializedObjectIdentifierToInstanceID.emplace_hint(found, identifier, instanceID);
    m_InstanceIDToSerializedObjectIdentifier.emplace(instanceID, identifier);
    return instanceID;
}

void Remapper::GetOrGenerateInstanceIDs(int fileIndex, const int64_t* localIDs, int count, int* instanceIDs)
{
    if (!CanEnterRun(fileIndex, localIDs, count))
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = GetOrGenerateInstanceID(SerializedObjectIdentifier(fileIndex, localIDs[i]));
        return;
    }
    std::unique_ptr<FlatRun> run(new FlatRun);
    run->fileIndex = fileIndex;
    run->firstID = m_HighestMappedInstanceID + 2;
    run->count = static_cast<size_t>(count);
    run->liveCount = run->count;
    run->firstLocal = localIDs[0];
    // In unsigned arithmetic: the local IDs may be any 64-bit values.
    if (static_cast<uint64_t>(localIDs[count - 1]) - static_cast<uint64_t>(localIDs[0]) !=
        static_cast<uint64_t>(count) - 1)
        run->localIDs.assign(localIDs, localIDs + count);
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = run->firstID + 2 * i;
    m_HighestMappedInstanceID = run->LastID();
    m_RunEntries += run->count;
    m_Runs.push_back(std::move(run));
}

bool Remapper::CanEnterRun(int fileIndex, const int64_t* localIDs, int count) const
{
    if (fileIndex < 0 || count <= 0 || fileIndex == m_PreallocatedFileIndex)
        return false;
    // The IDs must fit (else the single calls reach the fatal limit where
    // they always did) and lie above every run and every mapped ID.
    const int64_t firstID = static_cast<int64_t>(m_HighestMappedInstanceID) + 2;
    const int64_t lastID = firstID + 2 * (static_cast<int64_t>(count) - 1);
    if (lastID > kLargestInstanceID || (!m_Runs.empty() && m_Runs.back()->LastID() >= firstID))
        return false;
    if (!m_InstanceIDToSerializedObjectIdentifier.empty() &&
        m_InstanceIDToSerializedObjectIdentifier.rbegin()->first >= firstID)
        return false;
    for (int i = 1; i < count; ++i)
        if (localIDs[i] <= localIDs[i - 1])
            return false;
    // Nothing of the file mapped between the first and the last local ID,
    // in the maps or in another run.
    const int64_t firstLocal = localIDs[0];
    const int64_t lastLocal = localIDs[count - 1];
    ForwardMap::const_iterator mapped =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, firstLocal));
    if (mapped != m_SerializedObjectIdentifierToInstanceID.end() && mapped->first.serializedFileIndex == fileIndex &&
        mapped->first.localIdentifierInFile <= lastLocal)
        return false;
    for (const std::unique_ptr<FlatRun>& run : m_Runs)
        if (run->fileIndex == fileIndex && run->firstLocal <= lastLocal && run->LastLocal() >= firstLocal)
            return false;
    return true;
}

bool Remapper::FlatRun::FindLocal(int64_t local, size_t& index) const
{
    if (local < firstLocal || local > LastLocal())
        return false;
    if (localIDs.empty())
        index = static_cast<size_t>(local - firstLocal);
    else
    {
        std::vector<int64_t>::const_iterator found = std::lower_bound(localIDs.begin(), localIDs.end(), local);
        if (found == localIDs.end() || *found != local)
            return false;
        index = static_cast<size_t>(found - localIDs.begin());
    }
    return IsLive(index);
}

bool Remapper::FlatRun::FindID(int instanceID, size_t& index) const
{
    if (instanceID < firstID || instanceID > LastID() || (instanceID - firstID) % 2 != 0)
        return false;
    index = static_cast<size_t>((instanceID - firstID) / 2);
    return IsLive(index);
}

bool Remapper::FindRunEntry(const SerializedObjectIdentifier& identifier, size_t& run, size_t& index) const
{
    for (run = 0; run < m_Runs.size(); ++run)
        if (m_Runs[run]->fileIndex == identifier.serializedFileIndex &&
            m_Runs[run]->FindLocal(identifier.localIdentifierInFile, index))
            return true;
    return false;
}

bool Remapper::FindRunEntryOfID(int instanceID, size_t& run, size_t& index) const
{
    // The runs ascend by ID: the candidate is the last one starting at or
    // below the ID.
    std::vector<std::unique_ptr<FlatRun>>::const_iterator after =
        std::upper_bound(m_Runs.begin(), m_Runs.end(), instanceID,
                         [](int id, const std::unique_ptr<FlatRun>& candidate) { return id < candidate->firstID; });
    if (after == m_Runs.begin())
        return false;
    run = static_cast<size_t>(after - m_Runs.begin()) - 1;
    return m_Runs[run]->FindID(instanceID, index);
}

void Remapper::DropRunEntry(size_t run, size_t index)
{
    FlatRun& flat = *m_Runs[run];
    if (flat.holes.empty())
        flat.holes.assign(flat.count, false);
    flat.holes[index] = true;
    --flat.liveCount;
    --m_RunEntries;
    if (flat.liveCount == 0)
        m_Runs.erase(m_Runs.begin() + static_cast<std::ptrdiff_t>(run));
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (InRange(instanceID))
    {
        identifier = SerializedObjectIdentifier(m_PreallocatedFileIndex, (instanceID - m_PreallocatedFirst) / 2);
        return true;
    }
    size_t run, index;
    if (FindRunEntryOfID(instanceID, run, index))
    {
        identifier = SerializedObjectIdentifier(m_Runs[run]->fileIndex, m_Runs[run]->LocalAt(index));
        return true;
    }
    ReverseMap::const_iterator found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = found->second;
    return true;
}

bool Remapper::PreallocateIDs(int64_t highestLocalID, int fileIndex, int& first, int& last)
{
    // Computed in 64 bits: a range that does not fit is refused, never
    // wrapped onto IDs in use.
    const int64_t rangeFirst = static_cast<int64_t>(m_HighestMappedInstanceID) + 2;
    const bool fits = highestLocalID >= 0 && highestLocalID <= INT_MAX;
    const int64_t rangeLast = fits ? rangeFirst + 2 * highestLocalID : 0;
    if (!fits || rangeLast > kLargestInstanceID)
    {
        first = 0;
        last = 0;
        return false;
    }
    m_PreallocatedFirst = static_cast<int>(rangeFirst);
    m_PreallocatedLast = static_cast<int>(rangeLast);
    m_PreallocatedFileIndex = fileIndex;
    m_HighestMappedInstanceID = m_PreallocatedLast;
    first = m_PreallocatedFirst;
    last = m_PreallocatedLast;
    return true;
}

void Remapper::ClearPreallocateIDs()
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedFileIndex = -1;
}

bool Remapper::IsPreallocatedID(int instanceID) const
{
    return InRange(instanceID);
}

void Remapper::SetupRemapping(int instanceID, const SerializedObjectIdentifier& identifier)
{
    size_t run, index;
    if (FindRunEntryOfID(instanceID, run, index))
        DropRunEntry(run, index);
    if (FindRunEntry(identifier, run, index))
        DropRunEntry(run, index);
    ReverseMap::iterator byID = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (byID != m_InstanceIDToSerializedObjectIdentifier.end())
    {
        m_SerializedObjectIdentifierToInstanceID.erase(byID->second);
        m_InstanceIDToSerializedObjectIdentifier.erase(byID);
    }
    ForwardMap::iterator byIdentifier = m_SerializedObjectIdentifierToInstanceID.find(identifier);
    if (byIdentifier != m_SerializedObjectIdentifierToInstanceID.end())
    {
        m_InstanceIDToSerializedObjectIdentifier.erase(byIdentifier->second);
        m_SerializedObjectIdentifierToInstanceID.erase(byIdentifier);
    }
    m_SerializedObjectIdentifierToInstanceID.emplace(identifier, instanceID);
    m_InstanceIDToSerializedObjectIdentifier.emplace(instanceID, identifier);
}

void Remapper::Remove(int instanceID)
{
    size_t run, index;
    if (FindRunEntryOfID(instanceID, run, index))
    {
        DropRunEntry(run, index);
        return;
    }
    ReverseMap::iterator found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
        return;
    m_SerializedObjectIdentifierToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObjectIdentifier.erase(found);
}

void Remapper::RemoveCompleteSerializedFileIndex(int fileIndex, std::vector<int>& removedInstanceIDs)
{
    // The file's mappings of the maps and of its runs, in identifier order.
    std::vector<std::pair<int64_t, int>> dropped;
    ForwardMap::iterator begin =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, INT64_MIN));
    ForwardMap::iterator end = begin;
    for (; end != m_SerializedObjectIdentifierToInstanceID.end() && end->first.serializedFileIndex == fileIndex; ++end)
    {
        m_InstanceIDToSerializedObjectIdentifier.erase(end->second);
        dropped.emplace_back(end->first.localIdentifierInFile, end->second);
    }
    m_SerializedObjectIdentifierToInstanceID.erase(begin, end);
    const size_t fromMaps = dropped.size();
    for (size_t run = m_Runs.size(); run-- > 0;)
    {
        const FlatRun& flat = *m_Runs[run];
        if (flat.fileIndex != fileIndex)
            continue;
        for (size_t i = 0; i < flat.count; ++i)
            if (flat.IsLive(i))
                dropped.emplace_back(flat.LocalAt(i), flat.firstID + 2 * static_cast<int>(i));
        m_RunEntries -= flat.liveCount;
        m_Runs.erase(m_Runs.begin() + static_cast<std::ptrdiff_t>(run));
    }
    if (dropped.size() != fromMaps)
        std::sort(dropped.begin(), dropped.end());
    for (const std::pair<int64_t, int>& entry : dropped)
        removedInstanceIDs.push_back(entry.second);
}

void Remapper::GetAllLoadedObjectsForSerializedFileIndex(int fileIndex, std::set<int>* result) const
{
    for (ForwardMap::const_iterator it =
             m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, INT64_MIN));
         it != m_SerializedObjectIdentifierToInstanceID.end() && it->first.serializedFileIndex == fileIndex; ++it)
    {
        if (Object::IDToPointerThreadSafe(it->second) != nullptr)
            result->insert(it->second);
    }
    for (const std::unique_ptr<FlatRun>& run : m_Runs)
        if (run->fileIndex == fileIndex)
            for (size_t i = 0; i < run->count; ++i)
            {
                const int instanceID = run->firstID + 2 * static_cast<int>(i);
                if (run->IsLive(i) && Object::IDToPointerThreadSafe(instanceID) != nullptr)
                    result->insert(instanceID);
            }
}

bool Remapper::IsInstanceIDMappedToAnything(int instanceID) const
{
    size_t run, index;
    if (FindRunEntryOfID(instanceID, run, index))
        return true;
    return m_InstanceIDToSerializedObjectIdentifier.find(instanceID) != m_InstanceIDToSerializedObjectIdentifier.end();
}

bool Remapper::IsSerializedObjectIdentifierMappedToAnything(const SerializedObjectIdentifier& identifier) const
{
    size_t run, index;
    if (FindRunEntry(identifier, run, index))
        return true;
    return m_SerializedObjectIdentifierToInstanceID.find(identifier) != m_SerializedObjectIdentifierToInstanceID.end();
}
