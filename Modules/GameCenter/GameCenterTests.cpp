#include "Modules/GameCenter/GameCenter.h"

#include <cstring>

#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/GameCenter/GameCenterTestFixture.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct LocalPlayerFixture : GameCenterFixture
{
    // Answers every pending photo request of the local player with a
    // 40 x 30 picture.
    void AnswerLocalPhoto()
    {
        for (auto& request : gameKit.Take(gameKit.photoRequests))
            request.completion(MakeImage(40.0, 30.0, 12), nullptr);
    }
};

struct ListingFixture : GameCenterFixture
{
    std::vector<GameKit::PlayerRef> ThreePlayers()
    {
        return {MakePlayer("Ann", "G:1"), MakePlayer(nullptr, "G:2"), MakePlayer("Cy", nullptr)};
    }
};
} // namespace

INTEGRATION_TEST_SUITE(GameCenter)
{
    // --- Without the framework -----------------------------------------------------

    TEST_FIXTURE(GameCenterFixture, Unsupported_AnswersAtOnce_WithoutTheQueue)
    {
        // No framework at all, and a framework without the local-player class.
        for (int variant = 0; variant < 2; ++variant)
        {
            if (variant == 0)
                GameKit::SetGameKitFramework(nullptr);
            else
            {
                GameKit::SetGameKitFramework(&gameKit);
                gameKit.classes.erase("GKLocalPlayer");
            }
            ResetModule();
            calls.Clear();
            GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
            CHECK(!user.IsSupported());
            user.Authenticate();
            CHECK_EQUAL("AuthenticateCallbackWrapper(0, \"GameCenter is not supported\")", calls.Text());
            CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
            CHECK(!user.GetAuthenticated());
            CHECK(!user.GetIsUnderage());
            CHECK_EQUAL("", user.GetUserName());
            CHECK_EQUAL("", user.GetUserID());
            CHECK_EQUAL("tex76x76", calls.Describe(user.GetUserImage()));
        }
        gameKit.classes.insert("GKLocalPlayer");
        ResetModule();
        CHECK(GameCenter::GcLocalUser::GetInstance().IsSupported());
    }

    TEST_FIXTURE(GameCenterFixture, ClassTable_IsFilledOnce_AndTheDialogControllerIsNeverThere)
    {
        gameKit.classes.erase("GKAchievementViewController");
        ResetModule();
        CHECK(GameCenter::QueryGKScoreClass() != nullptr);
        CHECK_EQUAL("GKScore", GameCenter::QueryGKScoreClass()->name);
        CHECK(GameCenter::QueryGKAchievementViewControllerClass() == nullptr);
        CHECK(GameCenter::QueryGKDialogControllerClass() == nullptr);
        // A failed load is not retried: the framework installed later is not
        // seen until the table is reset.
        GameKit::SetGameKitFramework(nullptr);
        ResetModule();
        CHECK(GameCenter::QueryGKLocalPlayerClass() == nullptr);
        GameKit::SetGameKitFramework(&gameKit);
        CHECK(GameCenter::QueryGKLocalPlayerClass() == nullptr);
        CHECK(GameCenter::GetGameKit() == nullptr);
    }

    // --- Authentication -------------------------------------------------------------

    TEST_FIXTURE(LocalPlayerFixture, Authenticate_WhenAlreadyAuthenticated_AnswersOneAtOnce_WithoutAPhoto)
    {
        gameKit.authenticated = true;
        GameCenter::GcLocalUser::GetInstance().Authenticate();
        CHECK_EQUAL("AuthenticateCallbackWrapper(1, null)", calls.Text());
        CHECK_EQUAL(0u, gameKit.Count(gameKit.photoRequests));
        CHECK_EQUAL(0u, gameKit.Count(gameKit.authenticateHandlers));
    }

    TEST_FIXTURE(LocalPlayerFixture, Authenticate_Answers_TableOfServiceAnswers)
    {
        enum Answer
        {
            kShowsSignIn,
            kSignedIn,
            kRefused,
            kRefusedWithoutText
        };
        struct Case
        {
            bool handlerService; // the newer service's authenticate handler
            Answer answer;
            const char* queued; // after every frame ran
            size_t photoRequests;
        };
        const Case cases[] = {
            {true, kShowsSignIn, "", 0},
            {true, kSignedIn, "AuthenticateCallbackWrapper(1, null)", 1},
            {true, kRefused, "AuthenticateCallbackWrapper(0, \"denied\")", 0},
            {true, kRefusedWithoutText, "AuthenticateCallbackWrapper(0, null)", 0},
            {false, kSignedIn, "AuthenticateCallbackWrapper(1, null)", 1},
            {false, kRefused, "AuthenticateCallbackWrapper(0, \"denied\")", 0},
        };
        for (const Case& test : cases)
        {
            ResetModule();
            calls.Clear();
            gameKit.authenticated = false;
            gameKit.capabilities[GameKit::kLocalPlayerSetAuthenticateHandler] = test.handlerService;
            GameCenter::GcLocalUser::GetInstance().Authenticate();
            CHECK_EQUAL("", calls.Text());

            gameKit.authenticated = test.answer == kSignedIn;
            const GameKit::ErrorRef error = test.answer == kRefused              ? MakeError("denied")
                                            : test.answer == kRefusedWithoutText ? MakeError(nullptr)
                                                                                 : nullptr;
            if (test.handlerService)
            {
                auto handlers = gameKit.Take(gameKit.authenticateHandlers);
                CHECK_EQUAL(1u, handlers.size());
                handlers[0](test.answer == kShowsSignIn, error);
            }
            else
            {
                auto requests = gameKit.Take(gameKit.authenticateRequests);
                CHECK_EQUAL(1u, requests.size());
                requests[0].completion(error);
            }
            CHECK_EQUAL(test.photoRequests, gameKit.Count(gameKit.photoRequests));
            // Success is reported only once the photo request has ended.
            if (test.photoRequests != 0)
                CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
            AnswerLocalPhoto();
            RunFrames(3);
            CHECK_EQUAL(test.queued, calls.Text());
            for (const RecordingGcScriptCalls::Call& call : calls.Calls())
                CHECK(call.onMainThread);
        }
    }

    TEST_FIXTURE(LocalPlayerFixture, UserImage_IsABlankStoredImageUntilTheSignedInPlayersPhotoArrives)
    {
        GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
        CHECK_EQUAL("tex76x76", calls.Describe(user.GetUserImage()));

        gameKit.localPlayer = *MakePlayer("Dee", "G:9");
        gameKit.underage = true;
        gameKit.capabilities[GameKit::kLocalPlayerSetAuthenticateHandler] = false;
        user.Authenticate();
        gameKit.authenticated = true;
        gameKit.Take(gameKit.authenticateRequests)[0].completion(nullptr);
        AnswerLocalPhoto();
        CHECK_EQUAL("Dee", user.GetUserName());
        CHECK_EQUAL("G:9", user.GetUserID());
        CHECK(user.GetIsUnderage());
        ScriptingObjectPtr photo = user.GetUserImage();
        CHECK_EQUAL("tex40x30", calls.Describe(photo));
        CHECK(photo == user.GetUserImage());
        CHECK_EQUAL(std::vector<size_t>{12}, textures.loadedSizes);
    }

    TEST_FIXTURE(GameCenterFixture, UserImages_FromPicturesAndErrors)
    {
        struct Case
        {
            bool picture;
            bool error;
            bool refuseTexture;
            const char* texture;
            size_t pngLoads;
        };
        const Case cases[] = {
            {true, false, false, "tex40x30", 1}, // the picture, truncated to whole pixels
            {true, true, false, "tex40x30", 1},  // a partial picture with its error
            {false, true, false, "tex76x76", 0}, // the blank image
            {true, false, true, "tex40x30", 0},  // not initialised: returned as created
        };
        for (const Case& test : cases)
        {
            textures.loadedSizes.clear();
            textures.refuse = test.refuseTexture;
            ScriptingObjectPtr image = GameCenter::CreateUserImage(test.picture ? MakeImage(40.9, 30.2, 5) : nullptr,
                                                                   test.error ? MakeError("x") : nullptr);
            CHECK_EQUAL(test.texture, calls.Describe(image));
            CHECK_EQUAL(test.pngLoads, textures.loadedSizes.size());
        }
    }

    // --- Listing friends and other players --------------------------------------

    TEST_FIXTURE(ListingFixture, LoadFriends_ThreeFriends_SetsThemThenImagesInArrivalOrder_ThenTriggers)
    {
        for (bool newerService : {true, false})
        {
            ResetModule();
            calls.Clear();
            gameKit.capabilities[GameKit::kLocalPlayerLoadFriendPlayers] = newerService;
            GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
            if (newerService)
                gameKit.Take(gameKit.friendPlayerRequests)[0].completion(ThreePlayers(), nullptr);
            else
            {
                gameKit.Take(gameKit.friendIdentifierRequests)[0].completion(
                    std::vector<core::string>{"G:1", "G:2", "G:3"}, nullptr);
                auto players = gameKit.Take(gameKit.playerRequests);
                CHECK_EQUAL(1u, players.size());
                CHECK_EQUAL(3u, players[0].identifiers.size());
                players[0].completion(ThreePlayers(), nullptr);
            }
            CHECK_EQUAL("ClearFriends(3); SetFriends({\"Ann\",\"G:1\",1,tex76x76}, 0); "
                        "SetFriends({null,\"G:2\",1,tex76x76}, 1); SetFriends({\"Cy\",null,1,tex76x76}, 2)",
                        calls.Text());
            calls.Clear();
            auto photos = gameKit.Take(gameKit.photoRequests);
            CHECK_EQUAL(3u, photos.size());
            photos[2].completion(MakeImage(8, 8, 1), nullptr);
            photos[0].completion(nullptr, MakeError("no photo"));
            CHECK_EQUAL(0u, GameCenter::GetQueuedCallbackCount());
            photos[1].completion(MakeImage(9, 9, 1), nullptr);
            CHECK_EQUAL("SetFriendImage(tex8x8, 2); SetFriendImage(tex76x76, 0); SetFriendImage(tex9x9, 1)",
                        calls.Text());
            calls.Clear();
            CHECK_EQUAL(1, RunFrames(3));
            CHECK_EQUAL("TriggerFriendsCallbackWrapper(cb, 1)", calls.Text());
        }
    }

    TEST_FIXTURE(ListingFixture, LoadFriends_ServiceError_ListsNobody_AndStillTriggers)
    {
        GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion(ThreePlayers(), MakeError("offline"));
        RunFrames(2);
        CHECK_EQUAL("ClearFriends(0); TriggerFriendsCallbackWrapper(cb, 1)", calls.Text());
    }

    TEST_FIXTURE(ListingFixture, LoadUsers_WithoutPlayers_QueuesOnlyTheTrigger)
    {
        enum Ending
        {
            kNullIds,
            kNoIds,
            kServiceError,
            kNoResult
        };
        for (Ending ending : {kNullIds, kNoIds, kServiceError, kNoResult})
        {
            calls.Clear();
            ScriptingArrayPtr ids = nullptr;
            if (ending != kNullIds)
            {
                const int count = ending == kNoIds ? 0 : 1;
                ids = scripting_array_new(mono_get_string_class(), sizeof(ScriptingStringPtr), count);
                if (count == 1)
                    *static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(ids, 0, sizeof(ScriptingStringPtr))) =
                        scripting_string_new("G:1");
            }
            GameCenter::GcLocalUser::GetInstance().LoadUsers(ids, callback);
            auto requests = gameKit.Take(gameKit.playerRequests);
            CHECK_EQUAL(ending == kServiceError || ending == kNoResult ? 1u : 0u, requests.size());
            for (auto& request : requests)
                request.completion(ending == kServiceError ? ThreePlayers() : std::vector<GameKit::PlayerRef>(),
                                   ending == kServiceError ? MakeError("x") : nullptr);
            RunFrames(2);
            CHECK_EQUAL("TriggerUsersCallbackWrapper(cb)", calls.Text());
        }
    }

    TEST_FIXTURE(ListingFixture, LoadUsers_FriendFlags_ComeFromTheFriendsList_OrFromThePlayers)
    {
        for (bool newerService : {true, false})
        {
            calls.Clear();
            gameKit.capabilities[GameKit::kLocalPlayerLoadFriendPlayers] = newerService;
            ScriptingArrayPtr ids = scripting_array_new(mono_get_string_class(), sizeof(ScriptingStringPtr), 2);
            for (int i = 0; i < 2; ++i)
                *static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(ids, i, sizeof(ScriptingStringPtr))) =
                    scripting_string_new(i == 0 ? "G:1" : "G:2");
            GameCenter::GcLocalUser::GetInstance().LoadUsers(ids, callback);
            auto requests = gameKit.Take(gameKit.playerRequests);
            CHECK_EQUAL(1u, requests.size());
            CHECK(requests[0].identifiers == std::vector<core::string>({"G:1", "G:2"}));
            // The players' own flags say the opposite of the friends list.
            requests[0].completion({MakePlayer("A", "G:1", false), MakePlayer("B", "G:2", true)}, nullptr);
            if (newerService)
                gameKit.Take(gameKit.friendPlayerRequests)[0].completion({MakePlayer("A", "G:1")}, nullptr);
            CHECK_EQUAL(newerService ? "ClearUsers(2); SetUser({\"A\",\"G:1\",1,tex76x76}, 0); "
                                       "SetUser({\"B\",\"G:2\",0,tex76x76}, 1)"
                                     : "ClearUsers(2); SetUser({\"A\",\"G:1\",0,tex76x76}, 0); "
                                       "SetUser({\"B\",\"G:2\",1,tex76x76}, 1)",
                        calls.Text());
            for (auto& photo : gameKit.Take(gameKit.photoRequests))
                photo.completion(nullptr, MakeError("x"));
            calls.Clear();
            RunFrames(2);
            CHECK_EQUAL("TriggerUsersCallbackWrapper(cb)", calls.Text());
        }
    }

    // Each listing counts its own photos: with one counter for the module
    // the first listing would end after the second one's photos.
    TEST_FIXTURE(ListingFixture, TwoListingsInFlight_EachEndsAfterItsOwnLastPhoto)
    {
        GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion({MakePlayer("A", "1"), MakePlayer("B", "2")}, nullptr);
        auto friendPhotos = gameKit.Take(gameKit.photoRequests);

        ScriptingArrayPtr ids = scripting_array_new(mono_get_string_class(), sizeof(ScriptingStringPtr), 1);
        *static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(ids, 0, sizeof(ScriptingStringPtr))) =
            scripting_string_new("3");
        GameCenter::GcLocalUser::GetInstance().LoadUsers(ids, callback);
        gameKit.Take(gameKit.playerRequests)[0].completion({MakePlayer("C", "3"), MakePlayer("D", "4")}, nullptr);
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion({}, nullptr);
        auto userPhotos = gameKit.Take(gameKit.photoRequests);

        friendPhotos[0].completion(nullptr, nullptr);
        userPhotos[0].completion(nullptr, nullptr);
        userPhotos[1].completion(nullptr, nullptr);
        calls.Clear();
        RunFrames(2);
        CHECK_EQUAL("TriggerUsersCallbackWrapper(cb)", calls.Text());
        friendPhotos[1].completion(nullptr, nullptr);
        calls.Clear();
        RunFrames(2);
        CHECK_EQUAL("TriggerFriendsCallbackWrapper(cb, 1)", calls.Text());
    }

    // --- The queue --------------------------------------------------------------------

    TEST_FIXTURE(GameCenterFixture, Queue_DeliversOnePerFrame_InOrder_EveryForm)
    {
        GameCenter::TriggerCallbackOnMainThread("A");
        GameCenter::TriggerCallbackOnMainThread("B", 7);
        GameCenter::TriggerCallbackOnMainThread("C", 1, 2);
        GameCenter::TriggerCallbackOnMainThread("D", 0, "text");
        GameCenter::TriggerCallbackOnMainThread("E", 0, nullptr);
        GameCenter::TriggerCallbackOnMainThread("F", GameCenter::AcquireStrongHandle(callback));
        GameCenter::TriggerCallbackOnMainThread("G", GameCenter::AcquireStrongHandle(callback), 3);
        GameCenter::TriggerCallbackOnMainThread("H", ScriptingGCHandle(), 4);
        const char* const expected[] = {"A()",        "B(7)",  "C(1, 2)",  "D(0, \"text\")",
                                        "E(0, null)", "F(cb)", "G(cb, 3)", "H(null, 4)"};
        for (const char* call : expected)
        {
            calls.Clear();
            CHECK_EQUAL(1, RunFrames(1));
            CHECK_EQUAL(call, calls.Text());
        }
        CHECK_EQUAL(0, RunFrames(1));
    }

    TEST_FIXTURE(GameCenterFixture, Queue_AnAnswerThatQueuesAgain_IsDeliveredInTheNextFrame)
    {
        calls.onCall = [](const std::string& call)
        {
            if (call == "First()")
                GameCenter::TriggerCallbackOnMainThread("Second");
        };
        GameCenter::TriggerCallbackOnMainThread("First");
        RunFrames(1);
        CHECK_EQUAL("First()", calls.Text());
        CHECK_EQUAL(1u, GameCenter::GetQueuedCallbackCount());
        RunFrames(1);
        CHECK_EQUAL("First(); Second()", calls.Text());
        calls.onCall = nullptr;
    }

    TEST_FIXTURE(ListingFixture, CallbackHandles_AreReleasedOnceTheFinalAnswerWasDelivered)
    {
        const int before = ScriptingGCHandle::GetLiveHandleCountForTesting();
        GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
        CHECK_EQUAL(before + 1, ScriptingGCHandle::GetLiveHandleCountForTesting());
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion({}, nullptr);
        CHECK_EQUAL(before + 1, ScriptingGCHandle::GetLiveHandleCountForTesting());
        RunFrames(1);
        CHECK_EQUAL(before, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }

    // --- The module -------------------------------------------------------------------

    TEST_FIXTURE(GameCenterFixture, Module_IsLinked_AndItsStepDeliversOneAnswerPerFrame)
    {
        size_t count = 0;
        const StaticallyLinkedModule* modules = GetStaticallyLinkedModules(count);
        bool linked = false;
        for (size_t i = 0; i < count; ++i)
            linked |=
                strcmp(modules[i].name, "GameCenter") == 0 && modules[i].registerModule == &RegisterModule_GameCenter;
        CHECK(linked);

        PlayerLoopCallbacks::StepFunction& slot =
            gPlayerLoopCallbacks.slots[kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks];
        const PlayerLoopCallbacks::StepFunction previous = slot;
        slot = nullptr;
        InitializeModule_GameCenter();
        CHECK(slot == &ExecuteGameCenterCallbacksStep);
        GameCenter::TriggerCallbackOnMainThread("A");
        GameCenter::TriggerCallbackOnMainThread("B");
        slot();
        CHECK_EQUAL("A()", calls.Text());
        slot();
        CHECK_EQUAL("A(); B()", calls.Text());
        slot = previous;
    }
}
