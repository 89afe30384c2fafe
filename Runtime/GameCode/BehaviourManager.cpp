#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gBehaviourUpdateMarker("BehaviourUpdate", kProfilerPlayerLoop, 0);
ProfilerInformation gFixedBehaviourUpdateMarker("FixedBehaviourUpdate", kProfilerPlayerLoop, 0);
ProfilerInformation gLateBehaviourUpdateMarker("LateBehaviourUpdate", kProfilerPlayerLoop, 0);

// Zero-initialised: null before any static constructor runs.
BehaviourManager* gBehaviourManager;
FixedBehaviourManager* gFixedBehaviourManager;
LateBehaviourManager* gLateBehaviourManager;
UpdateManager* gUpdateManager;

template<class Manager>
Manager* CreateManagerInstance(Manager*& instance)
{
    AssertMsg(instance == nullptr, "behaviour manager created twice");
    instance = KAVEX_NEW(Manager, kMemDefault)();
    return instance;
}

template<class Manager>
void ReleaseManagerInstance(Manager*& instance)
{
    KAVEX_DELETE(instance, kMemDefault);
    instance = nullptr;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager()
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (Lists::value_type& entry : m_Lists)
    {
        KAVEX_DELETE(entry.second.update, kMemDefault);
        KAVEX_DELETE(entry.second.pending, kMemDefault);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists::iterator found = m_Lists.lower_bound(executionOrder);
    if (found == m_Lists.end() || found->first != executionOrder)
    {
        OrderLists lists;
        lists.update = KAVEX_NEW(BehaviourList, kMemDefault)();
        lists.pending = KAVEX_NEW(BehaviourList, kMemDefault)();
        found = m_Lists.insert(found, Lists::value_type(executionOrder, lists));
    }
    // push_back unlinks the node from any list first, a running pass's too.
    found->second.pending->push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Lists::value_type& entry : m_Lists)
        entry.second.update->append(*entry.second.pending);
}

template<class CallBehaviour>
void BaseBehaviourManager::CommonUpdate(ProfilerInformation* marker, CallBehaviour call)
{
    const bool profiled = marker != nullptr && marker->IsEnabled();
    if (profiled)
        profiler_begin_object(marker, 0);

    IntegrateLists();
    // The map is walked by successor: an order inserted by a call lies
    // either behind (skipped) or ahead (visited, but its update list is
    // empty until the next integration).
    for (Lists::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& update = *it->second.update;
        if (update.empty())
            continue;
        BehaviourList pass;
        pass.append(update);
        while (!pass.empty())
        {
            BehaviourListNode& node = *pass.begin();
            // Back in the update list before the call, so that the call may
            // remove or re-add its own behaviour.
            update.push_back(node);
            call(*node.GetData());
        }
    }

    if (profiled)
        profiler_end(marker);
}

void BehaviourManager::Update()
{
    CommonUpdate(&gBehaviourUpdateMarker, [](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&gFixedBehaviourUpdateMarker, [](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&gLateBehaviourUpdateMarker, [](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate(nullptr, [](Behaviour& behaviour) { behaviour.Update(); });
}

BehaviourManager& GetBehaviourManager()
{
    AssertMsg(gBehaviourManager != nullptr, "behaviour manager used outside the class's lifetime");
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    AssertMsg(gFixedBehaviourManager != nullptr, "behaviour manager used outside the class's lifetime");
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    AssertMsg(gLateBehaviourManager != nullptr, "behaviour manager used outside the class's lifetime");
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    AssertMsg(gUpdateManager != nullptr, "behaviour manager used outside the class's lifetime");
    return *gUpdateManager;
}

BehaviourManager* CreateInstanceBehaviourManager()
{
    return CreateManagerInstance(gBehaviourManager);
}

FixedBehaviourManager* CreateInstanceFixedBehaviourManager()
{
    return CreateManagerInstance(gFixedBehaviourManager);
}

LateBehaviourManager* CreateInstanceLateBehaviourManager()
{
    return CreateManagerInstance(gLateBehaviourManager);
}

UpdateManager* CreateInstanceUpdateManager()
{
    return CreateManagerInstance(gUpdateManager);
}

void ReleaseInstanceBehaviourManager()
{
    ReleaseManagerInstance(gBehaviourManager);
}

void ReleaseInstanceFixedBehaviourManager()
{
    ReleaseManagerInstance(gFixedBehaviourManager);
}

void ReleaseInstanceLateBehaviourManager()
{
    ReleaseManagerInstance(gLateBehaviourManager);
}

void ReleaseInstanceUpdateManager()
{
    ReleaseManagerInstance(gUpdateManager);
}

void ScriptRunBehaviourUpdate()
{
    GetBehaviourManager().Update();
}

void ScriptRunBehaviourFixedUpdate()
{
    GetFixedBehaviourManager().Update();
}

void ScriptRunBehaviourLateUpdate()
{
    GetLateBehaviourManager().Update();
}
