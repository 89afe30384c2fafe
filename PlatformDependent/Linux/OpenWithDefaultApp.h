#pragma once

// Forwards to the neutral declaration. Goes once its last includer includes
// "Runtime/Misc/OpenWithDefaultApp.h" itself.
#include "Runtime/Misc/OpenWithDefaultApp.h"
