#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

void CallbackArrayRegistrationFailed()
{
    const core::string message = Format("Callback registration failed. Increase kMaxCallback.");
    DebugStringToFile(message.c_str(), 0, "Runtime/Core/Callbacks/CallbackArray", 172, kLogFlagError);
}
