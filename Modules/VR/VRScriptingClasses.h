#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the VR module that native code
// creates, tests against or calls back, from "KavexEngine.VRModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct VRScriptingClasses
{
    ScriptingClassPtr inputTracking = nullptr; // KavexEngine.VR.InputTracking
    ScriptingMethodPtr invokeTrackingEvent;    // KavexEngine.VR.InputTracking.InvokeTrackingEvent
    ScriptingClassPtr vrNodeState = nullptr;   // KavexEngine.VR.VRNodeState (optional)
};

extern const char* const kVRModuleAssembly; // "KavexEngine.VRModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<VRScriptingClasses>* const kVRScriptingClassEntries;
extern const size_t kVRScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const VRScriptingClasses& GetVRScriptingClasses();
const VRScriptingClasses* GetVRScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeVRScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupVRScriptingClasses();
