#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the KavexWebRequestTexture module that native code
// creates, tests against or calls back, from "KavexEngine.KavexWebRequestTextureModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct KavexWebRequestTextureScriptingClasses
{
    // No entries: the record exists so that the module has its table.
};

extern const char* const kKavexWebRequestTextureModuleAssembly; // "KavexEngine.KavexWebRequestTextureModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<KavexWebRequestTextureScriptingClasses>* const
    kKavexWebRequestTextureScriptingClassEntries;
extern const size_t kKavexWebRequestTextureScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const KavexWebRequestTextureScriptingClasses& GetKavexWebRequestTextureScriptingClasses();
const KavexWebRequestTextureScriptingClasses* GetKavexWebRequestTextureScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeKavexWebRequestTextureScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupKavexWebRequestTextureScriptingClasses();
