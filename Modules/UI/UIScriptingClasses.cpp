#include "Modules/UI/UIScriptingClasses.h"

const char* const kUIModuleAssembly = "KavexEngine.UIModule.dll";

namespace
{
const ScriptingClassTableEntry<UIScriptingClasses> kUIEntries[] = {
    RequiredMethodEntry("KavexEngine", "Canvas", "SendWillRenderCanvases", &UIScriptingClasses::sendWillRenderCanvases),
};
} // namespace

const ScriptingClassTableEntry<UIScriptingClasses>* const kUIScriptingClassEntries = kUIEntries;
const size_t kUIScriptingClassEntryCount = sizeof(kUIEntries) / sizeof(kUIEntries[0]);

namespace
{
ScriptingClassTable<UIScriptingClasses>& GetUITable()
{
    static ScriptingClassTable<UIScriptingClasses> table;
    return table;
}
} // namespace

void InitializeUIScriptingClasses()
{
    InitializeScriptingClassTable(GetUITable(), kUIModuleAssembly, kUIScriptingClassEntries,
                                  kUIScriptingClassEntryCount);
}

void CleanupUIScriptingClasses()
{
    CleanupScriptingClassTable(GetUITable());
}

const UIScriptingClasses& GetUIScriptingClasses()
{
    return GetScriptingClassTable(GetUITable(), InitializeUIScriptingClasses, CleanupUIScriptingClasses);
}

const UIScriptingClasses* GetUIScriptingClassesPtr()
{
    return &GetUIScriptingClasses();
}
