#include "Modules/KavexWebRequestAudio/KavexWebRequestAudioScriptingClasses.h"

const char* const kKavexWebRequestAudioModuleAssembly = "KavexEngine.KavexWebRequestAudioModule.dll";

const ScriptingClassTableEntry<KavexWebRequestAudioScriptingClasses>* const kKavexWebRequestAudioScriptingClassEntries =
    nullptr;
const size_t kKavexWebRequestAudioScriptingClassEntryCount = 0;

namespace
{
ScriptingClassTable<KavexWebRequestAudioScriptingClasses>& GetKavexWebRequestAudioTable()
{
    static ScriptingClassTable<KavexWebRequestAudioScriptingClasses> table;
    return table;
}
} // namespace

void InitializeKavexWebRequestAudioScriptingClasses()
{
    InitializeScriptingClassTable(GetKavexWebRequestAudioTable(), kKavexWebRequestAudioModuleAssembly,
                                  kKavexWebRequestAudioScriptingClassEntries,
                                  kKavexWebRequestAudioScriptingClassEntryCount);
}

void CleanupKavexWebRequestAudioScriptingClasses()
{
    CleanupScriptingClassTable(GetKavexWebRequestAudioTable());
}

const KavexWebRequestAudioScriptingClasses& GetKavexWebRequestAudioScriptingClasses()
{
    return GetScriptingClassTable(GetKavexWebRequestAudioTable(), InitializeKavexWebRequestAudioScriptingClasses,
                                  CleanupKavexWebRequestAudioScriptingClasses);
}

const KavexWebRequestAudioScriptingClasses* GetKavexWebRequestAudioScriptingClassesPtr()
{
    return &GetKavexWebRequestAudioScriptingClasses();
}
