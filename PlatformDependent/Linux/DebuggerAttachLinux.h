#pragma once

// The pieces of the Linux debugger notice, apart for tests.
namespace DebuggerAttachLinux
{
// The tracer's process id in the text of /proc/<pid>/status ("TracerPid:"
// line); 0 when nothing traces the process or the line is missing.
int ParseTracerPid(const char* statusText);
// Whether a debugger (any tracer) is attached to this process now.
bool IsTracerAttached();
// Waits until a debugger attaches or a line arrives on `inputFd`, checking
// every pollMilliseconds. Returns false at once, without waiting, when
// `inputFd` is not a terminal; true when the wait ended.
bool WaitForDebuggerOrEnter(int inputFd, int pollMilliseconds);
} // namespace DebuggerAttachLinux
