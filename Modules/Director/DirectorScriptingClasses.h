#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Director module that native code
// creates, tests against or calls back, from "KavexEngine.DirectorModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct DirectorScriptingClasses
{
    ScriptingClassPtr playableDirector = nullptr; // KavexEngine.Playables.PlayableDirector
};

extern const char* const kDirectorModuleAssembly; // "KavexEngine.DirectorModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<DirectorScriptingClasses>* const kDirectorScriptingClassEntries;
extern const size_t kDirectorScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const DirectorScriptingClasses& GetDirectorScriptingClasses();
const DirectorScriptingClasses* GetDirectorScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeDirectorScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupDirectorScriptingClasses();
