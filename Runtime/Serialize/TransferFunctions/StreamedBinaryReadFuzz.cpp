// Reads arbitrary bytes as a record of every stored kind (numbers, strings,
// arrays of numbers and of records, maps, typeless blocks, resource
// references), in both byte orders, through a cursor of small blocks. The
// reader must neither crash nor allocate more than the input can hold.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
struct FuzzInner
{
    int16_t small = 0;
    core::string name;
    dynamic_array<float> values{kMemTempAlloc};
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(name, "name");
        transfer.Transfer(values, "values");
    }
};

struct FuzzRecord
{
    bool flag = false;
    uint64_t big = 0;
    double ratio = 0;
    core::string text;
    std::vector<FuzzInner> inner;
    std::map<int32_t, core::string> map;
    dynamic_array<uint8_t> block{kMemTempAlloc};
    StreamingInfo info;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(big, "big");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(text, "text");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(map, "map");
        unsigned int size = 0;
        transfer.TransferTypeless(&size, "block", kMetaNone);
        block.resize_uninitialized(size);
        transfer.TransferTypelessData(size, block.data());
        transfer.TransferResourceImage(kStreamingResourceImage, "m_StreamData", info, nullptr, 0, 0, nullptr);
    }
};

template<bool kSwap>
void ReadFuzzRecord(const uint8_t* data, size_t size)
{
    MemoryCacheReader source(data, size, 16);
    StreamedBinaryRead<kSwap> reader;
    reader.GetCachedReader().InitRead(source, 0, size);
    FuzzRecord record;
    record.Transfer(reader);
    reader.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadFuzzRecord<false>(data, size);
    ReadFuzzRecord<true>(data, size);
    return 0;
}
