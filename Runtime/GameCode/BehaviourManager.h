#pragma once

#include <map>
#include <utility>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class ProfilerInformation;

// One list of behaviours in order: a dense array of slots, a slot emptied
// (its behaviour null) when its node leaves, so that removing is one store
// and a walk reads the behaviours one after the other like an array. Empty
// slots are squeezed out, keeping the order, when the list is integrated
// into and enough of them gathered.
struct BehaviourSlotList
{
    BehaviourSlotList() : behaviours(kMemDefault), nodes(kMemDefault), emptySlots(0) {}
    // Unlinks whatever is still listed.
    ~BehaviourSlotList();
    BehaviourSlotList(const BehaviourSlotList&) = delete;
    BehaviourSlotList& operator=(const BehaviourSlotList&) = delete;

    // The node must be in no list.
    void Append(BehaviourListNode& node);
    void Vacate(BehaviourListNode& node);
    // Appends the nodes of other, in order, leaving other empty.
    void AppendAll(BehaviourSlotList& other);
    // Drops the empty slots, keeping the order.
    void Compact();
    size_t GetSlotCount() const { return behaviours.size(); }
    size_t GetCount() const { return behaviours.size() - emptySlots; }

    // Slot i: the behaviour (null once its node left) and its node. Two
    // arrays, so that a walk reads nothing but the behaviours.
    dynamic_array<Behaviour*> behaviours;
    dynamic_array<BehaviourListNode*> nodes;
    size_t emptySlots;
};

inline void BehaviourListNode::unlink()
{
    if (m_List != nullptr)
        m_List->Vacate(*this);
}

// The behaviours that one step of the player loop calls, grouped by script
// execution order (ascending, negative orders first). Each order has two
// lists: the update list (called by the next pass, in call order) and the
// pending list (added since the last pass, in order of addition). Both lists
// of an order are made on the first AddBehaviour with that order and stay,
// even when empty, until the manager is destroyed.
//
// A pass (CommonUpdate) integrates the pending lists, then for each order
// walks the update list as it stood when the walk of that order began and
// calls each behaviour still listed; a behaviour stays at its place in the
// update list while it is called. So during a pass:
//   - a behaviour added or re-added (any order) waits in a pending list and
//     runs from the next pass on, at the end of its order;
//   - one removed before its turn is unlinked from the pass list and is not
//     called; one removed during or after its call just leaves its list;
//   - a behaviour may disable, destroy or re-add itself in its own call.
// The pass allocates nothing and makes one virtual call per behaviour;
// adding allocates only when a list outgrows its capacity.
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
        BehaviourSlotList* update;
        BehaviourSlotList* pending;
    };
    typedef std::map<int, OrderLists> Lists;

    Lists m_Lists;
    // Above 0 while a pass runs: its lists are not compacted under it.
    int m_PassDepth;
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
