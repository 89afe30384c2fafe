#pragma once

#include <cstring>

#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// One call from the engine into a managed method: the argument list (the
// ScriptingArguments base, filled with its append operations), the method,
// the target and the options of exception logging. A managed exception never
// propagates into engine code: it comes back through the out-parameter and,
// unless logException is cleared, is logged once, attached to
// logInstanceID. A plain stack value; call it on a thread attached to the
// runtime.
class ScriptingInvocation : public ScriptingArguments
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method);
    // An instance method of a struct, run on its data where it lies.
    ScriptingInvocation(void* targetData, ScriptingMethodPtr method);
    // The method of that name (any parameter count) of the object's class
    // or its parents, called on the object.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    // The method of that name of the class or its parents.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // Scripting::GetMethod of the four names.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
    explicit ScriptingInvocation(MonoMethod* method);

    // The defaults of every option; the argument list stays as it is.
    void SetDefaults();

    // Whether the call may be made: a method, arguments that fit it, an
    // object for an instance method and none for a static one. Each refusal
    // but the arguments' is logged as an error, attached to logInstanceID.
    bool Check() const;
    // Check, then Invoke; null without a call (and *exception untouched)
    // when Check fails. A null `exception` is replaced by a local slot.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception);
    // Calls the method; `exception` must not be null. Without a method
    // nothing is called and the result is null. A raised exception
    // gives a null result, stays in *exception and is logged when
    // logException is set.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // Invoke with a local exception slot.
    ScriptingObjectPtr Invoke();
    // The result of a method returning bool or int, read from its boxed
    // payload; false or 0 when an exception was raised.
    template<class T>
    T Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);

    void AdjustArgumentsToMatchMethod() { ScriptingArguments::AdjustArgumentsToMatchMethod(method); }

    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    void* targetData;
    int logInstanceID;
    ScriptingClassPtr profilerClass;
    ScriptingMethodPtr profilerMethod;
    bool targetIsObject;
    bool logException;
};

template<>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception, bool convertArguments);
template<>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exception, bool convertArguments);
template<>
inline ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exception,
                                                                          bool convertArguments)
{
    return Invoke(exception, convertArguments);
}
template<>
inline ScriptingArrayPtr ScriptingInvocation::Invoke<ScriptingArrayPtr>(ScriptingExceptionPtr* exception,
                                                                        bool convertArguments)
{
    return ToScriptingArray(Invoke(exception, convertArguments));
}
template<>
inline ScriptingStringPtr ScriptingInvocation::Invoke<ScriptingStringPtr>(ScriptingExceptionPtr* exception,
                                                                          bool convertArguments)
{
    return ToScriptingString(Invoke(exception, convertArguments));
}
template<>
inline ScriptingSystemTypeObjectPtr
ScriptingInvocation::Invoke<ScriptingSystemTypeObjectPtr>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    return ToScriptingSystemTypeObject(Invoke(exception, convertArguments));
}

namespace Scripting
{
// The method of that name (any parameter count) of the class found by its
// assembly, namespace and name; null when either is missing.
ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                             const char* methodName);
// The method of that name in the class or, without kThisClassOnly, its
// nearest base that has one passing the filter; null for a null class.
ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name,
                                              ScriptingMethodFiltering::MethodSearchFilter filter);
ScriptingMethodPtr GetMethodWithSearchOptions(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* name, ScriptingMethodFiltering::MethodSearchFilter filter);
// The first method of that name declared in `klass` or its ancestors below
// `stopClass` (`klass` itself is always searched, `stopClass` never).
ScriptingMethodPtr GetOverrideMethodOnly(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// `klass`, or its nearest parent (up to `stopClass`) that is neither a
// generic definition nor an instantiated generic.
ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Calls an instance method that takes no argument on `object`, with no
// argument list built: the per-frame calls of script components make
// thousands of these a frame. A null method does nothing; an exception is
// logged once, attached to `logInstanceID`, as ScriptingInvocation::Invoke
// logs it. The caller has checked that the method takes no argument.
void InvokeWithoutArguments(ScriptingObjectPtr object, ScriptingMethodPtr method, int logInstanceID);
} // namespace Scripting

// Calls a static method found by name with a raw parameter vector (one
// pointer per parameter, as ScriptingArguments builds it) and returns its
// result; null on any failure: the method is missing (logged), the thread
// is not attached (logged), or the method raised (logged; also stored in
// *exception when given).
ScriptingObjectPtr CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** parameters,
                                        ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** parameters,
                                        ScriptingExceptionPtr* exception = nullptr);
// Note the order: the class name comes before the namespace.
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName,
                                        void** parameters);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName,
                                        void** parameters, ScriptingExceptionPtr* exception);
