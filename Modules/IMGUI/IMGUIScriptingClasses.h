#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the IMGUI module that native code
// creates, tests against or calls back, from "KavexEngine.IMGUIModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct IMGUIScriptingClasses
{
    ScriptingMethodPtr internal_MakeMasterEventCurrent; // KavexEngine.Event.Internal_MakeMasterEventCurrent
    ScriptingMethodPtr callWindowDelegate;              // KavexEngine.GUI.CallWindowDelegate
    ScriptingClassPtr guiSkin = nullptr;                // KavexEngine.GUISkin
    ScriptingClassPtr guiStyle = nullptr;               // KavexEngine.GUIStyle
    ScriptingMethodPtr getGUITargetAttrValue;           // KavexEngine.GUITargetAttribute.GetGUITargetAttrValue
    ScriptingMethodPtr endContainerGUIFromException;    // KavexEngine.GUIUtility.EndContainerGUIFromException
    ScriptingMethodPtr endGUIFromException;             // KavexEngine.GUIUtility.EndGUIFromException
    ScriptingMethodPtr processEvent;                    // KavexEngine.GUIUtility.ProcessEvent
    ScriptingMethodPtr beginGUI;                        // KavexEngine.GUIUtility.BeginGUI
    ScriptingMethodPtr endGUI;                          // KavexEngine.GUIUtility.EndGUI
    ScriptingMethodPtr removeCapture;                   // KavexEngine.GUIUtility.RemoveCapture
    ScriptingMethodPtr takeCapture;                     // KavexEngine.GUIUtility.TakeCapture
    ScriptingClassPtr sliderState = nullptr;            // KavexEngine.SliderState
    ScriptingClassPtr stylePainter = nullptr;           // KavexEngine.StylePainter (optional)
};

extern const char* const kIMGUIModuleAssembly; // "KavexEngine.IMGUIModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<IMGUIScriptingClasses>* const kIMGUIScriptingClassEntries;
extern const size_t kIMGUIScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const IMGUIScriptingClasses& GetIMGUIScriptingClasses();
const IMGUIScriptingClasses* GetIMGUIScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeIMGUIScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupIMGUIScriptingClasses();
