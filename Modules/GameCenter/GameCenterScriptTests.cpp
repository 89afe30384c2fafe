#include <cstddef>

#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Modules/GameCenter/GameCenterTestFixture.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The module's calls reach the script runtime (GameCenterModule.dll's own
// classes) instead of the recorder, with the player's own textures.
struct GameCenterRuntimeFixture : GameCenterFixture
{
    GameCenterRuntimeFixture()
    {
        GameCenter::SetGcScriptCalls(nullptr);
        GameCenter::SetGcTextureFactory(nullptr);
    }

    static MonoClassField* Field(ScriptingClassPtr klass, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, name);
        CHECK_MSG(field != nullptr, name);
        return field;
    }
    // A static field of GameCenterPlatform.
    template<class T>
    static T PlatformStatic(const char* name)
    {
        ScriptingClassPtr platform = GetGameCenterScriptingClasses().gameCenterPlatform;
        T value{};
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), platform), Field(platform, name), &value);
        return value;
    }
    template<class T>
    static T InstanceField(ScriptingObjectPtr object, const char* name)
    {
        MonoClassField* field = Field(scripting_object_get_class(object), name);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + mono_field_get_offset(field));
    }
    static std::string Text(ScriptingStringPtr text)
    {
        return text != nullptr ? scripting_cpp_string_for(text).c_str() : "null";
    }
};
} // namespace

