// libFuzzer entry over the tolerant reader: the input is one flag byte (bit
// 0: byte-swapped), a stored type tree in the blob form, and the object's
// data. Every field of the stored tree is asked for under its stored type,
// and the whole tree is stepped over once, so every path of the reader sees
// the corrupt counts, sizes and shapes the fuzzer makes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
const int kMaxFuzzDepth = 32;

// Asks for every stored child of the current level under its stored name
// and a type chosen by its stored type name.
struct FuzzEveryField
{
    int depth = 0;
    static const char* GetTypeString() { return "FuzzEveryField"; }

    void Transfer(SafeBinaryRead& reader)
    {
        const TypeTreeIterator level = reader.GetCurrentStoredNode();
        for (TypeTreeIterator child = level.Children(); !child.IsNull(); child = child.Next())
        {
            const char* name = child.Name() != nullptr ? child.Name() : "";
            const core::string type(child.Type() != nullptr ? child.Type() : "", kMemTempAlloc);
            if (type == "int" || type == "SInt32")
            {
                int32_t value = 0;
                reader.Transfer(value, name);
            }
            else if (type == "float")
            {
                float value = 0;
                reader.Transfer(value, name);
            }
            else if (type == "UInt8" || type == "bool")
            {
                uint8_t value = 0;
                reader.Transfer(value, name);
            }
            else if (type == "string")
            {
                core::string value(kMemTempAlloc);
                reader.Transfer(value, name);
            }
            else if (child.GetNode().IsArray() || type == "vector")
            {
                std::vector<core::string> strings;
                reader.Transfer(strings, name);
                std::vector<int32_t> numbers;
                reader.Transfer(numbers, name);
            }
            else if (depth < kMaxFuzzDepth)
            {
                FuzzEveryField nested;
                nested.depth = depth + 1;
                SafeBinaryReadConverter converter = nullptr;
                if (reader.BeginTransfer(name, child.Type(), &converter, true) != 0)
                {
                    nested.Transfer(reader);
                    reader.EndTransfer();
                }
            }
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const unsigned char* cursor = data + 1;
    const unsigned char* end = data + size;
    TypeTree tree(kMemTempAlloc);
    if (!tree.BlobRead(cursor, end, 17, swap))
        return 0;
    const size_t dataSize = static_cast<size_t>(end - cursor);

    SafeBinaryRead reader(tree, cursor, dataSize, swap);
    FuzzEveryField record;
    reader.Transfer(record, tree.Root().Name());

    SafeBinaryRead walker(tree, cursor, dataSize, swap);
    int64_t position = 0;
    walker.Walk(tree.Root(), &position);
    return 0;
}
