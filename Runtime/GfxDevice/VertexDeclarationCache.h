#pragma once

#include <map>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/Mutex.h"

// A device's object describing how vertex streams map to shader inputs;
// each device derives its own.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() {}
};

// The declarations a device made, one per channel layout. The base of the
// devices' caches: they make and free the declarations.
//
// Thread contract: GetVertexDecl may run on any thread at any time. It
// reads the committed map without a lock; a layout not there is looked up
// and, on its first request, made in the pending map under the mutex (so a
// layout asked for twice before a commit is made once). Commit and Clear
// change the committed map: the owner calls them only where no lookup runs.
//
// Invariants: a layout is in at most one of the two maps; every declaration
// in either map was made by CreateVertexDeclaration and is destroyed by
// Clear, once.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    // Frees the maps' nodes only: a derived cache calls Clear in its own
    // destructor, while it can still destroy declarations.
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The declaration of `info`, made on its first request; valid until
    // Clear. Any thread.
    virtual VertexDeclaration* GetVertexDecl(const VertexChannelsInfo& info);

    // Moves the pending declarations into the committed map. Owner only,
    // while no lookup runs.
    void Commit();
    // Commits, then destroys every declaration and empties the cache. Owner
    // only, while no lookup runs.
    void Clear();

protected:
    // Makes the device object of a layout; called under the mutex.
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& info) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::map<VertexChannelsInfo, VertexDeclaration*> DeclarationMap;

    DeclarationMap m_CommittedMap;
    DeclarationMap m_PendingMap;
    Mutex m_PendingMapMutex;
};
