#include <string>

#include "Modules/AI/AIScriptingClasses.h"
#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Audio/AudioScriptingClasses.h"
#include "Modules/Director/DirectorScriptingClasses.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Modules/Input/InputScriptingClasses.h"
#include "Modules/KavexConnect/KavexConnectScriptingClasses.h"
#include "Modules/KavexWebRequest/KavexWebRequestScriptingClasses.h"
#include "Modules/KavexWebRequestAudio/KavexWebRequestAudioScriptingClasses.h"
#include "Modules/KavexWebRequestTexture/KavexWebRequestTextureScriptingClasses.h"
#include "Modules/ParticlesLegacy/ParticlesLegacyScriptingClasses.h"
#include "Modules/Terrain/TerrainScriptingClasses.h"
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"
#include "Modules/UI/UIScriptingClasses.h"
#include "Modules/UIElements/UIElementsScriptingClasses.h"
#include "Modules/VR/VRScriptingClasses.h"
#include "Modules/Video/VideoScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The entries of `entries` that are required and were not found, as
// "Module: Namespace.Class.Method" lines.
template<class Record>
std::string MissingRequiredEntries(const char* module, const Record& record,
                                   const ScriptingClassTableEntry<Record>* entries, size_t count)
{
    std::string missing;
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingClassTableEntry<Record>& entry = entries[i];
        const bool found =
            entry.methodName == nullptr ? record.*entry.classField != nullptr : record.*entry.methodField != nullptr;
        if (entry.required && !found)
            missing += std::string(module) + ": " + entry.nameSpace + "." + entry.className + "." +
                       (entry.methodName != nullptr ? entry.methodName : "") + "\n";
    }
    return missing;
}

#define KAVEX_MISSING(Module)                                                                          \
    MissingRequiredEntries(#Module, Get##Module##ScriptingClasses(), k##Module##ScriptingClassEntries, \
                           k##Module##ScriptingClassEntryCount)

std::string EveryMissingRequiredEntry()
{
    return KAVEX_MISSING(AI) + KAVEX_MISSING(Audio) + KAVEX_MISSING(Animation) + KAVEX_MISSING(Terrain) +
           KAVEX_MISSING(TextRendering) + KAVEX_MISSING(UI) + KAVEX_MISSING(IMGUI) + KAVEX_MISSING(KavexWebRequest) +
           KAVEX_MISSING(KavexWebRequestAudio) + KAVEX_MISSING(KavexWebRequestTexture) + KAVEX_MISSING(Director) +
           KAVEX_MISSING(KavexConnect) + KAVEX_MISSING(VR) + KAVEX_MISSING(Video) + KAVEX_MISSING(UIElements) +
           KAVEX_MISSING(Input) + KAVEX_MISSING(GameCenter);
}
#undef KAVEX_MISSING
} // namespace

INTEGRATION_TEST_SUITE(ModuleScriptingClasses)
{
    TEST(EveryTable_AfterADomainReload_HoldsEveryRequiredEntry_WithoutAnError)
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        CHECK(manager != nullptr);
        if (manager == nullptr)
            return;
        // The first fetches build and register every table.
        CHECK_EQUAL("", EveryMissingRequiredEntry());
        const VideoScriptingClasses& video = GetVideoScriptingClasses();
        const GameCenterScriptingClasses& gameCenter = GetGameCenterScriptingClasses();
        CHECK_EQUAL(8u, kVideoScriptingClassEntryCount);
        CHECK_EQUAL(17u, kAnimationScriptingClassEntryCount);
        CHECK_EQUAL(0u, kUIElementsScriptingClassEntryCount);
        CHECK_EQUAL(26u, kGameCenterScriptingClassEntryCount);

        // The reload begins: every registered table is dropped in place.
        ClearCommonScriptingClasses(manager->GetCommonClasses());
        CHECK(video.invokeStartedCallback_Internal.method == nullptr);
        CHECK(gameCenter.gameCenterPlatform == nullptr);
        // The new assemblies are loaded: every table is rebuilt, and a
        // required entry that is missing would log here.
        FillCommonScriptingClasses(manager->GetCommonClasses());
        CHECK(video.invokeStartedCallback_Internal.method != nullptr);
        CHECK(gameCenter.gameCenterPlatform != nullptr);
        CHECK(&GetVideoScriptingClasses() == &video);
        CHECK(GetGameCenterScriptingClassesPtr() == &gameCenter);
        CHECK_EQUAL("", EveryMissingRequiredEntry());
    }

    TEST(ParticlesLegacy_LeavesTheNestedParticleNull_WhenTheParticleSystemAssemblyLacksIt)
    {
        // The particle-system module carries no script classes yet: the
        // optional entry stays null without a message.
        const ParticlesLegacyScriptingClasses& classes = GetParticlesLegacyScriptingClasses();
        CHECK(classes.particle != nullptr);
        CHECK(classes.particleSystemParticle == nullptr);
        CHECK(OptionalType(kParticleSystemModuleAssembly, "KavexEngine", "ParticleSystem") == nullptr);
        if (classes.particle != nullptr)
            CHECK_EQUAL("KavexEngine.ParticlesLegacyModule",
                        std::string(mono_image_get_name(scripting_class_get_image(classes.particle))));
    }

    TEST(Tables_LookInTheirOwnModulesAssembly)
    {
        // The same name in two assemblies: the audio table does not take the
        // core module's web camera device.
        CHECK(GetAudioScriptingClasses().webCamDevice == nullptr);
        CHECK(OptionalType(kCoreModuleAssembly, "KavexEngine", "WebCamDevice") != nullptr);
        ScriptingClassPtr style = GetIMGUIScriptingClasses().guiStyle;
        CHECK(style != nullptr);
        if (style != nullptr)
            CHECK_EQUAL("KavexEngine.IMGUIModule", std::string(mono_image_get_name(scripting_class_get_image(style))));
    }
}
