#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The Game Center module's script class table: the platform class of
// "KavexEngine.GameCenterModule.dll", namespace
// "KavexEngine.SocialPlatforms.GameCenter", the static methods of it that
// the module calls back, and the record classes of its answers; every entry
// required, fields in table order. Built like the core table
// (GetCoreScriptingClasses), under a lock: the framework's answers ask for
// it on threads of its choosing.
struct GameCenterScriptingClasses
{
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingMethodPtr achievementCallbackWrapper;
    ScriptingMethodPtr authenticateCallbackWrapper;
    ScriptingMethodPtr clearAchievementDescriptions;
    ScriptingMethodPtr clearFriends;
    ScriptingMethodPtr clearUsers;
    ScriptingMethodPtr leaderboardCallbackWrapper;
    ScriptingMethodPtr populateLocalUser;
    ScriptingMethodPtr progressCallbackWrapper;
    ScriptingMethodPtr safeSetUserImage;
    ScriptingMethodPtr scoreCallbackWrapper;
    ScriptingMethodPtr scoreLoaderCallbackWrapper;
    ScriptingMethodPtr setAchievementDescription;
    ScriptingMethodPtr setAchievementDescriptionImage;
    ScriptingMethodPtr setFriendImage;
    ScriptingMethodPtr setFriends;
    ScriptingMethodPtr setUser;
    ScriptingMethodPtr setUserImage;
    ScriptingMethodPtr triggerAchievementDescriptionCallback;
    ScriptingMethodPtr triggerFriendsCallbackWrapper;
    ScriptingMethodPtr triggerResetAchievementCallback;
    ScriptingMethodPtr triggerUsersCallbackWrapper;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
};

extern const char* const kGameCenterModuleAssembly; // "KavexEngine.GameCenterModule.dll"
extern const char* const kGameCenterNamespace;      // "KavexEngine.SocialPlatforms.GameCenter"
// The table's 26 look-ups, in order.
extern const ScriptingClassTableEntry<GameCenterScriptingClasses>* const kGameCenterScriptingClassEntries;
extern const size_t kGameCenterScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked; any
// thread.
const GameCenterScriptingClasses& GetGameCenterScriptingClasses();
const GameCenterScriptingClasses* GetGameCenterScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeGameCenterScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupGameCenterScriptingClasses();
