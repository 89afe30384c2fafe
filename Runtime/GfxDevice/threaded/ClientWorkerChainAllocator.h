#pragma once

#include <cstdint>

#include "Runtime/Threads/AtomicStack.h"

class ThreadedStreamBuffer;
class GfxDeviceClient;

// The blocks of the chained command buffers that reserve clients write on
// job threads and the render thread reads. A block of one chain size is
// recycled through a lock-free free list, so steady-state graphics jobs
// allocate nothing; a request of more than one chain size gets a one-off
// block of whole chain sizes that goes straight back to the system.
//
// Threads: Alloc and Free from any thread at once (job threads allocate, the
// render thread frees); both stacks are lock-free and every counter changes
// with atomic adds. PurgeFreeChains and ReleaseAllAllocations run when no
// other thread uses the allocator.
class ClientWorkerChainAllocator
{
public:
    static const unsigned kMinimumChainSize = 0x10000;
    static const unsigned kDefaultChainSize = 0x20000;
    static const uint8_t kAllocateFill = 0xA9;
    static const uint8_t kFreeFill = 0xDE;

    // A chainSize below the minimum is logged and raised to it.
    ClientWorkerChainAllocator(bool fillOnAllocate, bool fillOnFree, unsigned chainSize);
    ~ClientWorkerChainAllocator();

    // A block of ceil(size / chain size) chain sizes (one for 0), 16-byte
    // aligned; its usable size goes to *outSize when given.
    void* Alloc(unsigned size, unsigned* outSize);
    // `size` is what Alloc was asked or reported for the block.
    void Free(void* block, unsigned size);
    // Returns the single blocks on the free list to the system.
    void PurgeFreeChains();
    // PurgeFreeChains, and the spare nodes too.
    void ReleaseAllAllocations();

    unsigned GetChainSize() const { return m_ChainSize; }
    int GetChainBufferCount() const;
    int GetUnitsInUse() const;
    int GetAllocationCount() const;
    int GetFreeCount() const;

private:
    unsigned UnitsFor(unsigned size) const { return (size + m_ChainSize - 1) / m_ChainSize; }

    AtomicStack m_FreeChains;  // nodes whose data[0] is a free single block
    AtomicStack m_SpareNodes;  // empty nodes kept for reuse
    volatile int m_ChainBufferCount;
    volatile int m_UnitsInUse;
    volatile int m_AllocationCount;
    volatile int m_FreeCount;
    bool m_FillOnAllocate;
    bool m_FillOnFree;
    unsigned m_ChainSize;
};

// The process's allocator: chain size 128 KiB, no fills.
extern ClientWorkerChainAllocator g_CWCA;

void* CWCAlloc(unsigned size, unsigned* outSize);
// The release function of reserve clients' chained buffers.
void CWCFree(void* block, unsigned size);
// Called when the reserve clients are released.
void ClientWorkerChainManagerReleaseAll();

// The chain function of reserve clients' chained buffers: moves the data
// written since the last publish to a new block at the same offset modulo
// 16, leaves a chain command where the reader will look next, and returns
// the interrupted write's position and end in the new block.
void ChainingFunction(ThreadedStreamBuffer* queue, unsigned& writePos, unsigned& writeEnd);
// Prepares a reserve client's chained queue for a job: a first block when it
// has none, all positions reset, the tail reserve and both functions. A
// client whose queue is not chained is left alone.
void InitializeForJobChaining(GfxDeviceClient* client);
