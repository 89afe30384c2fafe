#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <type_traits>

static_assert(std::is_trivially_destructible<GlobalCallbacks>::value, "GlobalCallbacks is never destroyed");

// Constant-initialised: zeroed before any static constructor can register.
static GlobalCallbacks s_GlobalCallbacks;

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_GlobalCallbacks;
}
