#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

const char* const kCoreModuleAssembly = "KavexEngine.CoreModule.dll";
const char* const kSceneManagementNamespace = "KavexEngine.SceneManagement";

namespace
{
// The modules' class tables; zero-initialised before any static
// constructor runs, so a table may register at any time.
CallbackArray s_ModuleFillCallbacks;
CallbackArray s_ModuleClearCallbacks;

ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find corlib type %s.%s", nameSpace, name));
    return klass;
}

ScriptingClassPtr NestedClassNamed(ScriptingClassPtr outer, const char* name)
{
    ScriptingTempVector<ScriptingClassPtr> nested;
    scripting_class_get_nested_types(outer, nested);
    for (ScriptingClassPtr klass : nested)
        if (strcmp(scripting_class_get_name(klass), name) == 0)
            return klass;
    return nullptr;
}
} // namespace

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    static const CommonScriptingClasses kNone;
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : kNone;
}

void SetupModuleScriptingClasses(void (*fill)(), void (*clear)())
{
    s_ModuleFillCallbacks.Register(fill);
    s_ModuleClearCallbacks.Register(clear);
}

void FillCommonScriptingClasses(CommonScriptingClasses& classes)
{
    s_ModuleFillCallbacks.Invoke();
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    classes.engineImage = engineObject != nullptr ? scripting_class_get_image(engineObject) : nullptr;
    FillCommonScriptingClassesCorlibOnly(classes);
}

