#include "Runtime/Scripting/CommonScriptingClasses.h"

const char* const kCoreModuleAssembly = "KavexEngine.CoreModule.dll";

namespace
{
ScriptingClassPtr System(const char* name)
{
    return scripting_class_from_name_in_assembly(kScriptingCorlibAssembly, "System", name);
}

CommonScriptingClasses MakeCommonScriptingClasses()
{
    CommonScriptingClasses classes;
    classes.object = System("Object");
    classes.int_32 = System("Int32");
    classes.boolean = System("Boolean");
    classes.single = System("Single");
    classes.string = System("String");
    classes.byte = System("Byte");
    classes.int_16 = System("Int16");
    classes.int_64 = System("Int64");
    classes.char_ = System("Char");
    classes.sbyte = System("SByte");
    classes.uint_16 = System("UInt16");
    classes.uint_32 = System("UInt32");
    classes.uint_64 = System("UInt64");
    classes.double_ = System("Double");
    classes.intPtr = System("IntPtr");
    classes.exception = System("Exception");
    return classes;
}

ScriptingClassPtr Core(const char* name)
{
    return scripting_class_from_name_in_assembly(kCoreModuleAssembly, "KavexEngine", name);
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
        classes.animationCurve = Core("AnimationCurve");
        classes.gradient = Core("Gradient");
        classes.object = Core("Object");
        classes.iSerializationCallbackReceiver = Core("ISerializationCallbackReceiver");
        classes.bounds = Core("Bounds");
        classes.color = Core("Color");
        classes.color32 = Core("Color32");
        classes.layerMask = Core("LayerMask");
        classes.matrix4x4 = Core("Matrix4x4");
        classes.propertyName = Core("PropertyName");
        classes.quaternion = Core("Quaternion");
        classes.rect = Core("Rect");
        classes.rectOffset = Core("RectOffset");
        classes.vector2 = Core("Vector2");
        classes.vector3 = Core("Vector3");
        classes.vector4 = Core("Vector4");
        if (classes.iSerializationCallbackReceiver != nullptr)
        {
            classes.onBeforeSerialize =
                scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnBeforeSerialize", 0);
            classes.onAfterDeserialize =
                scripting_class_get_method_from_name(classes.iSerializationCallbackReceiver, "OnAfterDeserialize", 0);
        }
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
