#pragma once

#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

// Helpers of the tests of the script-object transfer handlers.
namespace ScriptingTraitsTesting
{
inline ScriptingClassPtr SerializationTestClass(const char* name)
{
    TestScripts::GetImage();
    return scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", name);
}

template<class T>
T& Field(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return *static_cast<T*>(scripting_field_address(object, field));
}

inline core::string CallLogText()
{
    ScriptingInvocation invocation(SerializationTestClass("CallLog"), "Text");
    return scripting_cpp_string_for(ToScriptingString(invocation.Invoke()));
}

inline void ClearCallLog()
{
    ScriptingInvocation invocation(SerializationTestClass("CallLog"), "Clear");
    invocation.Invoke();
}

// Fresh traits of every transfer kind for one test.
struct BinaryTraitsScope
{
    BinaryTraitsScope()
    {
        TestScripts::GetImage();
        ClearTransferFunctionScriptingTraitsCache();
        AddCommonTransferFunctionsToScriptingTraitsCache();
    }
    // Leaves the cache as the player keeps it, for the tests that follow.
    ~BinaryTraitsScope() { RebuildTransferFunctionScriptingTraitsCache(); }
};

template<class T>
T& Element(ScriptingArrayPtr array, int index)
{
    return *static_cast<T*>(scripting_array_element_ptr(array, index, sizeof(T)));
}
} // namespace ScriptingTraitsTesting
