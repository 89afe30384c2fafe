#pragma once

#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// The pooled version words behind safety handles. A node rests in the pool
// between uses and keeps its words there, so stale handles stay testable.
struct alignas(16) AtomicSafetyNode
{
    AtomicNode link;  // used only while the node rests in the pool
    uint32_t primaryVersion;
    uint32_t secondaryVersion;  // directly behind the primary word
};
// 32 bytes with 32-bit pointers.
static_assert(sizeof(AtomicSafetyNode) == 48,
              "AtomicSafetyNode is its 32-byte link and two version words, padded to 16");

// Guards a native container shared between scripts and jobs. Handles are
// copied freely; releasing one moves its node's version on, so every copy
// fails its checks from then on.
//
// Version words count in steps of 8; bits 0 to 2 are access bits. In a
// handle's version, bit 0 lets reads and bit 1 lets writes pass without
// comparing, and bit 2 forbids deallocation. In a node's word bits 0 and 1
// deny reads and writes to handles without them.
struct AtomicSafetyHandle
{
    enum : uint32_t
    {
        kReadBit = 1,
        kWriteBit = 2,
        kDisposeBit = 4,
        kVersionStep = 8
    };

    uint32_t* versionNode = nullptr;
    uint32_t handleVersion = 0;

    bool IsValid() const
    {
        return versionNode != nullptr && (LoadVersion(versionNode) ^ handleVersion) <= (kReadBit | kWriteBit);
    }

    static AtomicSafetyHandle Create();
    static void Release(AtomicSafetyHandle handle);
    static void EnforceAllBufferJobsHaveCompletedAndRelease(AtomicSafetyHandle handle);
    static void InvalidateAndCreate(AtomicSafetyHandle& handle);
    static AtomicSafetyNode* GetInternalNode(const AtomicSafetyHandle& handle);
    static bool IsSecondaryVersion(const AtomicSafetyHandle& handle)
    {
        return (reinterpret_cast<uintptr_t>(handle.versionNode) & 7) == 4;
    }
    static void UseSecondaryVersion(AtomicSafetyHandle& handle);
    // Invalidates the secondary handles of a valid primary handle's node.
    static void BumpSecondaryVersion(AtomicSafetyHandle& handle);
    static void PrepareUndisposable(AtomicSafetyHandle& handle) { handle.handleVersion |= kDisposeBit; }
    static bool ValidateIsAllowedToDisposeEarlyOut(const AtomicSafetyHandle& handle)
    {
        return handle.versionNode != nullptr && (handle.handleVersion & kDisposeBit) == 0 &&
               (LoadVersion(handle.versionNode) & ~uint32_t(kDisposeBit)) == handle.handleVersion;
    }

    // Return when access is allowed; otherwise raise the failure (see
    // SetAtomicSafetyHandleRaiseHook).
    static void CheckReadAndThrowNoEarlyOut(AtomicSafetyHandle handle);
    static void CheckWriteAndThrowNoEarlyOut(AtomicSafetyHandle handle);
    static void CheckDeallocateAndThrow(AtomicSafetyHandle handle);

    // Other threads release nodes while checks read them.
    static uint32_t LoadVersion(const uint32_t* word)
    {
        return atomic_load_explicit(word, Kavex::memory_order_relaxed);
    }
};
// 8 bytes with 32-bit pointers.
static_assert(sizeof(AtomicSafetyHandle) == 16,
              "AtomicSafetyHandle is the version word pointer and the version, padded");

// How a failed check reaches the script that made it. The scripting host
// installs a function that raises an InvalidOperationException with the
// message and does not return. Until then, and whenever null is installed,
// the failure is logged as an error and the check returns to its caller.
typedef void (*AtomicSafetyHandleRaiseFunc)(const char* message);
void SetAtomicSafetyHandleRaiseHook(AtomicSafetyHandleRaiseFunc raise);
// The same for the calling thread alone, ahead of the process-wide hook: a
// script binding installs it around one check, so that a failure raises in
// the script that asked, while native callers elsewhere keep theirs. The
// hook is cleared before it is called (a raise does not return to clear
// it). Returns the hook it replaced.
AtomicSafetyHandleRaiseFunc SetAtomicSafetyHandleThreadRaiseHook(AtomicSafetyHandleRaiseFunc raise);

// The node pool's runtime initialisation and clean-up, registered with the
// ordered runtime initialisation: 256 nodes up front, more on demand, all
// kept until the clean-up.
void InitializeAtomicSafetyHandle(void* userData);
void CleanupAtomicSafetyHandle(void* userData);
