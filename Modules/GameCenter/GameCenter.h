#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/GameCenter/GameKitLayer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The Game Center module: the framework's class table, the delivery of
// answers to the script class GameCenterPlatform, the local player with
// its authentication, and the listings of friends and other players
// (achievements, scores and leaderboards: GameCenterAchievements.h).
//
// The framework answers on threads of its choosing. Answers that finish a
// request are queued and delivered on the main thread, one per frame, by
// the player-loop step "PostLateUpdate.ExecuteGameCenterCallbacks"; the
// others are called at once on the answering thread, attached to the
// script domain captured when the local player was first used.
namespace GameCenter
{
// --- The framework's classes ------------------------------------------------

// A class of the opened framework, by name; null entries are classes the
// framework lacks (all of them when it is missing).
struct GameKitClass
{
    const char* name;
};

// Opens the framework at "/System/Library/Frameworks/GameKit.framework" and
// looks up the nine classes; runs once, success or not, so a failed load is
// never retried.
void InitGCClasses();
// Each returns its class, running InitGCClasses first when it is not set;
// null when the framework lacks it.
const GameKitClass* QueryGKLeaderboardViewControllerClass();
const GameKitClass* QueryGKScoreClass();
const GameKitClass* QueryGKAchievementClass();
const GameKitClass* QueryGKAchievementDescriptionClass();
const GameKitClass* QueryGKLeaderboardClass();
const GameKitClass* QueryGKPlayerClass();
const GameKitClass* QueryGKAchievementViewControllerClass();
const GameKitClass* QueryGKGameCenterViewControllerClass();
const GameKitClass* QueryGKLocalPlayerClass();
// Runs the initialisation and answers null: this platform has no dialog
// controller to present the framework's screens through, so none is shown.
const GameKitClass* QueryGKDialogControllerClass();
// The opened framework (after the initialisation); null when it is missing.
GameKit::Framework* GetGameKit();
// Forgets the class table, so that the next query opens the framework
// again (tests switch between layers with it).
void ResetGCClassesForTesting();

// --- Calls into scripts -----------------------------------------------------

// The script domain captured when the first GcLocalUser was made; every
// call the module makes into scripts attaches its thread to it.
extern ScriptingDomainPtr s_ScriptingDomain;

// Where the module's calls into scripts go. The default calls the static
// methods of GameCenterPlatform and the methods of script leaderboards in
// the script runtime; tests install a recorder. Calls arrive on the main
// thread (queued answers) or on the framework's threads (the others).
class GcScriptCalls
{
public:
    virtual ~GcScriptCalls() {}
    // The static method `name` of GameCenterPlatform, looked up whatever its
    // parameter count; an exception it throws is logged.
    virtual void InvokeStatic(const char* name, ScriptingArguments& arguments) = 0;
    // The method `name` of a script object; with `checkSignature` the
    // arguments are first compared with the method's parameters and the
    // call is skipped when they do not fit.
    virtual void InvokeOnObject(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments,
                                bool checkSignature) = 0;
};
// Installs `calls` (null: the default) and returns the one it replaces.
GcScriptCalls* SetGcScriptCalls(GcScriptCalls* calls);

// Calls the static method `name` of GameCenterPlatform through the
// installed calls, attached to s_ScriptingDomain for the call.
void InvokeGameCenterCallback(const char* name, ScriptingArguments& arguments);
// The same for a method of a script object (a null target is skipped).
void InvokeScriptObjectMethod(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments,
                              bool checkSignature);

// --- The queue of answers for the main thread -------------------------------

// Appends one answer for the main thread; any thread. The handle forms take
// over the handle: it is released after the answer was delivered. Its
// object (a weak handle's current target) becomes the first argument.
void TriggerCallbackOnMainThread(const char* name);
void TriggerCallbackOnMainThread(const char* name, int value);
void TriggerCallbackOnMainThread(const char* name, int first, int second);
// A null `text` arrives as a null script string.
void TriggerCallbackOnMainThread(const char* name, int value, const char* text);
void TriggerCallbackOnMainThread(const char* name, ScriptingGCHandle handle);
void TriggerCallbackOnMainThread(const char* name, ScriptingGCHandle handle, int value);

// Delivers the oldest queued answer, if any: at most one per call, so one
// per frame. Main thread. The queue's lock is recursive and held during
// the call, so a script that starts a request from inside its answer may
// queue further answers.
void ExecuteGameCenterCallbacks();
// The number of queued answers.
size_t GetQueuedCallbackCount();
// Drops every queued answer, releasing their handles (tests).
void ClearQueuedCallbacksForTesting();

// --- Images for scripts -----------------------------------------------------

// Makes the Texture2D objects the module hands to scripts. This player has
// no native texture class yet: the default makes the script object alone
// and reports it uninitialised; the texture subsystem installs the real
// one (Texture2D::InitTexture with format 5, no flags, one image, and
// LoadMemoryBufferIntoTexture for the pixels).
class GcTextureFactory
{
public:
    virtual ~GcTextureFactory() {}
    // A new texture of this size in TextureFormat 5 as its script object;
    // `initialised` tells whether its image storage was made.
    virtual ScriptingObjectPtr CreateTexture(int width, int height, bool& initialised) = 0;
    // Decodes PNG bytes into a texture that CreateTexture initialised.
    virtual void LoadPNG(ScriptingObjectPtr texture, const uint8_t* png, size_t size) = 0;
};
// Installs `factory` (null: the default) and returns the one it replaces.
GcTextureFactory* SetGcTextureFactory(GcTextureFactory* factory);

enum
{
    kUserImageSize = 76,   // the blank image's width and height
    kUserTextureFormat = 5 // the format of every image made here
};
// A new blank kUserImageSize-square texture.
ScriptingObjectPtr CreateEmptyUserImage();
// A texture of the picture's size (truncated to whole pixels) holding the
// picture; the texture as created when it could not be initialised.
ScriptingObjectPtr GCImageToTexture2D(const GameKit::Image& picture);
// Without error the picture's texture; with one, the picture's texture
// when there is a picture, else a blank image.
ScriptingObjectPtr CreateUserImage(const GameKit::ImageRef& picture, const GameKit::ErrorRef& error);

// --- The local player -------------------------------------------------------

// The local player, made on first use and kept to the end of the process.
class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    // Re-evaluates whether Game Center is supported: whether the framework
    // has the local-player class.
    void SetGameCenterSupported();
    bool IsSupported() const { return m_Supported; }

