#include "Runtime/Misc/PlayerStartup.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DebuggerAttach.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool InitializeEngineNoGraphics()
{
    // Before anything is set up, so a debugger sees all of it.
    GiveDebuggerChanceToAttachIfRequired();
    InitializeEngineTypesOnce();
    MessageHandler::Get()->Initialize(TypeManager::ms_Instance, TypeOf<Object>());
    ManagerContextInitializeClasses();
    CallInitializeTypesOnce();
    InitializeAsyncReadManager();
    InitializeBatchDelete();
    return true;
}

bool InitializeEngineGraphics()
{
    CallPostInitializeTypesOnce();
    MessageHandler::Get()->ResolveCallbacks();
    return true;
}

void CleanupEngine()
{
    CleanupAllObjects();
    CleanupBatchDelete();
    CleanupAsyncReadManager();
    MessageHandler::Get()->Cleanup();
    CleanupAllTypesOnce();
}

int PlayerStartGame()
{
    const core::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
    {
        printf_console("Failed to locate data folder\n");
        return 1;
    }
    // The boot configuration, then the command line without the program's
    // own name; without a boot.config the table stays empty.
    const int argumentCount = GetArgc() > 0 ? GetArgc() - 1 : 0;
    BootConfig::InitFromFile(AppendPathName(dataFolder, "boot.config").c_str(), GetArgv() + (GetArgc() > 0 ? 1 : 0),
                             static_cast<size_t>(argumentCount));
    if (!InitializeEngineNoGraphics())
        return 1;

    // Of the global managers only the build settings have their class in
    // this build; reading them passes the data-version gate.
    const core::string managers = AppendPathName(dataFolder, "globalgamemanagers");
    PlayerLoadGlobalManagers(managers.c_str(), AppendPathName(dataFolder, "globalgamemanagers.assets").c_str(),
                             1u << ManagerContext::kBuildSettings);
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
    {
        printf_console("Failed to load the build settings of %s\n", managers.c_str());
        return 1;
    }
    GlobalCallbacks::Get().initializedPreloadedPlugins.Invoke();
    printf_console("Loaded the build settings of data version %s: %d scenes\n", settings->m_Version.c_str(),
                   settings->GetSceneCount());
    printf_console("The first scene cannot be run yet\n");
    return 1;
}
