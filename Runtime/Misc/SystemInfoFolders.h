#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// The system's folders that the application's own data and cache folders
// go under, and the identifier that names them. Each platform implements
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
} // namespace systeminfo
