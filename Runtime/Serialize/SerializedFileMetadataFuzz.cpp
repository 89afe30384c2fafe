#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// The reader looks classes up in the type registry.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    return 0;
}

// Reads the header and metadata of an input taken as a whole serialized
// file, then as one that starts at byte 16 of it (a file inside an archive).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    MemorySerializedFileSource source(data, size, "fuzz.assets");
    for (uint32_t start : {0u, 16u})
    {
        SerializedFileMetadata metadata;
        if (metadata.ReadHeader(source, start, static_cast<uint32_t>(size)) == kSerializedFileHeaderRead)
        {
            // Every entry's data lies inside the input.
            for (const SerializedFileMetadata::ObjectEntry& entry : metadata.m_Objects)
                if (static_cast<uint64_t>(start) + entry.second.byteStart + entry.second.byteSize > size)
                    __builtin_trap();
            for (const SerializedFileMetadata::ObjectEntry& entry : metadata.m_Objects)
                if (metadata.FindObject(entry.first) == nullptr)
                    __builtin_trap();
        }
    }
    return 0;
}
