#include "Runtime/PreloadManager/KavexScene.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Transform/Transform.h"

KavexScene::KavexScene(MemLabelId label, int handle, const core::string& path)
    : m_Label(label), m_RefCount(1), m_Handle(handle), m_Path(path), m_BuildIndex(-1), m_LoadingState(kNotLoaded),
      m_LevelGameManagers(label)
{
}

KavexScene::~KavexScene()
{
    // Roots that outlive their scene are left without one.
    while (!m_Roots.empty())
    {
        Transform* root = m_Roots.begin()->GetData();
        m_Roots.begin()->unlink();
        if (root != nullptr)
            root->SetRootSceneInternal(nullptr);
    }
}

void KavexScene::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void KavexScene::Release()
{
    if (!Kavex::atomic_release(&m_RefCount))
        return;
    const MemLabelId label = m_Label;
    KAVEX_DELETE(this, label);
}

int KavexScene::GetRefCount() const
{
    return atomic_load_explicit(&m_RefCount, Kavex::memory_order_seq_cst);
}

core::string KavexScene::GetName() const
{
    size_t start = m_Path.find_last_of('/');
    start = start == core::string::npos ? 0 : start + 1;
    size_t end = m_Path.find_last_of('.');
    if (end == core::string::npos || end < start)
        end = m_Path.size();
    return m_Path.substr(start, end - start);
}

void KavexScene::ExtractLevelGameManagers(AwakeFromLoadQueue& queue)
{
    m_LevelGameManagers.clear();
    for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(AwakeFromLoadQueue::kManagersQueue))
        if (item.type != nullptr && item.type->IsDerivedFrom(TypeOf<LevelGameManager>()))
            m_LevelGameManagers.push_back(item.instanceID);
}

void KavexScene::RegisterLevelGameManagersWithManagerContext()
{
    // The manager context has slots for global managers only so far; a level
    // manager is found through its scene until it gets one.
}

void KavexScene::AddRootToScene(KavexScene& scene, Transform& transform)
{
    ListNode<Transform>& link = transform.GetSceneRootLink();
    if (!link.is_linked())
        scene.m_Roots.push_back(link);
    transform.SetRootSceneInternal(&scene);
}

void KavexScene::RemoveRootFromScene(Transform& transform, bool)
{
    transform.GetSceneRootLink().unlink();
    transform.SetRootSceneInternal(nullptr);
}
