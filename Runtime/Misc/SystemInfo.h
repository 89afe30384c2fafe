#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Facts about the machine and the system the player runs on. Every call
// asks the system afresh and may be made on any thread.
namespace systeminfo
{
// The system's name and release, e.g. "Linux <kernel release>".
core::string GetOperatingSystem();
// The hardware model the firmware names, else the machine architecture.
core::string GetDeviceModel();
// The machine's host name.
core::string GetDeviceName();
// Processors this process may run on; at least 1.
int GetProcessorCount();

// The base of the application-specific persistent data folders: the
// player's config root, "kavex3d" under XDG_CONFIG_HOME when that is an
// absolute path, else under "$HOME/.config"; empty when neither is known.
core::string GetPersistentDataPath();
// The base of the application-specific temporary cache folders: TMPDIR, or
// "/tmp" when it is unset or empty.
core::string GetTemporaryCachePath();
// The identifier of this application, stable across runs and builds; it
// names the application's own data and cache folders.
core::string GetBundleIdentifier();
} // namespace systeminfo
