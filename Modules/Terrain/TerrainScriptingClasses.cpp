#include "Modules/Terrain/TerrainScriptingClasses.h"

const char* const kTerrainModuleAssembly = "KavexEngine.TerrainModule.dll";

namespace
{
const ScriptingClassTableEntry<TerrainScriptingClasses> kTerrainEntries[] = {
    OptionalClassEntry("KavexEngine", "DetailPrototype", &TerrainScriptingClasses::detailPrototype),
    OptionalClassEntry("KavexEngine", "SplatPrototype", &TerrainScriptingClasses::splatPrototype),
    OptionalClassEntry("KavexEngine", "Terrain", &TerrainScriptingClasses::terrain),
    OptionalMethodEntry("KavexEngine", "Terrain", "CreateTerrainGameObject",
                        &TerrainScriptingClasses::createTerrainGameObject),
    RequiredMethodEntry("KavexEngine", "Terrain", "GetTerrainDataInternal",
                        &TerrainScriptingClasses::getTerrainDataInternal),
    RequiredMethodEntry("KavexEngine", "TerrainData", "GetAlphamapResolutionInternal",
                        &TerrainScriptingClasses::getAlphamapResolutionInternal),
    OptionalClassEntry("KavexEngine", "TreeInstance", &TerrainScriptingClasses::treeInstance),
    OptionalClassEntry("KavexEngine", "TreePrototype", &TerrainScriptingClasses::treePrototype),
};
} // namespace

const ScriptingClassTableEntry<TerrainScriptingClasses>* const kTerrainScriptingClassEntries = kTerrainEntries;
const size_t kTerrainScriptingClassEntryCount = sizeof(kTerrainEntries) / sizeof(kTerrainEntries[0]);

namespace
{
ScriptingClassTable<TerrainScriptingClasses>& GetTerrainTable()
{
    static ScriptingClassTable<TerrainScriptingClasses> table;
    return table;
}
} // namespace

void InitializeTerrainScriptingClasses()
{
    InitializeScriptingClassTable(GetTerrainTable(), kTerrainModuleAssembly, kTerrainScriptingClassEntries,
                                  kTerrainScriptingClassEntryCount);
}

void CleanupTerrainScriptingClasses()
{
    CleanupScriptingClassTable(GetTerrainTable());
}

const TerrainScriptingClasses& GetTerrainScriptingClasses()
{
    return GetScriptingClassTable(GetTerrainTable(), InitializeTerrainScriptingClasses, CleanupTerrainScriptingClasses);
}

const TerrainScriptingClasses* GetTerrainScriptingClassesPtr()
{
    return &GetTerrainScriptingClasses();
}
