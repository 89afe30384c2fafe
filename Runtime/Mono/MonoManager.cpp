#include "Runtime/Mono/MonoManager.h"

#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"

void MonoManager::EndReloadAssembly()
{
    ClearTransferFunctionScriptingTraitsCache();
    AddCommonTransferFunctionsToScriptingTraitsCache();
    ClearCoreScriptingClasses();
    GlobalCallbacks::Get().didReloadMonoDomain.Invoke();
}

namespace
{
const char* const kEngineAssemblyName = "KavexEngine.dll";
const char* const kEngineModulePrefix = "KavexEngine.";

struct AssemblyClassSearch
{
    const char* imageName; // null: any image but the core library
    bool modulesOnly;
    const char* nameSpace;
    const char* className;
    MonoClass* found;
};

void SearchAssemblyForClass(void* assemblyPointer, void* searchPointer)
{
    AssemblyClassSearch& search = *static_cast<AssemblyClassSearch*>(searchPointer);
    if (search.found != nullptr)
        return;
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assemblyPointer));
    const char* name = image != nullptr ? mono_image_get_name(image) : nullptr;
    if (name == nullptr)
        return;
    bool matches = false;
    if (search.modulesOnly)
        matches = strncmp(name, kEngineModulePrefix, strlen(kEngineModulePrefix)) == 0;
    else if (search.imageName != nullptr)
        matches = strcmp(name, search.imageName) == 0;
    else
        matches = image != mono_get_corlib();
    if (matches)
        search.found = mono_class_from_name(image, search.nameSpace, search.className);
}
} // namespace

MonoClass* MonoManager::GetMonoClassWithAssemblyName(const core::string& className, const core::string& nameSpace,
                                                     const core::string& assemblyName)
{
    if (!IsMonoInitialized())
        return nullptr;
    if (assemblyName == "mscorlib.dll" || assemblyName == "mscorlib")
        return mono_class_from_name(mono_get_corlib(), nameSpace.c_str(), className.c_str());
    core::string imageName = assemblyName;
    if (imageName.size() > 4 && imageName.compare(imageName.size() - 4, 4, ".dll") == 0)
        imageName.resize(imageName.size() - 4);
    AssemblyClassSearch search = {imageName.c_str(), false, nameSpace.c_str(), className.c_str(), nullptr};
    mono_assembly_foreach(SearchAssemblyForClass, &search);
    if (search.found == nullptr && assemblyName == kEngineAssemblyName)
    {
        search.modulesOnly = true;
        mono_assembly_foreach(SearchAssemblyForClass, &search);
    }
    return search.found;
}

MonoClass* MonoManager::GetMonoClassFromLoadedImages(const char* className, const char* nameSpace)
{
    if (!IsMonoInitialized())
        return nullptr;
    AssemblyClassSearch search = {nullptr, false, nameSpace, className, nullptr};
    mono_assembly_foreach(SearchAssemblyForClass, &search);
    return search.found;
}

const char* const kEngineAssemblyNames[39] = {
    "KavexEngine.dll", "KavexEngine.CoreModule.dll", "KavexEngine.ParticleSystemModule.dll",
    "KavexEngine.PhysicsModule.dll", "KavexEngine.Physics2DModule.dll", "KavexEngine.VehiclesModule.dll",
    "KavexEngine.ClothModule.dll", "KavexEngine.AIModule.dll", "KavexEngine.AudioModule.dll",
    "KavexEngine.AnimationModule.dll", "KavexEngine.TerrainModule.dll", "KavexEngine.TextRenderingModule.dll",
    "KavexEngine.UIModule.dll", "KavexEngine.TerrainPhysicsModule.dll", "KavexEngine.IMGUIModule.dll",
    "KavexEngine.KavexWebRequestModule.dll", "KavexEngine.KavexWebRequestAudioModule.dll",
    "KavexEngine.KavexWebRequestTextureModule.dll", "KavexEngine.KavexWebRequestWWWModule.dll",
    "KavexEngine.ClusterInputModule.dll", "KavexEngine.ClusterRendererModule.dll",
    "KavexEngine.JSONSerializeModule.dll", "KavexEngine.QNETModule.dll", "KavexEngine.DirectorModule.dll",
    "KavexEngine.KavexAnalyticsModule.dll", "KavexEngine.CrashReportingModule.dll",
    "KavexEngine.PerformanceReportingModule.dll", "KavexEngine.KavexConnectModule.dll", "KavexEngine.WebModule.dll",
    "KavexEngine.VRModule.dll", "KavexEngine.VideoModule.dll", "KavexEngine.UIElementsModule.dll",
    "KavexEngine.StyleSheetsModule.dll", "KavexEngine.GameCenterModule.dll",
    "KavexEngine.ImageConversionModule.dll", "KavexEngine.InputModule.dll", "KavexEngine.ParticlesLegacyModule.dll",
    "KavexEngine.ScreenCaptureModule.dll", "KavexEngine.SpriteMaskModule.dll"};

bool MonoManager::LoadEngineAssemblies(const core::string& managedFolder)
{
    bool allLoaded = true;
    for (const char* name : kEngineAssemblyNames)
    {
        const core::string path = AppendPathName(managedFolder, name);
        if (mono_domain_assembly_open(mono_domain_get(), path.c_str()) == nullptr)
        {
            ErrorString(Format("Loading script assembly \"%s\" failed!", path.c_str()));
            allLoaded = false;
        }
    }
    return allLoaded;
}
