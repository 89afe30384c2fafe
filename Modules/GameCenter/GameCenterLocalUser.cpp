#include <memory>
#include <set>

#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Runtime/Scripting/ScopedThreadAttach.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

namespace GameCenter
{
namespace
{
const char kNotSupportedMessage[] = "GameCenter is not supported";

// Guards the local player's image: photo answers replace it on the
// framework's threads while scripts read it on the main thread.
Mutex s_LocalUserImageMutex;

// --- Listing players ----------------------------------------------------------

// The script methods a listing calls, by the kind of list.
struct UserListMethods
{
    const char* clear;
    const char* set;
    const char* image;
};
const UserListMethods kFriendMethods = {"ClearFriends", "SetFriends", "SetFriendImage"};
const UserListMethods kUserMethods = {"ClearUsers", "SetUser", "SetUserImage"};

typedef std::function<void()> ListingCompletion;
typedef std::function<bool(const GameKit::Player&)> IsFriendCondition;

// The photos one listing still waits for. Each listing counts its own, so
// two listings in flight at once each end after their own last photo.
struct PhotoCount
{
    explicit PhotoCount(int expected) : expected(expected) {}
    const int expected;
    volatile int arrived = 0;
};

// Calls the clear method with the number of players, then per player the
// set method with its record and a blank image, and asks for its photo;
// the image method follows as each photo arrives, in arrival order, and the
// completion after the last one (at once without players).
void ProcessUsers(const std::vector<GameKit::PlayerRef>& players, const UserListMethods& methods,
                  const ListingCompletion& completion, const IsFriendCondition& isFriend)
{
    GameKit::Framework* gameKit = GetGameKit();
    const int count = static_cast<int>(players.size());
    {
        ScopedThreadAttach attach(s_ScriptingDomain);
        ScriptingArguments clear;
        clear.AddInt(count);
        InvokeGameCenterCallback(methods.clear, clear);
    }
    if (count == 0 || gameKit == nullptr)
    {
        completion();
        return;
    }
    std::shared_ptr<PhotoCount> photos = std::make_shared<PhotoCount>(count);
    for (int i = 0; i < count; ++i)
    {
        const GameKit::Player& player = *players[i];
        {
            ScopedThreadAttach attach(s_ScriptingDomain);
            GcUserProfileData record;
            record.userName = ScriptingStringOrNull(player.alias);
            record.userID = ScriptingStringOrNull(player.playerID);
            record.isFriend = isFriend(player) ? 1 : 0;
            record.image = CreateEmptyUserImage();
            ScriptingArguments set;
            set.AddStruct(&record);
            set.AddInt(i);
            InvokeGameCenterCallback(methods.set, set);
        }
        const char* imageMethod = methods.image;
        gameKit->LoadPhoto(players[i], 0,
                           [photos, i, imageMethod, completion](GameKit::ImageRef image, GameKit::ErrorRef error)
                           {
                               {
                                   ScopedThreadAttach attach(s_ScriptingDomain);
                                   ScriptingArguments arguments;
                                   arguments.AddObject(CreateUserImage(image, error));
                                   arguments.AddInt(i);
                                   InvokeGameCenterCallback(imageMethod, arguments);
                               }
                               const int arrived =
                                   Kavex::atomic_fetch_add_explicit(&photos->arrived, 1, Kavex::memory_order_acq_rel) +
                                   1;
                               if (arrived == photos->expected)
                                   completion();
                           });
    }
}

// The players of these ids, listed as friends or as other players; the
// completion alone when there are no ids, on an error or without result.
void LoadUserIds(const std::optional<std::vector<core::string>>& identifiers, bool asFriends,
                 const ListingCompletion& completion)
{
    GameKit::Framework* gameKit = GetGameKit();
    if (!identifiers.has_value() || identifiers->empty() || gameKit == nullptr)
    {
        completion();
        return;
    }
    gameKit->LoadPlayers(
        *identifiers,
        [asFriends, completion](std::vector<GameKit::PlayerRef> players, GameKit::ErrorRef error)
        {
            GameKit::Framework* gameKit = GetGameKit();
            if (error != nullptr || players.empty() || gameKit == nullptr)
            {
                completion();
                return;
            }
            if (asFriends)
            {
                ProcessUsers(players, kFriendMethods, completion, [](const GameKit::Player&) { return true; });
                return;
            }
            if (!gameKit->RespondsTo(GameKit::kLocalPlayerLoadFriendPlayers))
            {
                ProcessUsers(players, kUserMethods, completion,
                             [](const GameKit::Player& player) { return player.isFriend; });
                return;
            }
            // The newer service no longer flags friends on a player: the local
            // player's friends say who is one.
            gameKit->LoadFriendPlayers(
                [players, completion](std::vector<GameKit::PlayerRef> friends, GameKit::ErrorRef)
                {
                    std::shared_ptr<std::set<core::string>> friendIDs = std::make_shared<std::set<core::string>>();
                    for (const GameKit::PlayerRef& friendPlayer : friends)
                        if (friendPlayer != nullptr && friendPlayer->playerID.has_value())
                            friendIDs->insert(*friendPlayer->playerID);
                    ProcessUsers(players, kUserMethods, completion,
                                 [friendIDs](const GameKit::Player& player)
                                 { return player.playerID.has_value() && friendIDs->count(*player.playerID) != 0; });
                });
        });
}

// Asks for the local player's photo; its answer becomes the stored image
// and only then is the authentication reported, photo or not.
void RequestLocalPlayerPhoto()
{
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
        return;
    gameKit->LoadPhoto(nullptr, 0,
                       [](GameKit::ImageRef image, GameKit::ErrorRef error)
                       {
                           {
                               ScopedThreadAttach attach(s_ScriptingDomain);
                               GcLocalUser::GetInstance().SetUserImage(CreateUserImage(image, error));
                           }
                           TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 1, nullptr);
                       });
}

const char* AuthenticationErrorText(const GameKit::ErrorRef& error)
{
    return error != nullptr && error->localizedDescription.has_value() ? error->localizedDescription->c_str() : nullptr;
}
} // namespace

