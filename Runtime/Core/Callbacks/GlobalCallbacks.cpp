#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <type_traits>

static_assert(std::is_trivially_default_constructible<GlobalCallbacks>::value,
              "GlobalCallbacks must be zero-initialised");

static GlobalCallbacks s_GlobalCallbacks;

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_GlobalCallbacks;
}
