#pragma once

// The scripting host's reaction to a load of the script assemblies, in its
// least form: no runtime is embedded yet, so the "assemblies" are the
// classes described natively (the core module stand-in and whatever tests
// describe).
class MonoManager
{
public:
    // After the script assemblies have been loaded or reloaded: empties the
    // transfer traits cache, adds the built-in transfers' tables, forgets the
    // looked-up core classes, and runs the global assembly-load callbacks
    // (GlobalCallbacks::didReloadMonoDomain) in registration order.
    static void EndReloadAssembly();
};

// Describes the script classes of "KavexEngine.CoreModule.dll" that engine
// code names (Object, the value types, AnimationCurve, Gradient,
// ISerializationCallbackReceiver). Idempotent.
void LoadCoreModuleStandIn();
