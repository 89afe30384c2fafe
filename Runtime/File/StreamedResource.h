#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// A byte range of a file that is streamed rather than loaded: how audio and
// video clips refer to their data. Stored as "m_Source" (a string), then
// "m_Offset" and "m_Size" (both UInt64, swapped whole by a byte-swapping
// reader); the record holds no object references.
struct StreamedResource
{
    StreamedResource() : m_Offset(0), m_Size(0) {}

    core::string m_Source; // the file that holds the bytes
    uint64_t m_Offset;     // of the first byte in that file
    uint64_t m_Size;       // in bytes

    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The same source (length and bytes), offset and size.
inline bool operator==(const StreamedResource& a, const StreamedResource& b)
{
    return a.m_Offset == b.m_Offset && a.m_Size == b.m_Size && a.m_Source == b.m_Source;
}
inline bool operator!=(const StreamedResource& a, const StreamedResource& b)
{
    return !(a == b);
}

// Where a payload stored in a streamed side file ("resS") lies: its byte
// offset and size in that file (both 32-bit on disk) and the file's path.
// Stored as "offset", "size" and "path", the path aligned to 4 after its
// characters.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};

inline bool operator==(const StreamingInfo& a, const StreamingInfo& b)
{
    return a.offset == b.offset && a.size == b.size && a.path == b.path;
}

template<class TransferFunction>
void StreamedResource::Transfer(TransferFunction& transfer)
{
    // Hidden from inspectors, the string's array with it.
    transfer.Transfer(m_Source, "m_Source", kMetaHidden);
    transfer.Transfer(m_Offset, "m_Offset", kMetaHidden);
    transfer.Transfer(m_Size, "m_Size", kMetaHidden);
}
