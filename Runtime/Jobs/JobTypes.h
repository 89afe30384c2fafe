#pragma once

#include <cstdint>

struct JobGroup;

// Handle of scheduled work; both words zero means there is nothing to wait
// for.
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
};

enum JobPriority : int32_t
{
    kNormalJobPriority = 0,
    kHighJobPriority = 1,
    kJobPriorityNoImplicitDependency = 2
};
