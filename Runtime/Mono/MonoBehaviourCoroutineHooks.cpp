// Where script behaviours meet their coroutines. Coroutines are not part of
// the player yet: these hooks do nothing, so the enumerator that a "Start"
// or a message handler returns is dropped without being stepped (its body
// never runs), and a behaviour has no running coroutine to stop.
#include "Runtime/Mono/MonoBehaviour.h"

void MonoBehaviour::StopAllCoroutines() {}

Coroutine* MonoBehaviour::TryCreateAndRunCoroutine(ScriptingObjectPtr, ScriptingMethodPtr)
{
    return nullptr;
}
