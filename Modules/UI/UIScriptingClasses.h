#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the UI module that native code
// creates, tests against or calls back, from "KavexEngine.UIModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct UIScriptingClasses
{
    ScriptingMethodPtr sendWillRenderCanvases; // KavexEngine.Canvas.SendWillRenderCanvases
};

extern const char* const kUIModuleAssembly; // "KavexEngine.UIModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<UIScriptingClasses>* const kUIScriptingClassEntries;
extern const size_t kUIScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const UIScriptingClasses& GetUIScriptingClasses();
const UIScriptingClasses* GetUIScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeUIScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupUIScriptingClasses();
