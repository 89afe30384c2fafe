#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the TextRendering module that native code
// creates, tests against or calls back, from "KavexEngine.TextRenderingModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct TextRenderingScriptingClasses
{
    ScriptingClassPtr characterInfo = nullptr;        // KavexEngine.CharacterInfo (optional)
    ScriptingMethodPtr invokeTextureRebuilt_Internal; // KavexEngine.Font.InvokeTextureRebuilt_Internal
    ScriptingClassPtr textGenerator = nullptr;        // KavexEngine.TextGenerator (optional)
    ScriptingClassPtr uiCharInfo = nullptr;           // KavexEngine.UICharInfo (optional)
    ScriptingClassPtr uiLineInfo = nullptr;           // KavexEngine.UILineInfo (optional)
    ScriptingClassPtr uiVertex = nullptr;             // KavexEngine.UIVertex (optional)
};

extern const char* const kTextRenderingModuleAssembly; // "KavexEngine.TextRenderingModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<TextRenderingScriptingClasses>* const kTextRenderingScriptingClassEntries;
extern const size_t kTextRenderingScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const TextRenderingScriptingClasses& GetTextRenderingScriptingClasses();
const TextRenderingScriptingClasses* GetTextRenderingScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeTextRenderingScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupTextRenderingScriptingClasses();
