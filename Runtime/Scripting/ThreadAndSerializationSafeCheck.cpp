#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

#include <cstdio>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

ThreadSpecificValue<uint32_t> g_ThreadAndSerializationSafeCheckBitField;

namespace
{
ThreadSpecificValue<MonoBehaviour*> s_MonoBehaviourBeingTransferred;
// Written by whichever thread runs a script constructor (the main or the
// loading thread), so it is read and written atomically.
MonoBehaviour* volatile s_MonoBehaviourConstructorBeingCalled = nullptr;

const char kSafeCheckLogSource[] = "Runtime/Scripting/ScriptingThreadAndSerializationSafeCheck";

#define SAFE_CHECK_TAIL "\nSee \"Script Serialization\" page in the Kavex Manual for further details."

const char kMainThreadMessage[] =
    "%s can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the "
    "Awake or Start function.";
const char kScriptableObjectSerializationMessage[] =
    "%s is not allowed to be called during serialization, call it from OnEnable instead. Called from "
    "ScriptableObject '%s'." SAFE_CHECK_TAIL;
const char kMonoBehaviourSerializationMessage[] =
    "%s is not allowed to be called during serialization, call it from Awake or Start instead. Called from "
    "MonoBehaviour '%s' on game object '%s'." SAFE_CHECK_TAIL;
const char kScriptableObjectConstructorMessage[] =
    "%s is not allowed to be called from a ScriptableObject constructor (or instance field initializer), call it "
    "in OnEnable instead. Called from ScriptableObject '%s'." SAFE_CHECK_TAIL;
const char kMonoBehaviourConstructorMessage[] =
    "%s is not allowed to be called from a MonoBehaviour constructor (or instance field initializer), call it in "
    "Awake or Start instead. Called from MonoBehaviour '%s'." SAFE_CHECK_TAIL;
const char kMonoBehaviourOnGameObjectConstructorMessage[] =
    "%s is not allowed to be called from a MonoBehaviour constructor (or instance field initializer), call it in "
    "Awake or Start instead. Called from MonoBehaviour '%s' on game object '%s'." SAFE_CHECK_TAIL;

#undef SAFE_CHECK_TAIL

bool IsScriptableObjectScriptType(int scriptType)
{
    return scriptType == 1 || scriptType == 2;
}

void SetFlag(uint32_t flag, bool set)
{
    const uint32_t flags = g_ThreadAndSerializationSafeCheckBitField;
    g_ThreadAndSerializationSafeCheckBitField = set ? (flags | flag) : (flags & ~flag);
}

void DescribeBehaviour(MonoBehaviour* behaviour, ThreadAndSerializationSafeCheckBehaviourInfo& info)
{
    info.instanceID = behaviour->GetInstanceID();
    info.scriptType = behaviour->GetScriptType();
    info.className = behaviour->GetScriptClassName();
    info.objectName = behaviour->GetName();
}

// Formats the report and logs it; every string it made is gone when it
// returns, so that the raise that follows leaves nothing undestroyed.
void FormatAndLogError(const char* name, char (&message)[kThreadAndSerializationSafeCheckMessageSize])
{
    const uint32_t flags = g_ThreadAndSerializationSafeCheckBitField;
    ThreadAndSerializationSafeCheckBehaviourInfo transferred;
    ThreadAndSerializationSafeCheckBehaviourInfo constructed;
    bool haveTransferred = false;
    bool haveConstructed = false;
    if ((flags & kThreadAndSerializationSafeCheckMonoBehaviourBeingTransferred) != 0)
    {
        if (MonoBehaviour* behaviour = s_MonoBehaviourBeingTransferred)
        {
            DescribeBehaviour(behaviour, transferred);
            haveTransferred = true;
        }
    }
    else if ((flags & kThreadAndSerializationSafeCheckConstructorBeingCalled) != 0)
    {
        if (MonoBehaviour* behaviour =
                Kavex::atomic_load_explicit(&s_MonoBehaviourConstructorBeingCalled, Kavex::memory_order_relaxed))
        {
            DescribeBehaviour(behaviour, constructed);
            haveConstructed = true;
        }
    }
    int instanceID = 0;
    ThreadAndSerializationSafeCheckFormatError(flags, name, haveTransferred ? &transferred : nullptr,
                                               haveConstructed ? &constructed : nullptr, message, instanceID);
    DebugStringToFile(message, 0, kSafeCheckLogSource, __LINE__, kLogFlagError, instanceID);
}
} // namespace

