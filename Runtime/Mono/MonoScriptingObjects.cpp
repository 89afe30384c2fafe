#include "Runtime/Mono/MonoScriptingObjects.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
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
        klass = scripting_class_from_name_in_assembly(kCoreModuleAssembly, "KavexEngine", type->GetName());
    if (klass == nullptr || !scripting_class_is_subclass_of(klass, core.object))
        klass = core.object;
    // No core module: the object refuses a wrapper.
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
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
    if (object == nullptr || object->cachedPtr == nullptr)
        return 0;
    return object->cachedPtr->GetInstanceID();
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
