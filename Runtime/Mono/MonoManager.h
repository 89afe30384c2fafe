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
};

// Describes the script classes of "KavexEngine.CoreModule.dll" that engine
// code names (Object, the value types, AnimationCurve, Gradient,
// ISerializationCallbackReceiver). Idempotent.
void LoadCoreModuleStandIn();
