#pragma once

// The heavy side of an asymmetric fence. A thread that must often order a
// store before a later load of another word can leave the processor's
// fence out and order them against the compiler only, if the rare thread
// that needs to see that order calls ProcessWideMemoryBarrier: when it
// returns, every thread of the process has passed a full memory barrier
// since the call began, so a store made before that point is visible and a
// load made after it sees what the caller stored before the call.
//
// PrepareProcessWideMemoryBarrier must succeed once before the barrier is
// used; it returns false when the system offers no such barrier, and the
// light side must then fence for real. Both may be called on any thread.
bool PrepareProcessWideMemoryBarrier();
void ProcessWideMemoryBarrier();
