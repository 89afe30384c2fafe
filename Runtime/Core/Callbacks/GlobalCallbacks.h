#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogTypes.h"

struct DebugStringToFileData;

// The engine-wide record of event listener arrays. It is zero-initialised
// (a static of trivial type), so listeners may register from any static
// constructor.
struct GlobalCallbacks
{
    CallbackArray3<const DebugStringToFileData&, LogType, bool> logMessage;

    static GlobalCallbacks& Get();
};
