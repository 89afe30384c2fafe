#include "Runtime/Serialize/SerializedFileTypeTrees.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Names in the common buffer are unique there, so comparing texts compares
// their positions too; an absent name equals only an absent one.
bool SameStoredTreeText(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}
} // namespace

TypeTree* ReadStoredTypeTree(const uint8_t*& cursor, const uint8_t* end, int version, bool swap)
{
    TypeTree* tree = KAVEX_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    const uint8_t* at = cursor;
    if (!ReadTypeTree(*tree, at, end, version, swap))
    {
        KAVEX_DELETE(tree, kMemTypeTree);
        return nullptr;
    }
    cursor = at;
    return tree;
}

void DeleteStoredTypeTree(TypeTree* tree)
{
    if (tree != nullptr)
        KAVEX_DELETE(tree, kMemTypeTree);
}

TypeTree* CopyStoredTypeTree(const TypeTree& tree)
{
    TypeTree* copy = KAVEX_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    *copy = tree;
    return copy;
}

bool ExtractScriptTypeReference(const TypeTreeIterator& root, uint64_t position, SerializedFileSource& source,
                                bool swap, LocalSerializedObjectIdentifier& out)
{
    uint64_t offset = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeNode& node = child.GetNode();
        if (node.m_ByteSize == -1)
            return false;
        if (SameStoredTreeText(child.Name(), "m_Script"))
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
        offset += static_cast<uint32_t>(node.m_ByteSize);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~static_cast<uint64_t>(3);
    }
    return false;
}

bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
        (x.m_MetaFlag & kMetaAlignAfter) != (y.m_MetaFlag & kMetaAlignAfter) ||
        !SameStoredTreeText(a.Name(), b.Name()) || !SameStoredTreeText(a.Type(), b.Type()))
        return false;
    TypeTreeIterator i = a.Children(), j = b.Children();
    for (; !i.IsNull() && !j.IsNull(); i = i.Next(), j = j.Next())
        if (!IsStreamedBinaryCompatible(i, j))
            return false;
    return i.IsNull() && j.IsNull();
}
