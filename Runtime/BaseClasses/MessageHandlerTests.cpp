#include "Runtime/BaseClasses/MessageHandler.h"

#include <string>

#include "Runtime/BaseClasses/MessageIdentifierTestFixtures.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/dynamic_bitset.h"

// Classes of a private type registry: MessageTestClass0 is the base of
// MessageTestClass1 and MessageTestClass2, MessageTestGrandchild derives from
// MessageTestClass1; MessageTestOtherRoot is a tree of
// its own, outside the handler's base type.
class MessageTestClass0
{
};
class MessageTestClass1 : public MessageTestClass0
{
};
class MessageTestClass2 : public MessageTestClass0
{
};
class MessageTestGrandchild : public MessageTestClass1
{
};
class MessageTestOtherRoot
{
};

// Engine classes whose class hook registers a callback with the engine's
// handler at start-up; the derived class inherits it.
class MessageTestObject : public Object
{
    KAVEX_DECLARE_OBJECT(MessageTestObject, Object);

public:
    MessageTestObject(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        MessageHandler::Get()->RegisterMessageCallback(TypeOf<MessageTestObject>(), kLevelWasLoaded, OnLevelWasLoaded,
                                                       TypeOf<int>());
    }
    static void OnLevelWasLoaded(void* receiver, int, MessageData& data)
    {
        static_cast<MessageTestObject*>(receiver)->m_LoadedLevel = data.GetData<int>();
    }

    int m_LoadedLevel = -1;

protected:
    ~MessageTestObject() override {}
};

