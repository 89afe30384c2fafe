#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFileTypeTrees.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const char* const kTypesDoNotMatch = "Source and Destination Types do not match";

bool TransferUtilityNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strcmp(a, b) == 0;
}

Object* FindOrLoadObject(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

core::string ExtractClassNameAfter(const TypeTreeIterator& node, const char* prefix, bool refuseDollar)
{
    const char* type = node.IsNull() ? nullptr : node.Type();
    const size_t prefixLength = strlen(prefix);
    if (type == nullptr || strncmp(type, prefix, prefixLength) != 0)
        return core::string(kMemString);
    const char next = type[prefixLength];
    if (next == '\0' || (refuseDollar && next == '$'))
        return core::string(kMemString);
    const size_t length = strlen(type);
    // The text between the prefix and the closing ">".
    return core::string(type + prefixLength, length - prefixLength - 1, kMemString);
}
} // namespace

void GenerateTypeTree(const Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    const Kavex::Type* type = object.GetType();
    GenerateTypeTreeTransfer transfer(tree, flags, const_cast<Object*>(&object), type != nullptr ? type->GetSize() : 0);
    // Script instances carry no serialized fields in this player yet, so a
    // behaviour is described by its native fields alone.
    const_cast<Object&>(object).VirtualRedirectTransfer(transfer);
}

void WriteObjectToVector(const Object& object, dynamic_array<unsigned char>& data, TransferInstructionFlags flags)
{
    data.clear();
    MemoryCacheWriter memory(data);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(memory);
    const_cast<Object&>(object).VirtualRedirectTransfer(writer);
    const bool completed = writer.CompleteWriting();
    if (!completed || writer.GetPosition() != data.size())
        ErrorString("Error while writing serialized data.");
}

template<bool kSwap>
void ReadObjectFromVector(Object& object, const dynamic_array<unsigned char>& data, TransferInstructionFlags flags)
{
    MemoryCacheReader memory(data);
    StreamedBinaryRead<kSwap> reader;
    reader.SetFlags(flags);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(memory, 0, data.size());
    object.VirtualRedirectTransfer(reader);
    const size_t end = cache.End();
    if (end > data.size() || reader.HasError())
        ErrorString("Error while reading serialized data.");
}
template void ReadObjectFromVector<false>(Object&, const dynamic_array<unsigned char>&, TransferInstructionFlags);
template void ReadObjectFromVector<true>(Object&, const dynamic_array<unsigned char>&, TransferInstructionFlags);

void ReadObjectFromVector(Object& object, const dynamic_array<unsigned char>& data, TransferInstructionFlags flags)
{
    ReadObjectFromVector<false>(object, data, flags);
}

void CompletedReadObjectFromVector(Object& object)
{
    object.CheckConsistency();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

bool IsSerializedDataEqual(const Object& a, const Object& b)
{
    dynamic_array<unsigned char> first(kMemTempAlloc);
    dynamic_array<unsigned char> second(kMemTempAlloc);
    WriteObjectToVector(a, first, kTransferSkipHierarchy);
    WriteObjectToVector(b, second, kTransferSkipHierarchy);
    return first.size() == second.size() && (first.empty() || memcmp(first.data(), second.data(), first.size()) == 0);
}

void CopySerialized(const Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType())
    {
        ErrorString(kTypesDoNotMatch);
        return;
    }
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTree(source, sourceTree, kTransferSkipHierarchy);
        GenerateTypeTree(destination, destinationTree, kTransferSkipHierarchy);
        if (!IsStreamedBinaryCompatible(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString(kTypesDoNotMatch);
            return;
        }
    }
    dynamic_array<unsigned char> data(kMemTempAlloc);
    WriteObjectToVector(source, data, kTransferSkipHierarchy);
    ReadObjectFromVector(destination, data, kTransferSkipHierarchy);
    destination.CheckConsistency();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

void CopySerializedIfDifferent(const Object& source, Object& destination)
{
    if (!IsSerializedDataEqual(source, destination))
        CopySerialized(source, destination);
}

int IDCollectorFunctor::GenerateInstanceID(int instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0 || instanceID == 0)
        return instanceID;
    Object* object = FindOrLoadObject(instanceID);
    if (object == nullptr)
        return instanceID;
    if (!m_IDs->insert(instanceID).second)
        return instanceID; // seen already: cycles end here
    RemapPPtrTransfer transfer(kTransferNone, false);
    transfer.SetGenerateIDFunctor(this);
    object->VirtualRedirectTransfer(transfer);
    return instanceID;
}

