#include "Modules/AI/AIScriptingClasses.h"

const char* const kAIModuleAssembly = "KavexEngine.AIModule.dll";

namespace
{
const ScriptingClassTableEntry<AIScriptingClasses> kAIEntries[] = {
    RequiredMethodEntry("KavexEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate",
                        &AIScriptingClasses::internal_CallOnNavMeshPreUpdate),
    OptionalClassEntry("KavexEngine.AI", "NavMeshBuildSource", &AIScriptingClasses::navMeshBuildSource),
    OptionalClassEntry("KavexEngine.AI", "NavMeshTriangulation", &AIScriptingClasses::navMeshTriangulation),
};
} // namespace

const ScriptingClassTableEntry<AIScriptingClasses>* const kAIScriptingClassEntries = kAIEntries;
const size_t kAIScriptingClassEntryCount = sizeof(kAIEntries) / sizeof(kAIEntries[0]);

namespace
{
ScriptingClassTable<AIScriptingClasses>& GetAITable()
{
    static ScriptingClassTable<AIScriptingClasses> table;
    return table;
}
} // namespace

void InitializeAIScriptingClasses()
{
    InitializeScriptingClassTable(GetAITable(), kAIModuleAssembly, kAIScriptingClassEntries,
                                  kAIScriptingClassEntryCount);
}

void CleanupAIScriptingClasses()
{
    CleanupScriptingClassTable(GetAITable());
}

const AIScriptingClasses& GetAIScriptingClasses()
{
    return GetScriptingClassTable(GetAITable(), InitializeAIScriptingClasses, CleanupAIScriptingClasses);
}

const AIScriptingClasses* GetAIScriptingClassesPtr()
{
    return &GetAIScriptingClasses();
}
