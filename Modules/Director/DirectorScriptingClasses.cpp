#include "Modules/Director/DirectorScriptingClasses.h"

const char* const kDirectorModuleAssembly = "KavexEngine.DirectorModule.dll";

namespace
{
const ScriptingClassTableEntry<DirectorScriptingClasses> kDirectorEntries[] = {
    RequiredClassEntry("KavexEngine.Playables", "PlayableDirector", &DirectorScriptingClasses::playableDirector),
};
} // namespace

const ScriptingClassTableEntry<DirectorScriptingClasses>* const kDirectorScriptingClassEntries = kDirectorEntries;
const size_t kDirectorScriptingClassEntryCount = sizeof(kDirectorEntries) / sizeof(kDirectorEntries[0]);

namespace
{
ScriptingClassTable<DirectorScriptingClasses>& GetDirectorTable()
{
    static ScriptingClassTable<DirectorScriptingClasses> table;
    return table;
}
} // namespace

void InitializeDirectorScriptingClasses()
{
    InitializeScriptingClassTable(GetDirectorTable(), kDirectorModuleAssembly, kDirectorScriptingClassEntries,
                                  kDirectorScriptingClassEntryCount);
}

void CleanupDirectorScriptingClasses()
{
    CleanupScriptingClassTable(GetDirectorTable());
}

const DirectorScriptingClasses& GetDirectorScriptingClasses()
{
    return GetScriptingClassTable(GetDirectorTable(), InitializeDirectorScriptingClasses,
                                  CleanupDirectorScriptingClasses);
}

const DirectorScriptingClasses* GetDirectorScriptingClassesPtr()
{
    return &GetDirectorScriptingClasses();
}
