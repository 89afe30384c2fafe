#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the UIElements module that native code
// creates, tests against or calls back, from "KavexEngine.UIElementsModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct UIElementsScriptingClasses
{
    // No entries: the record exists so that the module has its table.
};

extern const char* const kUIElementsModuleAssembly; // "KavexEngine.UIElementsModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<UIElementsScriptingClasses>* const kUIElementsScriptingClassEntries;
extern const size_t kUIElementsScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const UIElementsScriptingClasses& GetUIElementsScriptingClasses();
const UIElementsScriptingClasses* GetUIElementsScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeUIElementsScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupUIElementsScriptingClasses();
