#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

// A bundle from an archive file, possibly at an offset inside a larger
// file. An archive that allows random access is read where it lies;
// otherwise the file is streamed through the conversion into a folder under
// "mem:/", inside the feed calls of the converting job.
//
// Asynchronously, opening and converting run on background jobs, one at a
// time, and never touch the persistent manager; the preload manager then
// integrates the operation on the main thread.
class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // Bytes read from the file at a time while converting.
    static const uint32_t kConvertReadSize = 131072;

    explicit AssetBundleLoadFromFileAsyncOperation(MemLabelId label);

    // Stores the path; its last component names the bundle in messages.
    void SetPath(const core::string& path);
    const core::string& GetPath() const { return m_Path; }

    // Schedules LoadArchiveJob, which takes the in-flight reference.
    void Execute();
    // Opens (and converts when needed) on the calling thread, then
    // integrates at once. Main thread.
    void ExecuteSynchronously();
    static void LoadArchiveJob(void* operation);
    static void ConvertArchiveJob(void* operation);

    // InitializeAssetBundleStorage of the path and offset: 0, 1 or -1.
    int LoadArchive();
    // Feeds the file from the offset to its end through the conversion and
    // opens the result; false when the file cannot be opened or positioned
    // or the conversion fails.
    bool ConvertArchive();

    // Position of the archive's first byte inside the file.
    uint64_t m_Offset;

protected:
    ~AssetBundleLoadFromFileAsyncOperation() override {}

private:
    core::string m_Path;
};
