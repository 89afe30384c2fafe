#include "Runtime/Serialize/SerializedFileTypeTrees.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
void CopyStoredTypeTreeNode(const TypeTreeNode& from, TypeTreeNode& to)
{
    to.name = from.name;
    to.type = from.type;
    to.byteSize = from.byteSize;
    to.metaFlags = from.metaFlags;
    to.version = from.version;
    to.isArray = from.isArray;
    for (const TypeTreeNode* child : from.children)
        CopyStoredTypeTreeNode(*child, *to.AddChild());
}
} // namespace

TypeTree* ReadStoredTypeTree(const uint8_t*&, const uint8_t*, int, bool)
{
    // The tree in memory has no stored form yet: files that carry trees
    // are refused until the type-tree module reads them.
    return nullptr;
}

void DeleteStoredTypeTree(TypeTree* tree)
{
    if (tree != nullptr)
        KAVEX_DELETE(tree, kMemTypeTree);
}

TypeTree* CopyStoredTypeTree(const TypeTree& tree)
{
    TypeTree* copy = KAVEX_NEW(TypeTree, kMemTypeTree)();
    CopyStoredTypeTreeNode(tree.Root(), copy->Root());
    return copy;
}

bool ExtractScriptTypeReference(const TypeTree& tree, uint64_t position, SerializedFileSource& source, bool swap,
                                LocalSerializedObjectIdentifier& out)
{
    uint64_t offset = 0;
    for (const TypeTreeNode* child : tree.Root().children)
    {
        if (child->byteSize == -1)
            return false;
        if (child->name == "m_Script")
        {
            uint32_t values[2];
            if (!source.Read(position + offset, values, sizeof(values)))
                return false;
            if (swap)
            {
                values[0] = __builtin_bswap32(values[0]);
                values[1] = __builtin_bswap32(values[1]);
            }
            out.localSerializedFileIndex = static_cast<int32_t>(values[0]);
            out.localIdentifierInFile = static_cast<int32_t>(values[1]);
            return true;
        }
        offset += static_cast<uint32_t>(child->byteSize);
        if ((child->metaFlags & kAlignBytesFlag) != 0)
            offset = (offset + 3) & ~static_cast<uint64_t>(3);
    }
    return false;
}

bool IsStreamedBinaryCompatible(const TypeTreeNode& a, const TypeTreeNode& b)
{
    if (a.byteSize != b.byteSize || a.version != b.version || a.name != b.name || a.type != b.type ||
        (a.metaFlags & kAlignBytesFlag) != (b.metaFlags & kAlignBytesFlag) || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!IsStreamedBinaryCompatible(*a.children[i], *b.children[i]))
            return false;
    return true;
}
