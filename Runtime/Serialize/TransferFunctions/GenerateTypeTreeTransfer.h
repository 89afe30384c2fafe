#pragma once

#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

namespace Kavex
{
class Type;
}

// Records the shape of what a record's Transfer visits instead of moving
// bytes: one node per field with its name, type name, byte size, version,
// array mark, meta flags, running index and byte offset in the object.
// Alignment requests become flags on the nodes, so the tree describes the
// streamed layout exactly.
class GenerateTypeTreeTransfer : public TransferBase
{
public:
    // Flags that describe a node itself and are not handed to its children:
    // the alignment summary, and a record's own text style.
    static constexpr uint32_t kNotInheritedMetaFlags = kMetaChildAligns | kTransferUsingFlowMappingStyle;

    GenerateTypeTreeTransfer(TypeTree& tree, uint32_t flags = kTransferNone, void* objectBase = nullptr,
                             int objectSize = 0)
        : TransferBase(flags), m_TypeTree(&tree), m_ObjectBase(static_cast<char*>(objectBase)), m_ObjectSize(objectSize)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return true; }

    // The attached script instance's data: fields inside it get byte
    // offsets with the scripting bit set.
    void SetScriptingObject(void* object, int size)
    {
        m_ScriptingObjectBase = static_cast<char*>(object);
        m_ScriptingObjectSize = size;
    }

    void BeginTransfer(const char* name, const char* typeName, void* data, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags);
    void EndArrayTransfer();

    // The version of the record being described, on its node.
    void SetVersion(int version);
    // A record's own flag (a vector's text style): it marks the open node.
    void AddMetaFlag(uint32_t flags);
    // The stream is aligned after the field just closed.
    void Align();

    void TransferTypeless(unsigned int* count, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessData(unsigned int, void*, int = 0) {}
    void TransferResourceImage(ActiveResourceImage kind, const char* name, StreamingInfo& info, void* data,
                               unsigned int byteSize, int instanceID, const Kavex::Type* type);

    // Consistency walks; the player reports nothing from them.
    void AssertContainsNoPPtr(const TypeTreeIterator& node) const;
    void AssertOptimizeTransfer(int expectedSize) const;

    // The node opened last and not yet closed (null outside any node).
    TypeTreeIterator GetActiveFather() const { return m_ActiveFather; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        if constexpr (IsBasicTransferType<T>::value)
        {
            BeginTransfer(name, SerializeTypeName<T>::Get(), &data, metaFlags);
            SetActiveByteSize(static_cast<int>(sizeof(T)));
            EndTransfer();
        }
        else if constexpr (std::is_same<T, ConstantString>::value)
            TransferString(&data, name, metaFlags);
        else if constexpr (std::is_same<T, core::string>::value)
            TransferString(&data, name, metaFlags);
        else if constexpr (IsSTLStyleArray<T>::value)
        {
            BeginTransfer(name, "vector", &data, metaFlags);
            TransferSTLStyleArray(data);
            EndTransfer();
        }
        else
        {
            BeginTransfer(name, SerializeTypeName<T>::Get(), &data, metaFlags);
            data.Transfer(*this);
            EndTransfer();
        }
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        BeginTransfer(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndTransfer();
    }

    // The array node ("Array"): its size and one element named "data".
    template<class Container>
    void TransferSTLStyleArray(Container&, const char* name = "Array", uint32_t metaFlags = kMetaNone)
    {
        typename Container::value_type element{};
        TransferSTLStyleArrayWithElement(element, name, metaFlags);
    }

    template<class Element>
    void TransferSTLStyleArrayWithElement(Element& element, const char* name = "Array", uint32_t metaFlags = kMetaNone)
    {
        int32_t count = 0;
        BeginArrayTransfer(name, "Array", count, metaFlags);
        Transfer(element, "data");
        EndArrayTransfer();
        if (kStreamAlignsAfterContainers)
            Align();
    }

    template<class Map>
    void TransferSTLStyleMap(Map&, const char* name = "Array", uint32_t metaFlags = kMetaNone)
    {
        std::pair<typename Map::key_type, typename Map::mapped_type> element{};
        TransferSTLStyleArrayWithElement(element, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

private:
    // The streamed transfers of this tree pad to 4 bytes after every
    // container; the tree has to say so for the tolerant reader.
    static constexpr bool kStreamAlignsAfterContainers = true;

    void SetActiveByteSize(int size) { m_TypeTree->GetNodeMutable(m_ActiveFather).m_ByteSize = size; }
    void TransferString(void* data, const char* name, uint32_t metaFlags);

    TypeTree* m_TypeTree;
    TypeTreeIterator m_ActiveFather;
    char* m_ObjectBase;
    int m_ObjectSize;
    char* m_ScriptingObjectBase = nullptr;
    int m_ScriptingObjectSize = 0;
    int m_NextIndex = 0;
};
