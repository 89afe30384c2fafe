#include "Runtime/PreloadManager/AsyncUploadManager.h"

#include "Runtime/BaseClasses/BaseObject.h"

AsyncUploadManager::AsyncUploadManager() : m_CommandVersions(kMemGfxDevice), m_Pending(kMemGfxDevice) {}

void AsyncUploadManager::TimeSlicedUpdate() {}

AsyncFence AsyncUploadManager::GetAsyncFence(const Object* object)
{
    if (object == nullptr)
        return AsyncFence{0, 0};
    const int instanceID = object->GetInstanceID();
    Mutex::AutoLock lock(m_Mutex);
    for (const Pending& pending : m_Pending)
        if (pending.instanceID == instanceID)
            return pending.fence;
    return AsyncFence{0, 0};
}

bool AsyncUploadManager::HasCompleted(AsyncFence fence)
{
    Mutex::AutoLock lock(m_Mutex);
    if (fence.command >= m_CommandVersions.size())
        return true;
    return m_CommandVersions[fence.command] != fence.version;
}

AsyncFence AsyncUploadManager::QueueUpload(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // Versions start at 1 so that a live fence is never the zero fence.
    const AsyncFence fence = {static_cast<uint32_t>(m_CommandVersions.size()), 1};
    m_CommandVersions.push_back(1);
    m_Pending.push_back(Pending{instanceID, fence});
    return fence;
}

void AsyncUploadManager::CompleteUpload(AsyncFence fence)
{
    Mutex::AutoLock lock(m_Mutex);
    if (fence.command < m_CommandVersions.size() && m_CommandVersions[fence.command] == fence.version)
        ++m_CommandVersions[fence.command];
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].fence.command == fence.command)
        {
            m_Pending.erase(m_Pending.begin() + i);
            break;
        }
    }
}

AsyncUploadManager& GetAsyncUploadManager()
{
    static AsyncUploadManager manager;
    return manager;
}
