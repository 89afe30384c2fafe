#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"

// The scripting manager, in its least form: it does not load the
// assemblies itself yet (the runtime's assemblies are whatever has been
// loaded into the domain), it only answers class lookups over them and
// reacts to a load of the script assemblies.
class MonoManager
{
public:
    // After the script assemblies have been loaded or reloaded: empties the
    // transfer traits cache, adds the built-in transfers' tables, forgets the
    // looked-up core classes, and runs the global assembly-load callbacks
    // (GlobalCallbacks::didReloadMonoDomain) in registration order.
    static void EndReloadAssembly();

    // The class `nameSpace.className` of the loaded assembly named
    // `assemblyName` (file name, "dll" extension optional; "mscorlib.dll" is
    // the core library). A class that the engine assembly "KavexEngine.dll"
    // lacks is searched in the engine's module assemblies
    // ("KavexEngine.*"), in load order. Null when the runtime is not
    // initialised, the assembly is not loaded or has no such class.
    // Least form: the loaded assemblies stand in for the manager's table of
    // assembly images. Main thread.
    static MonoClass* GetMonoClassWithAssemblyName(const core::string& className, const core::string& nameSpace,
                                                   const core::string& assemblyName);
    // The class from the first loaded image, in load order, that has it
    // (the core library is not searched); null when none has it. Least form
    // of the search over the manager's table of assembly images.
    static MonoClass* GetMonoClassFromLoadedImages(const char* className, const char* nameSpace);

    // Loads the engine assemblies (kEngineAssemblyNames) from `managedFolder`
    // into the current domain; false when one failed (it is logged and the
    // others still load). Least form of the manager's own load.
    static bool LoadEngineAssemblies(const core::string& managedFolder);
};

// The 39 engine assemblies, in table order; index 0 is "KavexEngine.dll".
extern const char* const kEngineAssemblyNames[39];

