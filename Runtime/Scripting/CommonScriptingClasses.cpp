#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

const char* const kCoreModuleAssembly = "KavexEngine.CoreModule.dll";
const char* const kSceneManagementNamespace = "KavexEngine.SceneManagement";

namespace
{
ScriptingClassPtr CorlibClassNamed(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

CommonScriptingClasses MakeCommonScriptingClasses()
{
    CommonScriptingClasses classes;
    classes.object = CorlibClassNamed("Object");
    classes.int_32 = CorlibClassNamed("Int32");
    classes.boolean = CorlibClassNamed("Boolean");
    classes.single = CorlibClassNamed("Single");
    classes.string = CorlibClassNamed("String");
    classes.byte = CorlibClassNamed("Byte");
    classes.int_16 = CorlibClassNamed("Int16");
    classes.int_64 = CorlibClassNamed("Int64");
    classes.char_ = CorlibClassNamed("Char");
    classes.sbyte = CorlibClassNamed("SByte");
    classes.uint_16 = CorlibClassNamed("UInt16");
    classes.uint_32 = CorlibClassNamed("UInt32");
    classes.uint_64 = CorlibClassNamed("UInt64");
    classes.double_ = CorlibClassNamed("Double");
    classes.intPtr = CorlibClassNamed("IntPtr");
    classes.exception = CorlibClassNamed("Exception");
    return classes;
}

ScriptingClassPtr CoreModuleClassNamed(const char* name)
{
    return scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", name);
}

ScriptingMethodPtr StaticMethodNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_method_from_name(klass, name, -1) : ScriptingMethodPtr();
}

void FindPlayerCalls(CoreScriptingClasses& classes)
{
    classes.application = CoreModuleClassNamed("Application");
    classes.invokeOnBeforeRender = StaticMethodNamed(classes.application, "InvokeOnBeforeRender");
    classes.callLowMemory = StaticMethodNamed(classes.application, "CallLowMemory");
    classes.synchronizationContext = CoreModuleClassNamed("KavexSynchronizationContext");
    classes.executeTasks = StaticMethodNamed(classes.synchronizationContext, "ExecuteTasks");
    classes.sendMouseEvents = CoreModuleClassNamed("SendMouseEvents");
    classes.doSendMouseEvents = StaticMethodNamed(classes.sendMouseEvents, "DoSendMouseEvents");
    classes.display = CoreModuleClassNamed("Display");
    classes.recreateDisplayList = StaticMethodNamed(classes.display, "RecreateDisplayList");
    classes.sceneManager =
        scripting_class_from_fullname(kCoreModuleAssembly, kSceneManagementNamespace, "SceneManager");
    classes.internal_ActiveSceneChanged = StaticMethodNamed(classes.sceneManager, "Internal_ActiveSceneChanged");
    classes.internal_SceneLoaded = StaticMethodNamed(classes.sceneManager, "Internal_SceneLoaded");
    classes.internal_SceneUnloaded = StaticMethodNamed(classes.sceneManager, "Internal_SceneUnloaded");
    classes.stackTraceUtility = CoreModuleClassNamed("StackTraceUtility");
    classes.extractStackTrace = StaticMethodNamed(classes.stackTraceUtility, "ExtractStackTrace");
    classes.postprocessStacktrace = StaticMethodNamed(classes.stackTraceUtility, "PostprocessStacktrace");
    classes.extractStringFromExceptionInternal =
        StaticMethodNamed(classes.stackTraceUtility, "ExtractStringFromExceptionInternal");
}

struct CoreScriptingClassesHolder
{
    CoreScriptingClasses classes;
    bool built = false;
};

CoreScriptingClassesHolder& GetCoreHolder()
{
    static CoreScriptingClassesHolder holder;
    return holder;
}
} // namespace

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    // Corlib never reloads, so one lookup holds for the process.
    static const CommonScriptingClasses classes = MakeCommonScriptingClasses();
    return classes;
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    CoreScriptingClassesHolder& holder = GetCoreHolder();
    if (!holder.built)
    {
        CoreScriptingClasses& classes = holder.classes;
        classes.animationCurve = CoreModuleClassNamed("AnimationCurve");
        classes.gradient = CoreModuleClassNamed("Gradient");
        classes.object = CoreModuleClassNamed("Object");
        classes.iSerializationCallbackReceiver = CoreModuleClassNamed("ISerializationCallbackReceiver");
        classes.bounds = CoreModuleClassNamed("Bounds");
        classes.color = CoreModuleClassNamed("Color");
        classes.color32 = CoreModuleClassNamed("Color32");
        classes.layerMask = CoreModuleClassNamed("LayerMask");
        classes.matrix4x4 = CoreModuleClassNamed("Matrix4x4");
        classes.propertyName = CoreModuleClassNamed("PropertyName");
        classes.quaternion = CoreModuleClassNamed("Quaternion");
        classes.rect = CoreModuleClassNamed("Rect");
        classes.rectOffset = CoreModuleClassNamed("RectOffset");
        classes.vector2 = CoreModuleClassNamed("Vector2");
        classes.vector3 = CoreModuleClassNamed("Vector3");
        classes.vector4 = CoreModuleClassNamed("Vector4");
        if (classes.iSerializationCallbackReceiver != nullptr)
        {
            classes.onBeforeSerialize =
                scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnBeforeSerialize", 0);
            classes.onAfterDeserialize =
                scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnAfterDeserialize", 0);
        }
        FindPlayerCalls(classes);
        // Built only once the module is there: asked earlier, the table
        // stays open for the load that brings it.
        holder.built = classes.object != nullptr;
    }
    return holder.classes;
}

void ClearCoreScriptingClasses()
{
    GetCoreHolder() = CoreScriptingClassesHolder();
}
