#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The corlib classes of namespace "System" that engine code names, looked
// up once the runtime is up.
struct CommonScriptingClasses
{
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr int_32 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr byte = nullptr;
    ScriptingClassPtr int_16 = nullptr;
    ScriptingClassPtr int_64 = nullptr;
    ScriptingClassPtr char_ = nullptr;
    ScriptingClassPtr sbyte = nullptr;
    ScriptingClassPtr uint_16 = nullptr;
    ScriptingClassPtr uint_32 = nullptr;
    ScriptingClassPtr uint_64 = nullptr;
    ScriptingClassPtr double_ = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr exception = nullptr;
};

const CommonScriptingClasses& GetCommonScriptingClasses();

// The engine's core script classes and methods, looked up by name in
// namespace "KavexEngine" of "KavexEngine.CoreModule.dll" on first use after
// each load of the assemblies. A class the assembly lacks stays null.
struct CoreScriptingClasses
{
    // Required by the serialization of script objects.
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    // Optional.
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr propertyName = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    // Of ISerializationCallbackReceiver; optional.
    ScriptingMethodPtr onBeforeSerialize;
    ScriptingMethodPtr onAfterDeserialize;

    // The player's calls into the core module, each a static method and
    // each optional (null when the class or the method is missing).
    ScriptingClassPtr application = nullptr;
    ScriptingMethodPtr invokeOnBeforeRender; // Application.InvokeOnBeforeRender()
    ScriptingMethodPtr callLowMemory;        // Application.CallLowMemory()
    ScriptingClassPtr synchronizationContext = nullptr;
    ScriptingMethodPtr executeTasks; // KavexSynchronizationContext.ExecuteTasks()
    ScriptingClassPtr sendMouseEvents = nullptr;
    ScriptingMethodPtr doSendMouseEvents; // SendMouseEvents.DoSendMouseEvents(int)
    ScriptingClassPtr display = nullptr;
    ScriptingMethodPtr recreateDisplayList; // Display.RecreateDisplayList()
    // KavexEngine.SceneManagement.SceneManager and its notifications; a
    // scene travels as a struct holding its 32-bit handle.
    ScriptingClassPtr sceneManager = nullptr;
    ScriptingMethodPtr internal_ActiveSceneChanged; // (Scene previous, Scene next)
    ScriptingMethodPtr internal_SceneLoaded;        // (Scene scene, LoadSceneMode mode)
    ScriptingMethodPtr internal_SceneUnloaded;      // (Scene scene)
    // StackTraceUtility, the script side of log and exception stack traces;
    // each static method optional.
    ScriptingClassPtr stackTraceUtility = nullptr;
    ScriptingMethodPtr extractStackTrace;                  // () -> string
    ScriptingMethodPtr postprocessStacktrace;              // (string trace, int strip) -> string
    ScriptingMethodPtr extractStringFromExceptionInternal; // (object exception, out string, out string)
};

extern const char* const kCoreModuleAssembly;       // "KavexEngine.CoreModule.dll"
extern const char* const kSceneManagementNamespace; // "KavexEngine.SceneManagement"

const CoreScriptingClasses& GetCoreScriptingClasses();
// Forgets the looked-up core classes; the host calls it when it loads the
// assemblies again, so the next GetCoreScriptingClasses looks them up anew.
void ClearCoreScriptingClasses();
