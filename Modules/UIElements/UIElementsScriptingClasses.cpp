#include "Modules/UIElements/UIElementsScriptingClasses.h"

const char* const kUIElementsModuleAssembly = "KavexEngine.UIElementsModule.dll";

const ScriptingClassTableEntry<UIElementsScriptingClasses>* const kUIElementsScriptingClassEntries = nullptr;
const size_t kUIElementsScriptingClassEntryCount = 0;

namespace
{
ScriptingClassTable<UIElementsScriptingClasses>& GetUIElementsTable()
{
    static ScriptingClassTable<UIElementsScriptingClasses> table;
    return table;
}
} // namespace

void InitializeUIElementsScriptingClasses()
{
    InitializeScriptingClassTable(GetUIElementsTable(), kUIElementsModuleAssembly, kUIElementsScriptingClassEntries,
                                  kUIElementsScriptingClassEntryCount);
}

void CleanupUIElementsScriptingClasses()
{
    CleanupScriptingClassTable(GetUIElementsTable());
}

const UIElementsScriptingClasses& GetUIElementsScriptingClasses()
{
    return GetScriptingClassTable(GetUIElementsTable(), InitializeUIElementsScriptingClasses,
                                  CleanupUIElementsScriptingClasses);
}

const UIElementsScriptingClasses* GetUIElementsScriptingClassesPtr()
{
    return &GetUIElementsScriptingClasses();
}
