#include "Runtime/Mono/MonoScriptingObjects.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Mono/MonoDomainRoot.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"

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
    return Scripting::ScriptingWrapperFor(object);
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
    // The managed instance and what its constructor allocates are the
    // scripting domain's memory, not the native object's: the profiler
    // counts them there.
    AutoPushMonoDomainRoot domainRoot;
    ScriptingObjectPtr wrapper = scripting_kavex_engine_object_new(klass, native);
    if (wrapper != nullptr)
        mono_runtime_object_init_exception(wrapper, exception);
    return wrapper;
}
