#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
// Above this many children, or this many levels below the first node read,
// a node-by-node tree is taken for a broken file.
const uint32_t kTypeTreeMaxChildren = 5000;
const int kTypeTreeMaxDepth = 49;

const char kTypeTreeInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

uint32_t TypeTreeSwap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint16_t TypeTreeSwap16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

void TypeTreeSwapNode(TypeTreeNode& node)
{
    node.m_Version = static_cast<int16_t>(TypeTreeSwap16(static_cast<uint16_t>(node.m_Version)));
    node.m_TypeStrOffset = TypeTreeSwap32(node.m_TypeStrOffset);
    node.m_NameStrOffset = TypeTreeSwap32(node.m_NameStrOffset);
    node.m_ByteSize = static_cast<int32_t>(TypeTreeSwap32(static_cast<uint32_t>(node.m_ByteSize)));
    node.m_Index = static_cast<int32_t>(TypeTreeSwap32(static_cast<uint32_t>(node.m_Index)));
    node.m_MetaFlag = TypeTreeSwap32(node.m_MetaFlag);
}

// Whether a stored common-string offset names the start of a common string
// (the empty string at the end included).
bool TypeTreeIsCommonStringStart(uint32_t offset)
{
    const uint32_t position = offset & ~kTypeTreeCommonStringBit;
    if (position >= Kavex::CommonString::kBufferSize)
        return false;
    return position == 0 || Kavex::CommonString::gStringBuffer[position - 1] == '\0';
}

bool TypeTreeIsValidStringOffset(uint32_t offset, size_t bufferSize)
{
    if ((offset & kTypeTreeCommonStringBit) != 0)
        return TypeTreeIsCommonStringStart(offset);
    // An empty own buffer: offset 0 stands for "no text".
    return offset < bufferSize || (bufferSize == 0 && offset == 0);
}

void TypeTreeRecurseCopy(TypeTree& destination, const TypeTreeIterator& to, const TypeTreeIterator& from)
{
    destination.AssignTypeString(to, from.Type() != nullptr ? from.Type() : "");
    destination.AssignNameString(to, from.Name() != nullptr ? from.Name() : "");
    const TypeTreeNode& source = from.GetNode();
    TypeTreeNode& node = destination.GetNodeMutable(to);
    node.m_ByteSize = source.m_ByteSize;
    node.m_Index = source.m_Index;
    node.m_TypeFlags = source.m_TypeFlags;
    node.m_Version = source.m_Version;
    node.m_MetaFlag = source.m_MetaFlag;
    for (TypeTreeIterator child = from.Children(); !child.IsNull(); child = child.Next())
        TypeTreeRecurseCopy(destination, destination.AddChild(to), child);
}

// A bounded cursor over node-by-node data in one byte order.
struct TypeTreeNodeReader
{
    const unsigned char* cursor;
    const unsigned char* end;
    bool swap;

    bool ReadU32(uint32_t& value)
    {
        if (cursor >= end || end - cursor < 4)
            return false;
        memcpy(&value, cursor, 4);
        if (swap)
            value = TypeTreeSwap32(value);
        cursor += 4;
        return true;
    }

    // The NUL-terminated text at the cursor; false when it has no NUL
    // before the end.
    bool ReadString(const char*& text)
    {
        if (cursor >= end)
            return false;
        const void* nul = memchr(cursor, 0, static_cast<size_t>(end - cursor));
        if (nul == nullptr)
            return false;
        text = reinterpret_cast<const char*>(cursor);
        cursor = static_cast<const unsigned char*>(nul) + 1;
        return true;
    }
};

// The fewest bytes one stored node of `version` takes: two empty names and
// its 32-bit fields.
size_t TypeTreeMinimumStoredNodeSize(int version)
{
    size_t size = 2 + 4 * 4; // names, byte size, is-array, version, child count
    if (version == 2)
        size += 4;
    if (version != 3)
        size += 8; // index, meta flags
    return size;
}

void TypeTreeInternStoredType(TypeTree& tree, const TypeTreeIterator& node, const char* text)
{
    tree.AssignTypeString(node, text);
    // Older files spelled the 32-bit integers by their width.
    const char* interned = node.Type();
    if (interned == Kavex::CommonString::gLiteral_SInt32)
        tree.AssignTypeString(node, Kavex::CommonString::gLiteral_int);
    else if (interned == Kavex::CommonString::gLiteral_UInt32)
        tree.AssignTypeString(node, Kavex::CommonString::gLiteral_unsigned_int);
}

bool ReadTypeTreeImpl(TypeTree& tree, const TypeTreeIterator& node, TypeTreeNodeReader& in, int version, int depth)
{
    const char* type;
    const char* name;
    if (!in.ReadString(type))
        return false;
    TypeTreeInternStoredType(tree, node, type);
    if (!in.ReadString(name))
        return false;
    tree.AssignNameString(node, name);

    uint32_t byteSize, index = 0xFFFFFFFFu, isArray, nodeVersion, metaFlags = 0, skipped, childCount;
    if (!in.ReadU32(byteSize))
        return false;
    if (version == 2 && !in.ReadU32(skipped))
        return false;
    if (version != 3 && !in.ReadU32(index))
        return false;
    if (!in.ReadU32(isArray) || !in.ReadU32(nodeVersion))
        return false;
    if (version != 3 && !in.ReadU32(metaFlags))
        return false;
    if (!in.ReadU32(childCount))
        return false;

    TypeTreeNode& stored = tree.GetNodeMutable(node);
    stored.m_ByteSize = static_cast<int32_t>(byteSize);
    stored.m_Index = static_cast<int32_t>(index);
    stored.m_TypeFlags = static_cast<uint8_t>(isArray & 0xFF);
    stored.m_Version = static_cast<int16_t>(nodeVersion & 0xFFFF);
    stored.m_MetaFlag = metaFlags;

    if (childCount > kTypeTreeMaxChildren || depth > kTypeTreeMaxDepth)
    {
        ErrorString(kTypeTreeInvalidHeader);
        return false;
    }
    // Each child takes some bytes: a count the data cannot hold is refused
    // before any node is added for it.
    if (static_cast<uint64_t>(childCount) * TypeTreeMinimumStoredNodeSize(version) >
        static_cast<uint64_t>(in.end - in.cursor))
        return false;
    for (uint32_t i = 0; i < childCount; ++i)
    {
        const TypeTreeIterator child = tree.AddChild(node);
        if (!ReadTypeTreeImpl(tree, child, in, version, depth + 1))
            return false;
    }
    return true;
}

void TypeTreeAppendU32(dynamic_array<unsigned char>& out, uint32_t value, bool swap)
{
    if (swap)
        value = TypeTreeSwap32(value);
    const size_t at = out.size();
    out.resize_uninitialized(at + 4, kResizeDoubling);
    memcpy(out.data() + at, &value, 4);
}

void TypeTreeAppendText(dynamic_array<unsigned char>& out, const char* text)
{
    const char* bytes = text != nullptr ? text : "";
    const size_t length = strlen(bytes) + 1;
    const size_t at = out.size();
    out.resize_uninitialized(at + length, kResizeDoubling);
    memcpy(out.data() + at, bytes, length);
}

void TypeTreeWriteNodeByNode(const TypeTreeIterator& node, dynamic_array<unsigned char>& out, int version, bool swap)
{
    const TypeTreeNode& record = node.GetNode();
    TypeTreeAppendText(out, node.Type());
    TypeTreeAppendText(out, node.Name());
    TypeTreeAppendU32(out, static_cast<uint32_t>(record.m_ByteSize), swap);
    if (version == 2)
        TypeTreeAppendU32(out, 0, swap);
    if (version != 3)
        TypeTreeAppendU32(out, static_cast<uint32_t>(record.m_Index), swap);
    TypeTreeAppendU32(out, record.m_TypeFlags, swap);
    TypeTreeAppendU32(out, static_cast<uint16_t>(record.m_Version), swap);
    if (version != 3)
        TypeTreeAppendU32(out, record.m_MetaFlag, swap);
    TypeTreeAppendU32(out, static_cast<uint32_t>(GetTypeChildrenCount(node)), swap);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        TypeTreeWriteNodeByNode(child, out, version, swap);
}
} // namespace

