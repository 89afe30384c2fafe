#include "Runtime/Mono/MonoManager.h"

#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Scripting/MonoFunctions.h"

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
    const char* imageName;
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
    const bool matches = search.modulesOnly
                             ? strncmp(name, kEngineModulePrefix, strlen(kEngineModulePrefix)) == 0
                             : strcmp(name, search.imageName) == 0;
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
