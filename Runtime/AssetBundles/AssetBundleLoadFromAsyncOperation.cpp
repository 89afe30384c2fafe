#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Every file a bundle opens is read as file data.
const uint32_t kBundleStreamTransferFlags = 0x100;

const char* const kBundleNoNameForMessages = "<no name>";
const char* const kBundleLoadDebugName = "AssetBundleCreateAsyncOperation";

const char* BundleLoadResultFormat(uint32_t code)
{
    switch (code)
    {
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultSuccess:
            return "";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultCancelled:
            return "Cancelled loading AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultNotMatchingCrc:
            return "AssetBundle '%s' has invalid crc!";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultFailedCache:
            return "Failed to initialize cache for the AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultNotValidAssetBundle:
            return "The '%s' file is not a valid AssetBundle.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultNoSerializedData:
            return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultNotCompatible:
            return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
                   "target.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultAlreadyLoaded:
            return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                   "loaded.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultFailedRead:
            return "Failed to read data for the AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kAssetBundleLoadResultFailedDecompression:
            return "Failed to decompress data for the AssetBundle '%s'.";
        default:
            return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}

uint64_t SumOfStoredBlockSizes(const ArchiveStorageReader& storage)
{
    uint64_t total = 0;
    for (const ArchiveStorageHeader::StorageBlock& block : storage.GetBlocksInfo().storageBlocks)
        total += block.compressedSize;
    return total;
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_ExpectedCrc(0), m_NameForMessages(kBundleNoNameForMessages, kMemString),
      m_CheckCompatibility(true), m_StoragePath(kMemString), m_StorageIsCached(false), m_Storage(nullptr),
      m_AssetBundleInstanceID(0), m_StorageSize(0), m_Result(kAssetBundleLoadResultSuccess), m_ResultString(kMemString)
{
    // The creator's reference and the one of the work in flight.
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DeleteStorage();
    if (m_StoragePath.empty())
        return;
    // The bundle never took the folder: whoever made it is told.
    if (m_StorageIsCached)
        GetCachingManager().DidUnloadAssetBundle(m_StoragePath);
    else
    {
        DeleteFileOrDirectory(m_StoragePath);
        GetFileSystem().UnmountMemoryFileSystem();
    }
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetResult() != kAssetBundleLoadResultSuccess || PreloadManagerOperation::IsDone();
}

const core::string& AssetBundleLoadFromAsyncOperation::GetDebugName()
{
    static const core::string name(kBundleLoadDebugName);
    return name;
}

uint32_t AssetBundleLoadFromAsyncOperation::GetResult() const
{
    return static_cast<uint32_t>(
        Kavex::atomic_load_explicit(reinterpret_cast<const volatile int32_t*>(&m_Result), Kavex::memory_order_acquire));
}

int AssetBundleLoadFromAsyncOperation::GetAssetBundleInstanceID() const
{
    return Kavex::atomic_load_explicit(&m_AssetBundleInstanceID, Kavex::memory_order_acquire);
}

void AssetBundleLoadFromAsyncOperation::SetResult(uint32_t code, const char* text)
{
    if (code == kAssetBundleLoadResultSuccess)
        return;
    // First result wins, also against a result set on another thread.
    int32_t expected = kAssetBundleLoadResultSuccess;
    if (!Kavex::atomic_compare_exchange_strong_explicit(reinterpret_cast<volatile int32_t*>(&m_Result), &expected,
                                                        static_cast<int32_t>(code), Kavex::memory_order_seq_cst,
                                                        Kavex::memory_order_seq_cst))
        return;
    Kavex::FullMemoryBarrier();
    Mutex::AutoLock lock(m_ResultMutex);
    m_ResultString = text != nullptr ? core::string(text) : GetResultStr(code);
}

void AssetBundleLoadFromAsyncOperation::Cancel()
{
    SetResult(kAssetBundleLoadResultCancelled);
}

core::string AssetBundleLoadFromAsyncOperation::GetResultStr(uint32_t code) const
{
    if (code == kAssetBundleLoadResultSuccess)
        return core::string();
    return Format(BundleLoadResultFormat(code), m_NameForMessages.c_str());
}

core::string AssetBundleLoadFromAsyncOperation::GetResultStr() const
{
    Mutex::AutoLock lock(m_ResultMutex);
    return m_ResultString;
}

void AssetBundleLoadFromAsyncOperation::PrintError()
{
    const uint32_t result = GetResult();
    if (result == kAssetBundleLoadResultSuccess || result == kAssetBundleLoadResultCancelled)
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    DebugStringToFile(m_ResultString, 0, __FILE__, __LINE__, kLogFlagError);
}

void AssetBundleLoadFromAsyncOperation::DeleteStorage()
{
    if (m_Storage != nullptr)
    {
        m_Storage->Release();
        m_Storage = nullptr;
    }
}

int AssetBundleLoadFromAsyncOperation::InitializeAssetBundleStorage(const core::string& path, uint64_t offset)
{
    DeleteStorage();
    m_Storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (m_Storage->Initialize(path, offset) != ArchiveStorageHeader::kReadOk)
    {
        DeleteStorage();
        return kStorageFailed;
    }
    // Legacy forms keep the directory inside compressed data, and streamed
    // compressed blocks cannot be read at random: both are converted.
    if (!m_Storage->IsDirectoryKnown() || m_Storage->HasStreamBlocks())
    {
        DeleteStorage();
        return kStorageNeedsConversion;
    }
    if (!IsCrc32Valid())
    {
        DeleteStorage();
        return kStorageFailed;
    }
    m_StorageSize = SumOfStoredBlockSizes(*m_Storage);
    // The file stays closed until the bundle reads from it.
    m_Storage->MakeStorageUnused();
    return kStorageReady;
}

bool AssetBundleLoadFromAsyncOperation::IsCrc32Valid()
{
    if (m_Storage == nullptr)
        return false;
    if (m_ExpectedCrc == 0)
        return true;

    uint64_t total = 0;
    for (const ArchiveStorageHeader::StorageBlock& block : m_Storage->GetBlocksInfo().storageBlocks)
        total += block.uncompressedSize;

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(kCrcBufferSize);
    uint32_t crc = CRCBegin();
    uint64_t position = 0;
    while (position < total)
    {
        const uint64_t want = std::min<uint64_t>(kCrcBufferSize, total - position);
        uint64_t read = 0;
        if (!m_Storage->Read(position, want, buffer.data(), &read) || read == 0)
            break;
        crc = CRCFeed(crc, buffer.data(), static_cast<size_t>(read));
        position += read;
    }
    crc = CRCDone(crc);
    if (crc == m_ExpectedCrc)
        return true;
    SetResult(kAssetBundleLoadResultNotMatchingCrc,
              Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                     m_ExpectedCrc, crc, m_NameForMessages.c_str()));
    return false;
}

bool AssetBundleLoadFromAsyncOperation::IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory)
{
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            return true;
    return false;
}

