// Object reads of a stored serialized file: SerializedFile::ReadObject, which
// streams each object straight from the file's block cache, beside the same
// reads done by copying each object's bytes out of the cache first and
// streaming them from memory.
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "bench/BenchmarkRatios.h"

namespace
{
// A mid-sized asset: a name-like header and a block of samples.
class BenchStoredAsset : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(BenchStoredAsset, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    BenchStoredAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    int32_t version = 0;
    dynamic_array<float> samples{kMemDefault};

protected:
    ~BenchStoredAsset() override {}
};
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(BenchStoredAsset, 993501, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(BenchStoredAsset);

template<class TransferFunction>
void BenchStoredAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(version, "version");
    transfer.Transfer(samples, "samples");
}

namespace
{
const int kObjectCount = 4000;
// 300 samples: objects of 1,208 bytes, so that about one in six straddles a
// block of the persistent manager's 7,168-byte cache.
const int kSampleCount = 300;
const unsigned kBlockSize = 7168;

struct StoredFile
{
    core::string path;
    SerializedFile* file = nullptr;
    BenchStoredAsset* target = nullptr;
};

StoredFile& GetStoredFile()
{
    static StoredFile stored = []
    {
        StoredFile made;
        made.path = GetUniqueTempPath("/tmp/kavex-bench-serialized-");
        BenchStoredAsset* source = Object::Produce<BenchStoredAsset>(0, kMemBaseObject, kObjectCreationDefault);
        source->samples.resize_initialized(kSampleCount, 0.5f);
        SerializedFileWriter writer(17);
        const int type = writer.AddType(993501);
        for (int i = 1; i <= kObjectCount; ++i)
        {
            source->version = i;
            writer.AddStreamedObject(i, type, *source);
        }
        if (!writer.WriteToFile(made.path.c_str()))
            std::fprintf(stderr, "cannot write %s\n", made.path.c_str());
        made.file = KAVEX_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        ResourceImageGroup group;
        if (made.file->InitializeRead(made.path, group, kBlockSize, false, 0, 0, static_cast<unsigned>(-1)) != 0)
            std::fprintf(stderr, "cannot read %s\n", made.path.c_str());
        made.target = Object::Produce<BenchStoredAsset>(0, kMemBaseObject, kObjectCreationDefault);
        return made;
    }();
    return stored;
}

void BM_ReadObjectsThroughTheCache(benchmark::State& state)
{
    StoredFile& stored = GetStoredFile();
    for (auto _ : state)
    {
        for (int i = 1; i <= kObjectCount; ++i)
            stored.file->ReadObject(i, kObjectCreationDefault, true, nullptr, nullptr, *stored.target);
        benchmark::DoNotOptimize(stored.target->version);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ReadObjectsThroughTheCache);

// The anchor: each object's bytes copied out of a cache over the same file,
// then streamed from memory.
void BM_ReadObjectsCopiedToMemory(benchmark::State& state)
{
    StoredFile& stored = GetStoredFile();
    FileCacherRead cache(kMemSerialization, stored.path, kBlockSize, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        for (int i = 1; i <= kObjectCount; ++i)
        {
            const uint32_t size = stored.file->GetByteSize(i);
            bytes.resize_uninitialized(size);
            ReadFileCache(cache, bytes.data(), stored.file->GetByteStart(i), size);
            StreamedBinaryRead<false> reader(bytes.data(), size, kTransferFromSerializedFile);
            stored.target->VirtualRedirectTransfer(reader);
        }
        benchmark::DoNotOptimize(stored.target->version);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ReadObjectsCopiedToMemory);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    // As the player does before reading files: the file system and the
    // reader thread the block caches read through.
    FileSystem::Start();
    InitializeAsyncReadManager();
    GetStoredFile();
    std::vector<bench::RatioPair> pairs = {
        // Reading in place must not cost more than copying first.
        {"BM_ReadObjectsThroughTheCache", "BM_ReadObjectsCopiedToMemory", 1.0},
    };
    const int status = bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
    DeleteFile(GetStoredFile().path);
    return status;
}
