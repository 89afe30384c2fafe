#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/File.h"

// Keeps up to kCapacity files open for reading, so that repeated reads of
// the same files reopen nothing. When every slot is taken, the file used
// least recently is closed for the new one (among equal stamps the lowest
// slot; free slots have stamp 0 and so are taken first, lowest first).
// Not synchronised: the owner serialises every call and every read through
// a returned file.
class OpenFileCache
{
public:
    static const int kCapacity = 10;

    explicit OpenFileCache(const MemLabelId& label);
    // Closes every open file.
    ~OpenFileCache();

    // The open file for the name (same length and bytes), opened for reading
    // now when it is not cached; null when the file cannot be opened, which
    // is logged as an error and leaves the chosen slot free. The file stays
    // owned by the cache and is valid until the next call.
    File* OpenCached(const core::string& fileName);
    // Closes the slot that holds the name; a name not cached changes nothing.
    void ForceClose(const core::string& fileName);
    void ForceCloseAll();

    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

private:
    void CloseSlot(int slot);

    File m_Files[kCapacity];
    core::string m_Paths[kCapacity];  // empty for a free slot
    uint32_t m_TimeStamps[kCapacity]; // the use counter at the slot's last use; 0 when free
    uint32_t m_UseCounter;
};
