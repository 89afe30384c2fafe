#include "Runtime/Mono/MonoScriptCache.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct CollectedLog
{
    std::string message;
    int flags;
    int instanceID;
    int identifier;
};
std::vector<CollectedLog> gCollectedLogs;

void CollectLog(const core::string& text, int, const char*, int, LogMessageFlags flags, int instanceID, int identifier,
                void (*)(const CppLogEntry&))
{
    gCollectedLogs.push_back({std::string(text.c_str()), static_cast<int>(flags), instanceID, identifier});
}

std::vector<std::string> gRegisteredRPCs;
void CollectRPC(const char* name)
{
    gRegisteredRPCs.push_back(name);
}

int gCreatedCaches = 0;
void CountCreatedCache(MonoScriptCache*)
{
    ++gCreatedCaches;
}

// Collects what is logged, and releases the caches a test made (the
// registry's reference with the last one).
struct ScriptCacheFixture : ObjectTestFixture
{
    ScriptCacheFixture()
    {
        TestScripts::GetImage();
        gCollectedLogs.clear();
        RegisterLogToConsole(CollectLog);
    }
    ~ScriptCacheFixture()
    {
        UnregisterLogToConsole(CollectLog);
        for (MonoScriptCache* cache : retained)
            cache->Release();
    }

    // A new cache of the test class, for the test alone (not registered).
    MonoScriptCache* Create(const char* className, Object* obj = nullptr, int executionOrder = 0)
    {
        return CreateMonoScriptCache("", TestScripts::GetClass(className), kInitScriptingCacheWithoutScript, obj,
                                     executionOrder);
    }
    // A cache as a user takes it: found or made, then retained.
    MonoScriptCache* Use(ScriptingClassPtr klass, int executionOrder = 0)
    {
        MonoScriptCache* cache =
            FindOrCreateMonoScriptCache(klass, kInitScriptingCacheWithoutScript, nullptr, executionOrder);
        cache->Retain();
        retained.push_back(cache);
        return cache;
    }

    static const char* MethodName(const MonoScriptCache& cache, int index)
    {
        ScriptingMethodPtr method = cache.GetMethod(index);
        return method != nullptr ? scripting_method_get_name(method) : "";
    }
    static const char* DeclaringClass(const MonoScriptCache& cache, int index)
    {
        ScriptingMethodPtr method = cache.GetMethod(index);
        return method != nullptr ? scripting_class_get_name(scripting_method_get_class(method)) : "";
    }
    static int MessageSlot(const MessageIdentifier& message) { return kMethodSlotCount + message.messageID; }
    // The console text may carry a stack trace after the message.
    static bool StartsWith(const std::string& text, const std::string& message)
    {
        return text.compare(0, message.size(), message) == 0;
    }
    static int Count(const std::string& message)
    {
        int count = 0;
        for (const CollectedLog& log : gCollectedLogs)
            count += StartsWith(log.message, message) ? 1 : 0;
        return count;
    }

    std::vector<MonoScriptCache*> retained;
};
} // namespace

