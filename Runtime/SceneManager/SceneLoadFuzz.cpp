// libFuzzer target over a whole scene file: the input is the bytes of a
// "level0" as the player's data folder holds it. It is loaded as an
// additive scene through the scene load operation (read by the persistent
// manager, time-sliced assets integrated, the rest woken together with the
// scene integrating, so that roots join it), then torn down the two ways
// the player does: the scene's unloading (its roots with their
// hierarchies, then its level managers) and the shutdown sweep over what
// the load made (root game objects, script objects, the batch delete).
// Everything runs on the main thread and there is no script runtime: a
// script that is missing must simply be handled.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
const char* const kScenePath = "mem:/level0";
MemoryFileSystem* gSceneFiles = nullptr;

// The persistent manager forgets the file: its objects' mappings, its open
// stream and its highest local ID, so that every input starts alike.
void ForgetSceneFile()
{
    PersistentManager& manager = GetPersistentManager();
    manager.RemoveObjectsFromPath(kScenePath);
    manager.UnloadStream(kScenePath, true);
    manager.ResetHighestFileIDAtPath(kScenePath);
    static char none = 0;
    gSceneFiles->CreateFileFromData(kScenePath, &none, 0, false);
}
} // namespace

// The object model as the player's start-up sets it up without graphics,
// and a bootstrap scene, so that the fuzzed scene is never the last one
// loaded and may be unloaded.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeBatchDelete();
    InitializeEngineTypesOnce();
    ExecutionOrderManager::InitializeClass();
    InitializeAsyncReadManager();
    MessageHandler::Get()->Initialize(TypeManager::ms_Instance, TypeOf<Object>());
    ManagerContextInitializeClasses();
    CallInitializeTypesOnce();
    gSceneFiles = GetFileSystem().MountMemoryFileSystem();
    GetSceneManager()->PrepareNewBootstrapScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<int> before(kMemTempAlloc);
    Object::GetLoadedInstanceIDs(before);
    // A damaged highest local ID reserves up to 2^30 instance IDs for the
    // file's range; once the input's objects and mappings are gone the next
    // input starts from the same ID, or a few inputs would use up the space.
    Remapper& remapper = GetPersistentManager().GetRemapper();
    const int highestMapped = remapper.GetHighestMappedInstanceID();

    gSceneFiles->CreateFileFromData(kScenePath, const_cast<uint8_t*>(data), size, false);
    RuntimeSceneManager& scenes = *GetSceneManager();
    KavexScene* scene = scenes.CreateScene();
    scene->SetPathAndGUID(kScenePath, KavexGUID());
    scene->Retain();
    LoadSceneOperation* operation = NewAsyncOperation<LoadSceneOperation>(
        kMemFile, scene, core::string(kScenePath), RuntimeSceneManager::kAdditive, true);
    operation->Perform();
    while (!operation->IntegrateTimeSliced(1000))
    {
    }
    operation->IntegrateMainThread();
    operation->Release();

    // A failed load drops the scene itself; a loaded one is unloaded.
    if (scenes.GetScene(scene->GetHandle()) == scene)
        scenes.UnloadScene(scene);
    scene->Release();

    // What the scene's unloading did not reach: objects without a root,
    // components of no game object, the assets the file held.
    dynamic_array<int> after(kMemTempAlloc);
    Object::GetLoadedInstanceIDs(after);
    std::sort(before.begin(), before.end());
    dynamic_array<int> made(kMemTempAlloc);
    for (int id : after)
        if (!std::binary_search(before.begin(), before.end(), id))
            made.push_back(id);
    CleanupObjects(made);
    ForgetSceneFile();
    remapper.SetHighestMappedInstanceID(highestMapped);
    return 0;
}
