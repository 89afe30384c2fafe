#pragma once

#include <vector>

#include "Runtime/Core/Containers/StringFwd.h"

// Opening files and web addresses with other programs, and launching
// programs. Every program is started from an argument array (posix_spawn),
// never through a shell: a text that holds quotes, ';', '$(...)' or spaces
// reaches the program as the one argument it was given. Paths are made
// absolute (and their links resolved) before they are handed over, so a
// path never reads as an option of the program.

// A text that begins with "http://" or "https://" (case-sensitive) is a web
// address, handed to the desktop opener as it is; any other text is a path,
// handed over absolute, its links resolved where it exists. Returns at once:
// true when the opener was started, false for an empty text or an opener
// that cannot be started.
bool OpenWithDefaultApp(const core::string& path);

// Starts the program at application (absolute or relative to the current
// folder) with the file as its one argument; both must exist. Returns at
// once: true when the program was started.
bool OpenFileWithApplication(const core::string& file, const core::string& application);

// Starts the program at path with the arguments in order; the third
// argument is ignored on this platform. With waitForExit, waits for the
// program and returns true exactly when it started and exited with status 0.
// Without, returns true at once whether or not the program could be started
// (the program is reaped in the background).
bool LaunchApplication(const core::string& path, const std::vector<core::string>& arguments, bool ignored,
                       bool waitForExit);

// The desktop entry of the program the desktop opens the file with (for
// example "org.gnome.TextEditor.desktop"), asked of xdg-mime, whose answers
// it waits for; empty for a missing file or when the desktop cannot tell.
core::string GetDefaultApplicationForFile(const core::string& path);

namespace launching
{
// The program that opens files and web addresses ("xdg-open", looked up in
// PATH). Tests point it at a recorder; null restores the default.
void SetDesktopOpener(const char* program);
const char* GetDesktopOpener();
} // namespace launching