INTEGRATION_TEST_SUITE(GameCenterScript)
{
    // The native records are the managed structs byte for byte.
    TEST(Records_HaveTheManagedStructsFieldOffsets)
    {
        const GameCenterScriptingClasses& classes = GetGameCenterScriptingClasses();
        struct Case
        {
            ScriptingClassPtr klass;
            const char* field;
            size_t nativeOffset;
        };
        const Case cases[] = {
            {classes.gcUserProfileData, "userName", offsetof(GcUserProfileData, userName)},
            {classes.gcUserProfileData, "userID", offsetof(GcUserProfileData, userID)},
            {classes.gcUserProfileData, "isFriend", offsetof(GcUserProfileData, isFriend)},
            {classes.gcUserProfileData, "image", offsetof(GcUserProfileData, image)},
            {classes.gcAchievementDescriptionData, "m_Identifier", offsetof(GcAchievementDescriptionData, identifier)},
            {classes.gcAchievementDescriptionData, "m_Title", offsetof(GcAchievementDescriptionData, title)},
            {classes.gcAchievementDescriptionData, "m_Image", offsetof(GcAchievementDescriptionData, image)},
            {classes.gcAchievementDescriptionData, "m_AchievedDescription",
             offsetof(GcAchievementDescriptionData, achievedDescription)},
            {classes.gcAchievementDescriptionData, "m_UnachievedDescription",
             offsetof(GcAchievementDescriptionData, unachievedDescription)},
            {classes.gcAchievementDescriptionData, "m_Hidden", offsetof(GcAchievementDescriptionData, hidden)},
            {classes.gcAchievementDescriptionData, "m_Points", offsetof(GcAchievementDescriptionData, points)},
            {classes.gcAchievementData, "m_Identifier", offsetof(GcAchievementData, identifier)},
            {classes.gcAchievementData, "m_PercentCompleted", offsetof(GcAchievementData, percentCompleted)},
            {classes.gcAchievementData, "m_Completed", offsetof(GcAchievementData, completed)},
            {classes.gcAchievementData, "m_Hidden", offsetof(GcAchievementData, hidden)},
            {classes.gcAchievementData, "m_LastReportedDate", offsetof(GcAchievementData, lastReportedDate)},
            {classes.gcScoreData, "m_Category", offsetof(GcScoreData, category)},
            {classes.gcScoreData, "m_Value", offsetof(GcScoreData, value)},
            {classes.gcScoreData, "m_Date", offsetof(GcScoreData, date)},
            {classes.gcScoreData, "m_FormattedValue", offsetof(GcScoreData, formattedValue)},
            {classes.gcScoreData, "m_PlayerID", offsetof(GcScoreData, playerID)},
            {classes.gcScoreData, "m_Rank", offsetof(GcScoreData, rank)},
        };
        for (const Case& test : cases)
        {
            CHECK(test.klass != nullptr);
            if (test.klass == nullptr)
                continue;
            MonoClassField* field = mono_class_get_field_from_name(test.klass, test.field);
            CHECK_MSG(field != nullptr, test.field);
            if (field != nullptr)
                CHECK_EQUAL(test.nativeOffset, mono_field_get_offset(field) - kScriptingObjectHeaderSize);
        }
        struct SizeCase
        {
            ScriptingClassPtr klass;
            int nativeSize;
        };
        const SizeCase sizes[] = {{classes.gcUserProfileData, int(sizeof(GcUserProfileData))},
                                  {classes.gcAchievementDescriptionData, int(sizeof(GcAchievementDescriptionData))},
                                  {classes.gcAchievementData, int(sizeof(GcAchievementData))},
                                  {classes.gcScoreData, int(sizeof(GcScoreData))}};
        for (const SizeCase& test : sizes)
            if (test.klass != nullptr)
                CHECK_EQUAL(test.nativeSize, scripting_class_array_element_size(test.klass));
    }

    TEST(Bindings_RegisterEveryInternalCall)
    {
        ExportGameCenterServicesBindings();
        const char* const platformCalls[] = {"Internal_Authenticate",
                                             "Internal_Authenticated",
                                             "Internal_UserName",
                                             "Internal_UserID",
                                             "Internal_Underage",
                                             "Internal_UserImage",
                                             "Internal_LoadFriends",
                                             "Internal_LoadAchievementDescriptions",
                                             "Internal_LoadAchievements",
                                             "Internal_ReportProgress",
                                             "Internal_ReportScore",
                                             "Internal_LoadScores",
                                             "Internal_ShowAchievementsUI",
                                             "Internal_ShowLeaderboardUI",
                                             "Internal_LoadUsers",
                                             "Internal_ResetAllAchievements",
                                             "Internal_ShowDefaultAchievementBanner",
                                             "Internal_ShowSpecificLeaderboardUI"};
        for (const char* call : platformCalls)
        {
            const std::string name = std::string("KavexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::") + call;
            CHECK_MSG(FindScriptingInternalCallFunction(name.c_str()) != nullptr, name.c_str());
        }
        for (const char* call : {"Internal_LoadScores", "Loading", "Dispose"})
        {
            const std::string name = std::string("KavexEngine.SocialPlatforms.GameCenter.GcLeaderboard::") + call;
            CHECK_MSG(FindScriptingInternalCallFunction(name.c_str()) != nullptr, name.c_str());
        }
    }

    TEST_FIXTURE(GameCenterRuntimeFixture, Answers_ReachGameCenterPlatform_ByName_WithTheirRecords)
    {
        GameKit::SetGameKitFramework(nullptr);
        ResetModule();
        GameCenter::GcLocalUser::GetInstance().Authenticate();
        CHECK(!PlatformStatic<bool>("lastAuthenticationSucceeded"));
        CHECK_EQUAL("GameCenter is not supported", Text(PlatformStatic<ScriptingStringPtr>("lastAuthenticationError")));

        GameKit::SetGameKitFramework(&gameKit);
        ResetModule();
        GameCenter::GcLocalUser::GetInstance().LoadFriends(nullptr);
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion({MakePlayer("Ann", "G:1"), MakePlayer(nullptr, "G:2")},
                                                                 nullptr);
        for (auto& photo : gameKit.Take(gameKit.photoRequests))
            photo.completion(nullptr, MakeError("none"));
        RunFrames(1);
        ScriptingArrayPtr friends = PlatformStatic<ScriptingArrayPtr>("friends");
        CHECK_EQUAL(2, scripting_array_length_safe(friends));
        if (scripting_array_length_safe(friends) == 2)
        {
            const GcUserProfileData* records = static_cast<const GcUserProfileData*>(
                scripting_array_element_ptr(friends, 0, sizeof(GcUserProfileData)));
            CHECK_EQUAL("Ann", Text(records[0].userName));
            CHECK_EQUAL("G:1", Text(records[0].userID));
            CHECK_EQUAL(1, records[0].isFriend);
            CHECK_EQUAL("null", Text(records[1].userName));
            CHECK_EQUAL("G:2", Text(records[1].userID));
            // Without a native texture class the images are script
            // Texture2D objects of their own.
            CHECK(records[0].image != nullptr);
            if (records[0].image != nullptr)
                CHECK(scripting_object_get_class(records[0].image) ==
                      OptionalType(kCoreModuleAssembly, "KavexEngine", "Texture2D"));
        }
    }

    TEST_FIXTURE(GameCenterRuntimeFixture, ScriptLeaderboard_IsFilledByTheLoad_AndFreedByDispose)
    {
        ExportGameCenterServicesBindings();
        typedef void LoadScores(ScriptingObjectPtr, ScriptingStringPtr, int, int, ScriptingArrayPtr, int, int,
                                ScriptingObjectPtr);
        typedef bool Loading(ScriptingObjectPtr);
        typedef void Dispose(ScriptingObjectPtr);
        LoadScores* load = FindScriptingInternalCall<LoadScores>(
            "KavexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores");
        Loading* loading =
            FindScriptingInternalCall<Loading>("KavexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading");
        Dispose* dispose =
            FindScriptingInternalCall<Dispose>("KavexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose");
        ScriptingObjectPtr board =
            scripting_object_new(OptionalType(kGameCenterModuleAssembly, kGameCenterNamespace, "GcLeaderboard"));
        CHECK(GetNativeLeaderboard(board) == nullptr);
        CHECK(!loading(board));

        load(board, scripting_string_new("board.1"), 1, 10, nullptr, 0, 2, nullptr);
        CHECK(GetNativeLeaderboard(board) != nullptr);
        gameKit.loading = true;
        CHECK(loading(board));
        auto requests = gameKit.Take(gameKit.scoreRequests);
        CHECK_EQUAL(1u, requests.size());
        GameKit::LeaderboardRef leaderboard = requests[0].leaderboard;
        leaderboard->title = core::string("Best");
        leaderboard->maxRange = 4000000000u;
        auto score = std::make_shared<GameKit::Score>();
        score->value = 77;
        score->rank = 3;
        leaderboard->localPlayerScore = score;
        requests[0].completion({score, score}, nullptr);

        CHECK_EQUAL("Best", Text(InstanceField<ScriptingStringPtr>(board, "title")));
        CHECK_EQUAL(4000000000u, InstanceField<uint32_t>(board, "maxRange"));
        CHECK(InstanceField<bool>(board, "hasLocalScore"));
        CHECK_EQUAL(2, scripting_array_length_safe(InstanceField<ScriptingArrayPtr>(board, "scores")));
        CHECK_EQUAL(1u, GameCenter::GetQueuedCallbackCount());

        dispose(board);
        CHECK(GetNativeLeaderboard(board) == nullptr);
        CHECK(!loading(board));
    }

    // A script's request goes through the internal call the module
    // registered with the runtime and comes back to the script.
    TEST_FIXTURE(GameCenterRuntimeFixture, ScriptRequest_ReachesTheModuleThroughItsInternalCall)
    {
        GameKit::SetGameKitFramework(nullptr);
        ResetModule();
        // The state of a successful sign-in first, so that only the request
        // can have changed it.
        ScriptingInvocation signedIn(GetGameCenterScriptingClasses().gameCenterPlatform, "AuthenticateCallbackWrapper");
        signedIn.AddInt(1);
        signedIn.AddNull();
        signedIn.Invoke();
        CHECK(PlatformStatic<bool>("lastAuthenticationSucceeded"));
        ScriptingInvocation authenticate(GetGameCenterScriptingClasses().gameCenterPlatform, "Authenticate");
        authenticate.AddNull();
        ScriptingExceptionPtr exception = nullptr;
        authenticate.Invoke(&exception);
        CHECK(exception == nullptr);
        CHECK(!PlatformStatic<bool>("lastAuthenticationSucceeded"));
        CHECK_EQUAL("GameCenter is not supported", Text(PlatformStatic<ScriptingStringPtr>("lastAuthenticationError")));
    }
}
