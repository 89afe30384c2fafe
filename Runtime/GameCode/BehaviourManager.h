#pragma once

#include <map>
#include <utility>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class ProfilerInformation;

typedef List<BehaviourListNode> BehaviourList;

// The behaviours that one step of the player loop calls, grouped by script
// execution order (ascending, negative orders first). Each order has two
// intrusive lists: the update list (called by the next pass, in call order)
// and the pending list (added since the last pass, in order of addition).
// Both lists of an order are made on the first AddBehaviour with that order
// and stay, even when empty, until the manager is destroyed; adding,
// removing and integrating otherwise only rewrite node links.
//
// A pass (CommonUpdate) integrates the pending lists, then for each order
// moves the update list into a list local to the pass and, node by node,
// puts the node back at the end of the update list and only then calls the
// behaviour. So during a pass:
//   - a behaviour added or re-added (any order) waits in a pending list and
//     runs from the next pass on, at the end of its order;
//   - one removed before its turn is unlinked from the pass list and is not
//     called; one removed during or after its call just leaves its list;
//   - a behaviour may disable, destroy or re-add itself in its own call.
// The pass allocates nothing and makes one virtual call per behaviour.
//
// Main thread only; nothing is locked.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees every list head; a node still linked is unlinked, not visited.
    virtual ~BaseBehaviourManager();
    // One pass over the behaviours.
    virtual void Update() = 0;

    // Queues the behaviour of `node` under `executionOrder`: the node leaves
    // whatever list it is in (a running pass's included) and goes to the end
    // of that order's pending list.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node; nothing when it is in no list. The order's lists stay.
    void RemoveBehaviour(BehaviourListNode& node);
    // Splices every pending list, in order, onto the end of the update list
    // of its order.
    void IntegrateLists();

    // The number of execution orders that have lists.
    size_t GetExecutionOrderCount() const { return m_Lists.size(); }

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

protected:
    // One pass calling `call(behaviour)` on each listed behaviour; the
    // marker (when enabled) is begun before and ended after it.
    template<class CallBehaviour>
    void CommonUpdate(ProfilerInformation* marker, CallBehaviour call);

private:
    struct OrderLists
    {
        BehaviourList* update;
        BehaviourList* pending;
    };
    typedef std::map<int, OrderLists> Lists;

    Lists m_Lists;
};

// Calls Update; run by "Update.ScriptRunBehaviourUpdate".
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls FixedUpdate; run once per fixed step by
// "FixedUpdate.ScriptRunBehaviourFixedUpdate", in frames in which the world
// is playing.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls LateUpdate; run by "PreLateUpdate.ScriptRunBehaviourLateUpdate".
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Update without a profiler marker; no step of the player runs it and
// nothing adds to it, but it lives with the other three.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The process-wide instances: valid between Behaviour::InitializeClass and
// Behaviour::CleanupClass.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Make an empty instance, store it in its static pointer and return it (a
// previous instance must have been released).
BehaviourManager* CreateInstanceBehaviourManager();
FixedBehaviourManager* CreateInstanceFixedBehaviourManager();
LateBehaviourManager* CreateInstanceLateBehaviourManager();
UpdateManager* CreateInstanceUpdateManager();
// Destroy the instance when there is one.
void ReleaseInstanceBehaviourManager();
void ReleaseInstanceFixedBehaviourManager();
void ReleaseInstanceLateBehaviourManager();
void ReleaseInstanceUpdateManager();

// The player-loop steps that run the managers. The player loop decides when
// (the fixed step only in frames in which the world is playing).
void ScriptRunBehaviourUpdate();
void ScriptRunBehaviourFixedUpdate();
void ScriptRunBehaviourLateUpdate();
