#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// The file whose presence makes a folder a data folder: the global managers.
extern const char* const kGlobalGameManagersPath;
// The single archive that may hold the whole data folder in its place.
extern const char* const kPlayerDataBundleFilename;

// The player's data folder, chosen once per runtime and kept. Candidates in
// order: the "-datafolder" command-line value, "<executable>_Data", and
// "Data" beside the executable; the first valid one wins, and the result is
// empty when none is. A "-datafolder" value that is not a valid data folder
// is passed over with one warning per selection (the selection is cached, so
// later calls neither search nor warn again). Main thread only; the first
// call happens before any other player thread starts.
core::string SelectDataFolder();

// True when the folder holds "globalgamemanagers" or, failing that,
// "data.kavex3d" as a regular file (a folder of that name does not count).
bool IsValidDataFolder(const core::string& folder);

// The folder of the scripting runtime's native libraries, inside the
// application's contents.
core::string GetApplicationNativeLibsPath();

// The runtime initialiser and clean-up of the player's start-up state. The
// clean-up forgets the selected data folder, so that a call after it selects
// again; both are registered with the runtime at order 0.
void StaticInitializePlayer(void*);
void StaticCleanupPlayer(void*);
