#pragma once

#include <cstdint>
#include <memory>

#include "Modules/GameCenter/GameKitLayer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Achievements, scores and leaderboards of the Game Center module (the
// module itself, the queue and the local player: GameCenter.h). Every
// request that carries a callback object holds a strong handle on it until
// its final answer was delivered; answers said to be "queued" reach
// scripts one per frame on the main thread, the others at once on the
// framework's thread. Requests start on the main thread.
namespace GameCenter
{
class GcAchievementDescription
{
public:
    // "ClearAchievementDescriptions"(count) and "SetAchievementDescription"
    // (record, i) at once, "SetAchievementDescriptionImage"(image, i) as
    // each image arrives (failed images are skipped), then
    // "TriggerAchievementDescriptionCallback"(callback) queued once every
    // image request of this listing has ended. On an error "Clear...(0)"
    // and the trigger are both queued.
    static void LoadAchievementDescriptions(ScriptingObjectPtr callback);
    // The framework's achievement screen would be presented through the
    // dialog controller, which this platform lacks: nothing is shown.
    static void ShowAchievementsUI();
};

class GcAchievement
{
public:
    // "AchievementCallbackWrapper"(callback, GcAchievementData[]) at once;
    // an empty array on an error. A successful load replaces the cache.
    static void LoadAchievements(ScriptingObjectPtr callback);
    // Reports `progress` (percent) unless the cached achievement is already
    // at 100 or at least at `progress`; "ProgressCallbackWrapper"
    // (callback, 1 reported / 0 not) queued. Without a cache the
    // achievements are loaded first. The cache takes the new progress only
    // once the framework accepted the report, so a failed report can be
    // sent again.
    static void ReportProgress(const core::string& identifier, double progress, ScriptingObjectPtr callback);
    // "TriggerResetAchievementCallback"(1 / 0) queued; the cache stays.
    static void ResetAllAchievements();
    // Whether reports made from now on ask for the completion banner.
    static void ShowDefaultAchievementBanner(bool show) { s_ShowBanner = show; }

    static bool s_ShowBanner;

    // The cached progress of an achievement; false when there is no cache
    // or no such entry (tests).
    static bool GetCachedProgressForTesting(const core::string& identifier, double& progress);
    static bool HasCacheForTesting();
    static void ResetCacheForTesting();
};

class GcScore
{
public:
    // "ScoreCallbackWrapper"(callback, 1 / 0) queued.
    static void ReportScore(int64_t value, const core::string& leaderboard, ScriptingObjectPtr callback);
    // The first all-time entry of the leaderboard:
    // "ScoreLoaderCallbackWrapper"(callback, GcScoreData[]) at once, an
    // empty array on an error.
    static void LoadScores(const core::string& leaderboard, ScriptingObjectPtr callback);
};

// The native side of a script leaderboard (KavexEngine.SocialPlatforms.
// GameCenter.GcLeaderboard), made when it first loads scores and destroyed
// when it is disposed. Main thread; its answers arrive on the framework's
// threads and find it gone when it was disposed meanwhile.
class GcLeaderboard
{
public:
    // `managedSelf` is the script object (held weakly: it owns this).
    explicit GcLeaderboard(ScriptingObjectPtr managedSelf);
    ~GcLeaderboard();
    GcLeaderboard(const GcLeaderboard&) = delete;
    GcLeaderboard& operator=(const GcLeaderboard&) = delete;

    // Makes a framework leaderboard (with these players when `playerIDs` is
    // not null), sets its identifier, scopes and range and loads its
    // scores: the script object's "SetScores", "SetLocalScore" (when there
    // is one), "SetMaxRange" and "SetTitle" at once, then
    // "LeaderboardCallbackWrapper"(callback, 1 / 0) queued.
    void CreateAndLoadScores(ScriptingArrayPtr playerIDs, const core::string& identifier, int rangeStart,
                             int rangeLength, int playerScope, int timeScope, ScriptingObjectPtr callback);
    // The framework's loading state; false before the first load.
    bool Loading() const;

    // The framework's leaderboard screens would be presented through the
    // dialog controller, which this platform lacks: nothing is shown.
    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(const core::string& identifier, int timeScope);

    struct Shared;

private:
    std::shared_ptr<Shared> m_Shared;
};
} // namespace GameCenter
