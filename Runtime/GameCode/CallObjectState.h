#pragma once

// What a scheduled call or a completion hook answers to whoever ran it.
// When a call that is not repeated answers kCallObjectDone, its runner
// releases the call's user data with the call's clean-up; with
// kCallObjectKeepUserData the call has kept the user data (for example it
// scheduled itself again with it) and nothing is released.
enum CallObjectState
{
    kCallObjectKeepUserData = 0,
    kCallObjectDone = 1
};
