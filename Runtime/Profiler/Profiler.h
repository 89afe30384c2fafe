#pragma once

// Named profiler marker. The profiler does not record samples yet, so
// markers are created and begun at no cost.
class ProfilerInformation
{
public:
    ProfilerInformation(const char* name, const char* group) : m_Name(name), m_Group(group) {}

    const char* GetName() const { return m_Name; }
    const char* GetGroup() const { return m_Group; }
    bool IsEnabled() const { return false; }

private:
    const char* m_Name;
    const char* m_Group;
};

#define PROFILER_BEGIN(info) ((void)(info))
#define PROFILER_END(info) ((void)(info))
#define PROFILER_AUTO(info) ((void)(info))
