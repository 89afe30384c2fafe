#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char kTail[] = "\nSee \"Script Serialization\" page in the Kavex Manual for further details.";

std::string MainThreadMessage(const char* name)
{
    return std::string(name) +
           " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
           "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, "
           "instead move initialization code to the Awake or Start function.";
}

struct LoggedSafeCheckEntry
{
    std::string message;
    std::string file;
    uint32_t flags;
    int instanceID;
};
std::vector<LoggedSafeCheckEntry> s_SafeCheckLog;

void RecordSafeCheckLog(const DebugStringToFileData& data, LogType, bool)
{
    s_SafeCheckLog.push_back({data.message, data.file, static_cast<uint32_t>(data.flags), data.instanceID});
}

// Saves the calling thread's flags and record, and puts them back: the
// setters under test change the state of the thread the tests run on.
struct SafeCheckFixture : GameObjectFixture
{
    const uint32_t savedFlags = g_ThreadAndSerializationSafeCheckBitField;
    MonoBehaviour* const savedTransferred = ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred();

    ~SafeCheckFixture()
    {
        ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(nullptr);
        ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(savedTransferred);
        g_ThreadAndSerializationSafeCheckBitField = savedFlags;
    }

    MonoBehaviour& NewBehaviourOn(const char* gameObjectName)
    {
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        NewGameObjectWithTransform(gameObjectName).AddComponentInternal(&behaviour);
        return behaviour;
    }
};

// The internal call behind KavexNativeTests.GuardedCall::Guarded.
int GuardedForTest()
{
    ThreadAndSerializationSafeCheck("GetComponentsInternal");
    return 7;
}

struct GuardedCallFixture : SafeCheckFixture
{
    GuardedCallFixture()
    {
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("KavexNativeTests.GuardedCall::Guarded",
                                   reinterpret_cast<const void*>(&GuardedForTest));
            registered = true;
        }
        s_SafeCheckLog.clear();
        GlobalCallbacks::Get().logMessage.Register(RecordSafeCheckLog);
    }
    ~GuardedCallFixture() { GlobalCallbacks::Get().logMessage.Unregister(RecordSafeCheckLog); }

    // What the script caught calling the guarded call with the thread's
    // flags set to `flags`; the flags are put back before any check.
    static std::string CaughtWithFlags(uint32_t flags)
    {
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = flags;
        MonoObject* caught = TestScripts::CallStatic("GuardedCall", "Catch", nullptr, 0);
        g_ThreadAndSerializationSafeCheckBitField = previous;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(caught)).c_str();
    }
};

// The behaviours the formatting cases name.
enum ReportedBehaviour
{
    kNoBehaviour,
    kScriptableObject,      // script type 1
    kOtherScriptableObject, // script type 2
    kComponentOnGameObject, // script type 0, named object
    kComponentWithoutName   // script type 0, empty object name
};

// The behaviour being serialized and the one being constructed.
typedef std::pair<ReportedBehaviour, ReportedBehaviour> BehaviourPair;

const ThreadAndSerializationSafeCheckBehaviourInfo* InfoFor(ReportedBehaviour behaviour)
{
    static const ThreadAndSerializationSafeCheckBehaviourInfo infos[] = {
        {11, 1, "Settings", ""}, {12, 2, "Config", ""}, {13, 0, "Mover", "Hero"}, {14, 0, "Mover", ""}};
    return behaviour == kNoBehaviour ? nullptr : &infos[behaviour - 1];
}

const std::string kName = "GetComponentsInternal";
const std::string kSerializationOfScriptableObject =
    kName +
    " is not allowed to be called during serialization, call it from OnEnable instead. Called from "
    "ScriptableObject 'Settings'." +
    kTail;
const std::string kSerializationOfOtherScriptableObject =
    kName +
    " is not allowed to be called during serialization, call it from OnEnable instead. Called from "
    "ScriptableObject 'Config'." +
    kTail;
