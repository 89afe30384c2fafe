#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Terrain module that native code
// creates, tests against or calls back, from "KavexEngine.TerrainModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct TerrainScriptingClasses
{
    ScriptingClassPtr detailPrototype = nullptr;      // KavexEngine.DetailPrototype (optional)
    ScriptingClassPtr splatPrototype = nullptr;       // KavexEngine.SplatPrototype (optional)
    ScriptingClassPtr terrain = nullptr;              // KavexEngine.Terrain (optional)
    ScriptingMethodPtr createTerrainGameObject;       // KavexEngine.Terrain.CreateTerrainGameObject (optional)
    ScriptingMethodPtr getTerrainDataInternal;        // KavexEngine.Terrain.GetTerrainDataInternal
    ScriptingMethodPtr getAlphamapResolutionInternal; // KavexEngine.TerrainData.GetAlphamapResolutionInternal
    ScriptingClassPtr treeInstance = nullptr;         // KavexEngine.TreeInstance (optional)
    ScriptingClassPtr treePrototype = nullptr;        // KavexEngine.TreePrototype (optional)
};

extern const char* const kTerrainModuleAssembly; // "KavexEngine.TerrainModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<TerrainScriptingClasses>* const kTerrainScriptingClassEntries;
extern const size_t kTerrainScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const TerrainScriptingClasses& GetTerrainScriptingClasses();
const TerrainScriptingClasses* GetTerrainScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeTerrainScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupTerrainScriptingClasses();
