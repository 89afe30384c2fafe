#include "Runtime/VirtualFileSystem/FileEntryData.h"

#include <cstring>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileEntryData::FileEntryData()
    : m_handler(nullptr), m_dataHandler(nullptr), m_reserved(0), m_file(nullptr), m_error(kFileSystemErrorNone)
{
    m_path[0] = '\0';
}

FileEntryData::FileEntryData(const FileEntryData& other)
    : m_handler(other.m_handler),
      m_dataHandler(other.m_dataHandler),
      m_reserved(0),
      m_file(nullptr),
      m_error(kFileSystemErrorNone)
{
    memcpy(m_path, other.m_path, strlen(other.m_path) + 1);
    if (m_handler != nullptr)
        m_handler->InitializeFileEntry(*this);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    if (this == &other)
        return *this;
    if (m_handler != nullptr)
        m_handler->DestroyFileEntry(*this);
    memcpy(m_path, other.m_path, strlen(other.m_path) + 1);
    m_handler = other.m_handler;
    m_dataHandler = other.m_dataHandler;
    m_reserved = 0;
    m_file = nullptr;
    m_error = kFileSystemErrorNone;
    if (m_handler != nullptr)
        m_handler->InitializeFileEntry(*this);
    return *this;
}

FileEntryData::~FileEntryData()
{
    if (m_handler != nullptr)
        m_handler->DestroyFileEntry(*this);
}

bool FileEntryData::StorePath(const char* text)
{
    if (CopyPathToBuffer(m_path, text, strlen(text)))
        return true;
    m_error = kFileSystemErrorPathTooLong;
    return false;
}
