#include "Runtime/Allocator/MemoryLabels.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

static const char* const kMemLabelNames[] = {
#define KAVEX_MEM_LABEL(Name, Allocator, ThreadLabel) #Name,
#define KAVEX_MEM_LABEL_SLOT(Name, Text, Allocator, ThreadLabel) Text,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KAVEX_MEM_LABEL_SLOT
#undef KAVEX_MEM_LABEL
};
static_assert(sizeof(kMemLabelNames) / sizeof(kMemLabelNames[0]) == kMemLabelCount, "one name per identifier");

const char* GetMemLabelName(MemLabelIdentifier identifier)
{
    if (identifier < 0 || identifier >= kMemLabelCount)
        return "Custom";
    return kMemLabelNames[identifier];
}

MemLabelId SetCurrentMemoryOwner(const MemLabelId& label)
{
    if (label.identifier < kMemRegularLabelsId || !label.rootReference.IsNull() ||
        MemoryProfiler::s_MemoryProfiler == nullptr)
        return label;
    MemLabelId owned = {MemoryProfiler::s_MemoryProfiler->GetCurrentRootReference(), label.identifier};
    return owned;
}

bool push_allocation_root(MemLabelId label, bool force)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return false;
    return MemoryProfiler::s_MemoryProfiler->PushAllocationRoot(label, force);
}

void pop_allocation_root()
{
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->PopAllocationRoot();
}

AllocationRootWithSalt get_current_allocation_root_reference_internal()
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return kNoRoot;
    return MemoryProfiler::s_MemoryProfiler->GetCurrentRootReference();
}

void retain_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return;
    if (AllocationRootReference* reference = MemoryProfiler::s_MemoryProfiler->GetAllocationRoot(root))
        reference->Retain();
}

void release_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return;
    if (AllocationRootReference* reference = MemoryProfiler::s_MemoryProfiler->GetAllocationRoot(root))
        reference->Release();
}

AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return kNoRoot;
    return MemoryProfiler::s_MemoryProfiler->RegisterRootAllocation(block, size, label, areaName, objectName);
}

void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr || block == nullptr)
        return;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    if (allocator == nullptr)
        return;
    MemoryProfiler::s_MemoryProfiler->TransferOwnership(block, allocator->GetRequestedPtrSize(block), label, root);
}
