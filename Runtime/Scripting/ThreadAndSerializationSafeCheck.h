#pragma once

class MonoBehaviour;

// The calling thread's record of the script behaviour being transferred.
// While it is set, script code run from engine callbacks fails the scripting
// API's serialization-safety check; code that wakes objects clears it for
// the duration and puts it back afterwards. One record per thread.
MonoBehaviour* ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred();
void ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(MonoBehaviour* behaviour);
