#include "Modules/GameCenter/GameCenterModule.h"

#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
ProfilerInformation gExecuteGameCenterCallbacksMarker("PostLateUpdate.ExecuteGameCenterCallbacks", kProfilerPlayerLoop);

core::string StringOf(ScriptingStringPtr text)
{
    return text != nullptr ? scripting_cpp_string_for(text) : core::string();
}

GameCenter::GcLeaderboard*& NativeLeaderboardField(ScriptingObjectPtr managedLeaderboard)
{
    return *reinterpret_cast<GameCenter::GcLeaderboard**>(reinterpret_cast<char*>(managedLeaderboard) +
                                                          kScriptingObjectHeaderSize);
}

// --- GameCenterPlatform -----------------------------------------------------------

void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    ThreadAndSerializationSafeCheck("Internal_Authenticate");
    GameCenter::GcLocalUser::GetInstance().Authenticate();
}

bool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    ThreadAndSerializationSafeCheck("Internal_Authenticated");
    return GameCenter::GcLocalUser::GetInstance().GetAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName()
{
    ThreadAndSerializationSafeCheck("Internal_UserName");
    return scripting_string_new(GameCenter::GcLocalUser::GetInstance().GetUserName());
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID()
{
    ThreadAndSerializationSafeCheck("Internal_UserID");
    return scripting_string_new(GameCenter::GcLocalUser::GetInstance().GetUserID());
}

bool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    ThreadAndSerializationSafeCheck("Internal_Underage");
    return GameCenter::GcLocalUser::GetInstance().GetIsUnderage();
}

ScriptingObjectPtr GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    ThreadAndSerializationSafeCheck("Internal_UserImage");
    return GameCenter::GcLocalUser::GetInstance().GetUserImage();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends(ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadFriends");
    GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadAchievementDescriptions");
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions(callback);
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements(ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadAchievements");
    GameCenter::GcAchievement::LoadAchievements(callback);
}

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ScriptingStringPtr identifier, double progress,
                                                       ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_ReportProgress");
    GameCenter::GcAchievement::ReportProgress(StringOf(identifier), progress, callback);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ScriptingStringPtr category,
                                                    ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_ReportScore");
    GameCenter::GcScore::ReportScore(score, StringOf(category), callback);
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(ScriptingStringPtr category, ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadScores");
    GameCenter::GcScore::LoadScores(StringOf(category), callback);
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    ThreadAndSerializationSafeCheck("Internal_ShowAchievementsUI");
    GameCenter::GcAchievementDescription::ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    ThreadAndSerializationSafeCheck("Internal_ShowLeaderboardUI");
    GameCenter::GcLeaderboard::ShowLeaderboardUI();
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayPtr identifiers, ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadUsers");
    GameCenter::GcLocalUser::GetInstance().LoadUsers(identifiers, callback);
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    ThreadAndSerializationSafeCheck("Internal_ResetAllAchievements");
    GameCenter::GcAchievement::ResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool value)
{
    ThreadAndSerializationSafeCheck("Internal_ShowDefaultAchievementBanner");
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboard, int timeScope)
{
    ThreadAndSerializationSafeCheck("Internal_ShowSpecificLeaderboardUI");
    GameCenter::GcLeaderboard::ShowLeaderboardUI(StringOf(leaderboard), timeScope);
}

// --- GcLeaderboard ------------------------------------------------------------------

void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int from, int count,
                                              ScriptingArrayPtr playerIDs, int playerScope, int timeScope,
                                              ScriptingObjectPtr callback)
{
    ThreadAndSerializationSafeCheck("Internal_LoadScores");
    if (self == nullptr)
        return;
    // A leaderboard that loads again keeps its native side, so that the
    // earlier one is not lost without being freed.
    GameCenter::GcLeaderboard*& native = NativeLeaderboardField(self);
    if (native == nullptr)
        native = new GameCenter::GcLeaderboard(self);
    native->CreateAndLoadScores(playerIDs, StringOf(category), from, count, playerScope, timeScope, callback);
}

bool GcLeaderboard_CUSTOM_Loading(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Loading");
    GameCenter::GcLeaderboard* native = GetNativeLeaderboard(self);
    return native != nullptr && native->Loading();
}

void GcLeaderboard_CUSTOM_Dispose(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Dispose");
    if (self == nullptr)
        return;
    GameCenter::GcLeaderboard*& native = NativeLeaderboardField(self);
    delete native;
    native = nullptr;
}
} // namespace

GameCenter::GcLeaderboard* GetNativeLeaderboard(ScriptingObjectPtr managedLeaderboard)
{
    return managedLeaderboard != nullptr ? NativeLeaderboardField(managedLeaderboard) : nullptr;
}

void ExportGameCenterServicesBindings()
{
    struct Entry
    {
        const char* name;
        ScriptingInternalCallFunction function;
    };
#define KAVEX_GC_CALL(klass, method)                                                  \
    {                                                                                 \
        "KavexEngine.SocialPlatforms.GameCenter." #klass "::" #method,                \
            reinterpret_cast<ScriptingInternalCallFunction>(&klass##_CUSTOM_##method) \
    }
    const Entry entries[] = {
        KAVEX_GC_CALL(GameCenterPlatform, Internal_Authenticate),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_Authenticated),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_UserName),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_UserID),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_Underage),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_UserImage),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_LoadFriends),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_LoadAchievementDescriptions),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_LoadAchievements),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ReportProgress),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ReportScore),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_LoadScores),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ShowAchievementsUI),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ShowLeaderboardUI),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_LoadUsers),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ResetAllAchievements),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ShowDefaultAchievementBanner),
        KAVEX_GC_CALL(GameCenterPlatform, Internal_ShowSpecificLeaderboardUI),
        KAVEX_GC_CALL(GcLeaderboard, Internal_LoadScores),
        KAVEX_GC_CALL(GcLeaderboard, Loading),
        KAVEX_GC_CALL(GcLeaderboard, Dispose),
    };
#undef KAVEX_GC_CALL
    for (const Entry& entry : entries)
        RegisterScriptingInternalCall(entry.name, entry.function);
}

void ExecuteGameCenterCallbacksStep()
{
    profiler_begin_object(&gExecuteGameCenterCallbacksMarker, 0);
    GameCenter::ExecuteGameCenterCallbacks();
    profiler_end(&gExecuteGameCenterCallbacksMarker);
}

void RegisterModuleICalls_GameCenter()
{
    ExportGameCenterServicesBindings();
}

void InitializeModule_GameCenter()
{
    gPlayerLoopCallbacks.slots[kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks] = &ExecuteGameCenterCallbacksStep;
}

void CleanupModule_GameCenter() {}

extern "C" void RegisterModule_GameCenter()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(&RegisterModuleICalls_GameCenter);
    manager.m_InitializeCallbacks.Register(&InitializeModule_GameCenter);
    manager.m_CleanupCallbacks.Register(&CleanupModule_GameCenter);
}
