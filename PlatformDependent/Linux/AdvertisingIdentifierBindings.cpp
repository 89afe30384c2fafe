#include "PlatformDependent/Linux/AdvertisingIdentifierBindings.h"

#include "PlatformDependent/Linux/AdvertisingIdentifier.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

bool Application_CUSTOM_RequestAdvertisingIdentifierAsync(ScriptingObjectPtr callback, ScriptingExceptionPtr* exception)
{
    (void)exception;
    ThreadAndSerializationSafeCheck("RequestAdvertisingIdentifierAsync");
    AdsIdHandler* handler = GetAdsIdHandler();
    if (handler == nullptr || callback == nullptr)
        return false;
    return handler->RequestAdsIdAsync(callback);
}

void ExportAdvertisingIdentifierBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Application::RequestAdvertisingIdentifierAsync",
                                  &Application_CUSTOM_RequestAdvertisingIdentifierAsync);
}
