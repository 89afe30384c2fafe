#include "Modules/IMGUI/IMGUIScriptingClasses.h"

const char* const kIMGUIModuleAssembly = "KavexEngine.IMGUIModule.dll";

namespace
{
const ScriptingClassTableEntry<IMGUIScriptingClasses> kIMGUIEntries[] = {
    RequiredMethodEntry("KavexEngine", "Event", "Internal_MakeMasterEventCurrent",
                        &IMGUIScriptingClasses::internal_MakeMasterEventCurrent),
    RequiredMethodEntry("KavexEngine", "GUI", "CallWindowDelegate", &IMGUIScriptingClasses::callWindowDelegate),
    RequiredClassEntry("KavexEngine", "GUISkin", &IMGUIScriptingClasses::guiSkin),
    RequiredClassEntry("KavexEngine", "GUIStyle", &IMGUIScriptingClasses::guiStyle),
    RequiredMethodEntry("KavexEngine", "GUITargetAttribute", "GetGUITargetAttrValue",
                        &IMGUIScriptingClasses::getGUITargetAttrValue),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "EndContainerGUIFromException",
                        &IMGUIScriptingClasses::endContainerGUIFromException),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "EndGUIFromException",
                        &IMGUIScriptingClasses::endGUIFromException),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "ProcessEvent", &IMGUIScriptingClasses::processEvent),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "BeginGUI", &IMGUIScriptingClasses::beginGUI),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "EndGUI", &IMGUIScriptingClasses::endGUI),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "RemoveCapture", &IMGUIScriptingClasses::removeCapture),
    RequiredMethodEntry("KavexEngine", "GUIUtility", "TakeCapture", &IMGUIScriptingClasses::takeCapture),
    RequiredClassEntry("KavexEngine", "SliderState", &IMGUIScriptingClasses::sliderState),
    OptionalClassEntry("KavexEngine", "StylePainter", &IMGUIScriptingClasses::stylePainter),
};
} // namespace

const ScriptingClassTableEntry<IMGUIScriptingClasses>* const kIMGUIScriptingClassEntries = kIMGUIEntries;
const size_t kIMGUIScriptingClassEntryCount = sizeof(kIMGUIEntries) / sizeof(kIMGUIEntries[0]);

namespace
{
ScriptingClassTable<IMGUIScriptingClasses>& GetIMGUITable()
{
    static ScriptingClassTable<IMGUIScriptingClasses> table;
    return table;
}
} // namespace

void InitializeIMGUIScriptingClasses()
{
    InitializeScriptingClassTable(GetIMGUITable(), kIMGUIModuleAssembly, kIMGUIScriptingClassEntries,
                                  kIMGUIScriptingClassEntryCount);
}

void CleanupIMGUIScriptingClasses()
{
    CleanupScriptingClassTable(GetIMGUITable());
}

const IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    return GetScriptingClassTable(GetIMGUITable(), InitializeIMGUIScriptingClasses, CleanupIMGUIScriptingClasses);
}

const IMGUIScriptingClasses* GetIMGUIScriptingClassesPtr()
{
    return &GetIMGUIScriptingClasses();
}
