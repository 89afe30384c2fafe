#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The script classes of the Game Center module, from
// "KavexEngine.GameCenterModule.dll", namespace
// "KavexEngine.SocialPlatforms.GameCenter", and the texture class its images
// have. Found the first time the table is asked for after the script
// runtime loaded the module's assembly; any thread. An entry is null when
// the class is missing, and the calls that need it are then skipped.
struct GameCenterScriptingClasses
{
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingClassPtr gcLeaderboard = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
    ScriptingClassPtr texture2D = nullptr; // KavexEngine.Texture2D of the core module
};

extern const char* const kGameCenterModuleAssembly; // "KavexEngine.GameCenterModule.dll"
extern const char* const kGameCenterNamespace;      // "KavexEngine.SocialPlatforms.GameCenter"

const GameCenterScriptingClasses& GetGameCenterScriptingClasses();