class MessageTestDerivedObject : public MessageTestObject
{
    KAVEX_DECLARE_OBJECT(MessageTestDerivedObject, MessageTestObject);

public:
    MessageTestDerivedObject(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~MessageTestDerivedObject() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(MessageTestObject, 913101, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(MessageTestDerivedObject, 913102, kTypeNoFlags);

namespace
{
// What the callbacks saw, most recent call.
struct MessageCallRecord
{
    const char* callback = nullptr;
    void* receiver = nullptr;
    int messageID = -1;
    intptr_t value = 0;
    const Kavex::Type* valueType = nullptr;
    int calls = 0;
};
MessageCallRecord gMessageCall;
int gCanHandleMessageID = -1; // the one message the can-handle callback accepts

void RecordMessageCall(const char* callback, void* receiver, int messageID, MessageData& data)
{
    gMessageCall.callback = callback;
    gMessageCall.receiver = receiver;
    gMessageCall.messageID = messageID;
    gMessageCall.value = data.data;
    gMessageCall.valueType = data.type;
    ++gMessageCall.calls;
}
void MessageTestCallbackA(void* receiver, int messageID, MessageData& data)
{
    RecordMessageCall("A", receiver, messageID, data);
}
void MessageTestCallbackB(void* receiver, int messageID, MessageData& data)
{
    RecordMessageCall("B", receiver, messageID, data);
}
void MessageTestAllMessagesCallback(void* receiver, int messageID, MessageData& data)
{
    RecordMessageCall("All", receiver, messageID, data);
}
bool MessageTestCanHandleOne(void* receiver, int messageID, MessageData& data)
{
    RecordMessageCall("CanHandle", receiver, messageID, data);
    return messageID == gCanHandleMessageID;
}

void RegisterMessageTestType(TypeManager& registry, RTTI& record, const RTTI* base, const char* name, int id)
{
    TypeRegistrationDesc desc = {};
    desc.init = {base, nullptr, name, "", id, 1, {RTTI::DefaultTypeIndex, 0}, false, false, false, false, nullptr, 0};
    desc.type = &record;
    registry.RegisterType(desc);
}

class MessageHandlerFixture : public EngineMessageNumberingFixture
{
public:
    MessageHandlerFixture() : m_RuntimeTypes(), m_Registry(m_RuntimeTypes)
    {
        gMessageCall = MessageCallRecord();
        gCanHandleMessageID = -1;
        RTTI& class0 = TypeInfoContainer<MessageTestClass0>::rtti;
        RegisterMessageTestType(m_Registry, class0, nullptr, "MessageTestClass0", 9001);
        RegisterMessageTestType(m_Registry, TypeInfoContainer<MessageTestClass1>::rtti, &class0, "MessageTestClass1",
                                9002);
        RegisterMessageTestType(m_Registry, TypeInfoContainer<MessageTestClass2>::rtti, &class0, "MessageTestClass2",
                                9003);
        RegisterMessageTestType(m_Registry, TypeInfoContainer<MessageTestGrandchild>::rtti,
                                &TypeInfoContainer<MessageTestClass1>::rtti, "MessageTestGrandchild", 9005);
        RegisterMessageTestType(m_Registry, TypeInfoContainer<MessageTestOtherRoot>::rtti, nullptr,
                                "MessageTestOtherRoot", 9004);
        m_Registry.InitializeAllTypes();
        m_Handler.Initialize(&m_Registry, TypeOf<MessageTestClass0>());

        class0Index = TypeOf<MessageTestClass0>()->GetRuntimeTypeIndex();
        class1Index = TypeOf<MessageTestClass1>()->GetRuntimeTypeIndex();
        class2Index = TypeOf<MessageTestClass2>()->GetRuntimeTypeIndex();
        grandchildIndex = TypeOf<MessageTestGrandchild>()->GetRuntimeTypeIndex();
        otherIndex = TypeOf<MessageTestOtherRoot>()->GetRuntimeTypeIndex();
    }

    // The parameter-type error of a message for the type with that index.
    static std::string ParameterTypeError(const MessageIdentifier& message, const Kavex::Type* registered,
                                          unsigned typeIndex)
    {
        return std::string("The message: ") + message.messageName +
               " in the class with type index: " + std::to_string(typeIndex) +
               " uses a parameter type that is different from the message's parameter type: " + registered->GetName() +
               " != " + (message.parameterType != nullptr ? message.parameterType->GetName() : "null") + ".";
    }

    RTTI::RuntimeTypeArray m_RuntimeTypes;
    TypeManager m_Registry;
    MessageHandler m_Handler;
    unsigned class0Index, class1Index, class2Index, grandchildIndex, otherIndex;
};
} // namespace

UNIT_TEST_SUITE(MessageHandler)
{
    // ------------------------------------------------------------------
    // The bit set behind the matrix.

    // (bits before, all set to !value; new count; value of new bits) -> the
    // words afterwards.
    PARAMETRIC_TEST_SOURCE(DynamicBitset_Resize_KeepsOldBitsSetsNewOnesClearsTail,
                           (size_t, size_t, bool, std::vector<uint32_t>))
    {
        testCase.WithName("EmptyTo33True").WithValues(0, 33, true, std::vector<uint32_t>{0xffffffffu, 1u});
        testCase.WithName("EmptyTo32True").WithValues(0, 32, true, std::vector<uint32_t>{0xffffffffu});
        testCase.WithName("EmptyTo40False").WithValues(0, 40, false, std::vector<uint32_t>{0u, 0u});
        testCase.WithName("FiveClearTo40True").WithValues(5, 40, true, std::vector<uint32_t>{0xffffffe0u, 0xffu});
        testCase.WithName("FiveSetTo8False").WithValues(5, 8, false, std::vector<uint32_t>{0x1fu});
        testCase.WithName("FortySetTo10").WithValues(40, 10, false, std::vector<uint32_t>{0x3ffu});
        testCase.WithName("FortySetTo64False").WithValues(40, 64, false, std::vector<uint32_t>{0xffffffffu, 0xffu});
        testCase.WithName("FortyClearTo64True").WithValues(40, 64, true, std::vector<uint32_t>{0u, 0xffffff00u});
        testCase.WithName("ThirtyThreeSetToZero").WithValues(33, 0, false, std::vector<uint32_t>{});
        testCase.WithName("SameCountKeepsBits").WithValues(7, 7, false, std::vector<uint32_t>{0x7fu});
    }
    PARAMETRIC_TEST(DynamicBitset_Resize_KeepsOldBitsSetsNewOnesClearsTail,
                    (size_t before, size_t after, bool value, std::vector<uint32_t> words))
    {
        dynamic_bitset bits(kMemDefault);
        bits.resize(before, !value);
        bits.resize(after, value);

        CHECK_EQUAL(after, bits.size());
        CHECK_EQUAL(words.size(), bits.num_blocks());
        for (size_t i = 0; i < words.size() && i < bits.num_blocks(); ++i)
            CHECK_EQUAL(words[i], bits.blocks()[i]);
        for (size_t i = 0; i < after; ++i)
            CHECK_EQUAL(((words[i / 32] >> (i % 32)) & 1u) != 0, bits.test(i));
        if (after == 0)
            CHECK(bits.blocks() == nullptr);
    }

    // ------------------------------------------------------------------
    // Registration and the bit matrix.

    TEST_FIXTURE(MessageHandlerFixture, RegisterMessageCallback_OnlyThatTypeAndMessageAreHandled)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kTransformChanged, MessageTestCallbackA);
        m_Handler.ResolveCallbacks();

        CHECK(m_Handler.HasMessageCallback(class1Index, kTransformChanged));
        CHECK(m_Handler.HasMessageCallback(grandchildIndex, kTransformChanged)); // inherited
        CHECK(!m_Handler.HasMessageCallback(class1Index, kStayTrigger));
        CHECK(!m_Handler.HasMessageCallback(class2Index, kTransformChanged));
        CHECK(!m_Handler.HasMessageCallback(class2Index, kStayTrigger));
        CHECK(!m_Handler.HasMessageCallback(class0Index, kTransformChanged));
        CHECK(m_Handler.WillHandleMessage(nullptr, class1Index, kTransformChanged));
        CHECK(!m_Handler.WillHandleMessage(nullptr, class2Index, kTransformChanged));

        // No other bit in the whole matrix.
        size_t setBits = 0;
        for (size_t i = 0; i < m_Handler.GetHandledMessages().size(); ++i)
            setBits += m_Handler.GetHandledMessages().test(i) ? 1 : 0;
        CHECK_EQUAL(2u, setBits);
        CHECK_EQUAL(MessageIdentifier::GetRegisteredMessages()->size(), m_Handler.GetMessageCount());
        CHECK_EQUAL(m_Handler.GetForwarderCount(), m_Handler.GetTypeCount());
    }

    // The table covers every type below the base type once anything
    // registers; a type outside it is accepted and the table grows to it.
    TEST_FIXTURE(MessageHandlerFixture, RegisterMessageCallback_SizesTableToBaseSubtreeAndOutsiders)
    {
        CHECK_EQUAL(0u, m_Handler.GetForwarderCount());
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass0>(), kTransformChanged, MessageTestCallbackA);
        const unsigned subtreeEnd = class0Index + TypeOf<MessageTestClass0>()->GetDescendantCount();
        CHECK_EQUAL(4u, TypeOf<MessageTestClass0>()->GetDescendantCount());
        CHECK_EQUAL(subtreeEnd, m_Handler.GetForwarderCount());

        m_Handler.RegisterMessageCallback(TypeOf<MessageTestOtherRoot>(), kLayerChanged, MessageTestCallbackB);
        CHECK_EQUAL(std::max(subtreeEnd, otherIndex + 1), m_Handler.GetForwarderCount());
        m_Handler.ResolveCallbacks();
        CHECK(m_Handler.HasMessageCallback(otherIndex, kLayerChanged));
        CHECK(!m_Handler.HasMessageCallback(otherIndex, kTransformChanged));
    }

