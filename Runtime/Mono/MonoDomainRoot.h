#pragma once

#include "Runtime/Allocator/MemoryManager.h"

// The scripting domain's allocation root: a small record, declared an
// allocation root of the area "MonoDomain", through which the memory
// profiler counts what the scripting runtime allocates on the engine's
// behalf (its start-up, and the managed instances that script components
// create). The runtime's start-up creates it and its shutdown destroys it;
// code of the object model pushes it around managed allocations without
// depending on the start-up code. Main thread, like the runtime's start-up.

// Creates the record (under the default root, so that it does not count
// against whatever root the caller is in) and declares its root. Nothing
// when it exists already.
void CreateMonoDomainRoot();
// Frees the record; nothing when there is none.
void DestroyMonoDomainRoot();
bool HasMonoDomainRoot();
// The root's label; kMemMono when there is no record.
MemLabelId GetMonoDomainMemLabel();

// Makes the domain's root the calling thread's current allocation root for
// the scope, when there is one.
class AutoPushMonoDomainRoot
{
public:
    AutoPushMonoDomainRoot() : m_Pushed(HasMonoDomainRoot() && push_allocation_root(GetMonoDomainMemLabel(), false)) {}
    ~AutoPushMonoDomainRoot()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    AutoPushMonoDomainRoot(const AutoPushMonoDomainRoot&) = delete;
    AutoPushMonoDomainRoot& operator=(const AutoPushMonoDomainRoot&) = delete;

private:
    bool m_Pushed;
};
