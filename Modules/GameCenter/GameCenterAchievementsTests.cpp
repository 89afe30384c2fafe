#include "Modules/GameCenter/GameCenterAchievements.h"

#include "Modules/GameCenter/GameCenterTestFixture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct AchievementFixture : GameCenterFixture
{
    static GameKit::AchievementRef MakeAchievement(const char* id, double percent, bool hidden = false,
                                                   double date = 0.0)
    {
        auto achievement = std::make_shared<GameKit::Achievement>();
        achievement->identifier = id;
        achievement->percentComplete = percent;
        achievement->completed = percent >= 100.0;
        achievement->hidden = hidden;
        achievement->lastReportedDate = date;
        return achievement;
    }

    // Loads the achievements (the cache) from `achievements`.
    void LoadCache(std::vector<GameKit::AchievementRef> achievements)
    {
        GameCenter::GcAchievement::LoadAchievements(callback);
        gameKit.Take(gameKit.achievementRequests)[0].completion(achievements, nullptr);
        calls.Clear();
        ClearConsole();
    }

    static double Cached(const char* id)
    {
        double progress = -1.0;
        GameCenter::GcAchievement::GetCachedProgressForTesting(id, progress);
        return progress;
    }
};

struct LeaderboardFixture : GameCenterFixture
{
    LeaderboardFixture()
    {
        board = reinterpret_cast<ScriptingObjectPtr>(scripting_string_new("board"));
        leaderboard = new GameCenter::GcLeaderboard(board);
    }
    ~LeaderboardFixture() { delete leaderboard; }

    static GameKit::ScoreRef MakeScore(const char* board, long long value, const char* player, int rank)
    {
        auto score = std::make_shared<GameKit::Score>();
        score->leaderboardIdentifier = core::string(board);
        score->value = value;
        score->date = 1700000000.9;
        score->formattedValue = core::string(std::to_string(value).c_str());
        score->playerID = core::string(player);
        score->player = MakePlayer(nullptr, player);
        score->rank = rank;
        return score;
    }

    ScriptingArrayPtr Ids(std::initializer_list<const char*> ids)
    {
        ScriptingArrayPtr array = scripting_array_new(mono_get_string_class(), sizeof(ScriptingStringPtr), ids.size());
        int i = 0;
        for (const char* id : ids)
            *static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(array, i++, sizeof(ScriptingStringPtr))) =
                scripting_string_new(id);
        return array;
    }

    ScriptingObjectPtr board;
    GameCenter::GcLeaderboard* leaderboard;
};
} // namespace

