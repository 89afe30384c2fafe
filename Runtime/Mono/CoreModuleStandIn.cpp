#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

// The engine's own script classes, described the way the compiled core
// module lays them out, until the scripting host loads the real assembly.
namespace
{
template<class T>
ScriptingObjectPtr ConstructWrapper(void* self, void**, ScriptingExceptionPtr*)
{
    scripting_object_set_wrapped_native(static_cast<ScriptingObjectPtr>(self), KAVEX_NEW(T, kMemScriptManager)());
    return nullptr;
}

template<class T>
void FinalizeWrapper(ScriptingObjectPtr object)
{
    T* native = static_cast<T*>(scripting_object_get_wrapped_native(object));
    if (native != nullptr)
        KAVEX_DELETE(native, kMemScriptManager);
    scripting_object_set_wrapped_native(object, nullptr);
}

ScriptingClassPtr StandInValueType(const char* name, ScriptingClassPtr component,
                                   std::initializer_list<const char*> fields)
{
    ScriptingClassBuilder builder(kCoreModuleAssembly, "KavexEngine", name, kScriptingClassValueType);
    builder.Serializable();
    for (const char* field : fields)
        builder.Field(field, component);
    return builder.Build();
}

template<class T>
void StandInWrapperClass(const char* name, ScriptingClassPtr intPtr)
{
    ScriptingClassBuilder(kCoreModuleAssembly, "KavexEngine", name)
        .Serializable()
        .Field("m_Ptr", intPtr, 0)
        .Constructor(&ConstructWrapper<T>)
        .Finalizer(&FinalizeWrapper<T>)
        .Build();
}
} // namespace

void LoadCoreModuleStandIn()
{
    if (scripting_class_from_name_in_assembly(kCoreModuleAssembly, "KavexEngine", "Object") != nullptr)
        return;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassBuilder(kCoreModuleAssembly, "KavexEngine", "Object").Field("m_CachedPtr", common.intPtr, 0).Build();

    ScriptingClassPtr vector3 = StandInValueType("Vector3", common.single, {"x", "y", "z"});
    StandInValueType("Vector2", common.single, {"x", "y"});
    StandInValueType("Vector4", common.single, {"x", "y", "z", "w"});
    StandInValueType("Quaternion", common.single, {"x", "y", "z", "w"});
    StandInValueType("Color", common.single, {"r", "g", "b", "a"});
    StandInValueType("Color32", common.byte, {"r", "g", "b", "a"});
    StandInValueType("Rect", common.single, {"m_XMin", "m_YMin", "m_Width", "m_Height"});
    StandInValueType("Matrix4x4", common.single,
                     {"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31", "m02", "m12", "m22", "m32", "m03", "m13",
                      "m23", "m33"});
    StandInValueType("Bounds", vector3, {"m_Center", "m_Extents"});
    StandInValueType("LayerMask", common.int_32, {"m_Mask"});
    StandInValueType("PropertyName", common.int_32, {"id"});

    StandInWrapperClass<AnimationCurveTpl<float>>("AnimationCurve", common.intPtr);
    StandInWrapperClass<Gradient>("Gradient", common.intPtr);

    ScriptingClassBuilder(kCoreModuleAssembly, "KavexEngine", "ISerializationCallbackReceiver",
                          kScriptingClassInterface)
        .Method("OnBeforeSerialize", nullptr)
        .Method("OnAfterDeserialize", nullptr)
        .Build();
}
