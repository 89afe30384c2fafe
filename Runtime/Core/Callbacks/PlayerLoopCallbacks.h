#pragma once

// The table of player-loop step functions: one slot per named step of the
// player loop, null while nobody fills it. The player loop calls the slots
// in its own fixed order and skips empty ones.
struct PlayerLoopCallbacks
{
    enum
    {
        kSlotCount = 126
    };

    typedef void (*StepFunction)();

    constexpr PlayerLoopCallbacks() : slots() {}

    StepFunction slots[kSlotCount];
};

// The slots of the new input system's steps. (The player loop names the
// other slots beside them.)
enum PlayerLoopSlot
{
    kPlayerLoopEarlyUpdateNewInputBeginFrame = 35,
    kPlayerLoopFixedUpdateNewInputBeginFixedUpdate = 49,
    kPlayerLoopFixedUpdateNewInputEndFixedUpdate = 50,
    kPlayerLoopPreUpdateNewInputUpdate = 59,
    kPlayerLoopFrameEventsNewInputSystemBeforeRenderSendEvents = 123
};

// Constant-initialised, so every slot is null before static constructors run.
extern PlayerLoopCallbacks gPlayerLoopCallbacks;
