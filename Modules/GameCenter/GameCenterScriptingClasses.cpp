#include "Modules/GameCenter/GameCenterScriptingClasses.h"

#include "Runtime/Threads/Mutex.h"

const char* const kGameCenterModuleAssembly = "KavexEngine.GameCenterModule.dll";
const char* const kGameCenterNamespace = "KavexEngine.SocialPlatforms.GameCenter";

namespace
{
#define KAVEX_GC_NAMESPACE "KavexEngine.SocialPlatforms.GameCenter"
const ScriptingClassTableEntry<GameCenterScriptingClasses> kGameCenterEntries[] = {
    RequiredClassEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", &GameCenterScriptingClasses::gameCenterPlatform),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "AchievementCallbackWrapper",
                        &GameCenterScriptingClasses::achievementCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "AuthenticateCallbackWrapper",
                        &GameCenterScriptingClasses::authenticateCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ClearAchievementDescriptions",
                        &GameCenterScriptingClasses::clearAchievementDescriptions),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ClearFriends",
                        &GameCenterScriptingClasses::clearFriends),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ClearUsers",
                        &GameCenterScriptingClasses::clearUsers),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "LeaderboardCallbackWrapper",
                        &GameCenterScriptingClasses::leaderboardCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "PopulateLocalUser",
                        &GameCenterScriptingClasses::populateLocalUser),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ProgressCallbackWrapper",
                        &GameCenterScriptingClasses::progressCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SafeSetUserImage",
                        &GameCenterScriptingClasses::safeSetUserImage),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ScoreCallbackWrapper",
                        &GameCenterScriptingClasses::scoreCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "ScoreLoaderCallbackWrapper",
                        &GameCenterScriptingClasses::scoreLoaderCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetAchievementDescription",
                        &GameCenterScriptingClasses::setAchievementDescription),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetAchievementDescriptionImage",
                        &GameCenterScriptingClasses::setAchievementDescriptionImage),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetFriendImage",
                        &GameCenterScriptingClasses::setFriendImage),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetFriends",
                        &GameCenterScriptingClasses::setFriends),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetUser", &GameCenterScriptingClasses::setUser),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "SetUserImage",
                        &GameCenterScriptingClasses::setUserImage),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "TriggerAchievementDescriptionCallback",
                        &GameCenterScriptingClasses::triggerAchievementDescriptionCallback),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "TriggerFriendsCallbackWrapper",
                        &GameCenterScriptingClasses::triggerFriendsCallbackWrapper),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "TriggerResetAchievementCallback",
                        &GameCenterScriptingClasses::triggerResetAchievementCallback),
    RequiredMethodEntry(KAVEX_GC_NAMESPACE, "GameCenterPlatform", "TriggerUsersCallbackWrapper",
                        &GameCenterScriptingClasses::triggerUsersCallbackWrapper),
    RequiredClassEntry(KAVEX_GC_NAMESPACE, "GcAchievementData", &GameCenterScriptingClasses::gcAchievementData),
    RequiredClassEntry(KAVEX_GC_NAMESPACE, "GcAchievementDescriptionData",
                       &GameCenterScriptingClasses::gcAchievementDescriptionData),
    RequiredClassEntry(KAVEX_GC_NAMESPACE, "GcScoreData", &GameCenterScriptingClasses::gcScoreData),
    RequiredClassEntry(KAVEX_GC_NAMESPACE, "GcUserProfileData", &GameCenterScriptingClasses::gcUserProfileData),
};
#undef KAVEX_GC_NAMESPACE

Mutex s_GameCenterScriptingClassesMutex;

ScriptingClassTable<GameCenterScriptingClasses>& GetGameCenterTable()
{
    static ScriptingClassTable<GameCenterScriptingClasses> table;
    return table;
}
} // namespace

const ScriptingClassTableEntry<GameCenterScriptingClasses>* const kGameCenterScriptingClassEntries = kGameCenterEntries;
const size_t kGameCenterScriptingClassEntryCount = sizeof(kGameCenterEntries) / sizeof(kGameCenterEntries[0]);
static_assert(sizeof(kGameCenterEntries) / sizeof(kGameCenterEntries[0]) == 26, "the Game Center table has 26 entries");

namespace
{
// With the lock held.
void InitializeLocked()
{
    InitializeScriptingClassTable(GetGameCenterTable(), kGameCenterModuleAssembly, kGameCenterScriptingClassEntries,
                                  kGameCenterScriptingClassEntryCount);
}
} // namespace

void InitializeGameCenterScriptingClasses()
{
    Mutex::AutoLock lock(s_GameCenterScriptingClassesMutex);
    InitializeLocked();
}

void CleanupGameCenterScriptingClasses()
{
    Mutex::AutoLock lock(s_GameCenterScriptingClassesMutex);
    CleanupScriptingClassTable(GetGameCenterTable());
}

const GameCenterScriptingClasses& GetGameCenterScriptingClasses()
{
    // GetScriptingClassTable written out under the lock.
    Mutex::AutoLock lock(s_GameCenterScriptingClassesMutex);
    ScriptingClassTable<GameCenterScriptingClasses>& table = GetGameCenterTable();
    if (!table.registered)
    {
        table.registered = true;
        SetupModuleScriptingClasses(InitializeGameCenterScriptingClasses, CleanupGameCenterScriptingClasses);
    }
    if (!table.built && CanBuildScriptingClassTables())
        InitializeLocked();
    return table.record;
}

const GameCenterScriptingClasses* GetGameCenterScriptingClassesPtr()
{
    return &GetGameCenterScriptingClasses();
}
