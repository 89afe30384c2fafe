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

// The delayed calls' clock as a test sets it by hand: every time is `time`,
// the frame count `frameCount`. Installed for the scope's life; the previous
// clock is put back afterwards. Tests only.
struct ManualDelayedCallClock : IDelayedCallClock
{
    double time = 0.0;
    int frameCount = 0;

    double GetFixedStepTime() const override { return time; }
    double GetFrameTime() const override { return time; }
    double GetActiveTime() const override { return time; }
    int GetFrameCount() const override { return frameCount; }
};

struct ManualDelayedCallClockScope
{
    ManualDelayedCallClockScope() : previousClock(SetDelayedCallClock(&clock)) {}
    ~ManualDelayedCallClockScope() { SetDelayedCallClock(previousClock); }
    ManualDelayedCallClockScope(const ManualDelayedCallClockScope&) = delete;
    ManualDelayedCallClockScope& operator=(const ManualDelayedCallClockScope&) = delete;

    ManualDelayedCallClock clock;
    IDelayedCallClock* previousClock;
};
