#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsInfo& info)
{
    DeclarationMap::const_iterator committed = m_CommittedMap.find(info);
    if (committed != m_CommittedMap.end())
        return committed->second;

    Mutex::AutoLock lock(m_PendingMapMutex);
    DeclarationMap::const_iterator pending = m_PendingMap.find(info);
    if (pending != m_PendingMap.end())
        return pending->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(info);
    m_PendingMap.emplace(info, declaration);
    return declaration;
}

void VertexDeclarationCache::Commit()
{
    Mutex::AutoLock lock(m_PendingMapMutex);
    m_CommittedMap.insert(m_PendingMap.begin(), m_PendingMap.end());
    m_PendingMap.clear();
}

void VertexDeclarationCache::Clear()
{
    Commit();
    for (DeclarationMap::value_type& entry : m_CommittedMap)
        DestroyVertexDeclaration(entry.second);
    m_CommittedMap.clear();
}
