#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

class Cache;

// A bundle made from archive bytes that arrive piece by piece. The bytes go
// through an ArchiveStorageConverter, which writes them as a current-format
// archive "__data" into a folder of the operation's own; the finished
// archive is then opened as the bundle's storage.
//
// The folder is prepared once the incoming header and blocks info are
// known: with a cache path, in the disk cache's temporary area (moved into
// the cache entry when complete); otherwise, or when the disk cache cannot
// take it (a warning, not a failure), under "mem:/". While it is written
// the folder holds "__lock", locked exclusively, so that cleaning the
// temporary area passes it by.
//
// One thread feeds at a time, in order. With m_BlockingFeed false the
// conversion and both listener calls run inside FeedStream; with it true
// they run on the converter's own thread and a feed waits while the
// converter's buffer is full. FinalizeStream waits for that thread.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    // The converted archive inside its folder.
    static const char* const kCachedArchiveFilename;
    // Held locked in the folder while it is written.
    static const char* const kLockFilename;
    // Folder stem while the archive's directory is not known.
    static const char* const kDefaultFolderStem;
    // Block size of the converted archive.
    static const uint32_t kConvertedBlockSize = 131072;
    // Attempts at a fresh temporary folder name.
    static const uint32_t kTempDirectoryAttempts = 100;

    explicit AssetBundleLoadFromStreamAsyncOperation(MemLabelId label);

    // Passes a piece of the archive on; false once the operation failed or
    // its storage is open (the result tells why). Zero bytes or null data
    // pass nothing.
    bool FeedStream(const void* data, size_t count);
    // Completes the archive after the last piece and opens it; true when
    // the bundle's storage is open.
    bool FinalizeStream();

    // 1 once the bundle exists; else mostly the conversion's progress.
    float GetProgress() override;
    // Also the converter thread's priority.
    void SetPriority(int priority) override;
    // The incoming archive's size from its header; 0 before it is parsed.
    uint64_t GetDownloadedBytes() const;
    uint64_t GetExpectedStreamSize() const;

    // Opens a version already in the disk cache; here never.
    virtual bool LoadCachedArchive() { return false; }

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                ArchiveStorageReader* reader) override;

    // Output folders (the conversion's thread).
    bool TryInitializeDiskCache();
    bool TryInitializeMemoryCache();
    // A new empty folder under base named after the archive's first node
    // (cut to a clean last component) followed by a GUID; empty on failure.
    core::string CreateTempOutputDirectory(const core::string& base);
    bool FinalizeArchiveCreator();
    bool MoveFilesToCachePath();

    // --- Inputs ---
    // The entry's path relative to a cache; empty: not cached to disk.
    core::string m_CachePath;
    bool m_BlockingFeed;

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;
    void ReleaseCache();
    void CloseLockFile();

    Cache* m_Cache;
    ArchiveStorageConverter* m_Converter;
    volatile float m_ConversionProgress;
    File m_LockFile;
};
