#include "Modules/Input/InputScriptingClasses.h"

const char* const kInputModuleAssembly = "KavexEngine.InputModule.dll";

namespace
{
const ScriptingClassTableEntry<InputScriptingClasses> kInputEntries[] = {
    RequiredMethodEntry("KavexEngineInternal.Input", "NativeInputSystem", "HasDeviceDiscoveredHandler",
                        &InputScriptingClasses::hasDeviceDiscoveredHandler),
    RequiredMethodEntry("KavexEngineInternal.Input", "NativeInputSystem", "NotifyDeviceDiscovered",
                        &InputScriptingClasses::notifyDeviceDiscovered),
    RequiredMethodEntry("KavexEngineInternal.Input", "NativeInputSystem", "NotifyEvents",
                        &InputScriptingClasses::notifyEvents),
    RequiredMethodEntry("KavexEngineInternal.Input", "NativeInputSystem", "NotifyUpdate",
                        &InputScriptingClasses::notifyUpdate),
};
} // namespace

const ScriptingClassTableEntry<InputScriptingClasses>* const kInputScriptingClassEntries = kInputEntries;
const size_t kInputScriptingClassEntryCount = sizeof(kInputEntries) / sizeof(kInputEntries[0]);

namespace
{
ScriptingClassTable<InputScriptingClasses>& GetInputTable()
{
    static ScriptingClassTable<InputScriptingClasses> table;
    return table;
}
} // namespace

void InitializeInputScriptingClasses()
{
    InitializeScriptingClassTable(GetInputTable(), kInputModuleAssembly, kInputScriptingClassEntries,
                                  kInputScriptingClassEntryCount);
}

void CleanupInputScriptingClasses()
{
    CleanupScriptingClassTable(GetInputTable());
}

const InputScriptingClasses& GetInputScriptingClasses()
{
    return GetScriptingClassTable(GetInputTable(), InitializeInputScriptingClasses, CleanupInputScriptingClasses);
}

const InputScriptingClasses* GetInputScriptingClassesPtr()
{
    return &GetInputScriptingClasses();
}