INTEGRATION_TEST_SUITE(GameCenterAchievements)
{
    // --- Reporting progress through the cache -------------------------------------

    TEST_FIXTURE(AchievementFixture, ReportProgress_ThroughTheCache_TableOfCases)
    {
        enum Outcome
        {
            kNotSent,
            kAccepted,
            kRefused
        };
        struct Case
        {
            const char* identifier; // "fifty" is cached at 50, "done" at 100
            double progress;
            Outcome outcome;
            int answer;
            double cachedAfter; // -1: not in the cache
        };
        const Case cases[] = {
            {"fifty", 50.0, kNotSent, 0, 50.0},
            {"fifty", 40.0, kNotSent, 0, 50.0},
            {"fifty", 60.0, kAccepted, 1, 60.0},
            // The cache keeps its value when the report fails, so the same
            // progress can be sent again.
            {"fifty", 60.0, kRefused, 0, 50.0},
            {"done", 100.0, kNotSent, 0, 100.0},
            {"done", 150.0, kNotSent, 0, 100.0},
            {"new", 10.0, kAccepted, 1, 10.0},
            {"new", 10.0, kRefused, 0, -1.0},
        };
        for (const Case& test : cases)
        {
            GameCenter::GcAchievement::ResetCacheForTesting();
            LoadCache({MakeAchievement("fifty", 50.0), MakeAchievement("done", 100.0)});
            GameCenter::GcAchievement::ShowDefaultAchievementBanner(true);
            GameCenter::GcAchievement::ReportProgress(test.identifier, test.progress, callback);
            auto reports = gameKit.Take(gameKit.reportRequests);
            CHECK_EQUAL(test.outcome == kNotSent ? 0u : 1u, reports.size());
            if (!reports.empty())
            {
                CHECK_EQUAL(1u, reports[0].achievements.size());
                CHECK_EQUAL(test.identifier, reports[0].achievements[0]->identifier);
                CHECK_EQUAL(test.progress, reports[0].achievements[0]->percentComplete);
                CHECK(reports[0].achievements[0]->showsCompletionBanner);
                // Nothing is cached before the answer.
                CHECK_EQUAL(test.identifier == std::string("new") ? -1.0 : 50.0, Cached(test.identifier));
                reports[0].completion(test.outcome == kRefused ? MakeError("offline") : nullptr);
            }
            RunFrames(2);
            CHECK_EQUAL(Format("ProgressCallbackWrapper(cb, %d)", test.answer).c_str(), calls.Text());
            CHECK_EQUAL(test.cachedAfter, Cached(test.identifier));
        }
    }

    TEST_FIXTURE(AchievementFixture, ReportProgress_WithoutACache_LoadsFirst_WithoutNrLines)
    {
        for (bool loadFails : {false, true})
        {
            GameCenter::GcAchievement::ResetCacheForTesting();
            calls.Clear();
            ClearConsole();
            GameCenter::GcAchievement::ReportProgress("fifty", 70.0, callback);
            CHECK_EQUAL(0u, gameKit.Count(gameKit.reportRequests));
            gameKit.Take(gameKit.achievementRequests)[0].completion({MakeAchievement("fifty", 50.0)},
                                                                    loadFails ? MakeError("x") : nullptr);
            CHECK_EQUAL(0, ConsoleLinesStartingWith("Nr "));
            auto reports = gameKit.Take(gameKit.reportRequests);
            CHECK_EQUAL(loadFails ? 0u : 1u, reports.size());
            for (auto& report : reports)
                report.completion(nullptr);
            RunFrames(1);
            CHECK_EQUAL(loadFails ? "ProgressCallbackWrapper(cb, 0)" : "ProgressCallbackWrapper(cb, 1)", calls.Text());
            CHECK_EQUAL(!loadFails, GameCenter::GcAchievement::HasCacheForTesting());
        }
    }

    TEST_FIXTURE(AchievementFixture, ReportProgress_PlatformExceptionWhileStarting_AnswersZero)
    {
        LoadCache({});
        gameKit.throwOnReport = true;
        GameCenter::GcAchievement::ReportProgress("any", 5.0, callback);
        RunFrames(1);
        CHECK_EQUAL("ProgressCallbackWrapper(cb, 0)", calls.Text());
        CHECK_EQUAL(-1.0, Cached("any"));
    }

    TEST_FIXTURE(AchievementFixture, LoadAchievements_AnswersAtOnce_WithExactFlags_AndReplacesTheCache)
    {
        LoadCache({MakeAchievement("old", 10.0)});
        GameCenter::GcAchievement::LoadAchievements(callback);
        gameKit.Take(gameKit.achievementRequests)[0].completion(
            {MakeAchievement("a", 100.0, true, 1700000000.75), MakeAchievement("b", 12.5, false, 0.0)}, nullptr);
        CHECK_EQUAL("AchievementCallbackWrapper(cb, [{\"a\",100,1,1,1700000000},{\"b\",12.5,0,0,0}])", calls.Text());
        CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
        CHECK_EQUAL(2, ConsoleLinesStartingWith("Nr "));
        CHECK_EQUAL(1, ConsoleLinesStartingWith("Nr 0: a - 1 - 2023-11-14 22:13:20 +0000"));
        CHECK_EQUAL(-1.0, Cached("old"));
        CHECK_EQUAL(12.5, Cached("b"));

        calls.Clear();
        GameCenter::GcAchievement::LoadAchievements(callback);
        gameKit.Take(gameKit.achievementRequests)[0].completion({MakeAchievement("c", 1.0)}, MakeError("offline"));
        CHECK_EQUAL("AchievementCallbackWrapper(cb, [])", calls.Text());
        CHECK_EQUAL(1, ConsoleLinesStartingWith("Failed to load achievements offline"));
        CHECK_EQUAL(12.5, Cached("b"));
    }

    TEST_FIXTURE(AchievementFixture, ResetAllAchievements_QueuesTheAnswer_AndKeepsTheCache)
    {
        LoadCache({MakeAchievement("a", 30.0)});
        for (bool fails : {false, true})
        {
            calls.Clear();
            GameCenter::GcAchievement::ResetAllAchievements();
            gameKit.Take(gameKit.resetRequests)[0].completion(fails ? MakeError("x") : nullptr);
            CHECK_EQUAL("", calls.Text());
            RunFrames(1);
            CHECK_EQUAL(fails ? "TriggerResetAchievementCallback(0)" : "TriggerResetAchievementCallback(1)",
                        calls.Text());
        }
        CHECK_EQUAL(30.0, Cached("a"));
    }

    // --- Achievement descriptions ----------------------------------------------------

    TEST_FIXTURE(AchievementFixture, LoadDescriptions_TwoDescriptions_OneFailedImage_OneTrigger)
    {
        auto first = std::make_shared<GameKit::AchievementDescription>();
        first->identifier = core::string("a");
        first->title = core::string("First");
        first->achievedDescription = core::string("got it");
        first->hidden = true;
        first->maximumPoints = 10;
        auto second = std::make_shared<GameKit::AchievementDescription>();
        second->identifier = core::string("b");

        GameCenter::GcAchievementDescription::LoadAchievementDescriptions(callback);
        gameKit.Take(gameKit.descriptionRequests)[0].completion({first, second}, nullptr);
        CHECK_EQUAL("ClearAchievementDescriptions(2); "
                    "SetAchievementDescription({\"a\",\"First\",null,\"got it\",null,1,10}, 0); "
                    "SetAchievementDescription({\"b\",null,null,null,null,0,0}, 1)",
                    calls.Text());
        calls.Clear();
        auto images = gameKit.Take(gameKit.descriptionImageRequests);
        CHECK_EQUAL(2u, images.size());
        CHECK(images[0].description == first);
        images[1].completion(MakeImage(16, 16, 3), nullptr);
        CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
        images[0].completion(nullptr, MakeError("no image"));
        CHECK_EQUAL("SetAchievementDescriptionImage(tex16x16, 1)", calls.Text());
        calls.Clear();
        CHECK_EQUAL(1, RunFrames(3));
        CHECK_EQUAL("TriggerAchievementDescriptionCallback(cb)", calls.Text());
    }

    TEST_FIXTURE(AchievementFixture, LoadDescriptions_ErrorOrNone_TableOfEndings)
    {
        struct Case
        {
            bool error;
            const char* atOnce;
            const char* queued;
            int failureLines;
        };
        const Case cases[] = {
            {true, "", "ClearAchievementDescriptions(0); TriggerAchievementDescriptionCallback(cb)", 1},
            {false, "ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(cb)", 0},
        };
        for (const Case& test : cases)
        {
            calls.Clear();
            ClearConsole();
            GameCenter::GcAchievementDescription::LoadAchievementDescriptions(callback);
            gameKit.Take(gameKit.descriptionRequests)[0].completion({}, test.error ? MakeError("offline") : nullptr);
            CHECK_EQUAL(test.atOnce, calls.Text());
            calls.Clear();
            RunFrames(3);
            CHECK_EQUAL(test.queued, calls.Text());
            CHECK_EQUAL(test.failureLines, ConsoleLinesStartingWith("Failed to load achievement descriptions offline"));
        }
    }

    TEST_FIXTURE(AchievementFixture, TwoDescriptionListings_CountTheirImagesApart)
    {
        auto description = std::make_shared<GameKit::AchievementDescription>();
        for (int listing = 0; listing < 2; ++listing)
        {
            GameCenter::GcAchievementDescription::LoadAchievementDescriptions(callback);
            gameKit.Take(gameKit.descriptionRequests)[0].completion({description, description}, nullptr);
        }
        auto images = gameKit.Take(gameKit.descriptionImageRequests);
        CHECK_EQUAL(4u, images.size());
        // The second listing's images and one of the first: one listing done.
        images[2].completion(nullptr, MakeError("x"));
        images[3].completion(nullptr, MakeError("x"));
        images[0].completion(nullptr, MakeError("x"));
        CHECK_EQUAL(1u, GameCenter::GetQueuedCallbackCount());
        images[1].completion(nullptr, MakeError("x"));
        CHECK_EQUAL(2u, GameCenter::GetQueuedCallbackCount());
    }

    // --- Scores ---------------------------------------------------------------------

    TEST_FIXTURE(LeaderboardFixture, ReportScore_SendsOneScore_AndQueuesTheAnswer)
    {
        for (bool fails : {false, true})
        {
            calls.Clear();
            GameCenter::GcScore::ReportScore(1234567890123LL, "board.1", callback);
            auto reports = gameKit.Take(gameKit.scoreReports);
            CHECK_EQUAL(1u, reports.size());
            CHECK_EQUAL(1u, reports[0].scores.size());
            CHECK_EQUAL(1234567890123LL, reports[0].scores[0]->value);
            CHECK_EQUAL("board.1", reports[0].scores[0]->leaderboardIdentifier.value_or(""));
            reports[0].completion(fails ? MakeError("x") : nullptr);
            RunFrames(1);
            CHECK_EQUAL(fails ? "ScoreCallbackWrapper(cb, 0)" : "ScoreCallbackWrapper(cb, 1)", calls.Text());
        }
    }

    TEST_FIXTURE(LeaderboardFixture, LoadScores_AsksForTheFirstAllTimeEntry_AndAnswersAtOnceEvenOnError)
    {
        for (bool fails : {false, true})
        {
            calls.Clear();
            GameCenter::GcScore::LoadScores("board.1", callback);
            auto requests = gameKit.Take(gameKit.scoreRequests);
            CHECK_EQUAL(1u, requests.size());
            const GameKit::Leaderboard& asked = *requests[0].leaderboard;
            CHECK_EQUAL("board.1", asked.identifier.value_or(""));
            CHECK_EQUAL(2, asked.timeScope);
            CHECK_EQUAL(1, asked.rangeStart);
            CHECK_EQUAL(1, asked.rangeLength);
            requests[0].completion({MakeScore("board.1", 42, "G:1", 1)}, fails ? MakeError("x") : nullptr);
            CHECK_EQUAL(fails ? "ScoreLoaderCallbackWrapper(cb, [])"
                              : "ScoreLoaderCallbackWrapper(cb, [{\"board.1\",42,1700000000,\"42\",\"G:1\",1}])",
                        calls.Text());
            CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
        }
    }

    TEST_FIXTURE(LeaderboardFixture, ScorePlayerID_ComesFromTheScoresPlayer_WhereTheServiceNamesPlayers)
    {
        for (bool namesPlayers : {true, false})
        {
            calls.Clear();
            gameKit.capabilities[GameKit::kScorePlayer] = namesPlayers;
            GameCenter::GcScore::LoadScores("b", callback);
            GameKit::ScoreRef score = MakeScore("b", 1, "old-id", 1);
            score->player = MakePlayer("P", "new-id");
            gameKit.Take(gameKit.scoreRequests)[0].completion({score}, nullptr);
            CHECK_EQUAL(namesPlayers ? "ScoreLoaderCallbackWrapper(cb, [{\"b\",1,1700000000,\"1\",\"new-id\",1}])"
                                     : "ScoreLoaderCallbackWrapper(cb, [{\"b\",1,1700000000,\"1\",\"old-id\",1}])",
                        calls.Text());
        }
    }

    // --- Script leaderboards --------------------------------------------------------

    TEST_FIXTURE(LeaderboardFixture, CreateAndLoadScores_FillsTheScriptLeaderboard_ThenQueuesItsAnswer)
    {
        struct Case
        {
            bool localScore;
            bool error;
            const char* atOnce;
            const char* queued;
        };
        const Case cases[] = {
            {false, false,
             "board.SetScores([{\"b\",5,1700000000,\"5\",\"G:1\",2}]); board.SetMaxRange(250u); "
             "board.SetTitle(\"Top\")",
             "LeaderboardCallbackWrapper(cb, 1)"},
            {true, false,
             "board.SetScores([{\"b\",5,1700000000,\"5\",\"G:1\",2}]); "
             "board.SetLocalScore({\"b\",9,1700000000,\"9\",\"me\",7}); board.SetMaxRange(250u); "
             "board.SetTitle(\"Top\")",
             "LeaderboardCallbackWrapper(cb, 1)"},
            {false, true, "", "LeaderboardCallbackWrapper(cb, 0)"},
        };
        for (const Case& test : cases)
        {
            calls.Clear();
            leaderboard->CreateAndLoadScores(nullptr, "b", 3, 20, 1, 0, callback);
            auto requests = gameKit.Take(gameKit.scoreRequests);
            CHECK_EQUAL(1u, requests.size());
            GameKit::Leaderboard& asked = *requests[0].leaderboard;
            CHECK_EQUAL("b", asked.identifier.value_or(""));
            CHECK_EQUAL(3, asked.rangeStart);
            CHECK_EQUAL(20, asked.rangeLength);
            CHECK_EQUAL(1, asked.playerScope);
            CHECK_EQUAL(0, asked.timeScope);
            asked.title = core::string("Top");
            asked.maxRange = 250;
            asked.localPlayerScore = test.localScore ? MakeScore("b", 9, "me", 7) : nullptr;
            requests[0].completion({MakeScore("b", 5, "G:1", 2)}, test.error ? MakeError("x") : nullptr);
            CHECK_EQUAL(test.atOnce, calls.Text());
            calls.Clear();
            RunFrames(1);
            CHECK_EQUAL(test.queued, calls.Text());
        }
    }

    TEST_FIXTURE(LeaderboardFixture, CreateAndLoadScores_WithPlayerIds_TableOfServices)
    {
        struct Case
        {
            bool loadsPlayers;
            bool loadFails;
            size_t players;
            size_t playerIDs;
            int failureLines;
        };
        const Case cases[] = {{true, false, 2, 0, 0}, {true, true, 0, 0, 1}, {false, false, 0, 2, 0}};
        for (const Case& test : cases)
        {
            ClearConsole();
            gameKit.capabilities[GameKit::kPlayerLoadPlayersForIdentifiers] = test.loadsPlayers;
            leaderboard->CreateAndLoadScores(Ids({"G:1", "G:2"}), "b", 1, 10, 0, 2, callback);
            auto playerRequests = gameKit.Take(gameKit.playerRequests);
            CHECK_EQUAL(test.loadsPlayers ? 1u : 0u, playerRequests.size());
            for (auto& request : playerRequests)
                request.completion({MakePlayer("A", "G:1"), MakePlayer("B", "G:2")},
                                   test.loadFails ? MakeError("x") : nullptr);
            auto requests = gameKit.Take(gameKit.scoreRequests);
            CHECK_EQUAL(1u, requests.size());
            CHECK_EQUAL(test.players, requests[0].leaderboard->players.size());
            CHECK_EQUAL(test.playerIDs, requests[0].leaderboard->playerIDs.size());
            CHECK_EQUAL(test.failureLines, ConsoleLinesStartingWith("Failed to init leaderboard with player ids"));
        }
    }

    TEST_FIXTURE(LeaderboardFixture, Leaderboard_DisposedBeforeItsScores_StillAnswersItsCallback)
    {
        leaderboard->CreateAndLoadScores(nullptr, "b", 1, 10, 0, 2, callback);
        delete leaderboard;
        leaderboard = nullptr;
        gameKit.Take(gameKit.scoreRequests)[0].completion({MakeScore("b", 5, "G:1", 2)}, nullptr);
        RunFrames(1);
        CHECK_EQUAL("LeaderboardCallbackWrapper(cb, 1)", calls.Text());
    }

    TEST_FIXTURE(LeaderboardFixture, Loading_FollowsTheService_OnceALoadStarted)
    {
        gameKit.loading = true;
        CHECK(!leaderboard->Loading());
        leaderboard->CreateAndLoadScores(nullptr, "b", 1, 10, 0, 2, callback);
        CHECK(leaderboard->Loading());
        gameKit.loading = false;
        CHECK(!leaderboard->Loading());
    }
}