UNIT_TEST_SUITE(MonoScriptCache)
{
    TEST_FIXTURE(ScriptCacheFixture, ScriptType_FollowsTheClassKind_AndOnlyScriptsGetAMethodTable)
    {
        ScriptingClassPtr closedGeneric = TestScripts::GetClass("ClosedGenericBehaviour");
        struct Case
        {
            ScriptingClassPtr klass;
            MonoScriptType type;
        } cases[] = {
            {TestScripts::GetClass("CacheCallbacks"), kMonoScriptTypeBehaviour},
            {TestScripts::GetClass("CacheScriptable"), kMonoScriptTypeScriptableObject},
            {closedGeneric, kMonoScriptTypeBehaviour},
            {TestScripts::GetClass("AbstractBehaviour"), kMonoScriptTypeAbstract},
            {TestScripts::GetClass("GenericBehaviour`1"), kMonoScriptTypeGeneric},
            {scripting_class_get_parent(closedGeneric), kMonoScriptTypeGeneric},
            {TestScripts::GetClass("UnrelatedClass"), kMonoScriptTypeUnrelated},
            {nullptr, kMonoScriptTypeNoClass},
        };
        const size_t tableSize = kMethodSlotCount + MessageIdentifier::GetRegisteredMessages()->size();
        gCreatedCaches = 0;
        GlobalCallbacks::Get().scriptCacheCreated.Register(CountCreatedCache);
        for (const Case& c : cases)
        {
            CHECK(c.klass != nullptr || c.type == kMonoScriptTypeNoClass);
            MonoScriptCache* cache = CreateMonoScriptCache("", c.klass, kInitScriptingCacheWithoutScript, nullptr, 0);
            CHECK_EQUAL(static_cast<int>(c.type), static_cast<int>(cache->scriptType));
            CHECK_EQUAL(c.type >= 0 ? tableSize : 0u, cache->methods.size());
            CHECK(cache->klass == c.klass && cache->key == ~reinterpret_cast<intptr_t>(c.klass));
            CHECK_EQUAL(1, cache->RefCount());
            CHECK(!cache->isStateMachineBehaviour && !cache->sharedBetweenAnimators);
            CHECK(cache->serializationData == nullptr);
            cache->Release();
        }
        GlobalCallbacks::Get().scriptCacheCreated.Unregister(CountCreatedCache);
        // Told of the three scripts only.
        CHECK_EQUAL(3, gCreatedCaches);
        CHECK(gCollectedLogs.empty());
    }

    TEST_FIXTURE(ScriptCacheFixture, CallbackSlots_HoldTheCheckedMethods_WithCoroutinesOnlyInTheirSlots)
    {
        MonoScriptCache* cache = Create("CacheCallbacks");
        struct Slot
        {
            int slot;
            const char* method;
        } slots[] = {
            {kMethodUpdate, "Update"},
            {kMethodLateUpdate, "LateUpdate"}, // private
            {kMethodFixedUpdate, ""},          // static: not a callback
            {kMethodAwake, ""},
            {kMethodStart, "Start"},
            {kMethodCoroutineStart, "Start"},
            {kMethodMain, ""}, // a coroutine
            {kMethodCoroutineMain, "Main"},
            {kMethodOnRenderImage, "OnRenderImage"},
            {kMethodOnAudioFilterRead, "OnAudioFilterRead"},
        };
        for (const Slot& s : slots)
            CHECK_EQUAL(std::string(s.method) + " in " + std::to_string(s.slot),
                        std::string(MethodName(*cache, s.slot)) + " in " + std::to_string(s.slot));
        CHECK(cache->GetMethod(kMethodStart) == cache->GetMethod(kMethodCoroutineStart));
        cache->Release();

        // A coroutine Start fills only its coroutine slot, silently.
        MonoScriptCache* coroutine = Create("CacheCoroutineStart");
        CHECK(coroutine->GetMethod(kMethodStart) == nullptr);
        CHECK_EQUAL(std::string("Start"), std::string(MethodName(*coroutine, kMethodCoroutineStart)));
        coroutine->Release();
        CHECK(gCollectedLogs.empty());
    }

    TEST_FIXTURE(ScriptCacheFixture, MessageSlots_AreTwentyNinePlusTheMessageID)
    {
        MonoScriptCache* cache = Create("CacheCallbacks");
        struct Message
        {
            const MessageIdentifier* message;
            const char* method;
        } messages[] = {
            {&kTransformParentChanged, "OnTransformParentChanged"}, // no parameter
            {&kPlayerFocus, "OnApplicationFocus"},                  // bool, a basic type
            {&kJointBreak, "OnJointBreak"},                         // float
            {&kParticleCollisionEvent, "OnParticleCollision"},      // an engine object
            {&kControllerColliderHit, "OnControllerColliderHit"},   // any managed object
            {&kPlayerPause, "OnApplicationPause"},                  // declared as System.Object
            {&kPlayerQuit, ""},                                     // not implemented
        };
        for (const Message& m : messages)
            CHECK_EQUAL(std::string(m.method), std::string(MethodName(*cache, MessageSlot(*m.message))));
        // Messages not sent to scripts have no entry even when the name is
        // implemented; past the table nothing.
        CHECK(cache->GetMethod(static_cast<int>(cache->methods.size())) == nullptr);
        cache->Release();
        CHECK(gCollectedLogs.empty());
    }

    TEST_FIXTURE(ScriptCacheFixture, RejectedCallbacksAndMessages_AreReportedOnceEach_AndLeftOut)
    {
        const char* const errors[] = {
            "Script error (CacheRejected): Update() can not take parameters.",
            "Script error (CacheRejected): LateUpdate() can not be a coroutine.",
            "Script error (CacheRejected): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
            "will be ignored.",
            "Script error(CacheRejected): OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and "
            "Int32.\nThe function will be ignored.",
            "Script error: OnTransformParentChanged\nThe message may not have any parameters.\nThe message will be "
            "ignored.",
            "Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
            "Script error: OnApplicationPause\nThis message parameter has to be of type: bool\nThe message will be "
            "ignored.",
            "Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\nThe message "
            "will be ignored.",
        };
        for (const char* error : errors)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, error);
        ObjectTestBase* owner = Make<ObjectTestBase>();
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(TestScripts::GetClass("CacheRejected"),
                                                             kInitScriptingCacheWithoutScript, owner, 0);
        cache->Retain();
        retained.push_back(cache);
        // Found again: no second report.
        CHECK(FindOrCreateMonoScriptCache(TestScripts::GetClass("CacheRejected"), kInitScriptingCacheWithoutScript,
                                          owner, 0) == cache);

        CHECK_EQUAL(sizeof(errors) / sizeof(errors[0]), gCollectedLogs.size());
        for (const char* error : errors)
            CHECK_EQUAL(1, Count(error));
        for (const CollectedLog& log : gCollectedLogs)
        {
            CHECK_EQUAL(2052, log.flags);
            CHECK_EQUAL(owner->GetInstanceID(), log.instanceID);
            CHECK_EQUAL(GetMonoManagerPtr()->GetInstanceID(), log.identifier);
        }
        const int empty[] = {kMethodUpdate,
                             kMethodLateUpdate,
                             kMethodOnRenderImage,
                             kMethodOnAudioFilterRead,
                             MessageSlot(kTransformParentChanged),
                             MessageSlot(kPlayerFocus),
                             MessageSlot(kPlayerPause),
                             MessageSlot(kParticleCollisionEvent)};
        for (int index : empty)
            CHECK(cache->GetMethod(index) == nullptr);
    }

    TEST_FIXTURE(ScriptCacheFixture, DeprecatedMessage_WarnsWithoutTheManagerTag_AndIsStillStored)
    {
        const char* warning = "OnLevelWasLoaded was found on CacheDeprecated\nThis message has been deprecated and "
                              "will be removed in a later version of Kavex.\nAdd a delegate to "
                              "SceneManager.sceneLoaded instead to get notifications after scene loading has completed";
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, warning);
        ObjectTestBase* owner = Make<ObjectTestBase>();
        MonoScriptCache* cache = Create("CacheDeprecated", owner);
        CHECK_EQUAL(std::string("OnLevelWasLoaded"), std::string(MethodName(*cache, MessageSlot(kLevelWasLoaded))));
        CHECK_EQUAL(1u, gCollectedLogs.size());
        if (gCollectedLogs.size() == 1)
        {
            CHECK(StartsWith(gCollectedLogs[0].message, warning));
            CHECK_EQUAL(0x200, gCollectedLogs[0].flags);
            CHECK_EQUAL(owner->GetInstanceID(), gCollectedLogs[0].instanceID);
            CHECK_EQUAL(0, gCollectedLogs[0].identifier);
        }
        cache->Release();
    }

    TEST_FIXTURE(ScriptCacheFixture, NetworkCallbacks_CheckTheirParameters_AndRPCMethodsAreRegistered)
    {
        gRegisteredRPCs.clear();
        RegisterMonoRPC(CollectRPC);
        MonoScriptCache* network = Create("CacheNetwork");
        RegisterMonoRPC(nullptr);
        CHECK_EQUAL(std::string("OnSerializeNetworkView"),
                    std::string(MethodName(*network, kMethodOnSerializeNetworkView)));
        CHECK_EQUAL(std::string("OnNetworkInstantiate"),
                    std::string(MethodName(*network, kMethodOnNetworkInstantiate)));
        CHECK_EQUAL(2u, gRegisteredRPCs.size());
        if (gRegisteredRPCs.size() == 2u)
        {
            CHECK_EQUAL("Ping", gRegisteredRPCs[0]);
            CHECK_EQUAL("Pong", gRegisteredRPCs[1]);
        }
        network->Release();

        const char* const errors[] = {
            "Script error(CacheNetworkRejected): OnSerializeNetworkView.\nThe function parameters have to be of type: "
            "BitStream and NetworkMessageInfo.\nThe function will be ignored.",
            "Script error(CacheNetworkRejected): OnNetworkInstantiate.\nThe function parameters have to be of type: "
            "NetworkMessageInfo.\nThe function will be ignored.",
        };
        for (const char* error : errors)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, error);
        MonoScriptCache* rejected = Create("CacheNetworkRejected");
        CHECK(rejected->GetMethod(kMethodOnSerializeNetworkView) == nullptr);
        CHECK(rejected->GetMethod(kMethodOnNetworkInstantiate) == nullptr);
        for (const char* error : errors)
            CHECK_EQUAL(1, Count(error));
        rejected->Release();
    }

    TEST_FIXTURE(ScriptCacheFixture, DerivedMethods_HideTheirBases_AndInheritedOnesAreFound)
    {
        MonoScriptCache* derived = Create("MethodDerived");
        CHECK_EQUAL(std::string("MethodDerived"), std::string(DeclaringClass(*derived, kMethodUpdate)));
        CHECK_EQUAL(std::string("MethodBase"), std::string(DeclaringClass(*derived, kMethodLateUpdate)));
        derived->Release();
        MonoScriptCache* hiding = Create("MethodHiding");
        CHECK_EQUAL(std::string("MethodHiding"), std::string(DeclaringClass(*hiding, kMethodLateUpdate)));
        CHECK_EQUAL(std::string("MethodBase"), std::string(DeclaringClass(*hiding, kMethodUpdate)));
        hiding->Release();
    }

    TEST_FIXTURE(ScriptCacheFixture, ExecutionOrder_DefaultsFromTheAttribute_AndALookupWithAnOrderOverwritesIt)
    {
        struct Case
        {
            const char* className;
            int given;
            int expected;
        } cases[] = {
            {"EarlyOrder", 0, -100},
            {"InheritsEarlyOrder", 0, -100},
            {"EarlyOrder", 5, 5},
            {"PlainBehaviour", 0, 0},
            // Not a script: the class default is not asked.
            {"CacheAbstractOrdered", 0, 0},
        };
        for (const Case& c : cases)
        {
            MonoScriptCache* cache = Create(c.className, nullptr, c.given);
            CHECK_EQUAL(c.expected, cache->executionOrder);
            cache->Release();
        }

        MonoScriptCache* cache = Use(TestScripts::GetClass("LateOrder"));
        CHECK_EQUAL(100, cache->executionOrder);
        CHECK(Use(TestScripts::GetClass("LateOrder"), 0) == cache);
        CHECK_EQUAL(100, cache->executionOrder);
        CHECK(Use(TestScripts::GetClass("LateOrder"), 42) == cache);
        CHECK_EQUAL(42, cache->executionOrder);
    }

    TEST_FIXTURE(ScriptCacheFixture, References_TheRegistryKeepsTheFirstCache_AndTheLastUserReleaseRemovesIt)
    {
        ScriptingManager& manager = GetScriptingManager();
        ScriptingClassPtr klass = TestScripts::GetClass("CacheCoroutineStart");
        const long key = MonoScriptCacheKeyOf(klass);
        CHECK(manager.GetMonoScriptCache(key) == nullptr);

        MonoScriptCache* cache = FindOrCreateMonoScriptCache(klass, kInitScriptingCacheWithoutScript, nullptr, 0);
        CHECK_EQUAL(1, cache->RefCount());
        CHECK(manager.GetMonoScriptCache(key) == nullptr);
        cache->Retain();
        CHECK(manager.GetMonoScriptCache(key) == cache);
        CHECK(FindOrCreateMonoScriptCache(klass, kInitScriptingCacheWithoutScript, nullptr, 0) == cache);
        cache->Retain();
        CHECK_EQUAL(3, cache->RefCount());

        // A second cache of the class made beside the registry: retaining
        // it leaves the first registered, and its release frees it alone.
        MonoScriptCache* other = Create("CacheCoroutineStart");
        other->Retain();
        CHECK(manager.GetMonoScriptCache(key) == cache);
        other->Release();
        CHECK(manager.GetMonoScriptCache(key) == cache);
        CHECK_EQUAL(3, cache->RefCount());

        // One of two users lets go: still registered.
        cache->Release();
        CHECK(manager.GetMonoScriptCache(key) == cache);
        CHECK_EQUAL(2, cache->RefCount());
        // The last user: the registry lets go too, and the cache is gone.
        cache->Release();
        CHECK(manager.GetMonoScriptCache(key) == nullptr);
    }

    TEST_FIXTURE(ScriptCacheFixture, ValidateCallbacks_RegisteredForASlot_DecideWhatItHolds)
    {
        struct Validate
        {
            static ScriptingMethodPtr Refuse(ScriptingMethodPtr, ScriptingClassPtr, Object*)
            {
                return ScriptingMethodPtr();
            }
            static ScriptingMethodPtr Accept(ScriptingMethodPtr method, ScriptingClassPtr, Object*) { return method; }
        };
        // A slot the modules fill, here with a method name of the class.
        RegisterValidateMethodCallback(kMethodOnStateEnter, Validate::Accept, "OnEnable");
        MonoScriptCache* accepted = Create("CacheScriptable");
        RegisterValidateMethodCallback(kMethodOnStateEnter, Validate::Refuse, "OnEnable");
        MonoScriptCache* refused = Create("CacheScriptable");
        RegisterValidateMethodCallback(kMethodOnStateEnter, nullptr, nullptr);
        CHECK_EQUAL(std::string("OnEnable"), std::string(MethodName(*accepted, kMethodOnStateEnter)));
        CHECK(refused->GetMethod(kMethodOnStateEnter) == nullptr);
        CHECK_EQUAL(std::string("OnEnable"), std::string(MethodName(*refused, kMethodOnEnable)));
        accepted->Release();
        refused->Release();
    }
}
