#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// Script errors found when a class is checked.
const LogMessageFlags kScriptClassErrorFlags = static_cast<LogMessageFlags>(kLogFlagScriptClassError | kLogFlagLog);

ScriptingMethodPtr RenderImageFilterValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* obj);
ScriptingMethodPtr SerializeNetViewValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* obj);
ScriptingMethodPtr NetworkInstantiateValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* obj);
ScriptingMethodPtr AudioFilterReadValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* obj);

// The callback slots; 22 to 28 are registered by the animation module, the
// last entry is never used.
const char* gMethodNames[kMethodSlotCount + 1] = {"Update",
                                                  "LateUpdate",
                                                  "FixedUpdate",
                                                  "Awake",
                                                  "__internalAwake",
                                                  "Start",
                                                  "Main",
                                                  "OnRenderObject",
                                                  "OnEnable",
                                                  "OnDisable",
                                                  "OnDisableINTERNAL",
                                                  "Start",
                                                  "Main",
                                                  "OnRenderImage",
                                                  "OnDrawGizmos",
                                                  "OnGUI",
                                                  "OnValidate",
                                                  "OnSerializeNetworkView",
                                                  "OnNetworkInstantiate",
                                                  "OnDestroy",
                                                  "OnAudioFilterRead",
                                                  "OnDidApplyAnimationProperties",
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr};

ValidateMethodCallback gValidateMethodCallbacks[kMethodSlotCount] = {nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     RenderImageFilterValidateCallback,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     SerializeNetViewValidateCallback,
                                                                     NetworkInstantiateValidateCallback,
                                                                     nullptr,
                                                                     AudioFilterReadValidateCallback,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr,
                                                                     nullptr};

struct DeprecatedMessage
{
    const char* messageName;
    const char* warning;
};
const DeprecatedMessage deprecatedMessages[] = {
    {"OnLevelWasLoaded", "This message has been deprecated and will be removed in a later version of Kavex.\n"
                         "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading "
                         "has completed"}};

void (*gRegisterRPC)(const char* methodName) = nullptr;

int InstanceIDOf(const Object* obj)
{
    return obj != nullptr ? obj->GetInstanceID() : 0;
}

int ManagerIdentifier()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

// Tagged with the manager, so the next load of the assemblies takes the
// message off the console.
void LogScriptClassError(const core::string& message, Object* obj, int identifier)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptClassErrorFlags, InstanceIDOf(obj), identifier);
}

const char* ClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_name(klass) : "";
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = scripting_method_get_nth_argumenttype(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// The class's methods and those of its parents up to and including the
// engine's Object class, most derived first.
void CollectMethodsUpToEngineObject(ScriptingClassPtr klass, ScriptingTempVector<ScriptingMethodPtr>& methods)
{
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        scripting_class_get_methods(current, methods);
        if (current == engineObject)
            break;
    }
}

struct MethodNameLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};
typedef std::map<const char*, ScriptingMethodPtr, MethodNameLess,
                 stl_allocator<std::pair<const char* const, ScriptingMethodPtr>, kMemTempAllocId>>
    MethodsByName;

ScriptingMethodPtr FindByName(const MethodsByName& methods, const char* name)
{
    MethodsByName::const_iterator found = methods.find(name);
    return found != methods.end() ? found->second : ScriptingMethodPtr();
}

// Whether a one-parameter method of a message accepts the message's value.
bool MessageParameterFits(const MessageIdentifier& message, ScriptingClassPtr parameter)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const Kavex::Type* type = message.parameterType;
    if (message.scriptParameterName != nullptr && common.engineImage != nullptr)
    {
        ScriptingClassPtr named =
            scripting_class_from_name(common.engineImage, "KavexEngine", message.scriptParameterName);
        if (named != nullptr && named == parameter)
            return true;
    }
    if (parameter != nullptr && parameter == common.object)
        return true;
    const bool anyManagedObject = type == TypeOf<ScriptingObjectPtr>() || type == TypeOf<MonoObject>();
    if (anyManagedObject)
        return true;
    if (!type->IsDerivedFrom(TypeOf<Object>()))
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr && parameter != nullptr && manager->NativeTypeForScriptingClass(parameter) == type;
    }
    if (parameter == nullptr)
        return false;
    const Kavex::Type* native = Scripting::GetTypeFromScriptingClass(parameter);
    return native != nullptr && type->IsDerivedFrom(native);
}

