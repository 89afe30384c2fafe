#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(MonoBehaviour, 114, kTypeNoFlags);
KAVEX_REGISTER_ATTRIBUTES(MonoBehaviour, (TypeHandlesCachedScriptedObjInstantiationAttribute()));

namespace
{
typedef void (*UnloadDomainCallback)();
dynamic_array<UnloadDomainCallback>& UnloadDomainCallbacks()
{
    static dynamic_array<UnloadDomainCallback> callbacks(kMemPermanent);
    return callbacks;
}
} // namespace

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Name(kMemString), m_ScriptCache(nullptr), m_Methods(nullptr), m_UpdateNode(this),
      m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this), m_OnRenderObjectNode(this), m_GUIState(nullptr),
      m_GUITargetDisplays(1), m_DidAwake(false), m_DidStart(false), m_UseGUILayout(true), m_IsDestroying(false),
      m_AudioCustomFilter(nullptr)
{
}

MonoBehaviour::~MonoBehaviour()
{
    ThreadedCleanup();
    ForgetActiveCoroutines();
}

bool MonoBehaviour::IsScriptableObject() const
{
    const int type = GetScriptType();
    return type == kMonoScriptTypeScriptableObject || type == kMonoScriptTypeOtherScriptableObject;
}

ScriptingMethodPtr MonoBehaviour::GetMethod(int slot) const
{
    if (m_Methods == nullptr || m_ScriptCache == nullptr)
        return ScriptingMethodPtr();
    return m_ScriptCache->GetMethod(slot);
}

bool MonoBehaviour::IsInstanceValid(ScriptingObjectPtr instance)
{
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

bool MonoBehaviour::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool MonoBehaviour::InvokeSlotChecked(int slot)
{
    ScriptingMethodPtr method = GetMethod(slot);
    if (!method)
        return false;
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.logInstanceID = GetInstanceID();
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
    return exception != nullptr;
}

// --- Awaking, enabling, disabling ------------------------------------------------

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    if (GetInstance() == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    if ((mode & kAnimationAwakeFromLoad) != 0 && IsGameObjectActive() && ShouldRunBehaviour())
        InvokeSlotChecked(kMethodOnDidApplyAnimationProperties);
    if (ShouldRunBehaviour() && GetEnabled() && IsGameObjectActive())
    {
        Super::AwakeFromLoad(mode);
        return;
    }

    const bool disabledButActive = ShouldRunBehaviour() && !m_DidAwake && IsGameObjectActive();
    const bool scriptable = !m_DidAwake && ShouldRunScriptableObject();
    const bool stateMachine = ShouldRunStateMachineBehaviour() && !m_DidAwake && GetEnabled();
    if (disabledButActive || scriptable || stateMachine)
    {
        CallAwake();
        if (!IsAlive())
            return;
    }
    if (scriptable || stateMachine)
    {
        InvokeSlotChecked(kMethodOnEnable);
        if (!IsAlive())
            return;
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::CallAwake()
{
    m_DidAwake = true;
    InvokeSlotChecked(kMethodInternalAwake);
    const bool threw = InvokeSlotChecked(kMethodAwake);
    if (threw && IsAlive())
        SetEnabled(false);
}

void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr || IsStateMachineBehaviour())
        return;
    if (GetMethod(kMethodCoroutineStart) || GetMethod(kMethodCoroutineMain))
        CallDelayed(DelayedStartCall, this, -10.0f, nullptr, 0.0f, nullptr,
                    DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame |
                        DelayedCallManager::kDelayedCallStartupFrame);
    AddBehaviourCallbacksToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsAlive() || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kMethodOnEnable))
    {
        if (IsGameObjectActive())
        {
            ScriptingInvocation invocation(GetInstance(), onEnable);
            invocation.logInstanceID = GetInstanceID();
            invocation.Invoke();
        }
        if (!IsAlive() || !GetEnabled())
            return;
    }
    AddExternalDependencyCallbacksToManagers();
}

void MonoBehaviour::AddBehaviourCallbacksToManagers()
{
    const int order = GetExecutionOrder();
    if (GetMethod(kMethodUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kMethodFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kMethodLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    // The render manager's render-object list and the immediate-mode GUI
    // list come with those subsystems; the player has neither yet, so the
    // nodes stay unlinked.
    if (GetMethod(kMethodOnGUI) && GetIIMGUI() == nullptr)
        printf_console("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
}

// Image filters are registered with the game object's camera; the player
// has no camera component yet, so there is nothing to register with.
void MonoBehaviour::AddImageEffectCallbacksToManagers() {}

void MonoBehaviour::AddExternalDependencyCallbacksToManagers()
{
    AddImageEffectCallbacksToManagers();
    if (GetIAudio() != nullptr)
        SetByPassOnDSP(false);
}

void MonoBehaviour::RemoveNodesFromLists()
{
    m_UpdateNode.unlink();
    m_FixedUpdateNode.unlink();
    m_LateUpdateNode.unlink();
    m_OnRenderObjectNode.unlink();
    m_GUINode.unlink();
}

void MonoBehaviour::RemoveFromManager()
{
    RemoveNodesFromLists();
    if (!ShouldRunBehaviour() || !IsAlive())
        return;
    if (m_DidAwake)
    {
        InvokeSlotChecked(kMethodOnDisable);
        if (!IsAlive())
            return;
        InvokeSlotChecked(kMethodOnDisableInternal);
        if (!IsAlive())
            return;
    }
    if (GetMethod(kMethodCoroutineStart) || GetMethod(kMethodCoroutineMain))
    {
        if (DelayedCallManager* manager = GetDelayedCallManager())
            manager->CancelCallDelayed(this, DelayedStartCall, nullptr, nullptr);
        if (!IsAlive())
            return;
    }
    if (GetIAudio() != nullptr)
        SetByPassOnDSP(true);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    StopAllCoroutines();
    Super::Deactivate(operation);
}

// --- Destroying ------------------------------------------------------------------

void MonoBehaviour::WillDestroyComponent()
{
    if (m_IsDestroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    m_IsDestroying = true;
    Super::WillDestroyComponent();
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    if (IsScriptableObject())
    {
        InvokeSlotChecked(kMethodOnDisable);
        if (!IsAlive())
            return;
        InvokeSlotChecked(kMethodOnDisableInternal);
    }
    if (IsAlive())
        InvokeSlotChecked(kMethodOnDestroy);
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    if (GetInstance() == nullptr)
        return true;
    if (ShouldRunScriptableObject() || ShouldRunStateMachineBehaviour())
    {
        InvokeSlotChecked(kMethodOnDisable);
        if (IsAlive())
            InvokeSlotChecked(kMethodOnDisableInternal);
    }
    return IsAlive();
}

void MonoBehaviour::MainThreadCleanup()
{
    RemoveNodesFromLists();
    // The audio filter comes with the audio module's custom filters, which
    // the player does not have yet; none is ever made.
    m_AudioCustomFilter = nullptr;
    ReleaseScriptCache();
    Super::MainThreadCleanup();
}

void MonoBehaviour::ThreadedCleanup()
{
    // The GUI state is made by the immediate-mode GUI, which the player does
    // not have yet; it stays null.
    m_GUIState = nullptr;
}

void MonoBehaviour::SmartReset()
{
    Super::SmartReset();
    if (GetInstance() != nullptr && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

// --- Class level -----------------------------------------------------------------

void MonoBehaviour::InitializeClass()
{
    MessageHandler::Get()->RegisterAllMessagesCallback(TypeOf<MonoBehaviour>(), HandleNotifications,
                                                       CanHandleNotifications);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    InitializeMonoBehaviourAnimationBindingInterface();
}

void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourAnimationBindingInterface();
}

void MonoBehaviour::RegisterUnloadDomainCallback(void (*callback)())
{
    UnloadDomainCallbacks().push_back(callback);
}

// --- Update calls ----------------------------------------------------------------

void MonoBehaviour::CallStart()
{
    if (m_DidStart)
        return;
    m_DidStart = true;
    if (ScriptingMethodPtr main = GetMethod(kMethodCoroutineMain))
        InvokeMethodOrCoroutineChecked(main, nullptr);
    if (ScriptingMethodPtr start = GetMethod(kMethodCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

CallObjectState MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStart();
    return kCallObjectDone;
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (IsStateMachineBehaviour() || GetInstance() == nullptr)
        return;
    CallStart();
    ScriptingMethodPtr method = GetMethod(slot);
    if (!method)
        return;
    // The start call may have destroyed the instance.
    ScriptingObjectPtr instance = GetInstance();
    if (!IsInstanceValid(instance) || !IsGameObjectActive())
        return;
    // Update methods take no argument (the method table rejects any other),
    // so no argument list is built for these thousands of calls a frame.
    Scripting::InvokeWithoutArguments(instance, method, GetInstanceID());
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kMethodUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kMethodLateUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kMethodFixedUpdate);
}

void MonoBehaviour::InvokeOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    CallStart();
    ScriptingMethodPtr method = GetMethod(kMethodOnRenderObject);
    if (!method || !IsGameObjectActive())
        return;
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.logInstanceID = GetInstanceID();
    invocation.Invoke();
}

// The GUI pass belongs to the immediate-mode GUI module, which the player
// does not have: the start call is made, nothing is drawn.
bool MonoBehaviour::DoGUI(int, int, int)
{
    if (GetInstance() == nullptr || !GetMethod(kMethodOnGUI))
        return false;
    CallStart();
    return false;
}

// --- Messages --------------------------------------------------------------------

void MonoBehaviour::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(receiver);
    if (self.IsStateMachineBehaviour() || self.GetInstance() == nullptr)
        return;
    ScriptingMethodPtr method = self.GetMethod(kMethodSlotCount + messageID);
    if (!method)
        return;
    const MessageIdentifier& message = MessageHandler::Get()->MessageIDToMessageIdentifier(messageID);
    if (!self.GetEnabled() && message.HasOption(MessageIdentifier::kSkipDisabledBehaviours))
        return;

    ScriptingInvocation invocation(self.GetInstance(), method);
    invocation.logInstanceID = self.GetInstanceID();
    if (data.type == nullptr)
    {
    }
    else if (data.type == TypeOf<int>())
        invocation.AddInt(data.GetData<int>());
    else if (data.type == TypeOf<float>())
        invocation.AddFloat(data.GetData<float>());
    else if (data.type == TypeOf<bool>())
        invocation.AddBoolean(data.GetData<bool>());
    else if (data.type == TypeOf<ScriptingObjectPtr>() || data.type == TypeOf<MonoObject>())
    {
        ScriptingObjectPtr argument = data.scriptingObject;
        if (argument != nullptr && scripting_method_get_argument_count(method) > 0)
        {
            ScriptingClassPtr expected =
                scripting_type_get_class_or_element_class(scripting_method_get_nth_argumenttype(method, 0));
            ScriptingClassPtr actual = scripting_object_get_class(argument);
            if (expected != nullptr && actual != expected && !scripting_class_is_subclass_of(actual, expected))
            {
                DebugStringToFile(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                         scripting_method_get_name(method), scripting_class_get_name(expected),
                                         scripting_class_get_name(actual)),
                                  0, __FILE__, __LINE__, kLogFlagError, self.GetInstanceID());
                return;
            }
        }
        invocation.AddObject(argument);
    }
    else
        // Collisions come with the physics modules; until then every other
        // payload is an engine object.
        invocation.AddObject(Scripting::ScriptingWrapperFor(data.GetData<Object*>()));

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (result != nullptr && exception == nullptr &&
        scripting_type_get_class_or_element_class(scripting_method_get_returntype(method)) ==
            GetCommonScriptingClasses().iEnumerator)
        self.CreateCoroutine(result, method);
}

bool MonoBehaviour::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(receiver);
    return self.GetInstance() != nullptr && self.GetMethod(kMethodSlotCount + messageID);
}

uint32_t MonoBehaviour::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    MessageIdentifier::RegisteredMessages* messages = MessageIdentifier::GetRegisteredMessages();
    if (messages == nullptr)
        return 0;
    uint32_t mask = 0;
    const int count = MessageIdentifier::GetOptimizedMessageCount();
    for (int n = 0; n < count && static_cast<size_t>(n) < messages->size(); ++n)
    {
        const MessageIdentifier& message = *(*messages)[n];
        if (message.HasOption(MessageIdentifier::kSendToScripts) && GetMethod(kMethodSlotCount + n) &&
            message.HasOption(MessageIdentifier::kOptimizedMessage))
            mask |= 1u << (message.messageID % 32);
    }
    return mask;
}

// --- The general invoker ---------------------------------------------------------

namespace
{
enum
{
    kTypeInt32 = 8,
    kTypeSingle = 12,
    kTypeDouble = 13,
    kTypeString = 14,
    kTypeValueType = 17,
    kTypeClass = 18,
    kTypeObject = 28
};

bool IsPrimitiveTypeCode(int code)
{
    return code >= 2 && code <= 13;
}

// Adds `argument` converted to the parameter; false when it does not fit.
bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameterType, ScriptingObjectPtr argument)
{
    const int code = scripting_type_get_type(parameterType);
    ScriptingClassPtr parameterClass = scripting_type_get_class_or_element_class(parameterType);
    ScriptingClassPtr argumentClass = scripting_object_get_class(argument);
    if (IsPrimitiveTypeCode(code))
    {
        const int own = scripting_type_get_type(scripting_class_get_type(argumentClass));
        void* value = scripting_object_unbox(argument);
        if (own == code)
        {
            invocation.AddStruct(value);
            return true;
        }
        double number;
        if (own == kTypeSingle)
            number = *static_cast<float*>(value);
        else if (own == kTypeDouble)
            number = *static_cast<double*>(value);
        else if (own == kTypeInt32)
            number = *static_cast<int32_t*>(value);
        else
            return false;
        if (code == kTypeDouble && (own == kTypeSingle || own == kTypeInt32))
            invocation.AddDouble(number);
        else if (code == kTypeSingle && (own == kTypeDouble || own == kTypeInt32))
            invocation.AddFloat(static_cast<float>(number));
        else if (code == kTypeInt32 && (own == kTypeDouble || own == kTypeSingle))
            invocation.AddInt(static_cast<int>(number));
        else
            return false;
        return true;
    }
    switch (code)
    {
        case kTypeString:
            if (argumentClass != GetCommonScriptingClasses().string)
                return false;
            invocation.AddObject(argument);
            return true;
        case kTypeObject:
            invocation.AddObject(argument);
            return true;
        case kTypeValueType:
            if (argumentClass != parameterClass)
                return false;
            invocation.AddStruct(scripting_object_unbox(argument));
            return true;
        case kTypeClass:
            if (argumentClass != parameterClass && !scripting_class_is_subclass_of(argumentClass, parameterClass))
                return false;
            invocation.AddObject(argument);
            return true;
        default:
            return false;
    }
}
} // namespace

