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

BehaviourSlotList::~BehaviourSlotList()
{
    for (size_t i = 0; i < behaviours.size(); ++i)
        if (behaviours[i] != nullptr)
            nodes[i]->m_List = nullptr;
}

void BehaviourSlotList::Append(BehaviourListNode& node)
{
    AssertMsg(node.m_List == nullptr, "a behaviour node is in one list at a time");
    node.m_List = this;
    node.m_Index = static_cast<uint32_t>(behaviours.size());
    behaviours.push_back(node.m_Data);
    nodes.push_back(&node);
}

void BehaviourSlotList::Vacate(BehaviourListNode& node)
{
    AssertMsg(node.m_List == this && nodes[node.m_Index] == &node, "a behaviour node left a list it was not in");
    behaviours[node.m_Index] = nullptr;
    ++emptySlots;
    node.m_List = nullptr;
}

void BehaviourSlotList::AppendAll(BehaviourSlotList& other)
{
    for (size_t i = 0; i < other.behaviours.size(); ++i)
    {
        if (other.behaviours[i] == nullptr)
            continue;
        BehaviourListNode& node = *other.nodes[i];
        node.m_List = this;
        node.m_Index = static_cast<uint32_t>(behaviours.size());
        behaviours.push_back(other.behaviours[i]);
        nodes.push_back(&node);
    }
    other.behaviours.resize_uninitialized(0);
    other.nodes.resize_uninitialized(0);
    other.emptySlots = 0;
}

void BehaviourSlotList::Compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < behaviours.size(); ++i)
    {
        if (behaviours[i] == nullptr)
            continue;
        nodes[i]->m_Index = static_cast<uint32_t>(kept);
        behaviours[kept] = behaviours[i];
        nodes[kept] = nodes[i];
        ++kept;
    }
    behaviours.resize_uninitialized(kept);
    nodes.resize_uninitialized(kept);
    emptySlots = 0;
}

BaseBehaviourManager::BaseBehaviourManager() : m_PassDepth(0) {}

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
        lists.update = KAVEX_NEW(BehaviourSlotList, kMemDefault)();
        lists.pending = KAVEX_NEW(BehaviourSlotList, kMemDefault)();
        found = m_Lists.insert(found, Lists::value_type(executionOrder, lists));
    }
    // Out of any list first, a running pass's too.
    node.unlink();
    found->second.pending->Append(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Lists::value_type& entry : m_Lists)
    {
        BehaviourSlotList& update = *entry.second.update;
        // Squeezing empty slots costs a walk of the list, so it waits until
        // they are an eighth of it; never under a running pass.
        if (m_PassDepth == 0 && update.emptySlots != 0 && update.emptySlots * 8 >= update.GetSlotCount())
            update.Compact();
        update.AppendAll(*entry.second.pending);
    }
}

template<class CallBehaviour>
void BaseBehaviourManager::CommonUpdate(ProfilerInformation* marker, CallBehaviour call)
{
    const bool profiled = marker != nullptr && marker->IsEnabled();
    if (profiled)
        profiler_begin_object(marker, 0);

    IntegrateLists();
    ++m_PassDepth;
    // The map is walked by successor: an order inserted by a call lies
    // either behind (skipped) or ahead (visited, but its update list is
    // empty until the next integration).
    for (Lists::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourSlotList& update = *it->second.update;
        // What the calls add goes to pending lists, and nothing is
        // compacted during the pass, so the list's first `count` slots are
        // the ones this pass visits; a slot emptied before its turn is
        // skipped. The array may move if a call integrates, so it is read
        // afresh for every slot.
        const size_t count = update.GetSlotCount();
        for (size_t i = 0; i < count; ++i)
        {
            Behaviour* behaviour = update.behaviours[i];
            if (behaviour != nullptr)
                call(*behaviour);
        }
    }
    --m_PassDepth;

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
