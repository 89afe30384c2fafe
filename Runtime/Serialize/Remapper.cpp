#include "Runtime/Serialize/Remapper.h"

#include <cstdlib>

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

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (InRange(instanceID))
    {
        identifier = SerializedObjectIdentifier(m_PreallocatedFileIndex, (instanceID - m_PreallocatedFirst) / 2);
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
    ReverseMap::iterator found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
        return;
    m_SerializedObjectIdentifierToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObjectIdentifier.erase(found);
}

void Remapper::RemoveCompleteSerializedFileIndex(int fileIndex, std::vector<int>& removedInstanceIDs)
{
    ForwardMap::iterator begin =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, INT64_MIN));
    ForwardMap::iterator end = begin;
    for (; end != m_SerializedObjectIdentifierToInstanceID.end() && end->first.serializedFileIndex == fileIndex; ++end)
    {
        m_InstanceIDToSerializedObjectIdentifier.erase(end->second);
        removedInstanceIDs.push_back(end->second);
    }
    m_SerializedObjectIdentifierToInstanceID.erase(begin, end);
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
}

bool Remapper::IsInstanceIDMappedToAnything(int instanceID) const
{
    return m_InstanceIDToSerializedObjectIdentifier.find(instanceID) != m_InstanceIDToSerializedObjectIdentifier.end();
}

bool Remapper::IsSerializedObjectIdentifierMappedToAnything(const SerializedObjectIdentifier& identifier) const
{
    return m_SerializedObjectIdentifierToInstanceID.find(identifier) != m_SerializedObjectIdentifierToInstanceID.end();
}
