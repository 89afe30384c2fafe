#include "Runtime/Export/AtomicSafetyHandleBindings.h"

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"

namespace
{
// A reference parameter the runtime hands over is never null, but a
// reflection call can pass one: refuse it before reading the handle.
void RaiseIfNoHandle(const AtomicSafetyHandle* handle)
{
    if (handle == nullptr)
        Scripting::RaiseArgumentNullException("handle");
}

void RaiseCheckFailure(const char* message)
{
    Scripting::RaiseInvalidOperationException("%s", message);
}

// Runs one check with the calling thread's raise hook set to raise in the
// script. The hook clears itself when it fires; a check that passes leaves
// it to be cleared here.
template<void (*Check)(AtomicSafetyHandle)>
void CheckFromScript(AtomicSafetyHandle* handle)
{
    RaiseIfNoHandle(handle);
    const AtomicSafetyHandle copy = *handle;
    AtomicSafetyHandleRaiseFunc previous = SetAtomicSafetyHandleThreadRaiseHook(&RaiseCheckFailure);
    Check(copy);
    SetAtomicSafetyHandleThreadRaiseHook(previous);
}
} // namespace

void AtomicSafetyHandle_CUSTOM_Create_Injected(AtomicSafetyHandle* handle)
{
    ThreadAndSerializationSafeCheck("Create");
    RaiseIfNoHandle(handle);
    *handle = AtomicSafetyHandle::Create();
}

void AtomicSafetyHandle_CUSTOM_Release_Injected(AtomicSafetyHandle* handle)
{
    ThreadAndSerializationSafeCheck("Release");
    RaiseIfNoHandle(handle);
    AtomicSafetyHandle::Release(*handle);
}

void AtomicSafetyHandle_CUSTOM_PrepareUndisposable(AtomicSafetyHandle* handle)
{
    RaiseIfNoHandle(handle);
    AtomicSafetyHandle::PrepareUndisposable(*handle);
}

void AtomicSafetyHandle_CUSTOM_UseSecondaryVersion(AtomicSafetyHandle* handle)
{
    RaiseIfNoHandle(handle);
    AtomicSafetyHandle::UseSecondaryVersion(*handle);
}

void AtomicSafetyHandle_CUSTOM_BumpSecondaryVersion(AtomicSafetyHandle* handle)
{
    RaiseIfNoHandle(handle);
    AtomicSafetyHandle::BumpSecondaryVersion(*handle);
}

void AtomicSafetyHandle_CUSTOM_EnforceAllBufferJobsHaveCompletedAndRelease_Injected(AtomicSafetyHandle* handle)
{
    RaiseIfNoHandle(handle);
    AtomicSafetyHandle::EnforceAllBufferJobsHaveCompletedAndRelease(*handle);
}

void AtomicSafetyHandle_CUSTOM_CheckReadAndThrowNoEarlyOut_Injected(AtomicSafetyHandle* handle)
{
    CheckFromScript<&AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut>(handle);
}

void AtomicSafetyHandle_CUSTOM_CheckWriteAndThrowNoEarlyOut_Injected(AtomicSafetyHandle* handle)
{
    CheckFromScript<&AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut>(handle);
}

void AtomicSafetyHandle_CUSTOM_CheckDeallocateAndThrow_Injected(AtomicSafetyHandle* handle)
{
    CheckFromScript<&AtomicSafetyHandle::CheckDeallocateAndThrow>(handle);
}

void ExportAtomicSafetyHandleBindingsNew()
{
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::Create_Injected",
                                  &AtomicSafetyHandle_CUSTOM_Create_Injected);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::Release_Injected",
                                  &AtomicSafetyHandle_CUSTOM_Release_Injected);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::PrepareUndisposable",
                                  &AtomicSafetyHandle_CUSTOM_PrepareUndisposable);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::UseSecondaryVersion",
                                  &AtomicSafetyHandle_CUSTOM_UseSecondaryVersion);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::BumpSecondaryVersion",
                                  &AtomicSafetyHandle_CUSTOM_BumpSecondaryVersion);
    RegisterScriptingInternalCall(
        "KavexEngine.AtomicSafetyHandle::EnforceAllBufferJobsHaveCompletedAndRelease_Injected",
        &AtomicSafetyHandle_CUSTOM_EnforceAllBufferJobsHaveCompletedAndRelease_Injected);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut_Injected",
                                  &AtomicSafetyHandle_CUSTOM_CheckReadAndThrowNoEarlyOut_Injected);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut_Injected",
                                  &AtomicSafetyHandle_CUSTOM_CheckWriteAndThrowNoEarlyOut_Injected);
    RegisterScriptingInternalCall("KavexEngine.AtomicSafetyHandle::CheckDeallocateAndThrow_Injected",
                                  &AtomicSafetyHandle_CUSTOM_CheckDeallocateAndThrow_Injected);
}
