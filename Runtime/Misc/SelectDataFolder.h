#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// The player's data folder, chosen on the first call and kept: the
// "-datafolder" command-line value when it names a folder, else the first
// folder that exists of "<executable>_Data" and "Data" beside the
// executable; empty when there is none.
core::string SelectDataFolder();
