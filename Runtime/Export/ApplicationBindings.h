#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of KavexEngine.Application (and the one call of
// KavexEngine.WeakListenerBindings): quitting, paths, the command line, the
// build's scenes and tags, identity texts, frame rate, background running,
// stack-trace settings, loading priority and the script log hook.
//
// Every call is static and runs the thread and serialization safety check
// under its script member name first (refused off the main thread), except
// get_platform, get_webSecurityEnabled and get_webSecurityHostUrl, which
// answer constants on any thread. Booleans cross as one byte; strings are
// new managed strings of UTF-8 text.

// Hands every log entry to the script method Application.CallLogCallback
// (message, stripped stack trace, log type, main-thread flag) when the
// script runtime runs and the logging thread is attached to it; anything the
// script throws is dropped. Any thread; never logs.
void LogCallbackImplementation(const DebugStringToFileData& data, LogType type, bool isMainThread);

// Application.SetLogCallbackDefined: registers LogCallbackImplementation
// once with the global log-message callbacks (true) or removes it (false);
// a full callback list logs "Callback registration failed. Increase
// kMaxCallback." and registers nothing.
void Application_CUSTOM_SetLogCallbackDefined(unsigned char defined);

// Application.OpenURL: the text goes to the desktop opener as one argument,
// never through a shell.
void Application_CUSTOM_OpenURL(ScriptingStringPtr url);

// Application.Quit / CancelQuit: set or clear both quit flags of the input
// manager; the frame function quits after the player loop.
void Application_CUSTOM_Quit();
void Application_CUSTOM_CancelQuit();

// A new managed string array (corlib strings), one element per string.
ScriptingArrayPtr StringVectorToScripting(const std::vector<core::string>& strings);
