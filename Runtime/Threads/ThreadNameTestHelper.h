#pragma once

// The number of threads of this process whose name, as the platform
// shortens it, is the given one; -1 when the threads cannot be listed.
// Tests that check a thread starts, names itself and ends count through it.
int CountThreadsOfThisProcessNamed(const char* name);
