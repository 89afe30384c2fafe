#pragma once

#include "Runtime/Core/Containers/String.h"

// Symbolised native stack of the calling thread, without the first
// skipFrames frames.
core::string GetStacktrace(int skipFrames = 0);