    // An all-messages callback answers exactly the messages offered to
    // scripts; options 0 and 4 are never offered.
    TEST_FIXTURE(MessageHandlerFixture, RegisterAllMessagesCallback_HandlesExactlyTheScriptMessages)
    {
        m_Handler.RegisterAllMessagesCallback(TypeOf<MessageTestClass1>(), MessageTestAllMessagesCallback,
                                              MessageTestCanHandleOne);
        m_Handler.ResolveCallbacks();

        CHECK(m_Handler.HasMessageCallback(class1Index, kStayTrigger));
        CHECK(!m_Handler.HasMessageCallback(class1Index, kLayerChanged));
        CHECK(!m_Handler.HasMessageCallback(class1Index, kDidVelocityChange)); // options 12: no kSendToScripts
        for (const MessageIdentifier* message : *MessageIdentifier::GetRegisteredMessages())
        {
            CHECK_EQUAL(message->HasOption(MessageIdentifier::kSendToScripts),
                        m_Handler.HasMessageCallback(class1Index, *message));
            CHECK(!m_Handler.HasMessageCallback(class2Index, *message));
        }
    }

    // Without a callback of its own for the message, the can-handle callback
    // decides for this receiver, and is asked with an empty value.
    TEST_FIXTURE(MessageHandlerFixture, WillHandleMessage_AllMessagesCallback_AsksCanHandleForScriptMessagesOnly)
    {
        m_Handler.RegisterAllMessagesCallback(TypeOf<MessageTestClass1>(), MessageTestAllMessagesCallback,
                                              MessageTestCanHandleOne);
        m_Handler.ResolveCallbacks();
        int receiver = 0;
        gCanHandleMessageID = kEnterTrigger.messageID;

        CHECK(m_Handler.WillHandleMessage(&receiver, class1Index, kEnterTrigger));
        CHECK_EQUAL("CanHandle", gMessageCall.callback);
        CHECK(gMessageCall.receiver == &receiver);
        CHECK_EQUAL(0, gMessageCall.value);
        CHECK(gMessageCall.valueType == nullptr);

        CHECK(!m_Handler.WillHandleMessage(&receiver, class1Index, kExitTrigger));
        gMessageCall.calls = 0;
        CHECK(!m_Handler.WillHandleMessage(&receiver, class1Index, kLayerChanged));
        CHECK_EQUAL(0, gMessageCall.calls); // not a script message: not asked
    }

