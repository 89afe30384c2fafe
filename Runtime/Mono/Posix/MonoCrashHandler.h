#pragma once

#include <signal.h>

// The crash handler of a player that runs scripts: on a fatal signal it
// prints a backtrace that names native and managed frames, then aborts.
//
// It runs on the faulting thread inside the signal, where the heap and every
// lock may be broken, so it writes with write(2) from stack buffers and
// never allocates: native frames are named by the loader with their raw
// symbol names (demangling allocates), and only frames the loader cannot
// place are asked of the runtime, which names JIT-compiled methods.

// Prints "Receiving unhandled NULL exception" (the runtime's historical text
// for every fatal signal), the signal's number and name, the backtrace of
// `context`, and aborts.
void HandleSignal(int signal, siginfo_t* info, void* context);

// Prints "Obtained <n> stack frames." and one line per frame,
// "#<i> <address> in <name>", "(Unknown)" for a frame no one can name.
void PrintStackTraceOSX(void* context);
