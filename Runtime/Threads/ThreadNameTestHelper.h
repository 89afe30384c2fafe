#pragma once

// The number of threads of this process whose name, as the platform
// shortens it, is the given one; -1 when the threads cannot be listed.
// Tests that check a thread starts, names itself and ends count through it.
int CountThreadsOfThisProcessNamed(const char* name);
// Counts again (every millisecond, for up to `timeoutMilliseconds`) until
// the count is `expected`, and returns the last count. A joined thread may
// still be listed for a moment after the join returned: the kernel wakes
// the joiner before the thread is wholly gone.
int WaitForThreadsOfThisProcessNamed(const char* name, int expected, int timeoutMilliseconds = 2000);