void FillMethodTable(MonoScriptCache& cache, Object* obj)
{
    ScriptingClassPtr klass = cache.klass;
    const char* className = ClassName(klass);
    const int identifier = ManagerIdentifier();
    const MessageIdentifier::RegisteredMessages* messages = MessageIdentifier::GetRegisteredMessages();
    const size_t messageCount = messages != nullptr ? messages->size() : 0;
    cache.methods.resize_initialized(kMethodSlotCount + messageCount, ScriptingMethodPtr());

    ScriptingTempVector<ScriptingMethodPtr> list;
    CollectMethodsUpToEngineObject(klass, list);
    // From the last to the first, overwriting: per name the first instance
    // method listed wins, which is the most derived class's.
    MethodsByName byName;
    for (size_t i = list.size(); i-- > 0;)
        if (scripting_method_is_instance(list[i]))
            byName[scripting_method_get_name(list[i])] = list[i];

    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    for (int slot = 0; slot < kMethodSlotCount; ++slot)
    {
        const char* name = gMethodNames[slot];
        if (name == nullptr)
            continue;
        ScriptingMethodPtr method = FindByName(byName, name);
        if (method == nullptr)
            continue;
        if (gValidateMethodCallbacks[slot] != nullptr)
        {
            cache.methods[slot] = gValidateMethodCallbacks[slot](method, klass, obj);
            continue;
        }
        if (scripting_method_get_argument_count(method) != 0)
        {
            LogScriptClassError(core::string("Script error (") + className + "): " + name +
                                    "() can not take parameters.",
                                obj, identifier);
            continue;
        }
        ScriptingTypePtr returnType = scripting_method_get_returntype(method);
        if (enumerator != nullptr && returnType != nullptr && scripting_class_from_type(returnType) == enumerator)
        {
            if (slot == kMethodCoroutineStart || slot == kMethodCoroutineMain)
                cache.methods[slot] = method;
            else if (slot != kMethodStart && slot != kMethodMain)
                LogScriptClassError(core::string("Script error (") + className + "): " + name +
                                        "() can not be a coroutine.",
                                    obj, identifier);
            continue;
        }
        cache.methods[slot] = method;
    }

    for (size_t id = 0; id < messageCount; ++id)
    {
        const MessageIdentifier& message = MessageHandler::Get()->MessageIDToMessageIdentifier(static_cast<int>(id));
        if (!message.HasOption(MessageIdentifier::kSendToScripts))
            continue;
        const char* name = message.messageName;
        ScriptingMethodPtr method = FindByName(byName, name);
        if (method == nullptr)
            continue;
        for (const DeprecatedMessage& deprecated : deprecatedMessages)
            if (strcmp(name, deprecated.messageName) == 0)
                DebugStringToFile(Format("%s was found on %s\n%s", name, className, deprecated.warning), 0, __FILE__,
                                  __LINE__, kLogFlagScriptingWarning, InstanceIDOf(obj));

        const int parameters = scripting_method_get_argument_count(method);
        const char* reason = nullptr;
        core::string typeReason;
        if (parameters >= 2)
            reason = "The message must have 0 or 1 parameters.\n";
        else if (parameters == 1 && message.parameterType == nullptr)
            reason = "The message may not have any parameters.\n";
        else if (parameters == 1 && !MessageParameterFits(message, ParameterClass(method, 0)))
        {
            typeReason =
                core::string("This message parameter has to be of type: ") + message.parameterType->GetName() + "\n";
            reason = typeReason.c_str();
        }
        if (reason != nullptr)
        {
            LogScriptClassError(core::string("Script error: ") + name + "\n" + reason + "The message will be ignored.",
                                obj, identifier);
            continue;
        }
        cache.methods[kMethodSlotCount + id] = method;
    }
}