bool AssetBundleLoadFromAsyncOperation::TryToLoadAndInitializeAssetBundle()
{
    if (GetResult() != kAssetBundleLoadResultSuccess)
    {
        DeleteStorage();
        return false;
    }
    // A reader that failed has logged why; nothing is reported here.
    if (m_Storage == nullptr)
        return false;

    const ArchiveStorageHeader::DirectoryInfo& directory = m_Storage->GetDirectoryInfo();
    const core::string prefix =
        directory.nodes.empty() ? core::string() : GetAssetBundlePrefix(directory.nodes[0].path);
    m_Storage->SetMountPrefix(prefix);
    const core::string root = core::string(AssetBundle::kAssetBundleRootPath) + prefix;

    std::vector<core::string> paths;
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(root, node.path));
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadResultNoSerializedData);
        return false;
    }

    PersistentManager& persistent = GetPersistentManager();
    persistent.Lock();
    for (const core::string& path : paths)
        if (persistent.IsStreamLoaded(path))
        {
            persistent.Unlock();
            SetResult(kAssetBundleLoadResultAlreadyLoaded);
            return false;
        }

    AssetBundleFileSystem& bundles = GetAssetBundleFileSystem();
    bundles.AddArchive(m_Storage);
    // Undoes the mount and every stream opened so far.
    auto undo = [&]()
    {
        persistent.Unlock();
        UnloadAssetBundleFileStreams(paths);
        bundles.RemoveArchive(m_Storage);
    };
    for (const core::string& path : paths)
        if (!persistent.LoadFileStream(path, path, kBundleStreamTransferFlags, 0, -1))
        {
            SetResult(kAssetBundleLoadResultNotCompatible);
            undo();
            return false;
        }
    if (m_CheckCompatibility)
    {
        core::string message;
        for (const core::string& path : paths)
            if (!TestAssetBundleCompatibility(path, m_NameForMessages, message))
            {
                SetResult(kAssetBundleLoadResultNotCompatible, message);
                undo();
                return false;
            }
    }
    persistent.Unlock();
    return InitializeAssetBundle(paths[0]);
}

