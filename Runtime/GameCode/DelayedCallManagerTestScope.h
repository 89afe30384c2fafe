#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"

// A delayed-call manager of the test's own in the manager context for the
// scope's life, for tests whose script behaviours schedule calls (their
// start calls among them); the previous manager is put back afterwards.
// Tests only.
struct DelayedCallManagerTestScope
{
    DelayedCallManagerTestScope()
        : previousManager(GetManagerFromContext(ManagerContext::kDelayedCallManager)),
          manager(Object::Produce<DelayedCallManager>())
    {
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
    }
    ~DelayedCallManagerTestScope()
    {
        manager->ClearAll();
        DestroySingleObject(manager);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, previousManager);
    }
    DelayedCallManagerTestScope(const DelayedCallManagerTestScope&) = delete;
    DelayedCallManagerTestScope& operator=(const DelayedCallManagerTestScope&) = delete;

    Object* previousManager;
    DelayedCallManager* manager;
};
