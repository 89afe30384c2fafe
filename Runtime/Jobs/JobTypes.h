#pragma once

#include <cstddef>
#include <cstdint>

struct JobGroup;

// Identifies one use of a job group: the group and the version its list tag
// reaches when that use completes. Groups are recycled at once, so an
// identifier of a completed or recycled group simply reads as completed.
// {null, 0} stands for no group.
struct JobGroupID
{
    JobGroup* group = nullptr;
    int32_t version = 0;

    bool IsNull() const { return group == nullptr; }
};
static_assert(sizeof(JobGroupID) == 16, "JobGroupID is the group pointer and the version, padded to 16 bytes");

inline bool operator==(const JobGroupID& a, const JobGroupID& b)
{
    return a.group == b.group && a.version == b.version;
}
inline bool operator!=(const JobGroupID& a, const JobGroupID& b)
{
    return !(a == b);
}

// Handle of scheduled work, laid out as a JobGroupID; both words zero means
// there is nothing to wait for. Between BeginJobSet and EndJobSet the group
// word holds the set's record instead of a group.
struct JobFence
{
    JobGroup* group = nullptr;
    int32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    JobGroupID GetID() const
    {
        JobGroupID id;
        id.group = group;
        id.version = version;
        return id;
    }
    void SetID(const JobGroupID& id)
    {
        group = id.group;
        version = id.version;
    }
};
static_assert(sizeof(JobFence) == sizeof(JobGroupID) && offsetof(JobFence, version) == offsetof(JobGroupID, version),
              "a JobFence is laid out as a JobGroupID");

inline bool operator==(const JobFence& a, const JobFence& b)
{
    return a.group == b.group && a.version == b.version;
}
inline bool operator!=(const JobFence& a, const JobFence& b)
{
    return !(a == b);
}

// Priority of every schedule call. The flag may be added to either value:
// work scheduled without a dependency fence then records an empty
// dependency instead of the queue's sentinel group.
enum JobPriority : int32_t
{
    kNormalJobPriority = 0,
    kHighJobPriority = 1,
    kJobPriorityNoImplicitDependency = 2
};

inline JobPriority operator|(JobPriority a, JobPriority b)
{
    return static_cast<JobPriority>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

typedef void (*JobFunc)(void* data);
typedef void (*JobForEachFunc)(void* data, unsigned index);
