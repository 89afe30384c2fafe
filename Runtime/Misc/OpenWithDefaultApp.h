#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Asks the desktop to open a file or a web address with its default
// application. The text is handed over as one argument, never through a
// shell. Returns at once; false when the opener cannot be started.
bool OpenWithDefaultApp(const core::string& path);
