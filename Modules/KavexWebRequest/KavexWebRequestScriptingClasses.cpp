#include "Modules/KavexWebRequest/KavexWebRequestScriptingClasses.h"

const char* const kKavexWebRequestModuleAssembly = "KavexEngine.KavexWebRequestModule.dll";

namespace
{
const ScriptingClassTableEntry<KavexWebRequestScriptingClasses> kKavexWebRequestEntries[] = {
    OptionalMethodEntry("KavexEngine.Networking", "DownloadHandler", "ReceiveData",
                        &KavexWebRequestScriptingClasses::receiveData),
    OptionalMethodEntry("KavexEngine.Networking", "DownloadHandler", "GetProgress",
                        &KavexWebRequestScriptingClasses::getProgress),
    OptionalMethodEntry("KavexEngine.Networking", "DownloadHandler", "CompleteContent",
                        &KavexWebRequestScriptingClasses::completeContent),
    OptionalMethodEntry("KavexEngine.Networking", "DownloadHandler", "ReceiveContentLength",
                        &KavexWebRequestScriptingClasses::receiveContentLength),
    RequiredMethodEntry("KavexEngineInternal", "WebRequestUtils", "RedirectTo",
                        &KavexWebRequestScriptingClasses::redirectTo),
};
} // namespace

const ScriptingClassTableEntry<KavexWebRequestScriptingClasses>* const kKavexWebRequestScriptingClassEntries =
    kKavexWebRequestEntries;
const size_t kKavexWebRequestScriptingClassEntryCount =
    sizeof(kKavexWebRequestEntries) / sizeof(kKavexWebRequestEntries[0]);

namespace
{
ScriptingClassTable<KavexWebRequestScriptingClasses>& GetKavexWebRequestTable()
{
    static ScriptingClassTable<KavexWebRequestScriptingClasses> table;
    return table;
}
} // namespace

void InitializeKavexWebRequestScriptingClasses()
{
    InitializeScriptingClassTable(GetKavexWebRequestTable(), kKavexWebRequestModuleAssembly,
                                  kKavexWebRequestScriptingClassEntries, kKavexWebRequestScriptingClassEntryCount);
}

void CleanupKavexWebRequestScriptingClasses()
{
    CleanupScriptingClassTable(GetKavexWebRequestTable());
}

const KavexWebRequestScriptingClasses& GetKavexWebRequestScriptingClasses()
{
    return GetScriptingClassTable(GetKavexWebRequestTable(), InitializeKavexWebRequestScriptingClasses,
                                  CleanupKavexWebRequestScriptingClasses);
}

const KavexWebRequestScriptingClasses* GetKavexWebRequestScriptingClassesPtr()
{
    return &GetKavexWebRequestScriptingClasses();
}