const std::string kSerializationOfComponent =
    kName +
    " is not allowed to be called during serialization, call it from Awake or Start instead. Called from "
    "MonoBehaviour 'Mover' on game object 'Hero'." +
    kTail;
const std::string kConstructorOfScriptableObject =
    kName +
    " is not allowed to be called from a ScriptableObject constructor (or instance field initializer), "
    "call it in OnEnable instead. Called from ScriptableObject 'Settings'." +
    kTail;
const std::string kConstructorOfComponentOnGameObject =
    kName +
    " is not allowed to be called from a MonoBehaviour constructor (or instance field initializer), call "
    "it in Awake or Start instead. Called from MonoBehaviour 'Mover' on game object 'Hero'." +
    kTail;
const std::string kConstructorOfComponentWithoutName =
    kName +
    " is not allowed to be called from a MonoBehaviour constructor (or instance field initializer), call "
    "it in Awake or Start instead. Called from MonoBehaviour 'Mover'." +
    kTail;
} // namespace

UNIT_TEST_SUITE(ThreadAndSerializationSafeCheck)
{
    PARAMETRIC_TEST_SOURCE(FormatError_ChoosesTheMessageByTheFlags, (uint32_t, BehaviourPair, std::string, int))
    {
        const std::string mainThread = MainThreadMessage(kName.c_str());
        testCase.WithName("job thread (0)").WithValues(0u, BehaviourPair(kNoBehaviour, kNoBehaviour), mainThread, 0);
        testCase.WithName("main thread, recursive transfer disallowed (9)")
            .WithValues(9u, BehaviourPair(kNoBehaviour, kNoBehaviour), mainThread, 0);
        testCase.WithName("serializing a scriptable object (3)")
            .WithValues(3u, BehaviourPair(kScriptableObject, kNoBehaviour), kSerializationOfScriptableObject, 11);
        testCase.WithName("serializing a script type 2 object (3)")
            .WithValues(3u, BehaviourPair(kOtherScriptableObject, kNoBehaviour), kSerializationOfOtherScriptableObject,
                        12);
        testCase.WithName("serializing a component on the loading thread (2)")
            .WithValues(2u, BehaviourPair(kComponentOnGameObject, kNoBehaviour), kSerializationOfComponent, 13);
        testCase.WithName("constructing a scriptable object (5)")
            .WithValues(5u, BehaviourPair(kNoBehaviour, kScriptableObject), kConstructorOfScriptableObject, 11);
        testCase.WithName("constructing a component on a game object (5)")
            .WithValues(5u, BehaviourPair(kNoBehaviour, kComponentOnGameObject), kConstructorOfComponentOnGameObject,
                        13);
        testCase.WithName("constructing a component with an empty name (4)")
            .WithValues(4u, BehaviourPair(kNoBehaviour, kComponentWithoutName), kConstructorOfComponentWithoutName, 14);
        testCase.WithName("serializing while constructing (7): serialization wins")
            .WithValues(7u, BehaviourPair(kComponentOnGameObject, kScriptableObject), kSerializationOfComponent, 13);
        testCase.WithName("constructor flag without a recorded behaviour (5)")
            .WithValues(5u, BehaviourPair(kNoBehaviour, kNoBehaviour), mainThread, 0);
        testCase.WithName("behaviours recorded but no flag (1)")
            .WithValues(1u, BehaviourPair(kComponentOnGameObject, kScriptableObject), mainThread, 0);
    }
    PARAMETRIC_TEST(FormatError_ChoosesTheMessageByTheFlags,
                    (uint32_t flags, BehaviourPair behaviours, std::string expected, int expectedInstanceID))
    {
        const ReportedBehaviour transferred = behaviours.first;
        const ReportedBehaviour constructed = behaviours.second;
        char message[kThreadAndSerializationSafeCheckMessageSize];
        int instanceID = -1;
        ThreadAndSerializationSafeCheckFormatError(flags, kName.c_str(), InfoFor(transferred), InfoFor(constructed),
                                                   message, instanceID);
        CHECK_EQUAL(expected, std::string(message));
        CHECK_EQUAL(expectedInstanceID, instanceID);
    }

    TEST(FormatError_LongTextIsCutToTheBuffer)
    {
        const std::string longName(2000, 'n');
        char message[kThreadAndSerializationSafeCheckMessageSize];
        int instanceID = -1;
        ThreadAndSerializationSafeCheckFormatError(0, longName.c_str(), nullptr, nullptr, message, instanceID);
        CHECK_EQUAL(std::string(kThreadAndSerializationSafeCheckMessageSize - 1, 'n'), std::string(message));
    }

    TEST_FIXTURE(SafeCheckFixture, Setters_SetAndClearTheirBitsInPairs)
    {
        MonoBehaviour& behaviour = NewBehaviourOn("Hero");
        struct Case
        {
            const char* name;
            uint32_t start;
            void (*apply)(MonoBehaviour*);
            uint32_t expected;
        };
        const Case cases[] = {
            {"main thread alone", 0, [](MonoBehaviour*) { ThreadAndSerializationSafeCheckInitFromMainThread(); }, 1},
            {"init overwrites the whole word", 15,
             [](MonoBehaviour*) { ThreadAndSerializationSafeCheckInitFromMainThread(); }, 1},
            {"serializing", 1,
             [](MonoBehaviour* b) { ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(b); }, 3},
            {"serializing ends", 3,
             [](MonoBehaviour*) { ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(nullptr); }, 1},
            {"constructor runs", 1,
             [](MonoBehaviour* b) { ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(b); }, 5},
            {"constructor ends", 5,
             [](MonoBehaviour*) { ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(nullptr); }, 1},
            {"recursive transfer disallowed", 1,
             [](MonoBehaviour*) { ThreadAndSerializationSafeCheckAllowRecursiveTransfer(false); }, 9},
            {"recursive transfer allowed again", 9,
             [](MonoBehaviour*) { ThreadAndSerializationSafeCheckAllowRecursiveTransfer(true); }, 1},
            {"loading thread serializing", 0,
             [](MonoBehaviour* b) { ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(b); }, 2},
        };
        for (const Case& entry : cases)
        {
            g_ThreadAndSerializationSafeCheckBitField = entry.start;
            entry.apply(&behaviour);
            const uint32_t flags = g_ThreadAndSerializationSafeCheckBitField;
            CHECK_MSG(entry.expected == flags, entry.name);
            CHECK_MSG(((flags & 2) != 0) == IsMonoBehaviourBeingTransferredInCurrentThread(), entry.name);
            CHECK_MSG(((flags & 8) == 0) == ThreadAndSerializationSafeCheckIsRecursiveTransferAllowed(), entry.name);
        }
        ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(&behaviour);
        CHECK(ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred() == &behaviour);
        ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(nullptr);
        CHECK(ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred() == nullptr);
    }

    TEST_FIXTURE(SafeCheckFixture, FlagsAndRecord_ArePerThread)
    {
        MonoBehaviour& behaviour = NewBehaviourOn("Hero");
        ThreadAndSerializationSafeCheckInitFromMainThread();
        ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(&behaviour);
        uint32_t workerFlagsAtStart = 99;
        MonoBehaviour* workerRecordAtStart = &behaviour;
        uint32_t workerFlagsAfterInit = 0;
        std::thread worker(
            [&]()
            {
                workerFlagsAtStart = g_ThreadAndSerializationSafeCheckBitField;
                workerRecordAtStart = ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred();
                ThreadAndSerializationSafeCheckInitFromMainThread();
                ThreadAndSerializationSafeCheckAllowRecursiveTransfer(false);
                workerFlagsAfterInit = g_ThreadAndSerializationSafeCheckBitField;
            });
        worker.join();
        CHECK_EQUAL(0u, workerFlagsAtStart);
        CHECK(workerRecordAtStart == nullptr);
        CHECK_EQUAL(9u, workerFlagsAfterInit);
        CHECK_EQUAL(3u, static_cast<uint32_t>(g_ThreadAndSerializationSafeCheckBitField));
        CHECK(ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred() == &behaviour);
    }

    TEST_FIXTURE(GuardedCallFixture, MainThreadAlone_CallGoesThrough)
    {
        CHECK_EQUAL("returned 7", CaughtWithFlags(kThreadAndSerializationSafeCheckMainThread));
        CHECK(s_SafeCheckLog.empty());
    }

    TEST_FIXTURE(GuardedCallFixture, RefusedCall_IsLoggedAndRaisedIntoTheScript)
    {
        struct Case
        {
            const char* name;
            uint32_t flags;
        };
        const Case cases[] = {{"job thread", 0}, {"recursive transfer disallowed", 9}};
        for (const Case& entry : cases)
        {
            s_SafeCheckLog.clear();
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "can only be called from the main thread");
            CHECK_EQUAL("KavexEngine.KavexException|" + MainThreadMessage("GetComponentsInternal"),
                        CaughtWithFlags(entry.flags));
            CHECK_MSG(s_SafeCheckLog.size() == 1, entry.name);
            if (s_SafeCheckLog.size() != 1)
                continue;
            CHECK_EQUAL(MainThreadMessage("GetComponentsInternal"), s_SafeCheckLog[0].message);
            CHECK_EQUAL("Runtime/Scripting/ScriptingThreadAndSerializationSafeCheck", s_SafeCheckLog[0].file);
            CHECK_EQUAL(static_cast<uint32_t>(kLogFlagError), s_SafeCheckLog[0].flags);
            CHECK_EQUAL(0, s_SafeCheckLog[0].instanceID);
        }
    }

    TEST_FIXTURE(GuardedCallFixture, RefusedDuringSerialization_NamesTheGameObject_AndIsAttachedToTheBehaviour)
    {
        MonoBehaviour& behaviour = NewBehaviourOn("Hero");
        ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(&behaviour);
        // This behaviour has no script, so its class name is empty.
        const std::string expected = kName +
                                     " is not allowed to be called during serialization, call it from Awake or Start "
                                     "instead. Called from MonoBehaviour '' on game object 'Hero'." +
                                     kTail;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is not allowed to be called during serialization");
        CHECK_EQUAL("KavexEngine.KavexException|" + expected,
                    CaughtWithFlags(g_ThreadAndSerializationSafeCheckBitField));
        CHECK_EQUAL(1u, s_SafeCheckLog.size());
        if (s_SafeCheckLog.size() == 1)
        {
            CHECK_EQUAL(expected, s_SafeCheckLog[0].message);
            CHECK_EQUAL(behaviour.GetInstanceID(), s_SafeCheckLog[0].instanceID);
        }
    }

    TEST_FIXTURE(GuardedCallFixture, RefusedInAConstructor_NamesTheConstructorAndTheGameObject)
    {
        MonoBehaviour& behaviour = NewBehaviourOn("Hero");
        ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(&behaviour);
        const std::string expected = kName +
                                     " is not allowed to be called from a MonoBehaviour constructor (or instance field "
                                     "initializer), call it in Awake or Start instead. Called from MonoBehaviour '' on "
                                     "game object 'Hero'." +
                                     kTail;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "MonoBehaviour constructor");
        CHECK_EQUAL("KavexEngine.KavexException|" + expected,
                    CaughtWithFlags(g_ThreadAndSerializationSafeCheckBitField));
        CHECK_EQUAL(1u, s_SafeCheckLog.size());
        if (s_SafeCheckLog.size() == 1)
            CHECK_EQUAL(behaviour.GetInstanceID(), s_SafeCheckLog[0].instanceID);
    }
}
