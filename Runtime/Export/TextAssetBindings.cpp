#include "Runtime/Export/TextAssetBindings.h"

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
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
} // namespace

ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    return scripting_string_new(NativeTextAssetOf(self).GetText().c_str());
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    const core::string& content = NativeTextAssetOf(self).GetText();
    ScriptingArrayPtr bytes = scripting_array_new(GetCommonScriptingClasses().byte, 1, content.size());
    if (!content.empty())
        memcpy(scripting_array_element_ptr(bytes, 0, 1), content.c_str(), content.size());
    return bytes;
}

void TextAsset_CUSTOM_Internal_CreateTextAsset(ScriptingObjectPtr self)
{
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
