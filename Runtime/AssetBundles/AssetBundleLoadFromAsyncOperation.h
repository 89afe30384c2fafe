#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

class ArchiveStorageReader;
class AssetBundle;

// The common base of every operation that turns an archive into a loaded
// AssetBundle: it owns the opened archive until the bundle takes it, checks
// the archive (a serialized file, the optional CRC-32, no clash with loaded
// bundles, type compatibility), mounts it under "archive:/", opens its
// serialized files, finds or makes the bundle object and registers it.
//
// Opening and checking run on background jobs (InitializeAssetBundleStorage
// never touches the persistent manager); making the bundle runs on the main
// thread, when the preload manager integrates the operation or at once
// (IntegrateImmediately).
//
// Results: the first non-zero code wins, stored as a plain word after which
// a full barrier is issued; its message is kept under m_ResultMutex. Work
// on other threads only records the code; integration logs the message
// once (never for success or cancellation).
//
// Lifetime: created with two references, the creator's and the one of the
// work in flight, which passes to the jobs and ends in the preload
// manager's queue (or in IntegrateImmediately).
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum AssetBundleLoadResult : uint32_t
    {
        kAssetBundleLoadResultSuccess = 0,
        kAssetBundleLoadResultCancelled = 1,
        kAssetBundleLoadResultNotMatchingCrc = 2,
        kAssetBundleLoadResultFailedCache = 3,
        kAssetBundleLoadResultNotValidAssetBundle = 4,
        kAssetBundleLoadResultNoSerializedData = 5,
        kAssetBundleLoadResultNotCompatible = 6,
        kAssetBundleLoadResultAlreadyLoaded = 7,
        kAssetBundleLoadResultFailedRead = 8,
        kAssetBundleLoadResultFailedDecompression = 9,
    };

    // Answers of InitializeAssetBundleStorage.
    enum StorageInitializeResult
    {
        kStorageReady = 0,
        kStorageNeedsConversion = 1,
        kStorageFailed = -1,
    };

    // Bytes read at a time by the CRC pass.
    static const uint32_t kCrcBufferSize = 32768;

    // label: the label the operation was allocated under and is freed with.
    explicit AssetBundleLoadFromAsyncOperation(MemLabelId label);

    // True once a result is set (before it is logged), else when the
    // preload manager has finished the operation.
    bool IsDone() override;
    void Perform() override {}
    void IntegrateMainThread() override;
    const core::string& GetDebugName() override;

    // Keeps the first non-zero code; the message is text, or the code's
    // table message when text is null. Any thread.
    void SetResult(uint32_t code, const char* text = nullptr);
    void SetResult(uint32_t code, const core::string& text) { SetResult(code, text.c_str()); }
    // Result 1 with its message unless a result is set. Any thread.
    void Cancel();
    uint32_t GetResult() const;
    // The table message of code, with the name.
    core::string GetResultStr(uint32_t code) const;
    // The stored message (a copy). Any thread.
    core::string GetResultStr() const;
    // Logs the stored message as an error unless the result is 0 or 1.
    void PrintError();
    // Sum of the stored sizes of the archive's blocks; 0 before opening.
    uint64_t GetSize() const { return m_StorageSize; }
    // The loaded bundle's instance ID; 0 until success. Any thread.
    int GetAssetBundleInstanceID() const;

    // Opens the archive at offset of path (background thread): 0 ready,
    // 1 it cannot be read in place (convert it), -1 failed (the reader has
    // logged why, or the CRC result is set).
    int InitializeAssetBundleStorage(const core::string& path, uint64_t offset);
    // The CRC-32 of the archive's uncompressed data against m_ExpectedCrc
    // (0: not checked); a mismatch sets result 2.
    bool IsCrc32Valid();
    static bool IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory);

    // Main thread: mounts the storage, opens its serialized files, checks
    // them and makes the bundle. False, with everything undone, on failure.
    bool TryToLoadAndInitializeAssetBundle();
    bool InitializeAssetBundle(const core::string& path);
    // Queues the operation in the preload manager and drops the in-flight
    // reference. Any thread.
    void IntegrateWithPreloadManager();
    // IntegrateMainThread at once, then drops the in-flight reference.
    void IntegrateImmediately();
    void DeleteStorage();

    // --- Inputs, set by the creator before the work starts ---
    uint32_t m_ExpectedCrc;
    core::string m_NameForMessages;
    bool m_CheckCompatibility;

protected:
    ~AssetBundleLoadFromAsyncOperation() override;

    // Folder of a converted or cached copy; handed to the bundle.
    core::string m_StoragePath;
    bool m_StorageIsCached;
    ArchiveStorageReader* m_Storage;
    volatile int32_t m_AssetBundleInstanceID;
    uint64_t m_StorageSize;

private:
    volatile uint32_t m_Result;
    core::string m_ResultString;
    mutable Mutex m_ResultMutex;
};

// The prefix under which a bundle's files are mounted, from the path of its
// archive's first node: "CAB..." and "CustomAssetBundle..." give the path
// and "/", "BuildPlayer..." the last component without its extension and
// "/", anything else nothing.
core::string GetAssetBundlePrefix(const core::string& path);
// "archive:/" followed by GetAssetBundlePrefix(path).
core::string GetAbsoluteAssetBundlePrefix(const core::string& path);
// Unloads each stream, in order, freeing its destroyed objects.
void UnloadAssetBundleFileStreams(const std::vector<core::string>& paths);
// Whether the loaded serialized file at path can be read by this player;
// false with the reason (naming the bundle) in message.
bool TestAssetBundleCompatibility(const core::string& path, const core::string& name, core::string& message);
// Whether the bundle object carries the runtime-compatibility stamp.
bool TestAssetBundleCompatibility(AssetBundle& bundle, const core::string& name, core::string& message);
