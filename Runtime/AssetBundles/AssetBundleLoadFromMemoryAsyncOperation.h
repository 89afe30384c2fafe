#pragma once

#include <cstddef>

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

// A bundle from a byte block of the caller's, fed through the conversion
// into a folder under "mem:/". The block is only read during Execute or
// ExecuteSynchronously and may be released afterwards. The conversion runs
// on the converter's own thread while the caller feeds.
class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // Named "Memory" in messages.
    explicit AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label);

    // Feeds the block on the calling thread, then finalizes on a
    // background job; a failed feed is handed to the preload manager at
    // once. The in-flight reference moves along.
    void Execute(const void* data, size_t count);
    // Feeds, finalizes and integrates at once. Main thread.
    void ExecuteSynchronously(const void* data, size_t count);
    static void FinalizeJob(void* operation);

protected:
    ~AssetBundleLoadFromMemoryAsyncOperation() override {}
};