void ThreadAndSerializationSafeCheckInitFromMainThread()
{
    g_ThreadAndSerializationSafeCheckBitField = kThreadAndSerializationSafeCheckMainThread;
}

void ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(MonoBehaviour* behaviour)
{
    s_MonoBehaviourBeingTransferred = behaviour;
    SetFlag(kThreadAndSerializationSafeCheckMonoBehaviourBeingTransferred, behaviour != nullptr);
}

MonoBehaviour* ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred()
{
    return s_MonoBehaviourBeingTransferred;
}

bool IsMonoBehaviourBeingTransferredInCurrentThread()
{
    return (g_ThreadAndSerializationSafeCheckBitField &
            kThreadAndSerializationSafeCheckMonoBehaviourBeingTransferred) != 0;
}

void ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(MonoBehaviour* behaviour)
{
    // Cleared with null as well, so that no report reads a behaviour whose
    // constructor has long finished.
    Kavex::atomic_store_explicit(&s_MonoBehaviourConstructorBeingCalled, behaviour, Kavex::memory_order_relaxed);
    SetFlag(kThreadAndSerializationSafeCheckConstructorBeingCalled, behaviour != nullptr);
}

void ThreadAndSerializationSafeCheckAllowRecursiveTransfer(bool allow)
{
    SetFlag(kThreadAndSerializationSafeCheckRecursiveTransferDisallowed, !allow);
}

bool ThreadAndSerializationSafeCheckIsRecursiveTransferAllowed()
{
    return (g_ThreadAndSerializationSafeCheckBitField & kThreadAndSerializationSafeCheckRecursiveTransferDisallowed) ==
           0;
}

void ThreadAndSerializationSafeCheckFormatError(uint32_t flags, const char* name,
                                                const ThreadAndSerializationSafeCheckBehaviourInfo* transferred,
                                                const ThreadAndSerializationSafeCheckBehaviourInfo* constructed,
                                                char (&message)[kThreadAndSerializationSafeCheckMessageSize],
                                                int& instanceID)
{
    if (name == nullptr)
        name = "";
    const bool serializing = (flags & kThreadAndSerializationSafeCheckMonoBehaviourBeingTransferred) != 0;
    const bool constructing = (flags & kThreadAndSerializationSafeCheckConstructorBeingCalled) != 0;
    // A flag whose behaviour is unknown (the process-wide constructor record
    // was cleared by another thread's constructor) names none.
    const ThreadAndSerializationSafeCheckBehaviourInfo* behaviour =
        serializing ? transferred : (constructing ? constructed : nullptr);
    if (behaviour == nullptr)
    {
        instanceID = 0;
        snprintf(message, sizeof(message), kMainThreadMessage, name);
        return;
    }

    instanceID = behaviour->instanceID;
    const char* className = behaviour->className.c_str();
    const char* objectName = behaviour->objectName.c_str();
    const bool scriptableObject = IsScriptableObjectScriptType(behaviour->scriptType);
    if (serializing)
    {
        if (scriptableObject)
            snprintf(message, sizeof(message), kScriptableObjectSerializationMessage, name, className);
        else
            snprintf(message, sizeof(message), kMonoBehaviourSerializationMessage, name, className, objectName);
    }
    else if (scriptableObject)
        snprintf(message, sizeof(message), kScriptableObjectConstructorMessage, name, className);
    else if (behaviour->objectName.empty())
        snprintf(message, sizeof(message), kMonoBehaviourConstructorMessage, name, className);
    else
        snprintf(message, sizeof(message), kMonoBehaviourOnGameObjectConstructorMessage, name, className, objectName);
}

void ThreadAndSerializationSafeCheckReportError(const char* name)
{
    char message[kThreadAndSerializationSafeCheckMessageSize];
    FormatAndLogError(name, message);
    Scripting::RaiseMonoException("%s", message);
}
