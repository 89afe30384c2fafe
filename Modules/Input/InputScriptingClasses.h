#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Input module that native code
// creates, tests against or calls back, from "KavexEngine.InputModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct InputScriptingClasses
{
    ScriptingMethodPtr
        hasDeviceDiscoveredHandler;            // KavexEngineInternal.Input.NativeInputSystem.HasDeviceDiscoveredHandler
    ScriptingMethodPtr notifyDeviceDiscovered; // KavexEngineInternal.Input.NativeInputSystem.NotifyDeviceDiscovered
    ScriptingMethodPtr notifyEvents;           // KavexEngineInternal.Input.NativeInputSystem.NotifyEvents
    ScriptingMethodPtr notifyUpdate;           // KavexEngineInternal.Input.NativeInputSystem.NotifyUpdate
};

extern const char* const kInputModuleAssembly; // "KavexEngine.InputModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<InputScriptingClasses>* const kInputScriptingClassEntries;
extern const size_t kInputScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const InputScriptingClasses& GetInputScriptingClasses();
const InputScriptingClasses* GetInputScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeInputScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupInputScriptingClasses();
