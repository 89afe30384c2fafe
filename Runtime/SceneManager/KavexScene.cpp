#include "Runtime/SceneManager/KavexScene.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kKavexSceneSource = "Runtime/SceneManager/KavexScene";
const int kFirstLevelGameManagerSlot = ManagerContext::kOcclusionCullingSettings;

static_assert(ManagerContext::kManagerCount - kFirstLevelGameManagerSlot == KavexScene::kLevelGameManagerCount,
              "a scene holds one manager per level slot of the manager context");

const Kavex::Type* LevelGameManagerType(int slot)
{
    return GetManagerContext().m_ManagerTypes[kFirstLevelGameManagerSlot + slot];
}
} // namespace

KavexScene::KavexScene(int handle, MemLabelId label, const core::string& path, const core::string& sharedAssetsPath,
                       const KavexGUID& guid, int buildIndex)
    : m_MemLabel(label), m_RefCount(1), m_Handle(handle), m_SharedAssetsPath(sharedAssetsPath),
      m_BuildIndex(buildIndex), m_LoadingState(kNotLoaded), m_LevelGameManagers{0, 0, 0, 0},
      m_SceneCullingMask(kDefaultSceneCullingMask)
{
    SetPathAndGUID(path, guid);
}

KavexScene::~KavexScene()
{
    // Every path that deletes a scene destroys or detaches its roots first;
    // the head is cleared without touching the transforms.
    m_Roots.clear();
}

void KavexScene::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void KavexScene::Release()
{
    if (!Kavex::atomic_release(&m_RefCount))
        return;
    const MemLabelId label = m_MemLabel;
    KAVEX_DELETE(this, label);
}

int KavexScene::GetRefCount() const
{
    return atomic_load_explicit(&m_RefCount, Kavex::memory_order_seq_cst);
}

void KavexScene::SetPathAndGUID(const core::string& path, const KavexGUID& guid)
{
    m_Path = path;
    m_Name = DeletePathNameExtension(GetLastPathNameComponent(path));
    m_GUID = guid;
}

void KavexScene::AddRootToScene(KavexScene& scene, Transform& transform)
{
    ListNode<Transform>& link = transform.GetSceneRootLink();
    if (link.is_linked())
        return;
    scene.m_Roots.push_back(link);
    transform.SetRootSceneInternal(&scene);
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        GlobalCallbacks::Get().didAddRootToScene.Invoke(*gameObject);
}

void KavexScene::RemoveRootFromScene(Transform& transform)
{
    transform.GetSceneRootLink().unlink();
    transform.SetRootSceneInternal(nullptr);
}

void KavexScene::ClearRoots()
{
    while (!m_Roots.empty())
    {
        ListNode<Transform>& link = *m_Roots.begin();
        link.unlink();
        if (Transform* root = link.GetData())
            root->SetRootSceneInternal(nullptr);
    }
}

void KavexScene::UnloadSceneObjects()
{
    while (!m_Roots.empty())
    {
        ListNode<Transform>& link = *m_Roots.begin();
        Transform* root = link.GetData();
        GameObject* gameObject = root != nullptr ? root->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            // Nothing to destroy it through: detach it so the loop ends.
            link.unlink();
            if (root != nullptr)
                root->SetRootSceneInternal(nullptr);
            continue;
        }
        const int instanceID = gameObject->GetInstanceID();
        DestroyObjectHighLevel(gameObject, false);
        // A root whose game object outlived the call still leaves the list.
        if (Object::IDToPointer(instanceID) != nullptr && !m_Roots.empty() && m_Roots.begin()->GetData() == root)
            RemoveRootFromScene(*root);
    }
}

GameManager* KavexScene::ResolveLevelGameManager(int slot)
{
    const int instanceID = m_LevelGameManagers[slot];
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->Is<GameManager>())
        return nullptr;
    return static_cast<GameManager*>(object);
}

void KavexScene::ExtractLevelGameManagers(AwakeFromLoadQueue& queue)
{
    for (int& slot : m_LevelGameManagers)
        slot = 0;

    const dynamic_array<AwakeFromLoadQueue::Item>& managers = queue.GetQueue(AwakeFromLoadQueue::kManagersQueue);
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
    {
        const Kavex::Type* type = LevelGameManagerType(slot);
        if (type == nullptr)
            continue;
        for (const AwakeFromLoadQueue::Item& item : managers)
        {
            if (item.type != type)
                continue;
            if (m_LevelGameManagers[slot] != 0 && Object::IDToPointer(m_LevelGameManagers[slot]) != nullptr)
            {
                DebugStringToFile(Format("Multiple managers are loaded of type: %s", type->GetName()), 0,
                                  kKavexSceneSource, __LINE__, kLogFlagError);
                continue;
            }
            Object* object = Object::IDToPointer(item.instanceID);
            m_LevelGameManagers[slot] = object != nullptr && object->Is<LevelGameManager>() ? item.instanceID : 0;
        }
    }

    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
    {
        const Kavex::Type* type = LevelGameManagerType(slot);
        if (type == nullptr || Object::IDToPointer(m_LevelGameManagers[slot]) != nullptr)
            continue;
        Object* manager = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
        if (manager == nullptr)
        {
            m_LevelGameManagers[slot] = 0;
            continue;
        }
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(type->GetName());
        m_LevelGameManagers[slot] = manager->GetInstanceID();
    }
}

void KavexScene::CreateLevelGameManagers()
{
    AwakeFromLoadQueue empty(kMemTempAlloc);
    ExtractLevelGameManagers(empty);
}

void KavexScene::RegisterLevelGameManagersWithManagerContext()
{
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
        if (GameManager* manager = ResolveLevelGameManager(slot))
            SetManagerPtrInContext(kFirstLevelGameManagerSlot + slot, manager);
}

GameManager* KavexScene::GetLevelGameManager(int index)
{
    const int slot = index - kFirstLevelGameManagerSlot;
    AssertMsg(slot >= 0 && slot < kLevelGameManagerCount, "not a level game manager slot");
    if (slot < 0 || slot >= kLevelGameManagerCount)
        return nullptr;
    return ResolveLevelGameManager(slot);
}

bool KavexScene::HasLevelGameManager(const GameManager* manager)
{
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
        if (ResolveLevelGameManager(slot) == manager)
            return true;
    return false;
}

void KavexScene::MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state)
{
    for (int instanceID : m_LevelGameManagers)
        if (instanceID != 0)
            MarkInstanceIDAsRoot(instanceID, state);
}

void KavexScene::UnloadLevelGameManagers()
{
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
    {
        if (GameManager* manager = ResolveLevelGameManager(slot))
            DestroyObjectHighLevel(manager, false);
        m_LevelGameManagers[slot] = 0;
    }
}
