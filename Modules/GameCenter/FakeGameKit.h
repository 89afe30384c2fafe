#pragma once

#include <deque>
#include <set>
#include <string>

#include "Modules/GameCenter/GameKitLayer.h"
#include "Runtime/Threads/Mutex.h"

// The tests' Game Center service: it answers state queries from its fields
// and keeps every asynchronous request until the test answers it, on
// whichever thread the test chooses, in whichever order. Requests and
// answers may come from several threads; the request lists are locked.
class FakeGameKit : public GameKit::Framework
{
public:
    template<class Completion>
    struct Request
    {
        Completion completion;
        std::vector<core::string> identifiers;             // players asked for
        GameKit::PlayerRef player;                         // photo of (null: the local player)
        GameKit::AchievementDescriptionRef description;    // image of
        std::vector<GameKit::AchievementRef> achievements; // reported
        std::vector<GameKit::ScoreRef> scores;             // reported
        GameKit::LeaderboardRef leaderboard;               // scores of
    };
    typedef Request<GameKit::ImageCompletion> PhotoRequest;
    typedef Request<GameKit::PlayersCompletion> PlayersRequest;
    typedef Request<GameKit::Completion> PlainRequest;

    FakeGameKit()
    {
        for (const char* name :
             {"GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
              "GKPlayer", "GKAchievementViewController", "GKGameCenterViewController", "GKLocalPlayer"})
            classes.insert(name);
        for (bool& answer : capabilities)
            answer = true;
    }

    // --- What the test sets -------------------------------------------------------
    std::set<std::string> classes;
    bool capabilities[GameKit::kCapabilityCount];
    bool authenticated = false;
    bool underage = false;
    GameKit::Player localPlayer;
    bool loading = false;
    // Starting an achievement report throws a PlatformException.
    bool throwOnReport = false;

    // --- The requests made so far (taken by the test) ------------------------------
    template<class T>
    std::vector<T> Take(std::deque<T>& list)
    {
        Mutex::AutoLock lock(m_Mutex);
        std::vector<T> taken(list.begin(), list.end());
        list.clear();
        return taken;
    }
    template<class T>
    size_t Count(const std::deque<T>& list)
    {
        Mutex::AutoLock lock(m_Mutex);
        return list.size();
    }

    std::deque<GameKit::AuthenticateHandler> authenticateHandlers;
    std::deque<PlainRequest> authenticateRequests;
    std::deque<PhotoRequest> photoRequests;
    std::deque<PlayersRequest> friendPlayerRequests;
    std::deque<Request<GameKit::IdentifiersCompletion>> friendIdentifierRequests;
    std::deque<PlayersRequest> playerRequests;
    std::deque<Request<GameKit::DescriptionsCompletion>> descriptionRequests;
    std::deque<PhotoRequest> descriptionImageRequests;
    std::deque<Request<GameKit::AchievementsCompletion>> achievementRequests;
    std::deque<PlainRequest> reportRequests;
    std::deque<PlainRequest> resetRequests;
    std::deque<PlainRequest> scoreReports;
    std::deque<Request<GameKit::ScoresCompletion>> scoreRequests;

    // --- GameKit::Framework ---------------------------------------------------------
    bool HasClass(const char* name) const override { return classes.count(name) != 0; }
    bool RespondsTo(GameKit::Capability capability) const override { return capabilities[capability]; }
    bool IsLocalPlayerAuthenticated() const override { return authenticated; }
    bool IsLocalPlayerUnderage() const override { return underage; }
    GameKit::Player GetLocalPlayer() const override { return localPlayer; }

    void SetAuthenticateHandler(GameKit::AuthenticateHandler handler) override { Push(authenticateHandlers, handler); }
    void AuthenticateWithCompletionHandler(GameKit::Completion completion) override
    {
        PlainRequest request;
        request.completion = completion;
        Push(authenticateRequests, request);
    }
    void LoadPhoto(const GameKit::PlayerRef& player, int, GameKit::ImageCompletion completion) override
    {
        PhotoRequest request;
        request.completion = completion;
        request.player = player;
        Push(photoRequests, request);
    }
    void LoadFriendPlayers(GameKit::PlayersCompletion completion) override
    {
        PlayersRequest request;
        request.completion = completion;
        Push(friendPlayerRequests, request);
    }
    void LoadFriendIdentifiers(GameKit::IdentifiersCompletion completion) override
    {
        Request<GameKit::IdentifiersCompletion> request;
        request.completion = completion;
        Push(friendIdentifierRequests, request);
    }
    void LoadPlayers(const std::vector<core::string>& identifiers, GameKit::PlayersCompletion completion) override
    {
        PlayersRequest request;
        request.completion = completion;
        request.identifiers = identifiers;
        Push(playerRequests, request);
    }
    void LoadAchievementDescriptions(GameKit::DescriptionsCompletion completion) override
    {
        Request<GameKit::DescriptionsCompletion> request;
        request.completion = completion;
        Push(descriptionRequests, request);
    }
    void LoadDescriptionImage(const GameKit::AchievementDescriptionRef& description,
                              GameKit::ImageCompletion completion) override
    {
        PhotoRequest request;
        request.completion = completion;
        request.description = description;
        Push(descriptionImageRequests, request);
    }
    void LoadAchievements(GameKit::AchievementsCompletion completion) override
    {
        Request<GameKit::AchievementsCompletion> request;
        request.completion = completion;
        Push(achievementRequests, request);
    }
    void ReportAchievements(const std::vector<GameKit::AchievementRef>& achievements,
                            GameKit::Completion completion) override
    {
        if (throwOnReport)
            throw GameKit::PlatformException{"report refused"};
        PlainRequest request;
        request.completion = completion;
        request.achievements = achievements;
        Push(reportRequests, request);
    }
    void ResetAchievements(GameKit::Completion completion) override
    {
        PlainRequest request;
        request.completion = completion;
        Push(resetRequests, request);
    }
    void ReportScores(const std::vector<GameKit::ScoreRef>& scores, GameKit::Completion completion) override
    {
        PlainRequest request;
        request.completion = completion;
        request.scores = scores;
        Push(scoreReports, request);
    }
    void LoadScores(const GameKit::LeaderboardRef& leaderboard, GameKit::ScoresCompletion completion) override
    {
        Request<GameKit::ScoresCompletion> request;
        request.completion = completion;
        request.leaderboard = leaderboard;
        Push(scoreRequests, request);
    }
    bool IsLoading(const GameKit::LeaderboardRef&) const override { return loading; }

private:
    template<class T>
    void Push(std::deque<T>& list, const T& value)
    {
        Mutex::AutoLock lock(m_Mutex);
        list.push_back(value);
    }

    Mutex m_Mutex;
};

// A picture of a given size whose PNG rendering is a fixed run of bytes.
class FakeGameKitImage : public GameKit::Image
{
public:
    FakeGameKitImage(double width, double height, std::vector<uint8_t> png)
        : m_Width(width), m_Height(height), m_PNG(std::move(png))
    {
    }
    double GetWidth() const override { return m_Width; }
    double GetHeight() const override { return m_Height; }
    bool RenderPNG(std::vector<uint8_t>& png) const override
    {
        png = m_PNG;
        return true;
    }

private:
    double m_Width;
    double m_Height;
    std::vector<uint8_t> m_PNG;
};
