#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// The Game Center service as the module sees it: the framework's classes,
// looked up by name once it is opened, and its asynchronous conversations.
// The platform opens its framework at run time, so a player without one
// runs and reports Game Center as unsupported; on Linux there is no such
// framework, and OpenGameKitFramework answers null unless a layer is
// installed (tests install their double, FakeGameKit).
//
// Completions run on threads of the layer's choosing, possibly more than
// one at a time, and possibly before the starting call returns. A layer
// never calls a completion twice and never drops one: every request ends
// in exactly one call of its completion.
namespace GameKit
{
// A failure answer; an absent description reads as no text.
struct Error
{
    std::optional<core::string> localizedDescription;
};
typedef std::shared_ptr<const Error> ErrorRef; // null: no error

// A picture the service hands over (a player's photo, an achievement's
// image): its size in points and its full rectangle rendered and encoded
// as PNG.
class Image
{
public:
    virtual ~Image() {}
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    // False when the picture cannot be rendered; `png` is then untouched.
    virtual bool RenderPNG(std::vector<uint8_t>& png) const = 0;
};
typedef std::shared_ptr<const Image> ImageRef;

// A Game Center player. Absent texts are the service's nil.
struct Player
{
    std::optional<core::string> alias;
    std::optional<core::string> playerID;
    bool isFriend = false; // the older service's own flag
};
typedef std::shared_ptr<const Player> PlayerRef;

struct AchievementDescription
{
    std::optional<core::string> identifier;
    std::optional<core::string> title;
    std::optional<core::string> achievedDescription;
    std::optional<core::string> unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
};
typedef std::shared_ptr<const AchievementDescription> AchievementDescriptionRef;

// An achievement of the local player; the module makes new ones for the
// reports it sends.
struct Achievement
{
    core::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    double lastReportedDate = 0.0; // seconds since 1970-01-01 (UTC)
    bool showsCompletionBanner = false;
};
typedef std::shared_ptr<Achievement> AchievementRef;

struct Score
{
    std::optional<core::string> leaderboardIdentifier;
    int64_t value = 0;
    double date = 0.0; // seconds since 1970-01-01 (UTC)
    std::optional<core::string> formattedValue;
    // The newer service names the player; the older one only its id.
    PlayerRef player;
    std::optional<core::string> playerID;
    int rank = 0;
};
typedef std::shared_ptr<Score> ScoreRef;

// Time scopes and player scopes as the service numbers them.
enum LeaderboardTimeScope
{
    kTimeScopeToday = 0,
    kTimeScopeWeek = 1,
    kTimeScopeAllTime = 2
};

// A leaderboard request and, once its scores are loaded, what it learnt.
struct Leaderboard
{
    std::optional<core::string> identifier;
    int timeScope = kTimeScopeAllTime;
    int playerScope = 0;
    int rangeStart = 1;
    int rangeLength = 25;
    // Set by the creation: the players (newer service) or their ids.
    std::vector<PlayerRef> players;
    std::vector<core::string> playerIDs;
    // Filled by a successful load.
    std::optional<core::string> title;
    uint32_t maxRange = 0;
    ScoreRef localPlayerScore; // null when the local player has none
};
typedef std::shared_ptr<Leaderboard> LeaderboardRef;

// The optional selectors: where the service offers a newer call beside an
// older one with a different answer, the module asks which this one has.
// (Pairs that differ only in how one request is spelled, such as a report
// of one achievement or of an array of one, are one call here.)
enum Capability
{
    kLocalPlayerSetAuthenticateHandler, // else authenticateWithCompletionHandler
    kLocalPlayerLoadFriendPlayers,      // else the friends' ids
    kPlayerLoadPlayersForIdentifiers,   // leaderboards created with players, else with ids
    kScorePlayer,                       // the score's player, else its playerID
    kCapabilityCount
};

// Thrown by a layer when starting a report fails the way the platform
// raises its own exceptions; the module answers that report with 0.
struct PlatformException
{
    core::string reason;
};

typedef std::function<void(ErrorRef error)> Completion;
typedef std::function<void(ImageRef image, ErrorRef error)> ImageCompletion;
typedef std::function<void(std::vector<PlayerRef> players, ErrorRef error)> PlayersCompletion;
// `ids` is absent for the service's nil.
typedef std::function<void(std::optional<std::vector<core::string>> ids, ErrorRef error)> IdentifiersCompletion;
typedef std::function<void(std::vector<AchievementDescriptionRef> descriptions, ErrorRef error)> DescriptionsCompletion;
typedef std::function<void(std::vector<AchievementRef> achievements, ErrorRef error)> AchievementsCompletion;
typedef std::function<void(std::vector<ScoreRef> scores, ErrorRef error)> ScoresCompletion;
// An authentication answer: whether the service wants its sign-in screen
// shown, and its error.
typedef std::function<void(bool hasViewController, ErrorRef error)> AuthenticateHandler;

// The opened framework. Lookups and state queries answer at once on the
// calling thread; the rest answers through its completion.
class Framework
{
public:
    virtual ~Framework() {}

    // Whether the framework has a class of this name ("GKLocalPlayer" ...).
    virtual bool HasClass(const char* name) const = 0;
    virtual bool RespondsTo(Capability capability) const = 0;

    // The local player.
    virtual bool IsLocalPlayerAuthenticated() const = 0;
    virtual bool IsLocalPlayerUnderage() const = 0;
    virtual Player GetLocalPlayer() const = 0;
    // Installs the handler that every later authentication answer reaches.
    virtual void SetAuthenticateHandler(AuthenticateHandler handler) = 0;
    virtual void AuthenticateWithCompletionHandler(Completion completion) = 0;
    // The photo of a player (the local one for a null `player`).
    virtual void LoadPhoto(const PlayerRef& player, int size, ImageCompletion completion) = 0;
    virtual void LoadFriendPlayers(PlayersCompletion completion) = 0;
    virtual void LoadFriendIdentifiers(IdentifiersCompletion completion) = 0;
    virtual void LoadPlayers(const std::vector<core::string>& identifiers, PlayersCompletion completion) = 0;

    // Achievements.
    virtual void LoadAchievementDescriptions(DescriptionsCompletion completion) = 0;
    virtual void LoadDescriptionImage(const AchievementDescriptionRef& description, ImageCompletion completion) = 0;
    virtual void LoadAchievements(AchievementsCompletion completion) = 0;
    // May throw PlatformException before it returns.
    virtual void ReportAchievements(const std::vector<AchievementRef>& achievements, Completion completion) = 0;
    virtual void ResetAchievements(Completion completion) = 0;

    // Scores and leaderboards.
    virtual void ReportScores(const std::vector<ScoreRef>& scores, Completion completion) = 0;
    virtual void LoadScores(const LeaderboardRef& leaderboard, ScoresCompletion completion) = 0;
    virtual bool IsLoading(const LeaderboardRef& leaderboard) const = 0;
};

// The framework at `path`, or null when it is not there: always null on
// this platform unless a layer was installed.
Framework* OpenGameKitFramework(const char* path);
// Installs the layer OpenGameKitFramework answers (null: none) and returns
// the one it replaces. The caller keeps ownership.
Framework* SetGameKitFramework(Framework* framework);
} // namespace GameKit
