#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"

void GenerateTypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, void* data, uint32_t metaFlags)
{
    TypeTreeIterator node;
    uint32_t flags = metaFlags;
    if (m_ActiveFather.IsNull())
        node = m_TypeTree->Root();
    else
    {
        flags |= m_ActiveFather.GetNode().m_MetaFlag & ~kNotInheritedMetaFlags;
        node = m_TypeTree->AddChild(m_ActiveFather);
    }
    m_TypeTree->AssignTypeString(node, typeName);
    m_TypeTree->AssignNameString(node, name);
    TypeTreeNode& record = m_TypeTree->GetNodeMutable(node);
    record.m_MetaFlag = flags;
    record.m_ByteSize = 0;
    if ((flags & kMetaIndexExempt) != 0 && (m_Flags & kTransferExemptIndices) != 0)
        record.m_Index = -1;
    else
        record.m_Index = m_NextIndex++;

    const char* bytes = static_cast<const char*>(data);
    if (bytes != nullptr && m_ObjectBase != nullptr && bytes >= m_ObjectBase && bytes - m_ObjectBase < m_ObjectSize)
        m_TypeTree->AssignByteOffset(node, static_cast<uint32_t>(bytes - m_ObjectBase));
    else if (bytes != nullptr && m_ScriptingObjectBase != nullptr && bytes >= m_ScriptingObjectBase &&
             bytes - m_ScriptingObjectBase < m_ScriptingObjectSize)
        m_TypeTree->AssignByteOffset(node, static_cast<uint32_t>(bytes - m_ScriptingObjectBase) |
                                               kTypeTreeScriptingOffsetBit);
    m_ActiveFather = node;
}

void GenerateTypeTreeTransfer::EndTransfer()
{
    const TypeTreeIterator closed = m_ActiveFather;
    m_ActiveFather = closed.Father();
    if (m_ActiveFather.IsNull())
        return;
    const TypeTreeNode child = closed.GetNode();
    TypeTreeNode& father = m_TypeTree->GetNodeMutable(m_ActiveFather);
    if (father.m_ByteSize == -1 || child.m_ByteSize == -1)
        father.m_ByteSize = -1;
    else
        father.m_ByteSize += child.m_ByteSize;
    if ((child.m_MetaFlag & kMetaChildAligns) != 0)
        father.m_MetaFlag |= kMetaChildAligns;
}

void GenerateTypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size,
                                                  uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_TypeTree->GetNodeMutable(m_ActiveFather).m_TypeFlags = TypeTreeNode::kFlagIsArray;
    BeginTransfer("size", "int", &size, kMetaNone);
    SetActiveByteSize(4);
    EndTransfer();
}

void GenerateTypeTreeTransfer::EndArrayTransfer()
{
    SetActiveByteSize(-1);
    EndTransfer();
}

void GenerateTypeTreeTransfer::SetVersion(int version)
{
    TransferBase::SetVersion(version);
    if (!m_ActiveFather.IsNull())
        m_TypeTree->GetNodeMutable(m_ActiveFather).m_Version = static_cast<int16_t>(version);
}

void GenerateTypeTreeTransfer::AddMetaFlag(uint32_t flags)
{
    if (!m_ActiveFather.IsNull())
        m_TypeTree->GetNodeMutable(m_ActiveFather).m_MetaFlag |= flags;
}

void GenerateTypeTreeTransfer::Align()
{
    if (m_ActiveFather.IsNull())
        return;
    const TypeTreeIterator first = m_ActiveFather.Children();
    if (first.IsNull())
        return;
    m_TypeTree->GetNodeMutable(first.Last()).m_MetaFlag |= kMetaAlignAfter;
    m_TypeTree->GetNodeMutable(m_ActiveFather).m_MetaFlag |= kMetaChildAligns;
}

void GenerateTypeTreeTransfer::TransferString(void* data, const char* name, uint32_t metaFlags)
{
    BeginTransfer(name, "string", data, metaFlags);
    int32_t length = 0;
    BeginArrayTransfer("Array", "Array", length, kMetaHidden);
    char element = 0;
    Transfer(element, "data");
    EndArrayTransfer();
    Align();
    SetActiveByteSize(-1);
    EndTransfer();
}

void GenerateTypeTreeTransfer::TransferTypeless(unsigned int* count, const char* name, uint32_t metaFlags)
{
    BeginTransfer(name, "TypelessData", nullptr, metaFlags);
    m_TypeTree->GetNodeMutable(m_ActiveFather).m_TypeFlags = TypeTreeNode::kFlagIsArray;
    BeginTransfer("size", "int", count, kMetaNone);
    SetActiveByteSize(4);
    EndTransfer();
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    SetActiveByteSize(1);
    EndTransfer();
    SetActiveByteSize(-1);
    EndTransfer();
    Align();
}

void GenerateTypeTreeTransfer::TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfo& info, void*,
                                                     unsigned int, int, const Kavex::Type*)
{
    Transfer(info, name);
}

void GenerateTypeTreeTransfer::AssertContainsNoPPtr(const TypeTreeIterator& node) const
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        AssertContainsNoPPtr(child);
}

void GenerateTypeTreeTransfer::AssertOptimizeTransfer(int) const
{
    if (m_ActiveFather.IsNull())
        return;
    // The subtree is the run of following nodes deeper than the father.
    const dynamic_array<TypeTreeNode>& nodes = m_TypeTree->GetNodes();
    const uint8_t level = nodes[m_ActiveFather.GetPosition()].m_Level;
    int leafBytes = 0;
    for (size_t i = m_ActiveFather.GetPosition() + 1; i < nodes.size() && nodes[i].m_Level > level; ++i)
    {
        const bool leaf = i + 1 >= nodes.size() || nodes[i + 1].m_Level <= nodes[i].m_Level;
        if (leaf && nodes[i].m_ByteSize > 0)
            leafBytes += nodes[i].m_ByteSize;
    }
    (void)leafBytes;
}
