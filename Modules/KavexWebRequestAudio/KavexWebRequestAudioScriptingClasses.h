#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the KavexWebRequestAudio module that native code
// creates, tests against or calls back, from "KavexEngine.KavexWebRequestAudioModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct KavexWebRequestAudioScriptingClasses
{
    // No entries: the record exists so that the module has its table.
};

extern const char* const kKavexWebRequestAudioModuleAssembly; // "KavexEngine.KavexWebRequestAudioModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<KavexWebRequestAudioScriptingClasses>* const
    kKavexWebRequestAudioScriptingClassEntries;
extern const size_t kKavexWebRequestAudioScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const KavexWebRequestAudioScriptingClasses& GetKavexWebRequestAudioScriptingClasses();
const KavexWebRequestAudioScriptingClasses* GetKavexWebRequestAudioScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeKavexWebRequestAudioScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupKavexWebRequestAudioScriptingClasses();
