#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

// A component that can be switched on and off. While a behaviour is enabled
// and its game object is active in the hierarchy it is "added": linked into
// one or more update managers (BehaviourManager.h), which call its Update,
// FixedUpdate or LateUpdate once per pass. A derived class decides which
// managers it joins, and under which execution order, in AddToManager, and
// leaves them in RemoveFromManager.
//
// Membership: m_AddedToManager is set before AddToManager or
// RemoveFromManager is called, so it always tells which of the two ran last
// (neither: not added). Only the membership rule (UpdateEnabledState,
// SetEnabled, AwakeFromLoad) and Deactivate switch it.
//
// Stored form, after the component's fields: "m_Enabled" as one "UInt8"
// byte (meta flags 0x101), then alignment to four bytes.
//
// Main thread only; nothing is locked.
class Behaviour : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Behaviour, Kavex::Component);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // The component's awake, then the membership rule with "active" true
    // exactly when the game object exists and is active in the hierarchy.
    // This is how a game object's activation reaches its behaviours.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the managers when added; the operation kind is not consulted.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Returns at once when the value does not change (no manager is called,
    // even when the membership is out of line); otherwise stores it and
    // applies the membership rule. A behaviour without a game object is
    // never added, but disabling it still removes it when it was added.
    void SetEnabled(bool enabled) override;

    // The membership rule: added exactly when `active` and enabled; calls
    // AddToManager or RemoveFromManager only when that changes.
    void UpdateEnabledState(bool active);

    // Whether the behaviour is linked into its update managers.
    bool IsAddedToManager() const { return m_AddedToManager; }

    // Called by the update managers, once per pass each; empty here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Create the four update managers (BehaviourManager, FixedBehaviourManager,
    // LateBehaviourManager, UpdateManager, in that order) and destroy them in
    // the same order. No behaviour may still be linked at clean-up.
    static void InitializeClass();
    static void CleanupClass();

    void ThreadedCleanup() {}

protected:
    ~Behaviour() override;

    // Link the behaviour's list node(s) into its manager(s), and unlink
    // them. Called by the membership rule only.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    uint8_t m_Enabled;
    bool m_AddedToManager;
};

struct BehaviourSlotList;

// The entry by which a behaviour is listed in one update manager. A
// behaviour that joins several managers owns one node per manager. A node is
// in at most one list at a time; it knows its list and its position there,
// so that unlinking it (also by destroying it, as a destroyed behaviour
// does) only empties its slot. Main thread only.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* behaviour = nullptr) : m_Data(behaviour), m_List(nullptr), m_Index(0) {}
    ~BehaviourListNode() { unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    Behaviour* GetData() const { return m_Data; }
    bool is_linked() const { return m_List != nullptr; }
    // Leaves its list; nothing when it is in none.
    void unlink();

private:
    friend struct BehaviourSlotList;

    Behaviour* m_Data;
    BehaviourSlotList* m_List;
    uint32_t m_Index;
};
