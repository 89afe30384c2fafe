#pragma once

#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

// A client's vertex declaration: only the channel layout it was made for.
// The worker makes the real device's declaration from the layout when a
// command first uses it.
struct ThreadedVertexDeclaration : public VertexDeclaration
{
    explicit ThreadedVertexDeclaration(const VertexChannelsInfo& info) : channels(info) {}
    // Releases nothing: the device's declaration belongs to the device's
    // own cache.
    ~ThreadedVertexDeclaration() override {}

    VertexChannelsInfo channels;
};

// The clients' declarations, one per channel layout, answered without the
// render thread. Any thread may look up (the base's contract).
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

protected:
    // A ThreadedVertexDeclaration (kMemGfxThread, 16-byte aligned).
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& info) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
