#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// "KavexEngine.Application::RequestAdvertisingIdentifierAsync": queues the
// script's callback (invoked later with the identifier, the tracking flag
// and the error message) and answers whether it was answered at once. A
// null callback or no handler answers false. Main thread (checked).
bool Application_CUSTOM_RequestAdvertisingIdentifierAsync(ScriptingObjectPtr callback,
                                                          ScriptingExceptionPtr* exception);
void ExportAdvertisingIdentifierBindings();
