#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScopedThreadAttach.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/Mutex.h"

namespace GameCenter
{
// What a leaderboard's answers need of it after it may have been disposed:
// the framework leaderboard and a weak handle on the script object.
struct GcLeaderboard::Shared
{
    Mutex mutex;
    ScriptingGCHandle managedSelf;
    GameKit::LeaderboardRef leaderboard;

    ScriptingObjectPtr ResolveManagedSelf()
    {
        Mutex::AutoLock lock(mutex);
        return managedSelf.Resolve();
    }
};

namespace
{
const char* LeaderboardDescriptionOf(const GameKit::ErrorRef& error)
{
    return error != nullptr && error->localizedDescription.has_value() ? error->localizedDescription->c_str()
                                                                       : "(null)";
}

// The player id of a score: its player's id where the framework names
// players, else the score's own.
std::optional<core::string> GKScoreGetPlayerID(const GameKit::Score& score)
{
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit != nullptr && gameKit->RespondsTo(GameKit::kScorePlayer))
        return score.player != nullptr ? score.player->playerID : std::nullopt;
    return score.playerID;
}

GcScoreData GKScoreToManaged(const GameKit::Score& score)
{
    GcScoreData record;
    record.category = ScriptingStringOrNull(score.leaderboardIdentifier);
    record.value = score.value;
    record.date = static_cast<int32_t>(static_cast<int64_t>(score.date));
    record.formattedValue = ScriptingStringOrNull(score.formattedValue);
    record.playerID = ScriptingStringOrNull(GKScoreGetPlayerID(score));
    record.rank = score.rank;
    return record;
}

// The script leaderboard's other fields, in this order: its local score
// (only when there is one), its maximum range (boxed as UInt32), its title.
void PopulateManagedFields(ScriptingObjectPtr target, const GameKit::Leaderboard& leaderboard)
{
    if (leaderboard.localPlayerScore != nullptr)
    {
        GcScoreData local = GKScoreToManaged(*leaderboard.localPlayerScore);
        ScriptingArguments arguments;
        arguments.AddStruct(&local);
        InvokeScriptObjectMethod(target, "SetLocalScore", arguments, false);
    }
    {
        uint32_t maxRange = leaderboard.maxRange;
        ScriptingArguments arguments;
        arguments.AddObject(scripting_value_box(GetCommonScriptingClasses().uint_32, &maxRange));
        InvokeScriptObjectMethod(target, "SetMaxRange", arguments, false);
    }
    {
        ScriptingArguments arguments;
        arguments.AddScriptingString(ScriptingStringOrNull(leaderboard.title));
        InvokeScriptObjectMethod(target, "SetTitle", arguments, false);
    }
}

// Loads a leaderboard's scores. For a script leaderboard its methods are
// called and "LeaderboardCallbackWrapper" is queued; without one the array
// goes at once to "ScoreLoaderCallbackWrapper", on an error too.
void PerformLoadScores(const GameKit::LeaderboardRef& leaderboard,
                       const std::shared_ptr<GcLeaderboard::Shared>& scriptLeaderboard, ScriptingGCHandle callback)
{
    GameKit::Framework* gameKit = GetGameKit();
    auto finish = [scriptLeaderboard](ScriptingGCHandle& handle, ScriptingArrayPtr array, bool loaded)
    {
        if (scriptLeaderboard != nullptr)
        {
            TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", handle, loaded ? 1 : 0);
            return;
        }
        ScriptingArguments arguments;
        arguments.AddObject(handle.Resolve());
        arguments.AddArray(array);
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", arguments);
        if (handle.HasTarget())
            handle.ReleaseAndClear();
    };
    if (gameKit == nullptr)
    {
        ScopedThreadAttach attach(s_ScriptingDomain);
        ScriptingClassPtr recordClass = GetGameCenterScriptingClasses().gcScoreData;
        finish(callback, recordClass != nullptr ? scripting_array_new(recordClass, sizeof(GcScoreData), 0) : nullptr,
               false);
        return;
    }
    gameKit->LoadScores(
        leaderboard,
        [leaderboard, scriptLeaderboard, callback, finish](std::vector<GameKit::ScoreRef> scores,
                                                           GameKit::ErrorRef error) mutable
        {
            ScopedThreadAttach attach(s_ScriptingDomain);
            ScriptingClassPtr recordClass = GetGameCenterScriptingClasses().gcScoreData;
            const size_t count = error != nullptr ? 0 : scores.size();
            ScriptingArrayPtr array =
                recordClass != nullptr ? scripting_array_new(recordClass, sizeof(GcScoreData), count) : nullptr;
            if (error != nullptr)
            {
                SystemLog("Failed to load scores %s\n", LeaderboardDescriptionOf(error));
                finish(callback, array, false);
                return;
            }
            for (size_t i = 0; i < count; ++i)
            {
                const GameKit::Score& score = *scores[i];
                const std::optional<core::string> playerID = GKScoreGetPlayerID(score);
                SystemLog("Nr %d: %s - %s - %s\n", static_cast<int>(i), playerID.value_or("(null)").c_str(),
                          score.formattedValue.value_or("(null)").c_str(), DescribeDate(score.date).c_str());
                if (array != nullptr)
                    *static_cast<GcScoreData*>(scripting_array_element_ptr(
                        array, static_cast<int>(i), sizeof(GcScoreData))) = GKScoreToManaged(score);
            }
            if (scriptLeaderboard != nullptr)
            {
                ScriptingObjectPtr target = scriptLeaderboard->ResolveManagedSelf();
                ScriptingArguments arguments;
                arguments.AddArray(array);
                InvokeScriptObjectMethod(target, "SetScores", arguments, true);
                if (target != nullptr)
                    PopulateManagedFields(target, *leaderboard);
            }
            finish(callback, array, true);
        });
}

core::string DescribeIdentifiers(const std::vector<core::string>& identifiers)
{
    core::string text("(");
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        text += i == 0 ? "\n    " : ",\n    ";
        text += identifiers[i];
    }
    text += "\n)";
    return text;
}
} // namespace