void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes)
{
    classes.iEnumerator = CorlibClass("System.Collections", "IEnumerator");
    classes.object = CorlibClass("System", "Object");
    classes.type = CorlibClass("System", "Type");
    classes.valueType = CorlibClass("System", "ValueType");
    classes.attribute = CorlibClass("System", "Attribute");
    classes.string = CorlibClass("System", "String");
    classes.int_32 = CorlibClass("System", "Int32");
    classes.single = CorlibClass("System", "Single");
    classes.double_ = CorlibClass("System", "Double");
    classes.sbyte = CorlibClass("System", "SByte");
    classes.byte = CorlibClass("System", "Byte");
    classes.char_ = CorlibClass("System", "Char");
    classes.intPtr = CorlibClass("System", "IntPtr");
    classes.uint_16 = CorlibClass("System", "UInt16");
    classes.uint_32 = CorlibClass("System", "UInt32");
    classes.uint_64 = CorlibClass("System", "UInt64");
    classes.int_16 = CorlibClass("System", "Int16");
    classes.int_64 = CorlibClass("System", "Int64");
    classes.uint_64 = CorlibClass("System", "UInt64");
    classes.boolean = CorlibClass("System", "Boolean");
    classes.multicastDelegate = CorlibClass("System", "MulticastDelegate");
    classes.attributeUsageAttribute = CorlibClass("System", "AttributeUsageAttribute");
    classes.hashtable = CorlibClass("System.Collections", "Hashtable");
    classes.arrayList = CorlibClass("System.Collections", "ArrayList");
    classes.iList = CorlibClass("System.Collections", "IList");
    classes.iDictionary = CorlibClass("System.Collections", "IDictionary");
    classes.dateTime = CorlibClass("System", "DateTime");
    classes.fixedBufferAttribute = CorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");

    classes.iEnumerator_MoveNext = RequireCorLibMethod("System.Collections", "IEnumerator", "MoveNext");
    classes.iEnumerator_Current = RequireCorLibMethod("System.Collections", "IEnumerator", "get_Current");
    classes.iDisposable_Dispose = RequireCorLibMethod("System", "IDisposable", "Dispose");
    classes.enumClass = mono_get_enum_class();
    classes.floatArray = classes.single != nullptr ? scripting_array_class_get(classes.single, 1) : nullptr;
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    s_ModuleClearCallbacks.Invoke();
    classes = CommonScriptingClasses();
}

ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name)
{
    if (strchr(name, '/') == nullptr)
        return scripting_class_from_fullname(assembly, nameSpace, name);
    core::string path(name, kMemTempAlloc);
    ScriptingClassPtr klass = nullptr;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        const core::string segment(path.c_str() + start, end - start, kMemTempAlloc);
        klass = start == 0 ? scripting_class_from_fullname(assembly, nameSpace, segment.c_str())
                           : NestedClassNamed(klass, segment.c_str());
        if (klass == nullptr)
            return nullptr;
        start = end + 1;
    }
    return klass;
}

ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = OptionalType(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name));
    return klass;
}

ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName)
{
    return Scripting::GetMethod(OptionalType(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName)
{
    ScriptingMethodPtr method = OptionalMethod(assembly, nameSpace, className, methodName);
    if (method.method == nullptr)
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
    return method;
}

ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method =
        Scripting::GetMethod(scripting_class_from_name(scripting_get_corlib(), nameSpace, className), methodName);
    if (method.method == nullptr)
        ErrorString(Format("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className));
    return method;
}

ScriptingMethodPtr Scripting::GetMethod(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_method_from_name(klass, name, -1) : ScriptingMethodPtr();
}

// --- Core scripting classes ------------------------------------------------------

namespace
{
struct CoreScriptingClassesHolder
{
    CoreScriptingClasses classes;
    bool registered = false;
    bool built = false;
};

CoreScriptingClassesHolder& GetCoreHolder()
{
    static CoreScriptingClassesHolder holder;
    return holder;
}

ScriptingClassPtr CoreClass(const char* name)
{
    return OptionalType(kCoreModuleAssembly, "KavexEngine", name);
}

ScriptingClassPtr RequiredCoreClass(const char* name)
{
    return RequireType(kCoreModuleAssembly, "KavexEngine", name);
}

ScriptingMethodPtr CoreMethod(const char* className, const char* methodName)
{
    return OptionalMethod(kCoreModuleAssembly, "KavexEngine", className, methodName);
}

ScriptingMethodPtr RequiredCoreMethod(const char* className, const char* methodName)
{
    return RequireMethod(kCoreModuleAssembly, "KavexEngine", className, methodName);
}

void FillCoreScriptingClasses()
{
    CoreScriptingClassesHolder& holder = GetCoreHolder();
    CoreScriptingClasses& classes = holder.classes;
    classes = CoreScriptingClasses();
    holder.built = true;
    classes.object = RequiredCoreClass("Object");
    classes.component = CoreClass("Component");
    classes.monoBehaviour = CoreClass("MonoBehaviour");
    classes.scriptableObject = RequiredCoreClass("ScriptableObject");
    classes.asyncOperation = CoreClass("AsyncOperation");
    classes.coroutine = CoreClass("Coroutine");
    classes.waitForEndOfFrame = CoreClass("WaitForEndOfFrame");
    classes.waitForFixedUpdate = CoreClass("WaitForFixedUpdate");
    classes.waitForSeconds = CoreClass("WaitForSeconds");
    classes.imageEffectOpaque = CoreClass("ImageEffectOpaque");
    classes.imageEffectTransformsToLDR = CoreClass("ImageEffectTransformsToLDR");
    classes.renderTexture = CoreClass("RenderTexture");
    classes.bitStream = CoreClass("BitStream");
    classes.networkMessageInfo = CoreClass("NetworkMessageInfo");
    classes.rpc = CoreClass("RPC");

    classes.animationCurve = CoreClass("AnimationCurve");
    classes.gradient = CoreClass("Gradient");
    classes.iSerializationCallbackReceiver = CoreClass("ISerializationCallbackReceiver");
    classes.serializeField = CoreClass("SerializeField");
    classes.serializePrivateVariables = CoreClass("SerializePrivateVariables");
    classes.bounds = CoreClass("Bounds");
    classes.color = CoreClass("Color");
    classes.color32 = CoreClass("Color32");
    classes.layerMask = CoreClass("LayerMask");
    classes.matrix4x4 = CoreClass("Matrix4x4");
    classes.propertyName = CoreClass("PropertyName");
    classes.quaternion = CoreClass("Quaternion");
    classes.rect = CoreClass("Rect");
    classes.rectOffset = CoreClass("RectOffset");
    classes.vector2 = CoreClass("Vector2");
    classes.vector3 = CoreClass("Vector3");
    classes.vector4 = CoreClass("Vector4");
    if (classes.iSerializationCallbackReceiver != nullptr)
    {
        classes.onBeforeSerialize =
            scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnBeforeSerialize", 0);
        classes.onAfterDeserialize =
            scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnAfterDeserialize", 0);
    }

    classes.invokeMember = CoreMethod("SetupCoroutine", "InvokeMember");
    classes.invokeMoveNext = CoreMethod("SetupCoroutine", "InvokeMoveNext");
    classes.getDefaultExecutionOrderFor = RequiredCoreMethod("AttributeHelperEngine", "GetDefaultExecutionOrderFor");
    classes.getParentTypeDisallowingMultipleInclusion =
        RequiredCoreMethod("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion");
    classes.getRequiredComponents = RequiredCoreMethod("AttributeHelperEngine", "GetRequiredComponents");
    classes.stackTraceUtility = CoreClass("StackTraceUtility");
    classes.setProjectFolder = CoreMethod("StackTraceUtility", "SetProjectFolder");
    classes.extractStackTrace = CoreMethod("StackTraceUtility", "ExtractStackTrace");
    classes.postprocessStacktrace = CoreMethod("StackTraceUtility", "PostprocessStacktrace");
    classes.extractStringFromExceptionInternal = CoreMethod("StackTraceUtility", "ExtractStringFromExceptionInternal");
    classes.initializeSynchronizationContext =
        RequiredCoreMethod("KavexSynchronizationContext", "InitializeSynchronizationContext");
    classes.createEnumInfoFromNativeEnum = CoreMethod("EnumInfo", "CreateEnumInfoFromNativeEnum");

    classes.application = CoreClass("Application");
    classes.invokeOnBeforeRender = Scripting::GetMethod(classes.application, "InvokeOnBeforeRender");
    classes.callLowMemory = Scripting::GetMethod(classes.application, "CallLowMemory");
    classes.synchronizationContext = CoreClass("KavexSynchronizationContext");
    classes.executeTasks = Scripting::GetMethod(classes.synchronizationContext, "ExecuteTasks");
    classes.sendMouseEvents = CoreClass("SendMouseEvents");
    classes.doSendMouseEvents = Scripting::GetMethod(classes.sendMouseEvents, "DoSendMouseEvents");
    classes.display = CoreClass("Display");
    classes.recreateDisplayList = Scripting::GetMethod(classes.display, "RecreateDisplayList");
    classes.sceneManager = OptionalType(kCoreModuleAssembly, kSceneManagementNamespace, "SceneManager");
    classes.internal_ActiveSceneChanged = Scripting::GetMethod(classes.sceneManager, "Internal_ActiveSceneChanged");
    classes.internal_SceneLoaded = Scripting::GetMethod(classes.sceneManager, "Internal_SceneLoaded");
    classes.internal_SceneUnloaded = Scripting::GetMethod(classes.sceneManager, "Internal_SceneUnloaded");
}
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    CoreScriptingClassesHolder& holder = GetCoreHolder();
    if (!holder.registered)
    {
        holder.registered = true;
        SetupModuleScriptingClasses(FillCoreScriptingClasses, ClearCoreScriptingClasses);
    }
    // Asked before any assembly can be there (start-up, tools), the table
    // waits for the first load instead of reporting every class.
    if (!holder.built && IsMonoInitialized() && GetScriptingManagerPtr() != nullptr)
        FillCoreScriptingClasses();
    return holder.classes;
}

void ClearCoreScriptingClasses()
{
    CoreScriptingClassesHolder& holder = GetCoreHolder();
    holder.classes = CoreScriptingClasses();
    holder.built = false;
}
