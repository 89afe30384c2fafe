// libFuzzer target: stored type trees of either form, in either byte order.
// A tree that reads is walked and dumped whole, so a tree the reader lets
// through can never be indexed out of range afterwards.
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Serialize/TypeTree.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CommonStringTable::StaticInitialize(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the file format version (1 to 17) and the order.
    const int version = 1 + (data[0] & 0x0F) + ((data[0] & 0x10) != 0 ? 1 : 0);
    const bool swap = (data[0] & 0x80) != 0;
    const unsigned char* cursor = data + 1;
    const unsigned char* end = data + size;
    TypeTree tree(kMemTypeTree);
    bool read;
    if ((data[0] & 0x40) != 0)
        read = ReadVersionedTypeTreeFromVector(tree, cursor, end, swap);
    else
        read = ReadTypeTree(tree, cursor, end, version, swap);
    if (cursor < data + 1 || cursor > end)
        __builtin_trap();
    if (!read)
        return 0;
    core::string text(kMemString);
    tree.Root().DebugPrint(text, 0);
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        node.Father();
        node.Last();
        GetTypeChildrenCount(node);
    }
    return 0;
}