void CollectPPtrs(const Object& object, std::set<int>& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}

void CollectPPtrs(const Object& object, std::vector<Object*>& objects)
{
    std::set<int> ids;
    CollectPPtrs(object, ids);
    for (int id : ids)
    {
        Object* found = FindOrLoadObject(id);
        if (found != nullptr && found->GetType() != nullptr && found->GetType()->IsDerivedFrom<Object>())
            objects.push_back(found);
    }
}

void OutOfBoundsReadingError(const Kavex::Type* type, int expectedSize, int readSize, Object& object)
{
    if (type == TypeOf<MonoBehaviour>())
    {
        core::string script("script unknown or not yet loaded", kMemString);
        const MonoBehaviour& behaviour = static_cast<const MonoBehaviour&>(object);
        const int scriptID = behaviour.GetScriptInstanceID();
        if (scriptID != 0 && InstanceIDToObjectPartiallyLoadedThreadSafe(scriptID, true) != nullptr)
            script = Format("probably %s?", behaviour.GetScriptFullClassName().c_str());
        ErrorString(Format("A script behaviour (%s) has a different serialization layout when loading. (Read %d "
                           "bytes but expected %d bytes)\nDid you #ifdef KAVEX_EDITOR a section of your serialized "
                           "properties in any of your scripts?",
                           script.c_str(), readSize, expectedSize));
    }
    else if (type == nullptr)
        ErrorString(Format("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                           readSize, expectedSize));
    else if (type->GetFactory() != nullptr)
        ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                           type->GetName(), readSize, expectedSize));
    else
        ErrorString(Format("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but "
                           "expected %d bytes)",
                           type->GetPersistentTypeID(), readSize, expectedSize));
}

bool IsStreamedBinaryCompatibleAndIndices(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version || x.m_Index != y.m_Index ||
        (x.m_MetaFlag & kMetaAlignAfter) != (y.m_MetaFlag & kMetaAlignAfter) ||
        !TransferUtilityNamesEqual(a.Name(), b.Name()) || !TransferUtilityNamesEqual(a.Type(), b.Type()))
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    for (; !childA.IsNull() && !childB.IsNull(); childA = childA.Next(), childB = childB.Next())
        if (!IsStreamedBinaryCompatibleAndIndices(childA, childB))
            return false;
    return childA.IsNull() && childB.IsNull();
}

int GetContainerArraySize(const TypeTreeIterator&, void* data)
{
    int32_t size = 0;
    memcpy(&size, data, sizeof(size));
    return size;
}

TypeTreeIterator GetContainerElementType(const TypeTreeIterator& node)
{
    const TypeTreeIterator array = node.Children();
    Assert(!array.IsNull() && !array.Children().IsNull());
    return array.Children().Next();
}

void GetTypePath(const TypeTreeIterator& node, core::string& out)
{
    if (node.IsNull())
        return;
    const TypeTreeIterator father = node.Father();
    if (!father.IsNull())
    {
        out += " -> ";
        GetTypePath(father, out);
    }
    out += node.Name() != nullptr ? node.Name() : "";
    out += "(";
    out += node.Type() != nullptr ? node.Type() : "";
    out += ") ";
}

core::string ExtractPPtrClassName(const TypeTreeIterator& node)
{
    return ExtractClassNameAfter(node, "PPtr<", true);
}

core::string ExtractMonoPPtrClassName(const TypeTreeIterator& node)
{
    return ExtractClassNameAfter(node, "PPtr<$", false);
}

int FindTypeTreeSeperator(const char* path)
{
    const char* dot = strchr(path, '.');
    return static_cast<int>(dot != nullptr ? dot - path : strlen(path));
}

TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path)
{
    const int length = FindTypeTreeSeperator(path);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        if (name == nullptr || strncmp(name, path, static_cast<size_t>(length)) != 0 || name[length] != '\0')
            continue;
        if (path[length] == '.')
            return FindAttributeInTypeTreeNoArrays(child, path + length + 1);
        return child;
    }
    return TypeTreeIterator();
}
