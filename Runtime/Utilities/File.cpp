#include "Runtime/Utilities/File.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const int kRetryAttempts = 6;
const double kRetryPause = 0.2;
} // namespace

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0), m_Path(kMemString), m_Reserved(0), m_Locked(false)
{
}

File::~File()
{
    Close();
}

void File::Release()
{
    if (m_Accessor != nullptr)
    {
        m_Accessor->Close();
        KAVEX_DELETE(m_Accessor, kMemResource);
        m_Accessor = nullptr;
    }
    if (m_Entry != nullptr)
    {
        if (m_Locked)
            m_Entry->Lock(kNoLock);
        m_Locked = false;
        KAVEX_DELETE(m_Entry, kMemResource);
        m_Entry = nullptr;
    }
}

bool File::Open(const core::string& path, Permission permission, int behavior)
{
    const FileSystemEntry entry(GetFileSystem().ToAbsolute(path.c_str()));
    return OpenFileSystemEntry(entry, permission, behavior);
}

bool File::OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior)
{
    // Re-opening drops what the object held without reporting its close.
    Release();
    m_Position = 0;
    m_Entry = KAVEX_NEW(FileSystemEntry, kMemResource)(entry);
    m_Accessor = KAVEX_NEW(FileAccessor, kMemResource)();

    if (m_Accessor->Open(*m_Entry, permission, ::kNormalBehavior))
        return true;
    int budget = (behavior & kRetryOpenBehavior) ? kRetryAttempts : 1;
    for (;;)
    {
        --budget;
        if (budget < 2)
        {
            // Nothing was opened, so there is no close to report.
            Release();
            m_Reserved = 0;
            return false;
        }
        Thread::Sleep(kRetryPause);
        if (m_Accessor->Open(*m_Entry, permission, ::kNormalBehavior))
            return true;
    }
}

bool File::Close()
{
    bool result = true;
    if (m_Accessor != nullptr)
    {
        result = m_Accessor->Close();
        if (!result)
            ErrorString(core::string("Closing file ") + (m_Entry != nullptr ? m_Entry->Path() : ""));
    }
    Release();
    m_Reserved = 0;
    return result;
}

uint32_t File::Read(void* buffer, uint32_t size)
{
    uint64_t actual = 0;
    m_Accessor->Read(size, buffer, &actual);
    m_Position += actual;
    return static_cast<uint32_t>(actual);
}

uint32_t File::Read(uint64_t position, void* buffer, uint32_t size)
{
    uint64_t actual = 0;
    m_Accessor->Read(position, size, buffer, &actual);
    m_Position = position + actual;
    return static_cast<uint32_t>(actual);
}

bool File::Write(const void* data, uint32_t size)
{
    uint64_t actual = 0;
    const bool ok = m_Accessor->Write(size, data, &actual);
    m_Position += actual;
    return ok && actual == size;
}

bool File::Write(uint64_t position, const void* data, uint32_t size)
{
    uint64_t actual = 0;
    const bool ok = m_Accessor->Write(position, size, data, &actual);
    m_Position = position + actual;
    return ok && actual == size;
}

uint64_t File::GetFileLength() const
{
    return m_Entry->Size();
}

bool File::SetFileLength(uint64_t length)
{
    return m_Accessor->SetLength(length);
}

bool File::Lock(LockMode mode, bool)
{
    // The lock is the entry's own, never waited for; the flag lets closing
    // release it.
    const bool ok = m_Entry->Lock(mode);
    if (ok)
        m_Locked = mode != kNoLock;
    return ok;
}

core::string File::GetCurrentDirectory()
{
    return GetFileSystem().CurrentDirectory();
}

void File::SetCurrentDirectory(const core::string& path)
{
    GetFileSystem().SetCurrentDirectory(path);
}

void File::CleanupClass()
{
    GetFileSystem().SetCurrentDirectory(core::string());
}
