#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The core-library classes and methods engine code names, and the engine
// image. The table lives in the scripting manager; it is all null until the
// first load of the assemblies, filled after each load and cleared before
// the next (FillCommonScriptingClasses, ClearCommonScriptingClasses). Read
// on the main thread without locks.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr; // image of the engine's managed Object class
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr; // System.Collections.IEnumerator
    ScriptingClassPtr object = nullptr;      // System.Object
    ScriptingClassPtr type = nullptr;
    ScriptingClassPtr valueType = nullptr;
    ScriptingClassPtr attribute = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr; // System.Runtime.CompilerServices
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uint_16 = nullptr;
    ScriptingClassPtr uint_32 = nullptr;
    ScriptingClassPtr uint_64 = nullptr;
    ScriptingClassPtr int_16 = nullptr;
    ScriptingClassPtr int_32 = nullptr;
    ScriptingClassPtr int_64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr attributeUsageAttribute = nullptr;
    ScriptingClassPtr hashtable = nullptr; // System.Collections
    ScriptingClassPtr arrayList = nullptr; // System.Collections
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr; // System.Collections
    ScriptingClassPtr iList = nullptr;       // System.Collections
    ScriptingClassPtr sbyte = nullptr;
    ScriptingClassPtr byte = nullptr;
    ScriptingClassPtr char_ = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr floatArray = nullptr; // float[]
    ScriptingClassPtr double_ = nullptr;
    ScriptingMethodPtr iEnumerator_MoveNext;
    ScriptingMethodPtr iEnumerator_Current; // get_Current
    ScriptingMethodPtr iDisposable_Dispose;
};

// The scripting manager's table; an empty one before the manager exists.
const CommonScriptingClasses& GetCommonScriptingClasses();

// Registers a module's class table with the fills and clears of the common
// table: `fill` runs with every FillCommonScriptingClasses, `clear` with every
// ClearCommonScriptingClasses, in registration order. At most 64 pairs; a
// full array logs "Callback registration failed. Increase kMaxCallback.".
void SetupModuleScriptingClasses(void (*fill)(), void (*clear)());
// Runs the module fills, sets the engine image, then looks up the
// core-library entries (FillCommonScriptingClassesCorlibOnly).
void FillCommonScriptingClasses(CommonScriptingClasses& classes);
// Looks up every core-library entry; a missing class logs "Unable to find
// corlib type %s.%s", a missing method "Unable to find method %s in corlib
// %s.%s" (errors), and its entry stays null.
void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes);
// Runs the module clears, then sets every entry to null.
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);

// The class `nameSpace.name` of the assembly (file name, as
// scripting_class_from_fullname takes it), or null. `name` may name a nested
// class as "Outer/Inner" (any depth). The Require forms log "Unable to find
// type [%s]%s.%s" and "Unable to find method %s in [%s]%s.%s" (errors) when
// the result is null; the Optional forms report nothing.
ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name);
// The method of that name with any parameter count, or null.
ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName);
ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName);
// A method of a core-library class; logs "Unable to find method %s in corlib
// %s.%s" (error) and gives null when it is missing.
ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName);

namespace Scripting
{
// The method of that name with any parameter count; null for a null class
// (the runtime is not asked).
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name);
} // namespace Scripting

// The engine's core script classes and methods, in namespace "KavexEngine"
// (and "KavexEngine.SceneManagement") of "KavexEngine.CoreModule.dll". Built
// on first request, which also registers the table's fill and clear with
// SetupModuleScriptingClasses, so it is rebuilt after every load of the
// assemblies and dropped before the next. Entries the class library lacks
// are null; the required ones log as RequireType/RequireMethod do.
struct CoreScriptingClasses
{
    // The engine's object classes.
    ScriptingClassPtr object = nullptr; // required
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr; // required
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    // The parameter classes of script callbacks checked when a script
    // cache is made, and the attribute of remote-procedure-call methods;
    // each optional.
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr rpc = nullptr;
    // Serialization of script objects.
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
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
    // Of ISerializationCallbackReceiver.
    ScriptingMethodPtr onBeforeSerialize;
    ScriptingMethodPtr onAfterDeserialize;

    // The static methods the host calls.
    ScriptingMethodPtr invokeMember;                              // SetupCoroutine
    ScriptingMethodPtr invokeMoveNext;                            // SetupCoroutine
    ScriptingMethodPtr getDefaultExecutionOrderFor;               // AttributeHelperEngine, required
    ScriptingMethodPtr getParentTypeDisallowingMultipleInclusion; // AttributeHelperEngine, required
    ScriptingMethodPtr getRequiredComponents;                     // AttributeHelperEngine, required
    // StackTraceUtility, the script side of log and exception stack traces;
    // each static method optional.
    ScriptingClassPtr stackTraceUtility = nullptr;
    ScriptingMethodPtr setProjectFolder;                   // (string folder)
    ScriptingMethodPtr extractStackTrace;                  // () -> string
    ScriptingMethodPtr postprocessStacktrace;              // (string trace, int strip) -> string
    ScriptingMethodPtr extractStringFromExceptionInternal; // (object exception, out string, out string)
    ScriptingMethodPtr initializeSynchronizationContext;   // KavexSynchronizationContext, required
    // EnumInfo.CreateEnumInfoFromNativeEnum(string[] names, int[] values,
    // string[] annotations, bool isFlags), the managed description of a
    // native enum; optional.
    ScriptingMethodPtr createEnumInfoFromNativeEnum;

    // The player's calls into the core module, each optional.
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
};

extern const char* const kCoreModuleAssembly;       // "KavexEngine.CoreModule.dll"
extern const char* const kSceneManagementNamespace; // "KavexEngine.SceneManagement"

const CoreScriptingClasses& GetCoreScriptingClasses();
// Drops the core table (the next request looks it up again); the assembly
// loads do this through the module clears.
void ClearCoreScriptingClasses();
