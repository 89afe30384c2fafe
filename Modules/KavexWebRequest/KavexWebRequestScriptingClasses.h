#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the KavexWebRequest module that native code
// creates, tests against or calls back, from "KavexEngine.KavexWebRequestModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct KavexWebRequestScriptingClasses
{
    ScriptingMethodPtr receiveData;          // KavexEngine.Networking.DownloadHandler.ReceiveData (optional)
    ScriptingMethodPtr getProgress;          // KavexEngine.Networking.DownloadHandler.GetProgress (optional)
    ScriptingMethodPtr completeContent;      // KavexEngine.Networking.DownloadHandler.CompleteContent (optional)
    ScriptingMethodPtr receiveContentLength; // KavexEngine.Networking.DownloadHandler.ReceiveContentLength (optional)
    ScriptingMethodPtr redirectTo;           // KavexEngineInternal.WebRequestUtils.RedirectTo
};

extern const char* const kKavexWebRequestModuleAssembly; // "KavexEngine.KavexWebRequestModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<KavexWebRequestScriptingClasses>* const kKavexWebRequestScriptingClassEntries;
extern const size_t kKavexWebRequestScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const KavexWebRequestScriptingClasses& GetKavexWebRequestScriptingClasses();
const KavexWebRequestScriptingClasses* GetKavexWebRequestScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeKavexWebRequestScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupKavexWebRequestScriptingClasses();
