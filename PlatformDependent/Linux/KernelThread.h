#pragma once

// Linux's own view of a thread, beneath the POSIX thread layer: the kernel
// thread id, and the scheduling priority that belongs to it. Under the
// default scheduler that priority is the thread's nice value, negated so
// that larger means more urgent (-19 for nice 19 up to 20 for nice -20);
// each thread has its own, and a new thread starts with its creator's.
namespace kernelthread
{
// The calling thread's kernel thread id; never 0.
int GetCurrentId();
// False when the thread is gone or the priority cannot be read.
bool GetSchedulingPriority(int kernelThreadId, int* priority);
// Results are not examined: raising a priority needs a privilege that a
// player usually lacks, and the thread then keeps its priority.
void SetSchedulingPriority(int kernelThreadId, int priority);
} // namespace kernelthread