    // Starts authentication; answers through "AuthenticateCallbackWrapper".
    void Authenticate();
    bool GetAuthenticated() const;
    // "" when unsupported or when the player has no alias.
    core::string GetUserName() const;
    // "" when unsupported or when the player has no id.
    core::string GetUserID() const;
    bool GetIsUnderage() const;
    // The stored image when supported, authenticated and one is stored;
    // otherwise a new blank image, which is stored and returned.
    ScriptingObjectPtr GetUserImage();
    // Lists the local player's friends: "ClearFriends", "SetFriends",
    // "SetFriendImage", then "TriggerFriendsCallbackWrapper"(callback, 1).
    void LoadFriends(ScriptingObjectPtr callback);
    // Lists the players with these ids: "ClearUsers", "SetUser",
    // "SetUserImage", then "TriggerUsersCallbackWrapper"(callback).
    void LoadUsers(ScriptingArrayPtr identifiers, ScriptingObjectPtr callback);

    // Replaces the stored image (any thread).
    void SetUserImage(ScriptingObjectPtr image);
    // Drops the stored image and evaluates the support again (tests).
    void ResetForTesting();

private:
    GcLocalUser();
    ScriptingObjectPtr GetStoredImage() const;

    bool m_Supported;
    ScriptingGCHandle m_Image; // strong; the lock below guards it
};

// What the framework's sign-in answers come to (see GcLocalUser::Authenticate).
void HandleAuthentication(bool hasViewController, const GameKit::ErrorRef& error);

// Nothing to do on this platform around the framework's own screens.
void OnOSDialogEnter();
void OnOSDialogExit();

// A strong handle on the object (none for null): what a request holds on
// its callback object until its final answer was delivered.
ScriptingGCHandle AcquireStrongHandle(ScriptingObjectPtr object);
// The elements of an array of script strings as UTF-8, in order.
std::vector<core::string> ScriptingArrayToNSArray(ScriptingArrayPtr array);
// The text of an optional string as a new script string; null when absent.
ScriptingStringPtr ScriptingStringOrNull(const std::optional<core::string>& text);
// A line for the system log (the console).
void SystemLog(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);
// A date as the system log writes it: "YYYY-MM-DD hh:mm:ss +0000".
core::string DescribeDate(double secondsSince1970);
} // namespace GameCenter
