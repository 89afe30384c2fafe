#pragma once

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

// Builds the type tree of a record: a node per field, named and typed as
// the record's Transfer names them. The first BeginTransfer fills the root.
class GenerateTypeTreeTransfer : public TransferBase
{
public:
    GenerateTypeTreeTransfer(TypeTree& tree, uint32_t flags = kNoTransferInstructionFlags)
        : TransferBase(flags), m_Tree(tree)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return true; }

    void BeginTransfer(const char* name, const char* typeName, void*, uint32_t metaFlags)
    {
        TypeTreeNode* node = m_Stack.empty() && !m_RootUsed ? &m_Tree.Root() : m_Stack.back()->AddChild();
        m_RootUsed = true;
        node->name = name;
        node->type = typeName;
        node->metaFlags = metaFlags | m_MetaFlags;
        node->version = 1;
        m_MetaFlags = 0;
        m_Stack.push_back(node);
    }
    void EndTransfer() { m_Stack.resize_uninitialized(m_Stack.size() - 1); }
    // The version of the record being described, recorded on its node.
    void SetVersion(int version)
    {
        m_Version = version;
        if (!m_Stack.empty())
            m_Stack.back()->version = version;
    }
    // A record's own flag (a vector's flow style): it marks the record's
    // node, the one open; outside any node it marks the next one.
    void AddMetaFlag(uint32_t flags)
    {
        if (m_Stack.empty())
            m_MetaFlags |= flags;
        else
            m_Stack.back()->metaFlags |= flags;
    }
    // The node just begun has a fixed size.
    void SetByteSize(int size) { m_Stack.back()->byteSize = size; }

    void BeginArrayTransfer(const char* name, const char* typeName, int32_t&, uint32_t metaFlags)
    {
        BeginTransfer(name, typeName, nullptr, metaFlags);
        m_Stack.back()->isArray = true;
        int32_t size = 0;
        Transfer(size, "size");
    }
    void EndArrayTransfer() { EndTransfer(); }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (IsBasicTransferType<T>::value)
        {
            BeginTransfer(name, SerializeTypeName<T>::Get(), &data, metaFlags);
            SetByteSize(static_cast<int>(sizeof(T)));
            EndTransfer();
        }
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(kMemString);
            Transfer(text, name, metaFlags);
        }
        else if constexpr (std::is_same<T, core::string>::value)
        {
            BeginTransfer(name, "string", &data, metaFlags);
            int32_t count = 0;
            BeginArrayTransfer("Array", "Array", count, metaFlags);
            char element = 0;
            Transfer(element, "data");
            EndArrayTransfer();
            m_Stack.back()->children.back()->metaFlags |= kAlignBytesFlag;
            EndTransfer();
        }
        else if constexpr (IsSTLStyleArray<T>::value)
        {
            BeginTransfer(name, "vector", &data, metaFlags);
            TransferSTLStyleArray(data, "Array");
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
    void Transfer(std::pair<A, B>& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndTransfer();
    }

    // The array node itself (named "Array"): its size and one element.
    template<class Container>
    void TransferSTLStyleArray(Container&, const char* name = "Array", uint32_t metaFlags = kNoTransferFlags)
    {
        typename Container::value_type element{};
        int32_t count = 0;
        BeginArrayTransfer(name, "Array", count, metaFlags);
        Transfer(element, "data");
        EndArrayTransfer();
        m_Stack.back()->children.back()->metaFlags |= kAlignBytesFlag;
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    // Marks the field just closed: the stream is aligned after it.
    void Align()
    {
        if (!m_Stack.empty() && !m_Stack.back()->children.empty())
            m_Stack.back()->children.back()->metaFlags |= kAlignBytesFlag;
    }

private:
    TypeTree& m_Tree;
    dynamic_array<TypeTreeNode*> m_Stack{kMemSerialization};
    bool m_RootUsed = false;
};
