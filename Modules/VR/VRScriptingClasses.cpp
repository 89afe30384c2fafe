#include "Modules/VR/VRScriptingClasses.h"

const char* const kVRModuleAssembly = "KavexEngine.VRModule.dll";

namespace
{
const ScriptingClassTableEntry<VRScriptingClasses> kVREntries[] = {
    RequiredClassEntry("KavexEngine.VR", "InputTracking", &VRScriptingClasses::inputTracking),
    RequiredMethodEntry("KavexEngine.VR", "InputTracking", "InvokeTrackingEvent",
                        &VRScriptingClasses::invokeTrackingEvent),
    OptionalClassEntry("KavexEngine.VR", "VRNodeState", &VRScriptingClasses::vrNodeState),
};
} // namespace

const ScriptingClassTableEntry<VRScriptingClasses>* const kVRScriptingClassEntries = kVREntries;
const size_t kVRScriptingClassEntryCount = sizeof(kVREntries) / sizeof(kVREntries[0]);

namespace
{
ScriptingClassTable<VRScriptingClasses>& GetVRTable()
{
    static ScriptingClassTable<VRScriptingClasses> table;
    return table;
}
} // namespace

void InitializeVRScriptingClasses()
{
    InitializeScriptingClassTable(GetVRTable(), kVRModuleAssembly, kVRScriptingClassEntries,
                                  kVRScriptingClassEntryCount);
}

void CleanupVRScriptingClasses()
{
    CleanupScriptingClassTable(GetVRTable());
}

const VRScriptingClasses& GetVRScriptingClasses()
{
    return GetScriptingClassTable(GetVRTable(), InitializeVRScriptingClasses, CleanupVRScriptingClasses);
}

const VRScriptingClasses* GetVRScriptingClassesPtr()
{
    return &GetVRScriptingClasses();
}
