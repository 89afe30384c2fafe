#include "Runtime/Profiler/SamplerManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

namespace profiling
{
struct SamplerManager::Entry
{
    Entry(const char* name, ProfilerGroup group, ProfilerInformation::Flags flags, Entry* next)
        : sampler(name, group, flags), next(next)
    {
    }
    ProfilerInformation sampler;
    Entry* next;
};

static Mutex& SamplerManagerMutex()
{
    static Mutex mutex;
    return mutex;
}

ProfilerInformation* SamplerManager::CreateSampler(const core::string& name, ProfilerGroup group,
                                                   ProfilerInformation::Flags flags)
{
    Mutex::AutoLock lock(SamplerManagerMutex());
    for (Entry* entry = m_First; entry != nullptr; entry = entry->next)
        if (strcmp(entry->sampler.GetName(), name.c_str()) == 0)
            return &entry->sampler;

    // The sampler keeps its name by pointer: copy it into a block of its own.
    char* nameCopy = static_cast<char*>(KAVEX_MALLOC(kMemProfiler, name.size() + 1));
    memcpy(nameCopy, name.c_str(), name.size() + 1);
    const ProfilerInformation::Flags withBit1 = static_cast<ProfilerInformation::Flags>(flags | 2u);
    m_First = KAVEX_NEW(Entry, kMemProfiler)(nameCopy, group, withBit1, m_First);
    return &m_First->sampler;
}
} // namespace profiling
