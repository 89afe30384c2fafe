#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

OpenFileCache::OpenFileCache(const MemLabelId& label) : m_UseCounter(0)
{
    for (int i = 0; i < kCapacity; ++i)
    {
        m_Paths[i] = core::string(label);
        m_TimeStamps[i] = 0;
    }
}

OpenFileCache::~OpenFileCache()
{
    ForceCloseAll();
}

void OpenFileCache::CloseSlot(int slot)
{
    m_Files[slot].Close();
    m_Paths[slot].clear();
    m_TimeStamps[slot] = 0;
}

File* OpenFileCache::OpenCached(const core::string& fileName)
{
    ++m_UseCounter;
    for (int i = 0; i < kCapacity; ++i)
    {
        if (m_Files[i].IsValid() && m_Paths[i] == fileName)
        {
            m_TimeStamps[i] = m_UseCounter;
            return &m_Files[i];
        }
    }

    int victim = 0;
    for (int i = 1; i < kCapacity; ++i)
        if (m_TimeStamps[i] < m_TimeStamps[victim])
            victim = i;
    if (m_Files[victim].IsValid())
        m_Files[victim].Close();

    if (m_Files[victim].Open(fileName, kReadPermission, File::kNormalBehavior))
    {
        m_TimeStamps[victim] = m_UseCounter;
        m_Paths[victim] = fileName;
        return &m_Files[victim];
    }

    ErrorString(Format("Could not open file %s for read", fileName.c_str()));
    m_TimeStamps[victim] = 0;
    m_Paths[victim].clear();
    return nullptr;
}

void OpenFileCache::ForceClose(const core::string& fileName)
{
    for (int i = 0; i < kCapacity; ++i)
    {
        if (m_Files[i].IsValid() && m_Paths[i] == fileName)
        {
            CloseSlot(i);
            return;
        }
    }
}

void OpenFileCache::ForceCloseAll()
{
    for (int i = 0; i < kCapacity; ++i)
        if (m_Files[i].IsValid())
            CloseSlot(i);
}
