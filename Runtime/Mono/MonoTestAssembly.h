#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"

// The native tests' own scripts (Assembly-CSharp-NativeTests.dll in the
// build's TestAssemblies folder, namespace KavexNativeTests), loaded into the
// current domain on first use; the engine assemblies it references are
// resolved from the runtime's assembly folder. Main thread.
namespace TestScripts
{
// The assembly's image; null (and a failed check) when it cannot be loaded.
MonoImage* GetImage();
// A class of namespace KavexNativeTests; null when there is none.
MonoClass* GetClass(const char* name);
// A method of that class by name and parameter count (-1: any).
MonoMethod* GetMethod(const char* className, const char* methodName, int parameterCount);
// Calls a static method; a raised exception is stored in *exception when
// given, else it fails the running test.
MonoObject* CallStatic(const char* className, const char* methodName, void** arguments, int parameterCount,
                       MonoObject** exception = nullptr);
// A new managed KavexEngine.Object (of the core module) with no native
// object, to stand as an engine object's wrapper.
MonoObject* NewEngineObjectWrapper();
// Runs `function` on a thread of its own attached to the root domain, which
// ends before this returns: whatever it allocated is referenced from no
// stack afterwards, so a collection may take it.
void RunOnAttachedThread(void (*function)(void* data), void* data);
// The Message of a managed exception; empty for null.
core::string ExceptionMessage(MonoException* exception);
// The test scripts' call log (KavexNativeTests.CallLog): its entries
// joined by "; ", and emptying it.
core::string CallLogText();
void ClearCallLog();
// A full collection.
void CollectGarbage();
} // namespace TestScripts
