#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileAccessor::FileAccessor() : m_Handle(-1), m_Handler(nullptr)
{
}

FileAccessor::~FileAccessor()
{
    Close();
}

bool FileAccessor::Open(const FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior)
{
    Close();
    FileSystemHandler* handler = entry.Handler();
    if (handler == nullptr || !handler->Open(*this, entry, permission, behavior))
        return false;
    m_Handler = handler;
    return true;
}

bool FileAccessor::Close()
{
    if (m_Handler == nullptr)
        return true;
    FileSystemHandler* handler = m_Handler;
    m_Handler = nullptr;
    return handler->Close(*this);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* actual)
{
    if (m_Handler == nullptr)
    {
        if (actual != nullptr)
            *actual = 0;
        return false;
    }
    return m_Handler->Read(*this, size, buffer, actual);
}

bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* actual)
{
    if (m_Handler == nullptr)
    {
        if (actual != nullptr)
            *actual = 0;
        return false;
    }
    return m_Handler->Read(*this, position, size, buffer, actual);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* actual)
{
    if (m_Handler == nullptr)
    {
        if (actual != nullptr)
            *actual = 0;
        return false;
    }
    return m_Handler->Write(*this, size, data, actual);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* data, uint64_t* actual)
{
    if (m_Handler == nullptr)
    {
        if (actual != nullptr)
            *actual = 0;
        return false;
    }
    return m_Handler->Write(*this, position, size, data, actual);
}

bool FileAccessor::SetLength(uint64_t length)
{
    return m_Handler != nullptr && m_Handler->SetLength(*this, length);
}
