#pragma once

#include <lzma.h>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// Bundle archives written for the load operations' tests: a real
// serialized file "CAB-<name>" holding the bundle object (local ID 1) and a
// resource file beside it, stored in any of the forms a loader meets.
// Base: a fixture with a test folder of its own (TestFixtureWithFileSystemSupport
// or one derived from it).
template<class Base>
struct BundleArchiveFixtureOver : Base
{
    enum ArchiveForm
    {
        kLz4Chunks,          // readable in place
        kRawStreamInfoAtEnd, // readable in place; no CRC from the creator
        kLzmaStream,         // a streamed compressed block: converted
        kLegacyRaw,          // directory at the start of raw data: in place
        kLegacyLzma,         // directory inside LZMA data: converted
    };

    struct Node
    {
        std::string path;
        uint32_t flags;
        std::string bytes;
    };

    // Bundles a test loaded; unloaded at its end.
    std::vector<int> loaded;

    ~BundleArchiveFixtureOver() override { UnloadLoadedBundles(); }

    // Once the loads in flight are done, unloads the bundles in `loaded`
    // (and forgets them). A fixture whose own end needs the bundles gone
    // first (a cache they tell on unloading) calls it there.
    void UnloadLoadedBundles()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (int id : loaded)
            if (AssetBundle* bundle = dynamic_pptr_cast<AssetBundle*>(Object::IDToPointer(id)))
                UnloadAssetBundle(*bundle, true);
        loaded.clear();
    }

    // A serialized file with an AssetBundle named `bundleName` at local ID
    // 1, or with none.
    static std::string SerializedFileBytes(const char* bundleName, bool withBundleObject = true)
    {
        SerializedFileWriter file(17);
        // With type trees the file is read whatever the player's class
        // hashes are.
        file.typeTreesPresent = true;
        if (withBundleObject)
        {
            AssetBundle* bundle = Object::Produce<AssetBundle>();
            bundle->Reset();
            bundle->m_AssetBundleName = bundleName;
            bundle->m_RuntimeCompatibility = 1;
            const int type = file.AddTypeOf(*bundle);
            file.AddStreamedObject(1, type, *bundle);
            DestroySingleObject(bundle);
        }
        const std::vector<uint8_t> bytes = file.Write();
        return std::string(bytes.begin(), bytes.end());
    }

    // The nodes of a bundle "CAB-<name>": its serialized file and a
    // resource file of `resourceSize` bytes.
    static std::vector<Node> BundleNodes(const char* name, size_t resourceSize = 70000, bool withBundleObject = true)
    {
        const std::string cab = std::string("CAB-") + name;
        std::string resource(resourceSize, '\0');
        uint32_t state = 12345;
        for (size_t i = 0; i < resource.size(); ++i)
        {
            state = state * 1103515245u + 12345u;
            // Compressible: few distinct bytes.
            resource[i] = static_cast<char>('a' + ((state >> 16) & 7));
        }
        return {{cab, ArchiveStorageHeader::kNodeSerializedFile, SerializedFileBytes(name, withBundleObject)},
                {cab + ".resS", 0, resource}};
    }

    // The uncompressed data stream of the nodes, in order.
    static std::string Stream(const std::vector<Node>& nodes)
    {
        std::string stream;
        for (const Node& node : nodes)
            stream += node.bytes;
        return stream;
    }

    // The CRC-32 of the archive's data stream as a loader sees it: the
    // nodes' bytes, which a legacy form leads with its directory.
    static uint32_t DataStreamCrc(ArchiveForm form, const std::vector<Node>& nodes)
    {
        std::string stream = Stream(nodes);
        if (form == kLegacyRaw || form == kLegacyLzma)
            stream = LegacyDirectory(nodes) + stream;
        return CRCDone(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    }

    // Writes the archive of the nodes in `form` at path (local file system,
    // after `prefix` bytes of other content).
    void WriteArchive(const core::string& path, ArchiveForm form, const std::vector<Node>& nodes,
                      const std::string& prefix = std::string())
    {
        const std::string bytes = ArchiveBytes(form, nodes);
        const std::string whole = prefix + bytes;
        CHECK(WriteBytesToFile(whole.data(), static_cast<uint32_t>(whole.size()), path));
    }

    std::string ArchiveBytes(ArchiveForm form, const std::vector<Node>& nodes)
    {
        switch (form)
        {
            case kLzmaStream:
                return LzmaStreamArchive(nodes);
            case kLegacyRaw:
                return LegacyArchive(nodes, false);
            case kLegacyLzma:
                return LegacyArchive(nodes, true);
            default:
                break;
        }
        const core::string scratch = AppendPathName(this->GetTemporaryRoot(), "scratch.kavex3d");
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(scratch, form == kLz4Chunks));
        if (form == kLz4Chunks)
            CHECK(creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 32768));
        else
            CHECK(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNone));
        for (const Node& node : nodes)
            CHECK(creator.AppendData(core::string(node.path.c_str()), ArchiveStorageHeader::NodeFlags(node.flags),
                                     node.bytes.data(), node.bytes.size()));
        CHECK(creator.Finalize());
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        CHECK(ReadBufferFromFile(stored, scratch));
        DeleteFileOrDirectory(scratch);
        return std::string(stored.begin(), stored.end());
    }

    // The current form with one streamed LZMA block behind the combined
    // record, which the creator never writes.
    std::string LzmaStreamArchive(const std::vector<Node>& nodes)
    {
        ArchiveStorageHeader::DirectoryInfo directory;
        uint64_t offset = 0;
        for (const Node& node : nodes)
        {
            ArchiveStorageHeader::Node entry;
            entry.offset = offset;
            entry.size = node.bytes.size();
            entry.flags = ArchiveStorageHeader::NodeFlags(node.flags);
            entry.path = core::string(node.path.c_str());
            directory.nodes.push_back(entry);
            offset += node.bytes.size();
        }
        const std::string stream = Stream(nodes);
        const std::string stored = BundleLzmaBytes(stream);
        ArchiveStorageHeader::BlocksInfo blocks;
        ArchiveStorageHeader::StorageBlock block = {
            static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(stored.size()),
            static_cast<uint16_t>(ArchiveStorageHeader::kStorageBlockStreamed | kCompressionLzma)};
        blocks.storageBlocks.push_back(block);
        ArchiveStorageHeader::Header header;
        header.flags = ArchiveStorageHeader::kArchiveBlocksAndDirectoryInfoCombined;
        header.compressedBlocksInfoSize =
            ArchiveStorageHeader::GetBlocksInfoSize(blocks) + ArchiveStorageHeader::GetDirectoryInfoSize(directory);
        header.uncompressedBlocksInfoSize = header.compressedBlocksInfoSize;
        header.size = ArchiveStorageHeader::GetHeaderSize(header) + header.compressedBlocksInfoSize + stored.size();

        const core::string scratch = AppendPathName(this->GetTemporaryRoot(), "scratch-lzma.kavex3d");
        FileAccessor file;
        uint64_t written = 0;
        CHECK(file.Open(scratch.c_str(), kWritePermission, kNormalBehavior));
        CHECK(ArchiveStorageHeader::WriteHeader(file, header));
        CHECK(ArchiveStorageHeader::WriteBlocksInfo(file, blocks));
        CHECK(ArchiveStorageHeader::WriteDirectoryInfo(file, directory));
        CHECK(file.Write(stored.size(), stored.data(), &written));
        file.Close();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        CHECK(ReadBufferFromFile(bytes, scratch));
        DeleteFileOrDirectory(scratch);
        return std::string(bytes.begin(), bytes.end());
    }

    // The raw LZMA1 stream of the bytes behind its 5 property bytes.
    static std::string BundleLzmaBytes(const std::string& data)
    {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 3);
        options.dict_size = 1 << 20;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        std::string out(data.size() + data.size() / 2 + 1024, '\0');
        out[0] = static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc);
        for (int i = 0; i < 4; ++i)
            out[1 + i] = static_cast<char>(options.dict_size >> (8 * i));
        size_t position = 5;
        CHECK_EQUAL(LZMA_OK,
                    lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                           reinterpret_cast<uint8_t*>(&out[0]), &position, out.size()));
        out.resize(position);
        return out;
    }

    // "KavexRaw" or "KavexWeb" (LZMA), version 3: the header, then one
    // stream that opens with the directory (path, offset, size per node).
    static std::string LegacyArchive(const std::vector<Node>& nodes, bool lzma)
    {
        const std::string stream = LegacyDirectory(nodes) + Stream(nodes);
        std::string stored = stream;
        if (lzma)
        {
            // Properties, an 8-byte size field left 0, then the stream.
            const std::string encoded = BundleLzmaBytes(stream);
            stored = encoded.substr(0, 5) + std::string(8, '\0') + encoded.substr(5);
        }
        std::string header(lzma ? "KavexWeb" : "KavexRaw", 9);
        AppendBigEndian(header, 3);
        header.append("5.x.x", 6);
        header.append("r", 2);
        const uint32_t headerSize = 53;
        const uint32_t storedSize = static_cast<uint32_t>(stored.size());
        const uint32_t streamSize = static_cast<uint32_t>(stream.size());
        for (uint32_t value : {0u, headerSize, 1u, 1u, storedSize, streamSize, headerSize + storedSize, 0u})
            AppendBigEndian(header, value);
        CHECK_EQUAL(headerSize, static_cast<uint32_t>(header.size()));
        return header + stored;
    }

    static std::string LegacyDirectory(const std::vector<Node>& nodes)
    {
        std::string directory;
        size_t directorySize = 4;
        for (const Node& node : nodes)
            directorySize += node.path.size() + 1 + 8;
        AppendBigEndian(directory, static_cast<uint32_t>(nodes.size()));
        size_t offset = directorySize;
        for (const Node& node : nodes)
        {
            directory.append(node.path.c_str(), node.path.size() + 1);
            AppendBigEndian(directory, static_cast<uint32_t>(offset));
            AppendBigEndian(directory, static_cast<uint32_t>(node.bytes.size()));
            offset += node.bytes.size();
        }
        return directory;
    }

    static void AppendBigEndian(std::string& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }

    // Steps the preload manager until the work in flight has let go of
    // the operation (its jobs ran and it was integrated).
    static void WaitUntilOnlyTheCreatorHolds(AsyncOperation& operation)
    {
        for (int i = 0; i < 20000 && operation.GetRefCount() > 1; ++i)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        CHECK_EQUAL(1, operation.GetRefCount());
    }

    // Tracks the bundle of a finished operation for unloading; null when
    // it made none.
    AssetBundle* TakeBundle(const AssetBundleLoadFromAsyncOperation& operation)
    {
        const int id = operation.GetAssetBundleInstanceID();
        AssetBundle* bundle = dynamic_pptr_cast<AssetBundle*>(Object::IDToPointer(id));
        if (bundle != nullptr)
            loaded.push_back(id);
        return bundle;
    }

    void Unload(AssetBundle* bundle)
    {
        if (bundle == nullptr)
            return;
        for (size_t i = 0; i < loaded.size(); ++i)
            if (loaded[i] == bundle->GetInstanceID())
                loaded.erase(loaded.begin() + i);
        UnloadAssetBundle(*bundle, true);
    }

    static bool IsRegistered(const char* name)
    {
        AssetBundleManager::BundlesByName all;
        GetAssetBundleManager()->GetAllLoadedAssetBundles(all);
        ConstantString key;
        key = name;
        return all.find(key) != all.end();
    }
};

typedef BundleArchiveFixtureOver<TestFixtureWithFileSystemSupport> BundleArchiveFixture;
