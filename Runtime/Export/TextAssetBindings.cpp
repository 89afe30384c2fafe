#include "Runtime/Export/TextAssetBindings.h"

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// The wrapper's native asset; raises a NullReferenceException (and does not
// return) when there is none.
TextAsset& NativeTextAssetOf(ScriptingObjectPtr self)
{
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(self);
    TextAsset* asset = native != nullptr ? dynamic_pptr_cast<TextAsset*>(native) : nullptr;
    if (asset == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *asset;
}
// Whether the zero-terminated bytes are well-formed UTF-8: no stray or
// missing continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF. The asset's bytes come from outside, so they are checked
// before the runtime converts them.
bool IsWellFormedUTF8(const unsigned char* text)
{
    while (*text != 0)
    {
        const unsigned lead = *text++;
        if (lead < 0x80)
            continue;
        int continuations;
        unsigned codePoint;
        unsigned minimum;
        if ((lead & 0xE0) == 0xC0)
        {
            continuations = 1;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            continuations = 2;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            continuations = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        else
            return false;
        for (int i = 0; i < continuations; ++i, ++text)
        {
            if ((*text & 0xC0) != 0x80) // a zero byte ends the text here too
                return false;
            codePoint = (codePoint << 6) | (*text & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace

ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_text");
    const char* text = NativeTextAssetOf(self).GetText().c_str();
    // Text the runtime cannot take reads as empty, never as null.
    return scripting_string_new(IsWellFormedUTF8(reinterpret_cast<const unsigned char*>(text)) ? text : "");
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_bytes");
    const core::string& content = NativeTextAssetOf(self).GetText();
    ScriptingArrayPtr bytes = scripting_array_new(GetCommonScriptingClasses().byte, 1, content.size());
    if (!content.empty())
        memcpy(scripting_array_element_ptr(bytes, 0, 1), content.c_str(), content.size());
    return bytes;
}

void TextAsset_CUSTOM_Internal_CreateTextAsset(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Internal_CreateTextAsset");
    if (self == nullptr || Scripting::GetCachedPtrFromScriptingWrapper(self) != nullptr)
        return;
    TextAsset* asset = Object::Produce<TextAsset>(0, kMemBaseObject, kObjectCreationDefault);
    asset->Reset();
    asset->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Scripting::ConnectScriptingWrapperToObject(self, asset);
}

void ExportTextAssetBindings()
{
    RegisterScriptingInternalCall("KavexEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText);
    RegisterScriptingInternalCall("KavexEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes);
    RegisterScriptingInternalCall("KavexEngine.TextAsset::Internal_CreateTextAsset",
                                  &TextAsset_CUSTOM_Internal_CreateTextAsset);
}
