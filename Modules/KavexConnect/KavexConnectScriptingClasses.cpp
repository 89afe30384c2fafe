#include "Modules/KavexConnect/KavexConnectScriptingClasses.h"

const char* const kKavexConnectModuleAssembly = "KavexEngine.KavexConnectModule.dll";

namespace
{
const ScriptingClassTableEntry<KavexConnectScriptingClasses> kKavexConnectEntries[] = {
    RequiredMethodEntry("KavexEngine", "RemoteSettings", "CallOnUpdate", &KavexConnectScriptingClasses::callOnUpdate),
};
} // namespace

const ScriptingClassTableEntry<KavexConnectScriptingClasses>* const kKavexConnectScriptingClassEntries =
    kKavexConnectEntries;
const size_t kKavexConnectScriptingClassEntryCount = sizeof(kKavexConnectEntries) / sizeof(kKavexConnectEntries[0]);

namespace
{
ScriptingClassTable<KavexConnectScriptingClasses>& GetKavexConnectTable()
{
    static ScriptingClassTable<KavexConnectScriptingClasses> table;
    return table;
}
} // namespace

void InitializeKavexConnectScriptingClasses()
{
    InitializeScriptingClassTable(GetKavexConnectTable(), kKavexConnectModuleAssembly,
                                  kKavexConnectScriptingClassEntries, kKavexConnectScriptingClassEntryCount);
}

void CleanupKavexConnectScriptingClasses()
{
    CleanupScriptingClassTable(GetKavexConnectTable());
}

const KavexConnectScriptingClasses& GetKavexConnectScriptingClasses()
{
    return GetScriptingClassTable(GetKavexConnectTable(), InitializeKavexConnectScriptingClasses,
                                  CleanupKavexConnectScriptingClasses);
}

const KavexConnectScriptingClasses* GetKavexConnectScriptingClassesPtr()
{
    return &GetKavexConnectScriptingClasses();
}
