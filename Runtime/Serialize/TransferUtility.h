#pragma once

#include <set>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;
namespace Kavex
{
class Type;
}

// Whole objects through their serialized form, without a file: type trees,
// byte arrays in the native byte order, comparison, copies, the closure of
// strong references, and small type-tree queries. No state is kept between
// calls; thread safety is that of the objects transferred.

// Replaces `tree` with the object's type tree.
void GenerateTypeTree(const Object& object, TypeTree& tree, TransferInstructionFlags flags = kTransferNone);

// Replaces `data` with the object's streamed bytes. Logs "Error while
// writing serialized data." when the writer fails or its final position is
// not the array's size.
void WriteObjectToVector(const Object& object, dynamic_array<unsigned char>& data,
                         TransferInstructionFlags flags = kTransferNone);
// Reads the object's fields from streamed bytes (byte-swapped with kSwap).
// Logs "Error while reading serialized data." when the read ran past the
// array's end; reading fewer bytes than it holds is not an error. Does not
// awake the object.
template<bool kSwap>
void ReadObjectFromVector(Object& object, const dynamic_array<unsigned char>& data,
                          TransferInstructionFlags flags = kTransferNone);
void ReadObjectFromVector(Object& object, const dynamic_array<unsigned char>& data,
                          TransferInstructionFlags flags = kTransferNone);
// CheckConsistency, then AwakeFromLoad with the default mode.
void CompletedReadObjectFromVector(Object& object);

// Whether both objects write the same bytes (hierarchy links skipped).
bool IsSerializedDataEqual(const Object& a, const Object& b);
// Overwrites the destination's serialized fields with the source's and
// awakes it. Objects of different types, or script objects of different
// layouts, log "Source and Destination Types do not match" and leave the
// destination unchanged.
void CopySerialized(const Object& source, Object& destination);
void CopySerializedIfDifferent(const Object& source, Object& destination);

// The instance-ID functor of CollectPPtrs: follows strong references only,
// loading what is not in memory, and never changes a reference.
class IDCollectorFunctor : public InstanceIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>& ids) : m_IDs(&ids) {}
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override;
    ~IDCollectorFunctor() override = default;

private:
    std::set<int>* m_IDs;
};
// Adds the instance IDs of the object and of everything it reaches through
// strong references (each once; cycles end).
void CollectPPtrs(const Object& object, std::set<int>& ids);
// The same closure as objects, in increasing instance-ID order.
void CollectPPtrs(const Object& object, std::vector<Object*>& objects);

// Logs the error of an object whose stored size differs from what its
// Transfer read.
void OutOfBoundsReadingError(const Kavex::Type* type, int expectedSize, int readSize, Object& object);

// Type-tree queries.
bool IsStreamedBinaryCompatibleAndIndices(const TypeTreeIterator& a, const TypeTreeIterator& b);
// The 32-bit integer at data (the iterator is not consulted).
int GetContainerArraySize(const TypeTreeIterator& node, void* data);
// The element node "data" of a container node (container -> Array -> data).
TypeTreeIterator GetContainerElementType(const TypeTreeIterator& node);
// Appends " -> " per ancestor, then "name(type) " from the root down.
void GetTypePath(const TypeTreeIterator& node, core::string& out);
// "PPtr<Name>" -> "Name"; empty for script references and other types.
core::string ExtractPPtrClassName(const TypeTreeIterator& node);
// "PPtr<$Name>" -> "Name"; empty for other types.
core::string ExtractMonoPPtrClassName(const TypeTreeIterator& node);
// The node reached by a dotted path of field names below `node`, or null.
TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path);
// Characters before the first "." (the whole length without one).
int FindTypeTreeSeperator(const char* path);
