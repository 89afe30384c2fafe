#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
thread_local MonoBehaviour* t_MonoBehaviourBeingTransferred = nullptr;
}

MonoBehaviour* ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred()
{
    return t_MonoBehaviourBeingTransferred;
}

void ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(MonoBehaviour* behaviour)
{
    t_MonoBehaviourBeingTransferred = behaviour;
}
