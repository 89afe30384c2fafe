#include "Runtime/Profiler/SamplerManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

namespace profiling
{
namespace
{
// The one marker registry. A function-local static, so that markers
// declared as statics of any file can list themselves while the program's
// statics are still being made.
struct MarkerRegistry
{
    Mutex mutex;
    ProfilerInformation* first = nullptr;
};

MarkerRegistry& GetMarkerRegistry()
{
    static MarkerRegistry s_Registry;
    return s_Registry;
}
} // namespace

// Under the registry's lock.
ProfilerInformation* SamplerManager::FindListed(ProfilerInformation* first, const char* name)
{
    for (ProfilerInformation* marker = first; marker != nullptr; marker = NextListed(marker))
        if (strcmp(marker->GetName(), name) == 0)
            return marker;
    return nullptr;
}

void RegisterMarker(ProfilerInformation* marker)
{
    MarkerRegistry& registry = GetMarkerRegistry();
    Mutex::AutoLock lock(registry.mutex);
    if (SamplerManager::FindListed(registry.first, marker->GetName()) != nullptr)
        return;
    SamplerManager::NextListed(marker) = registry.first;
    registry.first = marker;
}

ProfilerInformation* SamplerManager::CreateSampler(const core::string& name, ProfilerGroup group,
                                                   ProfilerInformation::Flags flags)
{
    MarkerRegistry& registry = GetMarkerRegistry();
    Mutex::AutoLock lock(registry.mutex);
    if (ProfilerInformation* listed = FindListed(registry.first, name.c_str()))
        return listed;

    // The marker keeps its name by pointer: copy it into a block of its own.
    char* nameCopy = static_cast<char*>(KAVEX_MALLOC(kMemProfiler, name.size() + 1));
    memcpy(nameCopy, name.c_str(), name.size() + 1);
    ProfilerInformation* marker =
        KAVEX_NEW(ProfilerInformation, kMemProfiler)(ProfilerInformation::kUnlisted, nameCopy, group, flags | 2u);
    NextListed(marker) = registry.first;
    registry.first = marker;
    return marker;
}
} // namespace profiling
