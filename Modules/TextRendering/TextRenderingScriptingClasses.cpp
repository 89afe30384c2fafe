#include "Modules/TextRendering/TextRenderingScriptingClasses.h"

const char* const kTextRenderingModuleAssembly = "KavexEngine.TextRenderingModule.dll";

namespace
{
const ScriptingClassTableEntry<TextRenderingScriptingClasses> kTextRenderingEntries[] = {
    OptionalClassEntry("KavexEngine", "CharacterInfo", &TextRenderingScriptingClasses::characterInfo),
    RequiredMethodEntry("KavexEngine", "Font", "InvokeTextureRebuilt_Internal",
                        &TextRenderingScriptingClasses::invokeTextureRebuilt_Internal),
    OptionalClassEntry("KavexEngine", "TextGenerator", &TextRenderingScriptingClasses::textGenerator),
    OptionalClassEntry("KavexEngine", "UICharInfo", &TextRenderingScriptingClasses::uiCharInfo),
    OptionalClassEntry("KavexEngine", "UILineInfo", &TextRenderingScriptingClasses::uiLineInfo),
    OptionalClassEntry("KavexEngine", "UIVertex", &TextRenderingScriptingClasses::uiVertex),
};
} // namespace

const ScriptingClassTableEntry<TextRenderingScriptingClasses>* const kTextRenderingScriptingClassEntries =
    kTextRenderingEntries;
const size_t kTextRenderingScriptingClassEntryCount = sizeof(kTextRenderingEntries) / sizeof(kTextRenderingEntries[0]);

namespace
{
ScriptingClassTable<TextRenderingScriptingClasses>& GetTextRenderingTable()
{
    static ScriptingClassTable<TextRenderingScriptingClasses> table;
    return table;
}
} // namespace

void InitializeTextRenderingScriptingClasses()
{
    InitializeScriptingClassTable(GetTextRenderingTable(), kTextRenderingModuleAssembly,
                                  kTextRenderingScriptingClassEntries, kTextRenderingScriptingClassEntryCount);
}

void CleanupTextRenderingScriptingClasses()
{
    CleanupScriptingClassTable(GetTextRenderingTable());
}

const TextRenderingScriptingClasses& GetTextRenderingScriptingClasses()
{
    return GetScriptingClassTable(GetTextRenderingTable(), InitializeTextRenderingScriptingClasses,
                                  CleanupTextRenderingScriptingClasses);
}

const TextRenderingScriptingClasses* GetTextRenderingScriptingClassesPtr()
{
    return &GetTextRenderingScriptingClasses();
}