// --- TypeTreeIterator ---

TypeTreeIterator TypeTreeIterator::Children() const
{
    AssertMsg(!IsNull(), "a null type tree iterator has no relatives");
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const size_t next = m_Position + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_Position].m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    AssertMsg(!IsNull(), "a null type tree iterator has no relatives");
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Position].m_Level;
    for (size_t i = m_Position + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level == level)
            return TypeTreeIterator(m_Tree, i);
        if (nodes[i].m_Level < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    AssertMsg(!IsNull(), "a null type tree iterator has no relatives");
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Position].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    for (size_t i = m_Position; i-- > 0;)
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::FindChild(const char* name) const
{
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
    {
        const char* childName = child.Name();
        if (childName != nullptr && strcmp(childName, name) == 0)
            return child;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Child(size_t number) const
{
    TypeTreeIterator child = Children();
    for (size_t i = 0; i < number && !child.IsNull(); ++i)
        child = child.Next();
    return child;
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

uint32_t TypeTreeIterator::ByteOffset() const
{
    AssertMsg(!IsNull(), "a null type tree iterator has no node");
    const dynamic_array<uint32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Position < offsets.size() ? offsets[m_Position] : kTypeTreeNoByteOffset;
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    AssertMsg(!IsNull(), "a null type tree iterator has no node");
    return m_Tree->GetNode(m_Position);
}

void TypeTreeIterator::DebugPrint(core::string& out, int indent) const
{
    for (int i = 0; i < indent; ++i)
        out += '\t';
    const TypeTreeNode& node = GetNode();
    const char* name = Name();
    const char* type = Type();
    out += name != nullptr ? name : "";
    out += " Type:";
    out += type != nullptr ? type : "";
    char numbers[96];
    snprintf(numbers, sizeof(numbers), " ByteSize:%d MetaFlag:%d", node.m_ByteSize,
             static_cast<int32_t>(node.m_MetaFlag));
    out += numbers;
    if (node.IsArray())
        out += " IsArray";
    snprintf(numbers, sizeof(numbers), " (node index: %zu)\n", m_Position);
    out += numbers;
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
        child.DebugPrint(out, indent + 1);
}

// --- TypeTree ---

TypeTree::TypeTree(const MemLabelId& label)
    : m_Label(label), m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(TypeTreeNode());
}

TypeTree::TypeTree(const TypeTree& other) : TypeTree(other.m_Label)
{
    CopyFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

TypeTree& TypeTree::operator=(TypeTree&& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void TypeTree::CopyFrom(const TypeTree& other)
{
    m_Nodes.assign(other.m_Nodes.begin(), other.m_Nodes.end());
    m_StringBuffer.assign(other.m_StringBuffer.begin(), other.m_StringBuffer.end());
    m_ByteOffsets.assign(other.m_ByteOffsets.begin(), other.m_ByteOffsets.end());
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Nodes.push_back(TypeTreeNode());
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
}

void TypeTree::AddChild(size_t parent)
{
    TypeTreeNode node;
    node.m_Level = static_cast<uint8_t>(m_Nodes[parent].m_Level + 1);
    m_Nodes.push_back(node);
}

TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent)
{
    AddChild(parent.GetPosition());
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

void TypeTree::AppendChildren(const TypeTreeIterator& source)
{
    AppendChildrenRange(source, 0, static_cast<size_t>(GetTypeChildrenCount(source)), false);
}

void TypeTree::AppendChildrenRange(const TypeTreeIterator& source, size_t begin, size_t end, bool copyRoot)
{
    Assert(begin <= end);
    if (copyRoot)
    {
        AssignTypeString(Root(), source.Type() != nullptr ? source.Type() : "");
        AssignNameString(Root(), source.Name() != nullptr ? source.Name() : "");
        const TypeTreeNode& from = source.GetNode();
        TypeTreeNode& root = m_Nodes[0];
        root.m_ByteSize = from.m_ByteSize;
        root.m_Index = from.m_Index;
        root.m_TypeFlags = from.m_TypeFlags;
        root.m_Version = from.m_Version;
        root.m_MetaFlag = from.m_MetaFlag;
    }
    size_t number = 0;
    for (TypeTreeIterator child = source.Children(); !child.IsNull(); child = child.Next(), ++number)
        if (number >= begin && number < end)
            TypeTreeRecurseCopy(*this, AddChild(Root()), child);
    m_Nodes[0].m_ByteSize = -1;
    int counter = 0;
    RecalculateTypeTreeByteSize(*this, Root(), &counter);
}

void TypeTree::CreateString(uint32_t* offset, dynamic_array<char>& buffer, const char* text)
{
    const CommonStringTable* table = GetCommonStringTablePtr();
    const char* common = table != nullptr ? table->FindCommonString(text) : nullptr;
    if (common != nullptr)
    {
        *offset = static_cast<uint32_t>(common - Kavex::CommonString::BufferBegin) | kTypeTreeCommonStringBit;
        return;
    }
    const size_t length = strlen(text);
    for (size_t at = 0; at < buffer.size();)
    {
        const char* stored = buffer.data() + at;
        const size_t storedLength = strlen(stored);
        if (storedLength == length && memcmp(stored, text, length) == 0)
        {
            *offset = static_cast<uint32_t>(at);
            return;
        }
        at += storedLength + 1;
    }
    const size_t at = buffer.size();
    const size_t needed = at + length + 1;
    if (needed > buffer.capacity())
        buffer.reserve(needed > buffer.capacity() * 2 ? needed : buffer.capacity() * 2);
    buffer.resize_uninitialized(needed);
    memcpy(buffer.data() + at, text, length + 1);
    *offset = static_cast<uint32_t>(at);
}

void TypeTree::AssignTypeString(const TypeTreeIterator& node, const char* text)
{
    CreateString(&m_Nodes[node.GetPosition()].m_TypeStrOffset, m_StringBuffer, text);
}

void TypeTree::AssignNameString(const TypeTreeIterator& node, const char* text)
{
    CreateString(&m_Nodes[node.GetPosition()].m_NameStrOffset, m_StringBuffer, text);
}

void TypeTree::AssignByteOffset(const TypeTreeIterator& node, uint32_t offset)
{
    const size_t position = node.GetPosition();
    if (position >= m_ByteOffsets.size())
    {
        if (position + 1 > m_ByteOffsets.capacity())
            m_ByteOffsets.reserve(position + 1 > m_ByteOffsets.capacity() * 2 ? position + 1
                                                                              : m_ByteOffsets.capacity() * 2);
        m_ByteOffsets.resize_initialized(position + 1, kTypeTreeNoByteOffset);
    }
    m_ByteOffsets[position] = offset;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if ((offset & kTypeTreeCommonStringBit) != 0)
    {
        const uint32_t position = offset & ~kTypeTreeCommonStringBit;
        return position < Kavex::CommonString::kBufferSize ? Kavex::CommonString::BufferBegin + position : nullptr;
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : nullptr;
}

void TypeTree::BlobWrite(dynamic_array<unsigned char>& out, bool swap) const
{
    const size_t nodeBytes = m_Nodes.size() * sizeof(TypeTreeNode);
    const size_t at = out.size();
    TypeTreeAppendU32(out, static_cast<uint32_t>(m_Nodes.size()), swap);
    TypeTreeAppendU32(out, static_cast<uint32_t>(m_StringBuffer.size()), swap);
    out.resize_uninitialized(at + 8 + nodeBytes + m_StringBuffer.size(), kResizeDoubling);
    unsigned char* nodes = out.data() + at + 8;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        TypeTreeNode node = m_Nodes[i];
        if (swap)
            TypeTreeSwapNode(node);
        memcpy(nodes + i * sizeof(TypeTreeNode), &node, sizeof(TypeTreeNode));
    }
    if (!m_StringBuffer.empty())
        memcpy(nodes + nodeBytes, m_StringBuffer.data(), m_StringBuffer.size());
}

bool TypeTree::BlobRead(const unsigned char*& cursor, const unsigned char* end, int, bool swap)
{
    if (cursor > end || end - cursor < 8)
        return false;
    uint32_t nodeCount, stringBytes;
    memcpy(&nodeCount, cursor, 4);
    memcpy(&stringBytes, cursor + 4, 4);
    if (swap)
    {
        nodeCount = TypeTreeSwap32(nodeCount);
        stringBytes = TypeTreeSwap32(stringBytes);
    }
    // Sizes in 64 bits: no count in the file can wrap the sum.
    const uint64_t total = 8 + uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringBytes;
    if (nodeCount == 0 || total > static_cast<uint64_t>(end - cursor))
        return false;

    const unsigned char* nodeBytes = cursor + 8;
    const char* strings = reinterpret_cast<const char*>(nodeBytes + size_t(nodeCount) * sizeof(TypeTreeNode));
    // Every own-buffer offset then names a terminated string.
    if (stringBytes != 0 && strings[stringBytes - 1] != '\0')
        return false;

    // Check the whole blob before replacing anything.
    uint8_t previousLevel = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        TypeTreeNode node;
        memcpy(&node, nodeBytes + size_t(i) * sizeof(TypeTreeNode), sizeof(TypeTreeNode));
        if (swap)
            TypeTreeSwapNode(node);
        const bool levelOk = i == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= previousLevel + 1;
        if (!levelOk || !TypeTreeIsValidStringOffset(node.m_TypeStrOffset, stringBytes) ||
            !TypeTreeIsValidStringOffset(node.m_NameStrOffset, stringBytes))
            return false;
        previousLevel = node.m_Level;
    }

    m_Nodes.resize_uninitialized(nodeCount);
    memcpy(m_Nodes.data(), nodeBytes, size_t(nodeCount) * sizeof(TypeTreeNode));
    if (swap)
        for (TypeTreeNode& node : m_Nodes)
            TypeTreeSwapNode(node);
    m_StringBuffer.assign(strings, strings + stringBytes);
    cursor += total;
    return true;
}

void TypeTree::DumpToConsole() const
{
    core::string text(kMemString);
    Root().DebugPrint(text, 0);
    printf_console("%s\n", text.c_str());
}

// --- Free functions ---

void RecalculateTypeTreeByteSize(TypeTree& tree, const TypeTreeIterator& node, int* counter)
{
    tree.GetNodeMutable(node).m_Index = (*counter)++;
    TypeTreeIterator child = node.Children();
    if (child.IsNull())
        return;
    int32_t size = 0;
    bool variable = false;
    for (; !child.IsNull(); child = child.Next())
    {
        RecalculateTypeTreeByteSize(tree, child, counter);
        const int32_t childSize = child.GetNode().m_ByteSize;
        if (childSize == -1)
            variable = true;
        else if (!variable)
            size += childSize;
    }
    TypeTreeNode& record = tree.GetNodeMutable(node);
    record.m_ByteSize = variable || record.IsArray() ? -1 : size;
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<unsigned char>& out, bool swap)
{
    tree.BlobWrite(out, swap);
}

bool ReadTypeTree(TypeTree& tree, const unsigned char*& cursor, const unsigned char* end, int version, bool swap)
{
    if (version > 11 || version == 10)
        return tree.BlobRead(cursor, end, version, swap);
    TypeTreeNodeReader in{cursor, end, swap};
    const bool read = ReadTypeTreeImpl(tree, tree.Root(), in, version, 0);
    cursor = in.cursor;
    return read;
}

bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const unsigned char*& cursor, const unsigned char* end, bool swap)
{
    if (cursor == end)
    {
        tree.Reset();
        return false;
    }
    TypeTreeNodeReader in{cursor, end, swap};
    uint32_t version;
    if (!in.ReadU32(version))
        return false;
    const bool read = ReadTypeTreeImpl(tree, tree.Root(), in, static_cast<int>(version), 0);
    cursor = in.cursor;
    return read;
}

void WriteTypeTreeNodeByNode(const TypeTree& tree, dynamic_array<unsigned char>& out, int version, bool swap)
{
    TypeTreeWriteNodeByNode(tree.Root(), out, version, swap);
}

int GetTypeChildrenCount(const TypeTreeIterator& node)
{
    int count = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++count;
    return count;
}