bool AssetBundleLoadFromAsyncOperation::InitializeAssetBundle(const core::string& path)
{
    PersistentManager& persistent = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int64_t localID = 1; localID <= 2 && bundle == nullptr; ++localID)
    {
        const Kavex::Type* type = persistent.GetTypeFromPathAndFileID(path, localID);
        if (type == nullptr || !type->IsDerivedFrom(TypeOf<AssetBundle>()))
            continue;
        const int instanceID = persistent.GetInstanceIDFromPathAndFileID(path, localID);
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        bundle = dynamic_pptr_cast<AssetBundle*>(object);
        // Only the first object of the bundle's type is tried.
        break;
    }
    if (bundle == nullptr)
    {
        // An archive without a bundle object still mounts; the stamp left
        // at 0 makes the compatibility test refuse it.
        bundle = Object::Produce<AssetBundle>(0, kMemBaseObject, kObjectCreationDefault);
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        bundle->m_RuntimeCompatibility = 0;
    }

    bundle->m_Storage = m_Storage;
    m_Storage = nullptr;
    bundle->m_StoragePath = m_StoragePath;
    bundle->m_StorageIsCached = m_StorageIsCached;
    m_StoragePath.clear();

    if (m_CheckCompatibility)
    {
        core::string message;
        if (!TestAssetBundleCompatibility(*bundle, m_NameForMessages, message))
        {
            SetResult(kAssetBundleLoadResultNotCompatible, message);
            UnloadAssetBundle(*bundle, true);
            return false;
        }
    }
    GetAssetBundleManager()->RegisterAssetBundle(bundle);
    Kavex::FullMemoryBarrier();
    Kavex::atomic_store_explicit(&m_AssetBundleInstanceID, bundle->GetInstanceID(), Kavex::memory_order_release);
    return true;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!TryToLoadAndInitializeAssetBundle())
        PrintError();
}

void AssetBundleLoadFromAsyncOperation::IntegrateWithPreloadManager()
{
    GetPreloadManager().AddToQueue(this);
    Release();
}

void AssetBundleLoadFromAsyncOperation::IntegrateImmediately()
{
    IntegrateMainThread();
    // Integrated without the preload manager: done all the same.
    SetStatus(kDone);
    Release();
}

core::string GetAssetBundlePrefix(const core::string& path)
{
    if (BeginsWith(path.c_str(), "CustomAssetBundle") || BeginsWith(path.c_str(), "CAB"))
        return path + "/";
    if (BeginsWith(path.c_str(), "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(path)) + "/";
    return core::string();
}

core::string GetAbsoluteAssetBundlePrefix(const core::string& path)
{
    return core::string(AssetBundle::kAssetBundleRootPath) + GetAssetBundlePrefix(path);
}

void UnloadAssetBundleFileStreams(const std::vector<core::string>& paths)
{
    PersistentManager& persistent = GetPersistentManager();
    for (const core::string& path : paths)
        persistent.UnloadStream(path, true);
}

bool TestAssetBundleCompatibility(const core::string& path, const core::string& name, core::string& message)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.Lock();
    SerializedFile* file = persistent.GetSerializedFileInternal(path);
    // Objects of a file with type trees are read through the trees.
    if (file == nullptr || file->HasTypeTrees())
    {
        persistent.Unlock();
        return true;
    }
    const BuildSettings* settings = GetBuildSettings();
    bool compatible = true;
    bool script = false;
    for (const SerializedFile::SerializedType* entry : file->GetTypes())
    {
        script = entry->m_Type != nullptr && entry->m_Type->IsDerivedFrom(TypeOf<MonoBehaviour>());
        Hash128 expected;
        if (settings != nullptr)
            expected = script ? settings->GetHashOfScript(entry->m_ScriptHash) : settings->GetHashOfType(entry->m_Type);
        if (!(expected == entry->m_TypeHash))
        {
            compatible = false;
            break;
        }
    }
    persistent.Unlock();
    if (compatible)
        return true;
    message = Format(script ? "The AssetBundle '%s' could not be loaded because it references scripts that are "
                              "not compatible with the currently loaded ones. Rebuild the AssetBundle to fix "
                              "this error."
                            : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                              "incompatible version. Rebuild the AssetBundle to fix this error.",
                     name.c_str());
    return false;
}

bool TestAssetBundleCompatibility(AssetBundle& bundle, const core::string& name, core::string& message)
{
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version "
                     "of the Kavex runtime. Rebuild the AssetBundle to fix this error.",
                     name.c_str());
    return false;
}