    TEST_FIXTURE(MessageHandlerFixture, HandleMessage_ReachesOwnCallbackElseAllMessagesWithTheValue)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kLevelWasLoaded, MessageTestCallbackA,
                                          TypeOf<int>());
        m_Handler.RegisterAllMessagesCallback(TypeOf<MessageTestClass2>(), MessageTestAllMessagesCallback,
                                              MessageTestCanHandleOne);
        m_Handler.ResolveCallbacks();
        int receiver = 0;

        MessageData data;
        data.SetData(99, TypeOf<int>());
        m_Handler.GetMessageForwarder(class1Index).HandleMessage(&receiver, kLevelWasLoaded.messageID, data);
        CHECK_EQUAL("A", gMessageCall.callback);
        CHECK_EQUAL(99, gMessageCall.value);
        CHECK_EQUAL(kLevelWasLoaded.messageID, gMessageCall.messageID);
        CHECK(gMessageCall.receiver == &receiver);

        data.SetData(98, TypeOf<int>());
        m_Handler.GetMessageForwarder(class2Index).HandleMessage(&receiver, kLevelWasLoaded.messageID, data);
        CHECK_EQUAL("All", gMessageCall.callback);
        CHECK_EQUAL(98, gMessageCall.value);
        CHECK_EQUAL(kLevelWasLoaded.messageID, gMessageCall.messageID);

        // Neither kind of callback: nothing is called.
        gMessageCall.calls = 0;
        m_Handler.GetMessageForwarder(class0Index).HandleMessage(&receiver, kLevelWasLoaded.messageID, data);
        CHECK_EQUAL(0, gMessageCall.calls);
    }

    // A type ends with its own callback, else its nearest base's (the
    // grandchild takes class 1's over class 0's); the all-messages pair is
    // inherited too, across two levels.
    TEST_FIXTURE(MessageHandlerFixture, ResolveCallbacks_InheritsFromBases_OwnCallbackTakesPrecedence)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass0>(), kTransformChanged, MessageTestCallbackA);
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kTransformChanged, MessageTestCallbackB);
        m_Handler.RegisterAllMessagesCallback(TypeOf<MessageTestClass0>(), MessageTestAllMessagesCallback,
                                              MessageTestCanHandleOne);
        m_Handler.ResolveCallbacks();

        struct Expectation
        {
            unsigned typeIndex;
            const char* callback;
        };
        const Expectation expectations[] = {
            {class0Index, "A"}, {class1Index, "B"}, {class2Index, "A"}, {grandchildIndex, "B"}};
        for (const Expectation& expected : expectations)
        {
            CHECK(m_Handler.HasMessageCallback(expected.typeIndex, kTransformChanged));
            CHECK(m_Handler.HasMessageCallback(expected.typeIndex, kEnterTrigger));
            CHECK(!m_Handler.HasMessageCallback(expected.typeIndex, kLayerChanged));
            MessageData data;
            m_Handler.GetMessageForwarder(expected.typeIndex).HandleMessage(nullptr, kTransformChanged.messageID, data);
            CHECK_EQUAL(expected.callback, gMessageCall.callback);
            m_Handler.GetMessageForwarder(expected.typeIndex).HandleMessage(nullptr, kEnterTrigger.messageID, data);
            CHECK_EQUAL("All", gMessageCall.callback);
        }
        CHECK(!m_Handler.HasMessageCallback(otherIndex, kTransformChanged));
    }

    // (message, registered parameter type, handled afterwards, error)
    PARAMETRIC_TEST_SOURCE(ResolveCallbacks_ParameterType_MismatchIsAnErrorAndNotHandled,
                           (const MessageIdentifier*, const Kavex::Type*, bool))
    {
        testCase.WithName("FloatForInt").WithValues(&kLevelWasLoaded, TypeOf<float>(), false);
        testCase.WithName("TypeForNone").WithValues(&kLayerChanged, TypeOf<int>(), false);
        testCase.WithName("SameType").WithValues(&kLevelWasLoaded, TypeOf<int>(), true);
        testCase.WithName("NullIsNotChecked").WithValues(&kLevelWasLoaded, nullptr, true);
    }
    PARAMETRIC_TEST_FIXTURE(MessageHandlerFixture, ResolveCallbacks_ParameterType_MismatchIsAnErrorAndNotHandled,
                            (const MessageIdentifier* message, const Kavex::Type* registered, bool handled))
    {
        // The grandchild inherits the callback together with its parameter
        // type, and fails the check in its own name.
        if (!handled)
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         ParameterTypeError(*message, registered, class1Index).c_str());
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         ParameterTypeError(*message, registered, grandchildIndex).c_str());
        }
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), *message, MessageTestCallbackA, registered);
        m_Handler.ResolveCallbacks();

        CHECK_EQUAL(handled, m_Handler.HasMessageCallback(class1Index, *message));
        CHECK_EQUAL(handled, m_Handler.HasMessageCallback(grandchildIndex, *message));
        // The callback stays in the forwarder either way.
        CHECK(m_Handler.WillHandleMessage(nullptr, class1Index, *message));
    }

    // The matrix is fixed at resolution: a later registration reaches the
    // forwarder at once and the bits only at the next ResolveCallbacks.
    TEST_FIXTURE(MessageHandlerFixture, RegisterAfterResolve_SeenByForwarderNotByBitsUntilResolvedAgain)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kTransformChanged, MessageTestCallbackA);
        m_Handler.ResolveCallbacks();
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass2>(), kLayerChanged, MessageTestCallbackB);

        CHECK(m_Handler.WillHandleMessage(nullptr, class2Index, kLayerChanged));
        CHECK(!m_Handler.HasMessageCallback(class2Index, kLayerChanged));

        m_Handler.ResolveCallbacks();
        CHECK(m_Handler.HasMessageCallback(class2Index, kLayerChanged));
        CHECK(m_Handler.HasMessageCallback(class1Index, kTransformChanged));
    }

    TEST_FIXTURE(MessageHandlerFixture, DeliverMessage_OnlyWhenTheBitIsSet)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kTransformChanged, MessageTestCallbackA);
        int receiver = 0;
        MessageData data;
        data.SetData(7, TypeOf<int>());

        // Before resolution nothing is handled, and nothing reads outside the matrix.
        CHECK(!m_Handler.DeliverMessage(&receiver, class1Index, kTransformChanged, data));
        m_Handler.ResolveCallbacks();

        CHECK(m_Handler.DeliverMessage(&receiver, class1Index, kTransformChanged, data));
        CHECK_EQUAL(1, gMessageCall.calls);
        CHECK_EQUAL(7, gMessageCall.value);
        CHECK(!m_Handler.DeliverMessage(&receiver, class2Index, kTransformChanged, data));
        CHECK(!m_Handler.DeliverMessage(&receiver, otherIndex, kTransformChanged, data));
        CHECK(!m_Handler.DeliverMessage(&receiver, class1Index, kLayerChanged, data));
        CHECK_EQUAL(1, gMessageCall.calls);
    }

    TEST_FIXTURE(MessageHandlerFixture, Cleanup_EmptiesTheHandler_RegistrationWorksAgain)
    {
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass1>(), kTransformChanged, MessageTestCallbackA);
        m_Handler.ResolveCallbacks();

        m_Handler.Cleanup();
        CHECK_EQUAL(0u, m_Handler.GetForwarderCount());
        CHECK_EQUAL(0u, m_Handler.GetTypeCount());
        CHECK_EQUAL(0u, m_Handler.GetMessageCount());
        CHECK_EQUAL(0u, m_Handler.GetHandledMessages().num_blocks());
        CHECK(!m_Handler.HasMessageCallback(class1Index, kTransformChanged));

        m_Handler.Initialize(&m_Registry, TypeOf<MessageTestClass0>());
        m_Handler.RegisterMessageCallback(TypeOf<MessageTestClass2>(), kTransformChanged, MessageTestCallbackB);
        m_Handler.ResolveCallbacks();
        CHECK(!m_Handler.HasMessageCallback(class1Index, kTransformChanged));
        CHECK(m_Handler.HasMessageCallback(class2Index, kTransformChanged));
    }

    TEST_FIXTURE(MessageHandlerFixture, MessageIDLookups_FollowTheSortedList)
    {
        CHECK(&m_Handler.MessageIDToMessageIdentifier(kLevelWasLoaded.messageID) == &kLevelWasLoaded);
        CHECK(m_Handler.MessageIDToParameterType(kLevelWasLoaded.messageID) == TypeOf<int>());
        CHECK(m_Handler.MessageIDToParameterType(kLayerChanged.messageID) == nullptr);
    }

    TEST_FIXTURE(EngineMessageNumberingFixture, CheckMessageDataType_ComparesTypeRecords)
    {
        MessageIdentifier::CheckIntegrity();
        MessageData data;
        CHECK(CheckMessageDataType(kLayerChanged.messageID, data));
        CHECK(!CheckMessageDataType(kLevelWasLoaded.messageID, data));
        data.SetData(1, TypeOf<int>());
        CHECK(CheckMessageDataType(kLevelWasLoaded.messageID, data));
        data.SetData(1.0f, TypeOf<float>());
        CHECK(!CheckMessageDataType(kLevelWasLoaded.messageID, data));
        CHECK(CheckMessageDataType(kJointBreak.messageID, data));
    }

    // The engine's handler as start-up leaves it: messages numbered, the
    // callbacks of the class hooks resolved with inheritance, delivery by
    // the type index in the object's flag word.
    TEST(SendMessageDirect_EngineHandler_DeliversByTheObjectsType)
    {
        MessageTestObject* object = Object::Produce<MessageTestObject>();
        MessageTestDerivedObject* derived = Object::Produce<MessageTestDerivedObject>();
        MessageData data;
        data.SetData(5, TypeOf<int>());

        SendMessageDirect(*object, kLevelWasLoaded, data);
        data.SetData(6, TypeOf<int>());
        SendMessageDirect(*derived, kLevelWasLoaded, data);
        CHECK_EQUAL(5, object->m_LoadedLevel);
        CHECK_EQUAL(6, derived->m_LoadedLevel);

        data.SetData(7, TypeOf<int>());
        SendMessageDirect(*object, kLayerChanged, data);
        CHECK_EQUAL(5, object->m_LoadedLevel);
        CHECK(!MessageHandler::Get()->HasMessageCallback(TypeOf<Object>()->GetRuntimeTypeIndex(), kLevelWasLoaded));

        DestroySingleObject(derived);
        DestroySingleObject(object);
    }

    // The value word is pointer-wide: a pointer above 4 GiB survives.
    TEST(MessageData_Values_RoundTripWithoutTruncation)
    {
        MessageData data;
        CHECK(data.type == nullptr && data.data == 0 && data.scriptingObject == nullptr);

        void* high = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffe12345678ull));
        data.SetData(high, TypeOf<MessageTestClass0>());
        CHECK(data.GetData<void*>() == high);
        data.SetData(-3, TypeOf<int>());
        CHECK_EQUAL(-3, data.GetData<int>());
        data.SetData(-0.5f, TypeOf<float>());
        CHECK_EQUAL(-0.5f, data.GetData<float>());
        data.SetData(true, TypeOf<bool>());
        CHECK(data.GetData<bool>());
        CHECK(data.type == TypeOf<bool>());
    }
}
