#pragma once

#include <cstddef>
#include <cstdint>

// Every allocation names a label: which allocator serves it and which
// allocation root (of the memory profiler) owns it.
// A reference to one allocation root of the memory profiler: valid only
// while the root's slot still carries the same salt.
struct AllocationRootWithSalt
{
    int32_t m_Salt;
    int32_t m_RootReferenceIndex; // -1: no root

    bool IsNull() const { return m_RootReferenceIndex == -1; }

    static const AllocationRootWithSalt kNoRoot;
};

constexpr AllocationRootWithSalt kNoRoot = {0, -1};
inline constexpr AllocationRootWithSalt AllocationRootWithSalt::kNoRoot = {0, -1};

// The same 8 bytes, stored in a block's allocation header.
typedef AllocationRootWithSalt ProfilerAllocationHeader;

// The identifier of a label: its position in the label list. Identifiers are
// stored and displayed, so their values never change.
enum MemLabelIdentifier : int32_t
{
#define KAVEX_MEM_LABEL(Name, Allocator, ThreadLabel) kMem##Name##Id,
#define KAVEX_MEM_LABEL_SLOT(Name, Text, Allocator, ThreadLabel) kMem##Name##Id,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KAVEX_MEM_LABEL_SLOT
#undef KAVEX_MEM_LABEL
    kMemLabelCount
};

static_assert(kMemTempLabelsId == 0 && kMemTempAllocId == 1 && kMemTempOverflowId == 3,
              "the temporary labels open the list");
static_assert(kMemRegularLabelsId == 4 && kMemDefaultId == 5 && kMemReserved113Id == 113,
              "identifiers keep their stored values");
static_assert(kMemAssetReferenceId == 136 && kMemLabelCount == 137, "new labels go at the end of the list");

struct MemLabelId
{
    AllocationRootWithSalt rootReference;
    MemLabelIdentifier identifier;

    bool IsTemporary() const { return identifier <= kMemTempOverflowId; }
};

static_assert(sizeof(MemLabelId) == 12, "MemLabelId is 12 bytes");

inline bool operator==(const MemLabelId& a, const MemLabelId& b)
{
    return a.identifier == b.identifier && a.rootReference.m_Salt == b.rootReference.m_Salt &&
           a.rootReference.m_RootReferenceIndex == b.rootReference.m_RootReferenceIndex;
}
inline bool operator!=(const MemLabelId& a, const MemLabelId& b)
{
    return !(a == b);
}

#define KAVEX_MEM_LABEL(Name, Allocator, ThreadLabel) constexpr MemLabelId kMem##Name = {kNoRoot, kMem##Name##Id};
#define KAVEX_MEM_LABEL_SLOT(Name, Text, Allocator, ThreadLabel)
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KAVEX_MEM_LABEL_SLOT
#undef KAVEX_MEM_LABEL

// Display name of a built-in identifier ("Default" for kMemDefault);
// "Custom" for identifiers handed out to custom allocators.
const char* GetMemLabelName(MemLabelIdentifier identifier);

inline MemLabelId CreateMemLabel(MemLabelIdentifier identifier, const ProfilerAllocationHeader* header)
{
    MemLabelId label = {*header, identifier};
    return label;
}

// The label for memory owned by an object that is itself an allocation
// root: the root stored in front of the object's own block.
inline MemLabelId CreateMemLabel(MemLabelIdentifier identifier, const void* block)
{
    return CreateMemLabel(identifier, reinterpret_cast<const ProfilerAllocationHeader*>(block) - 1);
}

// A rootless regular label takes the calling thread's current root.
MemLabelId SetCurrentMemoryOwner(const MemLabelId& label);
bool push_allocation_root(MemLabelId label, bool force);
void pop_allocation_root();
AllocationRootWithSalt get_current_allocation_root_reference_internal();
void retain_root_reference(AllocationRootWithSalt root);
void release_root_reference(AllocationRootWithSalt root);
// Makes the block a new allocation root with the given names; kNoRoot
// without a memory profiler, for a temporary label, or when the label's
// allocator keeps no profiler header.
AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName);
// Moves a block, with its requested size, from whatever root owns it to the
// given root; nothing without a memory profiler.
void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt root);
