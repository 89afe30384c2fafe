#include "Runtime/Export/MonoBehaviourCoroutineBindings.h"

#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/Coroutine.h"

void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine* coroutine = Coroutine::FromManaged(self);
    if (coroutine == nullptr)
        return;
    Coroutine::ClearManaged(self);
    Coroutine::ReleaseCoroutineFromScript(coroutine);
}

void ExportMonoBehaviourCoroutineBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
}
