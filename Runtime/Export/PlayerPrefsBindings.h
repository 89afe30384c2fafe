#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of KavexEngine.PlayerPrefs over the process's
// preferences store, KavexEngine.BootConfigData over a boot configuration
// object whose native address the script holds, and
// KavexEngine.Rendering.SplashScreen. Every call is static and main-thread
// only (the thread and serialization safety check runs first).
//
// A null key or default reads as the empty text. The TrySet calls answer
// the store's success flag; the getters fall back to their defaults.

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value);
bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value);
bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue);
float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue);
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key);
void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key);
// Tells the delete-all callbacks before (false) and after (true), then saves.
void PlayerPrefs_CUSTOM_DeleteAll();
void PlayerPrefs_CUSTOM_Save();

// Append and Set of BootConfig::Data. A null key or value is passed on as
// a null text, not as an empty one. A null native address raises
// NullReferenceException "GetRef": the address comes from the script and
// is never used unchecked as null.
void BootConfigData_CUSTOM_Append(intptr_t data, ScriptingStringPtr key, ScriptingStringPtr value);
void BootConfigData_CUSTOM_Set(intptr_t data, ScriptingStringPtr key, ScriptingStringPtr value);

bool SplashScreen_Get_Custom_PropIsFinished();
void SplashScreen_CUSTOM_Begin();
// Clears the frame first while the final fade has not completed.
void SplashScreen_CUSTOM_Draw();
