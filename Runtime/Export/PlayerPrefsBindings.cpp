#include "Runtime/Export/PlayerPrefsBindings.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
BootConfig::Data& BootConfigDataOrRaise(intptr_t data)
{
    if (data == 0)
        Scripting::RaiseNullException("GetRef");
    return *reinterpret_cast<BootConfig::Data*>(data);
}

// A script string as the boot configuration takes it: null stays null.
struct BootConfigText
{
    explicit BootConfigText(ScriptingStringPtr string) : isNull(string == nullptr), text(ICallString(string).ToUTF8())
    {
    }
    const char* Get() const { return isNull ? nullptr : text.c_str(); }

    bool isNull;
    core::string text;
};
} // namespace

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value)
{
    ThreadAndSerializationSafeCheck("TrySetInt");
    return PlayerPrefs::SetInt(ICallString(key).ToUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    ThreadAndSerializationSafeCheck("TrySetFloat");
    return PlayerPrefs::SetFloat(ICallString(key).ToUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    ThreadAndSerializationSafeCheck("TrySetSetString");
    return PlayerPrefs::SetString(ICallString(key).ToUTF8(), ICallString(value).ToUTF8());
}

int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue)
{
    ThreadAndSerializationSafeCheck("GetInt");
    return PlayerPrefs::GetInt(ICallString(key).ToUTF8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    ThreadAndSerializationSafeCheck("GetFloat");
    return PlayerPrefs::GetFloat(ICallString(key).ToUTF8(), defaultValue);
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    ThreadAndSerializationSafeCheck("GetString");
    return scripting_string_new(PlayerPrefs::GetString(ICallString(key).ToUTF8(), ICallString(defaultValue).ToUTF8()));
}

bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key)
{
    ThreadAndSerializationSafeCheck("HasKey");
    return PlayerPrefs::HasKey(ICallString(key).ToUTF8());
}

void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key)
{
    ThreadAndSerializationSafeCheck("DeleteKey");
    PlayerPrefs::DeleteKey(ICallString(key).ToUTF8());
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    ThreadAndSerializationSafeCheck("DeleteAll");
    PlayerPrefs::DeleteAllWithCallback();
}

void PlayerPrefs_CUSTOM_Save()
{
    ThreadAndSerializationSafeCheck("Save");
    PlayerPrefs::Sync();
}

void BootConfigData_CUSTOM_Append(intptr_t data, ScriptingStringPtr key, ScriptingStringPtr value)
{
    ThreadAndSerializationSafeCheck("Append");
    BootConfig::Data& config = BootConfigDataOrRaise(data);
    const BootConfigText keyText(key), valueText(value);
    config.Append(keyText.Get(), valueText.Get());
}

void BootConfigData_CUSTOM_Set(intptr_t data, ScriptingStringPtr key, ScriptingStringPtr value)
{
    ThreadAndSerializationSafeCheck("Set");
    BootConfig::Data& config = BootConfigDataOrRaise(data);
    const BootConfigText keyText(key), valueText(value);
    config.Set(keyText.Get(), valueText.Get());
}

bool SplashScreen_Get_Custom_PropIsFinished()
{
    ThreadAndSerializationSafeCheck("get_isFinished");
    return IsSplashScreenFinished();
}

void SplashScreen_CUSTOM_Begin()
{
    ThreadAndSerializationSafeCheck("Begin");
    BeginSplashScreen();
}

void SplashScreen_CUSTOM_Draw()
{
    ThreadAndSerializationSafeCheck("Draw");
    DrawSplashScreen(!IsSplashScreenFadeComplete());
}

void ExportPlayerPrefsBindings()
{
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll);
    RegisterScriptingInternalCall("KavexEngine.PlayerPrefs::Save", &PlayerPrefs_CUSTOM_Save);
}

void ExportBootConfigBindings()
{
    RegisterScriptingInternalCall("KavexEngine.BootConfigData::Append", &BootConfigData_CUSTOM_Append);
    RegisterScriptingInternalCall("KavexEngine.BootConfigData::Set", &BootConfigData_CUSTOM_Set);
}

void ExportSplashScreenBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Rendering.SplashScreen::get_isFinished",
                                  &SplashScreen_Get_Custom_PropIsFinished);
    RegisterScriptingInternalCall("KavexEngine.Rendering.SplashScreen::Begin", &SplashScreen_CUSTOM_Begin);
    RegisterScriptingInternalCall("KavexEngine.Rendering.SplashScreen::Draw", &SplashScreen_CUSTOM_Draw);
}