void HandleAuthentication(bool hasViewController, const GameKit::ErrorRef& error)
{
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
        return;
    if (hasViewController)
    {
        // The sign-in screen is presented through the dialog controller,
        // which this platform does not have: nothing is shown.
        QueryGKDialogControllerClass();
        return;
    }
    if (gameKit->IsLocalPlayerAuthenticated())
    {
        RequestLocalPlayerPhoto();
        return;
    }
    TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0, AuthenticationErrorText(error));
}

// --- GcLocalUser --------------------------------------------------------------

GcLocalUser& GcLocalUser::GetInstance()
{
    static GcLocalUser* instance = new GcLocalUser();
    return *instance;
}

GcLocalUser::GcLocalUser() : m_Supported(false)
{
    s_ScriptingDomain = scripting_domain_get();
    SetGameCenterSupported();
}

void GcLocalUser::SetGameCenterSupported()
{
    m_Supported = QueryGKLocalPlayerClass() != nullptr;
}

void GcLocalUser::Authenticate()
{
    GameKit::Framework* gameKit = GetGameKit();
    if (!m_Supported || gameKit == nullptr)
    {
        ScriptingArguments arguments;
        arguments.AddInt(0);
        arguments.AddString(kNotSupportedMessage);
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (gameKit->IsLocalPlayerAuthenticated())
    {
        ScriptingArguments arguments;
        arguments.AddInt(1);
        arguments.AddScriptingString(nullptr);
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (gameKit->RespondsTo(GameKit::kLocalPlayerSetAuthenticateHandler))
    {
        gameKit->SetAuthenticateHandler([](bool hasViewController, GameKit::ErrorRef error)
                                        { HandleAuthentication(hasViewController, error); });
        return;
    }
    gameKit->AuthenticateWithCompletionHandler(
        [](GameKit::ErrorRef error)
        {
            GameKit::Framework* gameKit = GetGameKit();
            if (gameKit != nullptr && gameKit->IsLocalPlayerAuthenticated())
                RequestLocalPlayerPhoto();
            else
                TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0, AuthenticationErrorText(error));
        });
}

bool GcLocalUser::GetAuthenticated() const
{
    GameKit::Framework* gameKit = GetGameKit();
    return m_Supported && gameKit != nullptr && gameKit->IsLocalPlayerAuthenticated();
}

core::string GcLocalUser::GetUserName() const
{
    GameKit::Framework* gameKit = GetGameKit();
    if (!m_Supported || gameKit == nullptr)
        return core::string();
    return gameKit->GetLocalPlayer().alias.value_or(core::string());
}

core::string GcLocalUser::GetUserID() const
{
    GameKit::Framework* gameKit = GetGameKit();
    if (!m_Supported || gameKit == nullptr)
        return core::string();
    return gameKit->GetLocalPlayer().playerID.value_or(core::string());
}

bool GcLocalUser::GetIsUnderage() const
{
    GameKit::Framework* gameKit = GetGameKit();
    return m_Supported && gameKit != nullptr && gameKit->IsLocalPlayerUnderage();
}

ScriptingObjectPtr GcLocalUser::GetStoredImage() const
{
    Mutex::AutoLock lock(s_LocalUserImageMutex);
    return m_Image.Resolve();
}

ScriptingObjectPtr GcLocalUser::GetUserImage()
{
    if (GetAuthenticated())
    {
        ScriptingObjectPtr stored = GetStoredImage();
        if (stored != nullptr)
            return stored;
    }
    ScriptingObjectPtr blank = CreateEmptyUserImage();
    SetUserImage(blank);
    return blank;
}

void GcLocalUser::SetUserImage(ScriptingObjectPtr image)
{
    Mutex::AutoLock lock(s_LocalUserImageMutex);
    if (m_Image.HasTarget())
        m_Image.ReleaseAndClear();
    m_Image.AcquireStrong(image);
}

void GcLocalUser::ResetForTesting()
{
    {
        Mutex::AutoLock lock(s_LocalUserImageMutex);
        if (m_Image.HasTarget())
            m_Image.ReleaseAndClear();
    }
    s_ScriptingDomain = scripting_domain_get();
    SetGameCenterSupported();
}

void GcLocalUser::LoadFriends(ScriptingObjectPtr callback)
{
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    const ListingCompletion completion = [handle]()
    { TriggerCallbackOnMainThread("TriggerFriendsCallbackWrapper", handle, 1); };
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        completion();
        return;
    }
    if (gameKit->RespondsTo(GameKit::kLocalPlayerLoadFriendPlayers))
    {
        gameKit->LoadFriendPlayers(
            [completion](std::vector<GameKit::PlayerRef> players, GameKit::ErrorRef error)
            {
                if (error != nullptr)
                    players.clear();
                ProcessUsers(players, kFriendMethods, completion, [](const GameKit::Player&) { return true; });
            });
        return;
    }
    gameKit->LoadFriendIdentifiers([completion](std::optional<std::vector<core::string>> identifiers, GameKit::ErrorRef)
                                   { LoadUserIds(identifiers, true, completion); });
}

void GcLocalUser::LoadUsers(ScriptingArrayPtr identifiers, ScriptingObjectPtr callback)
{
    std::optional<std::vector<core::string>> ids;
    if (identifiers != nullptr)
        ids = ScriptingArrayToNSArray(identifiers);
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    LoadUserIds(ids, false, [handle]() { TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper", handle); });
}
} // namespace GameCenter
