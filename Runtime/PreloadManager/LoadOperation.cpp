#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/PreloadManager/SubstanceSystem.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
ProfilerInformation gPreloadingAssetsMarker("Loading.Perform [Preloading assets]", kProfilerLoading);

// Reading fills the progress up to here; activation takes it to 1.
const float kReadProgressScale = 0.9f;
} // namespace

LoadOperation::LoadOperation(MemLabelId label) : PreloadManagerOperation(label), m_InstanceIDs(label) {}

void LoadOperation::Perform()
{
    profiler_begin_object(&gPreloadingAssetsMarker, ProfilerID(0));
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
        atomic_fetch_add_explicit(&substance->loadCounter, 1, Kavex::memory_order_seq_cst);

    LoadProgress progress;
    progress.progress = &m_Progress;
    progress.scale = kReadProgressScale;
    progress.totalItems = static_cast<float>(m_InstanceIDs.size());
    progress.callbacks.push_back(
        LoadProgress::CallbackEntry{AddToTimeSliceAwakeFromLoadQueueProgressCallback, &m_TimeSliceQueue});
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), progress);
    manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);

    dynamic_array<int> none(m_InstanceIDs.get_memory_label());
    m_InstanceIDs.swap(none);
    m_Progress = 1.0f;
    profiler_end(&gPreloadingAssetsMarker);
}

bool LoadOperation::IntegrateTimeSliced(int milliseconds)
{
    if (!m_TimeSliceQueue.IntegrateTimeSliced(milliseconds))
        return false;
    SubstanceSystem* substance = GetSubstanceSystemPtr();
    return substance == nullptr || !substance->IsProcessing();
}

void LoadOperation::IntegrateMainThread()
{
    m_TimeSliceQueue.ReleaseMemory();
}

void LoadOperation::SetNoWorkToDo()
{
    m_Progress = 1.0f;
    SetStatus(kPerformed);
    SetStatus(kDone);
}

LoadResourceOperation* LoadResourceOperation::LoadResource(const core::string& path)
{
    ResourceManager* resources = GetResourceManager();
    LoadResourceOperation* operation = NewAsyncOperation<LoadResourceOperation>(kMemFile);
    operation->SetDebugName(core::string("Loading resource asset: ") + path);
    ResourceManager::range entries;
    if (resources != nullptr)
        entries = path.empty() ? resources->GetAll() : resources->GetPathRange(path);
    if (resources == nullptr || entries.first == entries.second)
    {
        operation->SetNoWorkToDo();
        return operation;
    }
    for (ResourceManager::const_iterator entry = entries.first; entry != entries.second; ++entry)
        resources->FindDependencies(entry->second.GetInstanceID(), operation->m_InstanceIDs);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
