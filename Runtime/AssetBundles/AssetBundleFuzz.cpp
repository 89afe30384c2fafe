// libFuzzer entry over the bundle object's readers: the input is one flag
// byte (bit 0: byte-swapped), a stored type tree in the blob form and the
// object's data. The data is read into a bundle through the tolerant reader
// over that tree and through the streamed reader of that byte order, and
// every lookup the table of contents serves is asked afterwards, so that
// damaged counts, slices and keys reach them.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void AskEveryLookup(const AssetBundle& bundle)
{
    dynamic_array<int> preload(kMemTempAlloc);
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
    {
        bundle.GetPathRange(entry.first);
        bundle.GetPreloadData(entry.second.asset.GetInstanceID(), preload);
        bundle.GetAssetType(entry.second.asset.GetInstanceID());
    }
    bundle.GetPathRange(core::string("a", kMemTempAlloc));
    bundle.GetPreloadData(bundle.m_MainAsset.asset.GetInstanceID(), preload);
}
} // namespace

// The bundle is an object: the type registry and the object registry must
// exist.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const unsigned char* cursor = data + 1;
    const unsigned char* end = data + size;
    TypeTree tree(kMemTempAlloc);
    if (tree.BlobRead(cursor, end, 17, swap))
    {
        const size_t dataSize = static_cast<size_t>(end - cursor);
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        SafeBinaryRead reader(tree, cursor, dataSize, swap);
        bundle->VirtualRedirectTransfer(reader);
        AskEveryLookup(*bundle);
        DestroySingleObject(bundle);
    }

    // The same bytes as a stream of the current layout.
    AssetBundle* streamed = Object::Produce<AssetBundle>();
    if (swap)
    {
        StreamedBinaryRead<true> reader(data + 1, size - 1);
        streamed->VirtualRedirectTransfer(reader);
    }
    else
    {
        StreamedBinaryRead<false> reader(data + 1, size - 1);
        streamed->VirtualRedirectTransfer(reader);
    }
    AskEveryLookup(*streamed);
    DestroySingleObject(streamed);
    return 0;
}
