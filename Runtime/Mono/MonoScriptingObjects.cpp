#include "Runtime/Mono/MonoScriptingObjects.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
ScriptingObjectPtr WrapperOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr wrapper = object->GetCachedScriptingObject())
        return wrapper;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = nullptr;
    if (const Kavex::Type* type = object->GetType())
        klass = Scripting::TypeToScriptingType(type);
    if (klass == nullptr || !scripting_class_is_subclass_of(klass, core.object))
        klass = core.object;
    // No core module: the object refuses a wrapper.
    if (klass == nullptr)
        return nullptr;
    return scripting_kavex_engine_object_new(klass, object);
}
} // namespace

namespace Scripting
{
const Kavex::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().object;
    if (klass == nullptr || objectClass == nullptr || !scripting_class_is_subclass_of(klass, objectClass))
        return nullptr;
    for (; klass != nullptr; klass = scripting_class_get_parent(klass))
        if (const Kavex::Type* type = Kavex::Type::FindTypeByName(scripting_class_get_name(klass)))
            return type;
    return nullptr;
}

int GetInstanceIDFor(ScriptingObjectPtr object)
{
    Object* native = GetCachedPtrFromScriptingWrapper(object);
    return native != nullptr ? native->GetInstanceID() : 0;
}

ScriptingClassPtr TypeToScriptingType(const Kavex::Type* type)
{
    return type != nullptr ? scripting_class_from_fullname("KavexEngine.dll", "KavexEngine", type->GetName()) : nullptr;
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    return WrapperOf(object);
}

void ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    object->SetCachedScriptingObject(wrapper);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->ReadObject(instanceID);
    }
    return WrapperOf(object);
}
} // namespace Scripting

ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, ScriptingClassPtr, void*, uint32_t flags)
{
    if ((flags & kThreadedSerializationInstructionFlag) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    // Under the object-creation lock.
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object == nullptr)
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->PreallocateObjectThreaded(instanceID);
    return WrapperOf(object);
}

ScriptingObjectPtr scripting_kavex_engine_object_new(ScriptingClassPtr klass, Object* native)
{
    ScriptingObjectPtr wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper != nullptr)
        Scripting::ConnectScriptingWrapperToObject(wrapper, native);
    return wrapper;
}

ScriptingObjectPtr scripting_kavex_engine_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                                    Object* native,
                                                                                    ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr wrapper = scripting_kavex_engine_object_new(klass, native);
    if (wrapper != nullptr)
        mono_runtime_object_init_exception(wrapper, exception);
    return wrapper;
}
