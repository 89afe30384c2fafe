#pragma once

// Start-up pauses that let a developer attach a debugger before the engine
// goes further, switched on by the environment variable
// "KAVEX_GIVE_CHANCE_TO_ATTACH_DEBUGGER" (present, whatever its value).
// Each notice is given at most once per process. Main thread, start-up
// only: the notice blocks the caller.

// The native-debugger notice. The scripting host's start and the engine
// start without graphics both ask; whichever comes first gives it.
void GiveDebuggerChanceToAttachIfRequired();
// The scripting-runtime notice, once the scripting runtime runs.
void GiveManagedDebuggerChanceToAttachIfRequired();

namespace DebuggerAttach
{
extern const char* const kEnvironmentVariable;
extern const char* const kNativeNotice;  // "You can attach a native debugger now if you want"
extern const char* const kManagedNotice; // "You can attach a managed debugger now if you want"

// Gives one notice and returns when it is dismissed. The platform's own
// (PlatformShowNotice) logs the text with the process id and waits for a
// debugger or for Enter on a terminal.
typedef void (*NoticeFunction)(const char* text);
// Replaces the notice (null restores the platform's); returns the previous
// one. For tests.
NoticeFunction SetNoticeFunction(NoticeFunction notice);
// Forgets that the notices were given. For tests.
void ResetAskedFlags();

void PlatformShowNotice(const char* text);
} // namespace DebuggerAttach
