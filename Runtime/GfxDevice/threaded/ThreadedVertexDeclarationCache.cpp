#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

#include "Runtime/Allocator/MemoryManager.h"

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    Clear();
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& info)
{
    return KAVEX_NEW_ALIGNED(ThreadedVertexDeclaration, kMemGfxThread, 16)(info);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    KAVEX_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}
