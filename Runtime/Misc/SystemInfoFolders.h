#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// The system's folders that the application's own data and cache folders
// go under, the identifier that names them, and the device identifier
// derived from it. Each platform implements
// them in its PlatformDependent folder, over its local file system handler.
namespace systeminfo
{
// The base of the application-specific persistent data folders: the
// player's config root; empty when there is no home folder.
core::string GetPersistentDataPath();
// The base of the application-specific temporary cache folders (TMPDIR).
core::string GetTemporaryCachePath();
// The identifier of this application, stable across runs and builds.
core::string GetBundleIdentifier();
// A stable identifier of this machine for this application: the hex SHA-1
// of the application's identifier and /etc/machine-id, so that two
// applications on one machine cannot match their users up and the raw id
// never leaves the machine. Cached once it is known; empty while the
// machine has no id.
core::string GetDeviceUniqueIdentifier();

namespace parse
{
// The identifier of a machine id for an application: the lower-case hex
// SHA-1 of "<application>\n<machine id>", the id's surrounding white space
// removed; empty when the id is empty.
core::string DeviceIdentifier(const core::string& applicationIdentifier, const core::string& machineId);
} // namespace parse
} // namespace systeminfo