// --- Scores ---------------------------------------------------------------------

void GcScore::ReportScore(int64_t value, const core::string& leaderboard, ScriptingObjectPtr callback)
{
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        TriggerCallbackOnMainThread("ScoreCallbackWrapper", handle, 0);
        return;
    }
    GameKit::ScoreRef score = std::make_shared<GameKit::Score>();
    score->leaderboardIdentifier = leaderboard;
    score->value = value;
    gameKit->ReportScores({score}, [handle](GameKit::ErrorRef error)
                          { TriggerCallbackOnMainThread("ScoreCallbackWrapper", handle, error == nullptr ? 1 : 0); });
}

void GcScore::LoadScores(const core::string& leaderboard, ScriptingObjectPtr callback)
{
    GameKit::LeaderboardRef request = std::make_shared<GameKit::Leaderboard>();
    request->identifier = leaderboard;
    request->timeScope = GameKit::kTimeScopeAllTime;
    request->rangeStart = 1;
    request->rangeLength = 1;
    PerformLoadScores(request, nullptr, AcquireStrongHandle(callback));
}

// --- Script leaderboards --------------------------------------------------------

GcLeaderboard::GcLeaderboard(ScriptingObjectPtr managedSelf) : m_Shared(std::make_shared<Shared>())
{
    m_Shared->managedSelf.AcquireWeak(managedSelf);
}

GcLeaderboard::~GcLeaderboard()
{
    Mutex::AutoLock lock(m_Shared->mutex);
    if (m_Shared->managedSelf.HasTarget())
        m_Shared->managedSelf.ReleaseAndClear();
    m_Shared->leaderboard = nullptr;
}

void GcLeaderboard::CreateAndLoadScores(ScriptingArrayPtr playerIDs, const core::string& identifier, int rangeStart,
                                        int rangeLength, int playerScope, int timeScope, ScriptingObjectPtr callback)
{
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    std::shared_ptr<Shared> shared = m_Shared;
    // Stores the new leaderboard, configures it and loads its scores.
    auto configureAndLoad = [shared, identifier, rangeStart, rangeLength, playerScope, timeScope,
                             handle](const GameKit::LeaderboardRef& leaderboard)
    {
        leaderboard->identifier = identifier;
        leaderboard->timeScope = timeScope;
        leaderboard->playerScope = playerScope;
        leaderboard->rangeStart = rangeStart;
        leaderboard->rangeLength = rangeLength;
        {
            Mutex::AutoLock lock(shared->mutex);
            shared->leaderboard = leaderboard;
        }
        PerformLoadScores(leaderboard, shared, handle);
    };

    GameKit::Framework* gameKit = GetGameKit();
    if (playerIDs == nullptr || gameKit == nullptr)
    {
        configureAndLoad(std::make_shared<GameKit::Leaderboard>());
        return;
    }
    const std::vector<core::string> ids = ScriptingArrayToNSArray(playerIDs);
    if (!gameKit->RespondsTo(GameKit::kPlayerLoadPlayersForIdentifiers))
    {
        GameKit::LeaderboardRef leaderboard = std::make_shared<GameKit::Leaderboard>();
        leaderboard->playerIDs = ids;
        configureAndLoad(leaderboard);
        return;
    }
    gameKit->LoadPlayers(ids,
                         [ids, configureAndLoad](std::vector<GameKit::PlayerRef> players, GameKit::ErrorRef error)
                         {
                             GameKit::LeaderboardRef leaderboard = std::make_shared<GameKit::Leaderboard>();
                             if (error != nullptr)
                                 SystemLog("Failed to init leaderboard with player ids %s\n",
                                           DescribeIdentifiers(ids).c_str());
                             else
                                 leaderboard->players = players;
                             configureAndLoad(leaderboard);
                         });
}

bool GcLeaderboard::Loading() const
{
    GameKit::LeaderboardRef leaderboard;
    {
        Mutex::AutoLock lock(m_Shared->mutex);
        leaderboard = m_Shared->leaderboard;
    }
    GameKit::Framework* gameKit = GetGameKit();
    return leaderboard != nullptr && gameKit != nullptr && gameKit->IsLoading(leaderboard);
}

void GcLeaderboard::ShowLeaderboardUI()
{
    ShowLeaderboardUI(core::string(), GameKit::kTimeScopeAllTime);
}

void GcLeaderboard::ShowLeaderboardUI(const core::string&, int)
{
    if (QueryGKLeaderboardViewControllerClass() == nullptr)
        return;
    QueryGKDialogControllerClass();
}
} // namespace GameCenter
