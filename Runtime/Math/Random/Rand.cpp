#include "Runtime/Math/Random/Rand.h"

#include <ctime>

namespace
{
// Every run starts a different stream unless a script sets the seed.
Rand gScriptingRand(static_cast<uint32_t>(std::time(nullptr)));
} // namespace

Rand& GetScriptingRand()
{
    return gScriptingRand;
}
