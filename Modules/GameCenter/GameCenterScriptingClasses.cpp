#include "Modules/GameCenter/GameCenterScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/Mutex.h"

const char* const kGameCenterModuleAssembly = "KavexEngine.GameCenterModule.dll";
const char* const kGameCenterNamespace = "KavexEngine.SocialPlatforms.GameCenter";

namespace
{
Mutex s_GameCenterScriptingClassesMutex;
GameCenterScriptingClasses s_GameCenterScriptingClasses;
bool s_GameCenterScriptingClassesFound = false;
} // namespace

const GameCenterScriptingClasses& GetGameCenterScriptingClasses()
{
    Mutex::AutoLock lock(s_GameCenterScriptingClassesMutex);
    // Looked up again until the module's assembly is there, so that a
    // query made before the script runtime loaded it keeps nothing.
    if (!s_GameCenterScriptingClassesFound)
    {
        GameCenterScriptingClasses& classes = s_GameCenterScriptingClasses;
        classes.gameCenterPlatform =
            scripting_class_from_fullname(kGameCenterModuleAssembly, kGameCenterNamespace, "GameCenterPlatform");
        classes.gcLeaderboard =
            scripting_class_from_fullname(kGameCenterModuleAssembly, kGameCenterNamespace, "GcLeaderboard");
        classes.gcAchievementData =
            scripting_class_from_fullname(kGameCenterModuleAssembly, kGameCenterNamespace, "GcAchievementData");
        classes.gcAchievementDescriptionData = scripting_class_from_fullname(
            kGameCenterModuleAssembly, kGameCenterNamespace, "GcAchievementDescriptionData");
        classes.gcScoreData =
            scripting_class_from_fullname(kGameCenterModuleAssembly, kGameCenterNamespace, "GcScoreData");
        classes.gcUserProfileData =
            scripting_class_from_fullname(kGameCenterModuleAssembly, kGameCenterNamespace, "GcUserProfileData");
        classes.texture2D = scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "Texture2D");
        s_GameCenterScriptingClassesFound = classes.gameCenterPlatform != nullptr;
    }
    return s_GameCenterScriptingClasses;
}
