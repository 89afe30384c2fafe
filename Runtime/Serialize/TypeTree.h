#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/CommonString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class TypeTree;

// One field of a serialized record. The same 24 bytes are the node record of
// the stored blob form, so the layout is fixed.
struct TypeTreeNode
{
    enum
    {
        // The value type flags hold for an array node.
        kFlagIsArray = 1
    };

    int16_t m_Version = 1;
    uint8_t m_Level = 0;
    uint8_t m_TypeFlags = 0;
    uint32_t m_TypeStrOffset = 0;
    uint32_t m_NameStrOffset = 0;
    int32_t m_ByteSize = -1;
    int32_t m_Index = -1;
    uint32_t m_MetaFlag = 0;

    bool IsArray() const { return m_TypeFlags != 0; }
};
static_assert(sizeof(TypeTreeNode) == 24, "type tree nodes are stored as 24-byte records");

// A string offset with this bit set is a position in the common string
// buffer; any other offset is a position in the tree's own buffer.
const uint32_t kTypeTreeCommonStringBit = 0x80000000u;
// A position with no byte offset in the native object.
const uint32_t kTypeTreeNoByteOffset = 0xFFFFFFFFu;
// A byte offset with this bit set lies in the script instance's data.
const uint32_t kTypeTreeScriptingOffsetBit = 0x80000000u;

// A cursor on one node of a tree: the tree and the node's position. It stays
// valid while nodes are appended (a node reference from GetNode may not).
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t position) : m_Tree(tree), m_Position(position) {}

    // The first child, the next and the last sibling, the parent; each is
    // null when there is none.
    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Last() const;
    TypeTreeIterator Father() const;
    // The child with that field name, or null.
    TypeTreeIterator FindChild(const char* name) const;
    // Child number `number` (0-based, in sibling order), or null.
    TypeTreeIterator Child(size_t number) const;

    // Null when the name or type refers to an empty own buffer.
    const char* Name() const;
    const char* Type() const;
    uint32_t ByteOffset() const;
    const TypeTreeNode& GetNode() const;

    // Appends the text dump of the node and its subtree.
    void DebugPrint(core::string& out, int indent) const;

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTypeTree() const { return m_Tree; }
    size_t GetPosition() const { return m_Position; }

    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Tree == other.m_Tree && m_Position == other.m_Position;
    }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Position = 0;
};

// The serialized layout of one class: its nodes in depth-first pre-order (a
// node is followed by its whole subtree), the names that are not common
// strings, and the byte offsets of the fields in the native object.
class TypeTree
{
public:
    explicit TypeTree(const MemLabelId& label = kMemTypeTree);
    // A copy under the other tree's label.
    TypeTree(const TypeTree& other);
    // Assignment copies nodes, strings and byte offsets and keeps this
    // tree's label; the moved-from tree is left as it was.
    TypeTree& operator=(const TypeTree& other);
    TypeTree& operator=(TypeTree&& other);

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }

    // A node with the defaults one level below `parent`, at the end.
    void AddChild(size_t parent);
    TypeTreeIterator AddChild(const TypeTreeIterator& parent);

    // Copies the subtrees of the source node's children under this root.
    void AppendChildren(const TypeTreeIterator& source);
    // Children number begin to end - 1 only; with copyRoot the root also
    // takes the source node's names and fields.
    void AppendChildrenRange(const TypeTreeIterator& source, size_t begin, size_t end, bool copyRoot);

    void AssignTypeString(const TypeTreeIterator& node, const char* text);
    void AssignNameString(const TypeTreeIterator& node, const char* text);
    void AssignByteOffset(const TypeTreeIterator& node, uint32_t offset);

    // Appends the blob form (optionally byte-swapped) to `out`.
    void BlobWrite(dynamic_array<unsigned char>& out, bool swap) const;
    // Replaces nodes and strings with the blob at `cursor` and moves the
    // cursor past it. A blob that does not fit, or whose levels or string
    // offsets are not those of a tree, is refused and the tree is unchanged.
    bool BlobRead(const unsigned char*& cursor, const unsigned char* end, int version, bool swap);

    void DumpToConsole() const;

    // Back to a single root node with the defaults.
    void Reset();

    size_t GetNodeCount() const { return m_Nodes.size(); }
    const TypeTreeNode& GetNode(size_t position) const { return m_Nodes[position]; }
    // May move when nodes are appended.
    TypeTreeNode& GetNodeMutable(size_t position) { return m_Nodes[position]; }
    TypeTreeNode& GetNodeMutable(const TypeTreeIterator& node) { return m_Nodes[node.GetPosition()]; }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<uint32_t>& GetByteOffsets() const { return m_ByteOffsets; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // The text at a string offset of this tree; null for the own buffer
    // while it is empty, and for an offset outside either buffer.
    const char* GetString(uint32_t offset) const;

    // Interns text: a common string gives its common offset; otherwise the
    // offset of the equal string in `buffer`, appended when absent.
    static void CreateString(uint32_t* offset, dynamic_array<char>& buffer, const char* text);

private:
    void CopyFrom(const TypeTree& other);

    MemLabelId m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets;
};

// Renumbers indices in pre-order from *counter and recomputes byte sizes
// bottom-up: a record's size is the sum of its children's, -1 when any of
// them varies or the node is an array.
void RecalculateTypeTreeByteSize(TypeTree& tree, const TypeTreeIterator& node, int* counter);

void WriteTypeTree(const TypeTree& tree, dynamic_array<unsigned char>& out, bool swap);
// `version` is the serialized file's format version: 10 and 12 on store the
// blob form, the others the node-by-node form of that version.
bool ReadTypeTree(TypeTree& tree, const unsigned char*& cursor, const unsigned char* end, int version, bool swap);
// A 32-bit version, then the node-by-node form of that version. An empty
// input resets the tree and fails.
bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const unsigned char*& cursor, const unsigned char* end, bool swap);
// Writes the node-by-node form of `version` (the form older files store).
void WriteTypeTreeNodeByNode(const TypeTree& tree, dynamic_array<unsigned char>& out, int version, bool swap);

int GetTypeChildrenCount(const TypeTreeIterator& node);
