#include "Modules/KavexWebRequestTexture/KavexWebRequestTextureScriptingClasses.h"

const char* const kKavexWebRequestTextureModuleAssembly = "KavexEngine.KavexWebRequestTextureModule.dll";

const ScriptingClassTableEntry<KavexWebRequestTextureScriptingClasses>* const
    kKavexWebRequestTextureScriptingClassEntries = nullptr;
const size_t kKavexWebRequestTextureScriptingClassEntryCount = 0;

namespace
{
ScriptingClassTable<KavexWebRequestTextureScriptingClasses>& GetKavexWebRequestTextureTable()
{
    static ScriptingClassTable<KavexWebRequestTextureScriptingClasses> table;
    return table;
}
} // namespace

void InitializeKavexWebRequestTextureScriptingClasses()
{
    InitializeScriptingClassTable(GetKavexWebRequestTextureTable(), kKavexWebRequestTextureModuleAssembly,
                                  kKavexWebRequestTextureScriptingClassEntries,
                                  kKavexWebRequestTextureScriptingClassEntryCount);
}

void CleanupKavexWebRequestTextureScriptingClasses()
{
    CleanupScriptingClassTable(GetKavexWebRequestTextureTable());
}

const KavexWebRequestTextureScriptingClasses& GetKavexWebRequestTextureScriptingClasses()
{
    return GetScriptingClassTable(GetKavexWebRequestTextureTable(), InitializeKavexWebRequestTextureScriptingClasses,
                                  CleanupKavexWebRequestTextureScriptingClasses);
}

const KavexWebRequestTextureScriptingClasses* GetKavexWebRequestTextureScriptingClassesPtr()
{
    return &GetKavexWebRequestTextureScriptingClasses();
}
