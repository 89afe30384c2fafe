#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the AI module that native code
// creates, tests against or calls back, from "KavexEngine.AIModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct AIScriptingClasses
{
    ScriptingMethodPtr internal_CallOnNavMeshPreUpdate; // KavexEngine.AI.NavMesh.Internal_CallOnNavMeshPreUpdate
    ScriptingClassPtr navMeshBuildSource = nullptr;     // KavexEngine.AI.NavMeshBuildSource (optional)
    ScriptingClassPtr navMeshTriangulation = nullptr;   // KavexEngine.AI.NavMeshTriangulation (optional)
};

extern const char* const kAIModuleAssembly; // "KavexEngine.AIModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<AIScriptingClasses>* const kAIScriptingClassEntries;
extern const size_t kAIScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const AIScriptingClasses& GetAIScriptingClasses();
const AIScriptingClasses* GetAIScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeAIScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupAIScriptingClasses();
