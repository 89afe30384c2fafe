#pragma once

#include "Runtime/BaseClasses/Type.h"

// Per native type: the awake-from-load queue its objects wait in when it is
// not the queue of their kind, and the execution order under which its
// behaviours join the update managers. Types nobody set have no custom
// queue (kNoCustomAwakeQueue) and order 0.
//
// Set during class initialisation and read afterwards, on the main thread.
class ExecutionOrderManager
{
public:
    enum
    {
        // The awake queue count: "no custom queue".
        kNoCustomAwakeQueue = 16,
        kDefaultExecutionOrder = 0
    };

    // queue in 0 to 16 (16: none). Applies to the type itself, not to the
    // types derived from it.
    static void SetDefaultExecutionOrderFor(const Kavex::Type* type, int queue, int order);
    static int GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type);
    // For a script behaviour: the execution order of its script, 0 while it
    // has none (scripts carry no order in this build). For any other type:
    // the type's default order. The ID is not resolved for other types.
    static int GetScriptExecutionOrder(int instanceID, const Kavex::Type* type);
};