ScriptingObjectPtr MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                                 ScriptingExceptionPtr* exception)
{
    const int count = scripting_method_get_argument_count(method);
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.logInstanceID = GetInstanceID();
    invocation.logException = false;
    if (count == 0)
        return invocation.Invoke(exception);
    if (count == 1 && argument != nullptr)
    {
        if (AddConvertedArgument(invocation, scripting_method_get_nth_argumenttype(method, 0), argument))
            return invocation.Invoke(exception);
        ScriptingInvocation member(GetCoreScriptingClasses().invokeMember);
        member.logInstanceID = GetInstanceID();
        member.logException = false;
        member.AddObject(GetInstance());
        member.AddString(scripting_method_get_name(method));
        member.AddObject(argument);
        return member.Invoke(exception);
    }
    const core::string first = Format("Failed to call function %s of class %s\n", scripting_method_get_name(method),
                                      GetScriptClassName().c_str());
    const core::string second = argument != nullptr
                                    ? Format("Calling function %s with 1 parameter but the function requires %d.",
                                             scripting_method_get_name(method), count)
                                    : Format("Calling function %s with no parameters but the function requires %d.",
                                             scripting_method_get_name(method), count);
    DebugStringToFile(first + second, 0, __FILE__, __LINE__, kLogFlagError, GetInstanceID());
    return nullptr;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr);
        return nullptr;
    }
    if (result != nullptr && scripting_type_get_class_or_element_class(scripting_method_get_returntype(method)) ==
                                 GetCommonScriptingClasses().iEnumerator)
        return CreateCoroutine(result, method);
    return nullptr;
}

bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.logInstanceID = GetInstanceID();
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
    return exception == nullptr;
}

bool MonoBehaviour::CallMethodInactive(const char* name)
{
    ScriptingMethodPtr method =
        Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kParameterlessMethodsOnly);
    if (!method)
        return false;
    CallMethodInactive(method);
    return true;
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return ScriptingMethodPtr();
    return Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kInstanceMethodsOnly);
}

// --- Audio filter ----------------------------------------------------------------
// The audio module's interface has no custom filters yet: no DSP is ever
// made, so a script's "OnAudioFilterRead" is found but never run.

bool MonoBehaviour::HasAudioCallback() const
{
    return static_cast<bool>(GetMethod(kMethodOnAudioFilterRead));
}

AudioCustomFilter* MonoBehaviour::GetOrCreateDSP()
{
    return nullptr;
}

AudioCustomFilter* MonoBehaviour::GetDSP() const
{
    return nullptr;
}

void MonoBehaviour::SetByPassOnDSP(bool)
{
    GetOrCreateDSP();
}
