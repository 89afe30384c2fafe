#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the KavexConnect module that native code
// creates, tests against or calls back, from "KavexEngine.KavexConnectModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct KavexConnectScriptingClasses
{
    ScriptingMethodPtr callOnUpdate; // KavexEngine.RemoteSettings.CallOnUpdate
};

extern const char* const kKavexConnectModuleAssembly; // "KavexEngine.KavexConnectModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<KavexConnectScriptingClasses>* const kKavexConnectScriptingClassEntries;
extern const size_t kKavexConnectScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const KavexConnectScriptingClasses& GetKavexConnectScriptingClasses();
const KavexConnectScriptingClasses* GetKavexConnectScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeKavexConnectScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupKavexConnectScriptingClasses();
