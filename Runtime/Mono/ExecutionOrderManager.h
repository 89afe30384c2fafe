#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace Kavex
{
class Type;
}

// Where native types and scripts stand in the wake-up and update order.
//
// Per native type: a custom awake queue (kNoCustomAwakeQueue when it has
// none, so the awake-from-load queue chooses by kind) and a default execution
// order (0 when never set). Per script behaviour: the execution order of its
// script cache.
//
// One instance, built once every type is registered and indexed; the array
// holds one entry per runtime type of that moment and never grows, so types
// registered later read as {kNoCustomAwakeQueue, 0} and cannot be set.
// Settings are made at class initialisation on the main thread and read from
// there afterwards; nothing here locks.
class ExecutionOrderManager
{
public:
    enum
    {
        kNoCustomAwakeQueue = 16
    };

    explicit ExecutionOrderManager(MemLabelId label);

    static void InitializeClass();
    static void CleanupClass();

    // Gives the type a custom awake queue (kNoCustomAwakeQueue for none) and
    // a default order, replacing any earlier setting.
    void SetDefaultExecutionOrderFor(const Kavex::Type* type, int customAwakeQueue, int executionOrder);
    int GetDefaultExecutionOrderFor(const Kavex::Type* type) const;
    int GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type) const;

    // A script behaviour's cache order; another object's native type default;
    // 0 for ID 0 or an object that cannot be found. May load the object.
    int GetScriptExecutionOrder(int instanceID) const;
    // As above, but the given type's default whenever the object is not a
    // script behaviour (ID 0 and unresolvable IDs included).
    int GetScriptExecutionOrder(int instanceID, const Kavex::Type* type) const;

    // "Less than" comparisons over instance IDs for sorting behaviours.
    static bool SortBehaviourByExecutionOrder(int instanceIDA, int instanceIDB);
    // Equal orders: the greater instance ID first.
    static bool SortBehaviourByExecutionOrderAndReverseInstanceID(int instanceIDA, int instanceIDB);

    // Tests that fake script kinds answer their orders through this; it is
    // asked before the object is resolved and answers true when it decides.
    typedef bool (*ScriptOrderResolver)(int instanceID, const Kavex::Type* type, int& order);
    // Installs the override (null removes it); returns the previous one.
    static ScriptOrderResolver SetScriptOrderResolver(ScriptOrderResolver resolver);

private:
    struct TypeEntry
    {
        int customAwakeQueue;
        int defaultExecutionOrder;
    };

    const TypeEntry* FindEntry(const Kavex::Type* type) const;

    dynamic_array<TypeEntry> m_TypeEntries;
};

// Null before InitializeClass and after CleanupClass.
ExecutionOrderManager* GetExecutionOrderManager();
