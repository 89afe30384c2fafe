#pragma once

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

// The steps every binding shares, in the order a binding takes them: the
// thread check (ThreadAndSerializationSafeCheck with the script member's
// name), the self object, the arguments, the engine call, the result. A
// raised exception unwinds past the native frame without running
// destructors, so every check that can raise comes before the binding makes
// anything that must be released.
namespace Bindings
{
// The engine object behind an instance member's managed wrapper; a null
// wrapper or a wrapper whose object is gone raises a NullReferenceException
// with an empty message. The managed declaration fixes the class, so there
// is no type test.
template<typename T>
T& GetSelfOrRaise(ScriptingObjectPtr wrapper)
{
    Object* object = Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
    if (object == nullptr)
        Scripting::RaiseNullExceptionObject(wrapper);
    return *static_cast<T*>(object);
}

// An engine-object argument: its native object, null for a null or
// destroyed argument.
template<typename T>
T* GetObjectArgument(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
}

// A script boolean crosses as one byte; any value but 0 is true.
inline bool FromScriptBool(unsigned char value)
{
    return value != 0;
}

// A plain wrapper (a script class that owns a native object outside the
// object model) keeps the native pointer in its first field, right after
// the object header.
template<typename T>
T*& PlainWrapperField(ScriptingObjectPtr wrapper)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize);
}

// The native object behind a plain wrapper; a null wrapper or a released
// one (a zero pointer) raises a NullReferenceException "GetRef".
template<typename T>
T& GetPlainWrapperOrRaise(ScriptingObjectPtr wrapper)
{
    T* native = wrapper != nullptr ? PlainWrapperField<T>(wrapper) : nullptr;
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *native;
}
} // namespace Bindings

// --- Asynchronous operations handed to scripts ---
#include "Runtime/Export/AsyncOperationBindings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace Bindings
{
// A new managed AsyncOperation (or `klass`, a class derived from it) whose
// m_Ptr, its first field, holds `operation`: the managed object takes over
// the caller's reference and gives it back through InternalDestroy. Null
// for a null operation.
inline ScriptingObjectPtr WrapAsyncOperation(AsyncOperation* operation, ScriptingClassPtr klass = nullptr)
{
    return CreateScriptingAsyncOperation(klass != nullptr ? klass : GetCoreScriptingClasses().asyncOperation,
                                         operation);
}
} // namespace Bindings
