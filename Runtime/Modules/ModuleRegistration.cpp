#include "Runtime/Modules/ModuleRegistration.h"

#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/Input/InputModule.h"
#include "PlatformDependent/Linux/RemoteScreen.h"
#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Modules/EmptyModules.h"
#include "Runtime/Modules/ModuleManager.h"

extern "C" void RegisterModule_Baselib();

namespace
{
// Every module keeps its place whether or not this player has it, so the
// order is written once; a module that joins the player fills its entry.
const StaticallyLinkedModule kStaticallyLinkedModules[] = {
    {"ClusterRenderer", nullptr},
    {"ClusterInput", nullptr},
    {"UI", nullptr},
    {"Baselib", &RegisterModule_Baselib},
    {"QNET", nullptr},
    {"Timeline", &RegisterModule_Timeline},
    {"NScreen", &RegisterModule_NScreen},
    {"KavexWebRequest", nullptr},
    {"KavexWebRequestAudio", nullptr},
    {"KavexWebRequestTexture", nullptr},
    {"KavexWebRequestWWW", nullptr},
    {"Animation", nullptr},
    {"ParticleSystem", nullptr},
    {"ParticlesLegacy", nullptr},
    {"Terrain", nullptr},
    {"AI", nullptr},
    {"TerrainPhysics", nullptr},
    {"Physics", nullptr},
    {"Physics2D", nullptr},
    {"SpriteMask", nullptr},
    {"KavexConnect", nullptr},
    {"CloudWebServices", nullptr},
    {"KavexAnalytics", nullptr},
    {"CrashReporting", nullptr},
    {"PerformanceReporting", nullptr},
    {"Audio", nullptr},
    {"Director", nullptr},
    {"TextRendering", nullptr},
    {"Umbra", nullptr},
    {"VR", nullptr},
    {"IMGUI", nullptr},
    {"JSONSerialize", &RegisterModule_JSONSerialize},
    {"Video", nullptr},
    {"Facebook", &RegisterModule_Facebook},
    {"Vehicles", nullptr},
    {"Input", &RegisterModule_Input},
    {"Cloth", nullptr},
    {"ImageConversion", nullptr},
    {"ScreenCapture", nullptr},
    {"GameCenter", &RegisterModule_GameCenter},
};
static_assert(sizeof(kStaticallyLinkedModules) / sizeof(kStaticallyLinkedModules[0]) == 40,
              "the player's module order has 40 places");

struct StaticallyLinkedModuleListInstaller
{
    StaticallyLinkedModuleListInstaller()
    {
        ModuleManager::SetStaticallyLinkedModuleList(&RegisterStaticallyLinkedModules);
    }
} gStaticallyLinkedModuleListInstaller;
} // namespace

void RegisterStaticallyLinkedModules()
{
    for (const StaticallyLinkedModule& module : kStaticallyLinkedModules)
        if (module.registerModule != nullptr)
            module.registerModule();
}

const StaticallyLinkedModule* GetStaticallyLinkedModules(size_t& count)
{
    count = sizeof(kStaticallyLinkedModules) / sizeof(kStaticallyLinkedModules[0]);
    return kStaticallyLinkedModules;
}