void RegisterRPCMethods(ScriptingClassPtr klass)
{
    ScriptingClassPtr rpc = GetCoreScriptingClasses().rpc;
    if (gRegisterRPC == nullptr || rpc == nullptr)
        return;
    ScriptingTempVector<ScriptingMethodPtr> list;
    CollectMethodsUpToEngineObject(klass, list);
    for (ScriptingMethodPtr method : list)
        if (scripting_method_is_instance(method) && scripting_method_has_attribute(method, rpc))
            gRegisterRPC(scripting_method_get_name(method));
}

ScriptingMethodPtr ValidatedOrNull(ScriptingMethodPtr method, bool fits)
{
    return fits ? method : ScriptingMethodPtr();
}

ScriptingMethodPtr RenderImageFilterValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr, Object* obj)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr renderTexture = GetCoreScriptingClasses().renderTexture;
    return ValidatedOrNull(method,
                           manager != nullptr && Check2MethodParameters(method, scripting_method_get_class(method),
                                                                        renderTexture, renderTexture, obj, *manager));
}

ScriptingMethodPtr SerializeNetViewValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr, Object* obj)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return ScriptingMethodPtr();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr owner = scripting_method_get_class(method);
    if (scripting_method_get_argument_count(method) == 1)
        return ValidatedOrNull(method, Check1MethodParameters(method, owner, core.bitStream, obj, *manager));
    return ValidatedOrNull(
        method, Check2MethodParameters(method, owner, core.bitStream, core.networkMessageInfo, obj, *manager));
}

ScriptingMethodPtr NetworkInstantiateValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr, Object* obj)
{
    MonoManager* manager = GetMonoManagerPtr();
    return ValidatedOrNull(method,
                           manager != nullptr &&
                               Check1MethodParameters(method, scripting_method_get_class(method),
                                                      GetCoreScriptingClasses().networkMessageInfo, obj, *manager));
}

ScriptingMethodPtr AudioFilterReadValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr, Object* obj)
{
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    return ValidatedOrNull(method, manager != nullptr &&
                                       Check2MethodParameters(method, scripting_method_get_class(method),
                                                              common.floatArray, common.int_32, obj, *manager));
}
} // namespace

// --- The cache ----------------------------------------------------------------

MonoScriptCache::MonoScriptCache(ScriptingClassPtr klass_, int executionOrder_)
    : refCount(1), klass(klass_), methods(kMemDynamicArray), scriptType(kMonoScriptTypeUnset),
      key(MonoScriptCacheKeyOf(klass_)), isStateMachineBehaviour(false), sharedBetweenAnimators(false),
      executionOrder(executionOrder_), serializationData(nullptr)
{
}

MonoScriptCache::~MonoScriptCache()
{
    DeleteCachedSerializationData(serializationData);
    serializationData = nullptr;
}

void MonoScriptCache::Retain() const
{
    Kavex::AtomicIncrement(&refCount);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(const_cast<MonoScriptCache*>(this));
}

void MonoScriptCache::Release() const
{
    const int left = Kavex::AtomicDecrement(&refCount);
    if (left == 0)
    {
        MonoScriptCache* self = const_cast<MonoScriptCache*>(this);
        KAVEX_DELETE(self, kMemScriptManager);
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return;
    if (manager->GetMonoScriptCache(key) == this)
        manager->NotifyScriptCacheRelease(key);
    else if (left == 1)
        // Made while another cache of the class was registered: the
        // registry never took the creation reference, so nobody else would
        // let go of it.
        Release();
}

MonoScriptCache* CreateMonoScriptCache(const core::string&, ScriptingClassPtr klass, InitScriptingCacheType,
                                       Object* obj, int executionOrder)
{
    MonoScriptCache* cache = KAVEX_NEW(MonoScriptCache, kMemScriptManager)(klass, executionOrder);
    if (klass == nullptr)
    {
        cache->scriptType = kMonoScriptTypeNoClass;
        return cache;
    }
    if (scripting_class_is_abstract(klass))
    {
        cache->scriptType = kMonoScriptTypeAbstract;
        return cache;
    }
    if (scripting_class_is_generic(klass) || scripting_class_is_inflated(klass))
    {
        cache->scriptType = kMonoScriptTypeGeneric;
        return cache;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, core.monoBehaviour))
        cache->scriptType = kMonoScriptTypeBehaviour;
    else if (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject))
        cache->scriptType = kMonoScriptTypeScriptableObject;
    else
    {
        cache->scriptType = kMonoScriptTypeUnrelated;
        return cache;
    }

    FillMethodTable(*cache, obj);
    RegisterRPCMethods(klass);
    if (cache->executionOrder == 0)
    {
        ManagedAttributeManager* attributes = GetManagedAttributeManager();
        cache->executionOrder = attributes != nullptr ? attributes->GetDefaultExecutionOrder(klass)
                                                      : CallManagedGetDefaultExecutionOrder(klass);
    }
    GlobalCallbacks::Get().scriptCacheCreated.Invoke(cache);
    return cache;
}

MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, InitScriptingCacheType cacheType, Object* owner,
                                             int executionOrder)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        if (MonoScriptCache* cache = manager->GetMonoScriptCache(MonoScriptCacheKeyOf(klass)))
        {
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    const core::string identifier = klass != nullptr ? BuildScriptClassId(klass) : core::string("ClassNotFound");
    return CreateMonoScriptCache(identifier, klass, cacheType, owner, executionOrder);
}

void RegisterValidateMethodCallback(int slot, ValidateMethodCallback callback, const char* name)
{
    AssertMsg(slot >= 0 && slot < kMethodSlotCount, "a method slot lies between 0 and 28");
    if (slot < 0 || slot >= kMethodSlotCount)
        return;
    gValidateMethodCallbacks[slot] = callback;
    gMethodNames[slot] = name;
}

void RegisterMonoRPC(void (*registerRPC)(const char* methodName))
{
    gRegisterRPC = registerRPC;
}

// --- Parameter checks -----------------------------------------------------------

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr* expected,
                           unsigned int count, Object* obj, MonoManager& manager)
{
    const char* className = ClassName(klass);
    const char* methodName = scripting_method_get_name(method);
    if (scripting_method_get_argument_count(method) != static_cast<int>(count))
    {
        const core::string head = Format("Script error (%s): %s.\n", className, methodName);
        LogScriptClassError(Format("%sThe function must have exactly %i parameters.\n%s", head.c_str(),
                                   static_cast<int>(count), "The function will be ignored."),
                            obj, manager.GetInstanceID());
        return false;
    }
    ScriptingClassPtr systemObject = GetCommonScriptingClasses().object;
    bool allFit = true;
    for (unsigned int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, static_cast<int>(i));
        const bool fits =
            (parameter != nullptr && parameter == systemObject) ||
            (expected[i] != nullptr && parameter != nullptr && scripting_class_is_subclass_of(expected[i], parameter));
        allFit = allFit && fits;
    }
    if (allFit)
        return true;
    core::string list;
    for (unsigned int i = 0; i < count; ++i)
    {
        list += ClassName(expected[i]);
        list += i + 1 < count ? " and " : ".";
    }
    LogScriptClassError(Format("Script error(%s): %s.\n", className, methodName) +
                            "The function parameters have to be of type: " + list + "\n" +
                            "The function will be ignored.",
                        obj, manager.GetInstanceID());
    return false;
}

bool Check1MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1, Object* obj,
                            MonoManager& manager)
{
    ScriptingClassPtr expected[] = {class1};
    return CheckMethodParameters(method, klass, expected, 1, obj, manager);
}

bool Check2MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, Object* obj, MonoManager& manager)
{
    ScriptingClassPtr expected[] = {class1, class2};
    return CheckMethodParameters(method, klass, expected, 2, obj, manager);
}

bool Check3MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, ScriptingClassPtr class3, Object* obj, MonoManager& manager)
{
    ScriptingClassPtr expected[] = {class1, class2, class3};
    return CheckMethodParameters(method, klass, expected, 3, obj, manager);
}

bool Check4MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, ScriptingClassPtr class3, ScriptingClassPtr class4, Object* obj,
                            MonoManager& manager)
{
    ScriptingClassPtr expected[] = {class1, class2, class3, class4};
    return CheckMethodParameters(method, klass, expected, 4, obj, manager);
}
