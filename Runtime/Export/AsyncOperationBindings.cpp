// KavexEngine.AsyncOperation's internal calls: progress, completion,
// priority and scene activation of an engine operation, and the release of
// the script's reference when the managed object dies.

#include "Runtime/Export/AsyncOperationBindings.h"

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
AsyncOperation* volatile* AsyncOperationFieldOf(ScriptingObjectPtr managed)
{
    return reinterpret_cast<AsyncOperation* volatile*>(reinterpret_cast<char*>(managed) + kScriptingObjectHeaderSize);
}

// The operation behind the managed object; a null object or field raises
// "GetRef" (and does not return).
AsyncOperation& AsyncOperationOrRaise(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetNativeAsyncOperation(self);
    if (operation == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *operation;
}

void ReleaseAsyncOperationOnMainThread(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}
} // namespace

ScriptingObjectPtr CreateScriptingAsyncOperation(ScriptingClassPtr klass, AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (managed == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    Kavex::atomic_store_explicit(AsyncOperationFieldOf(managed), operation, Kavex::memory_order_release);
    return managed;
}

AsyncOperation* GetNativeAsyncOperation(ScriptingObjectPtr managed)
{
    if (managed == nullptr)
        return nullptr;
    return Kavex::atomic_load_explicit(AsyncOperationFieldOf(managed), Kavex::memory_order_acquire);
}

// Thread-safe: no main-thread check. The field is swapped to null before
// the release, so two releases (Dispose-like code and the finalizer, or two
// threads) drop one reference between them.
void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    AsyncOperation* operation = Kavex::atomic_exchange_explicit(
        AsyncOperationFieldOf(self), static_cast<AsyncOperation*>(nullptr), Kavex::memory_order_acq_rel);
    if (operation == nullptr)
        return;
    if (!Thread::CurrentThreadIsMainThread())
    {
        // The finalizer thread must not run a destructor that edits engine
        // lists; without the queue (shutdown) nobody else is left to run.
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        {
            queue->ScheduleMainThreadJobInternal(ReleaseAsyncOperationOnMainThread, operation);
            return;
        }
    }
    operation->Release();
}

unsigned char AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_isDone");
    return AsyncOperationOrRaise(self).IsDone() ? 1 : 0;
}

float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_progress");
    return AsyncOperationOrRaise(self).GetProgress();
}

int AsyncOperation_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_priority");
    return AsyncOperationOrRaise(self).GetPriority();
}

void AsyncOperation_Set_Custom_PropPriority(ScriptingObjectPtr self, int value)
{
    ThreadAndSerializationSafeCheck("set_priority");
    if (value < 0)
    {
        ErrorString("Priority can't be set to negative value");
        value = 0;
    }
    AsyncOperationOrRaise(self).SetPriority(value);
}

unsigned char AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_allowSceneActivation");
    return AsyncOperationOrRaise(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_allowSceneActivation");
    AsyncOperationOrRaise(self).SetAllowSceneActivation(Bindings::FromScriptBool(value));
}

void ExportAsyncOperationBindings()
{
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::InternalDestroy",
                                  &AsyncOperation_CUSTOM_InternalDestroy);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::get_isDone", &AsyncOperation_Get_Custom_PropIsDone);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::get_progress", &AsyncOperation_Get_Custom_PropProgress);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::get_priority", &AsyncOperation_Get_Custom_PropPriority);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::set_priority", &AsyncOperation_Set_Custom_PropPriority);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::get_allowSceneActivation",
                                  &AsyncOperation_Get_Custom_PropAllowSceneActivation);
    RegisterScriptingInternalCall("KavexEngine.AsyncOperation::set_allowSceneActivation",
                                  &AsyncOperation_Set_Custom_PropAllowSceneActivation);
}
