#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/MessageIdentifierTestFixtures.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const MessageIdentifier::Options kOptimizedScriptMessage =
    MessageIdentifier::kSendToScripts | MessageIdentifier::kOptimizedMessage;

const char kConflictingDefinitionText[] = "There are conflicting definitions of the message: OnTest.";
const char kConflictingOptionsText[] = "There are conflicting options of the message: OnTest";

class MessageListFixture : public PrivateMessageListFixture, public RecordedLogEntriesFixture
{
public:
    size_t CountEntriesContaining(const char* text) const
    {
        size_t count = 0;
        for (const std::string& entry : m_LogEntries)
            count += entry.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};
} // namespace

UNIT_TEST_SUITE(MessageIdentifier)
{
    TEST_FIXTURE(PrivateMessageListFixture, Construction_BeforeCheckIntegrity_ListedInOrderAndUnnumbered)
    {
        CHECK(MessageIdentifier::GetRegisteredMessages() == nullptr);

        MessageIdentifier second("OnSecond", kOptimizedScriptMessage);
        MessageIdentifier first("OnFirst");
        MessageIdentifier third("OnThird", MessageIdentifier::kSkipDisabledBehaviours, TypeOf<int>(), "Script");

        MessageIdentifier::RegisteredMessages* list = MessageIdentifier::GetRegisteredMessages();
        CHECK(list != nullptr);
        CHECK_EQUAL(3u, list->size());
        CHECK((*list)[0] == &second && (*list)[1] == &first && (*list)[2] == &third);
        for (const MessageIdentifier* message : *list)
            CHECK_EQUAL(-1, message->messageID);
        CHECK_EQUAL(0, MessageIdentifier::GetOptimizedMessageCount());

        CHECK(third.parameterType == TypeOf<int>());
        CHECK_EQUAL("Script", third.scriptParameterName);
        CHECK(first.parameterType == nullptr && first.scriptParameterName == nullptr);
        CHECK_EQUAL(0, first.options);
    }

    // Optimized messages first, then plain byte order of the names, whatever
    // the registration order; the IDs are the positions.
    TEST_FIXTURE(PrivateMessageListFixture, CheckIntegrity_SortsOptimizedFirstThenByteOrder_NumbersPositions)
    {
        MessageIdentifier onB("OnB");
        MessageIdentifier optimizedZ("OnZ", MessageIdentifier::kOptimizedMessage);
        MessageIdentifier force("ForceX");
        MessageIdentifier lowerOnA("onA", MessageIdentifier::kSendToScripts);
        MessageIdentifier optimizedC("OnC", kOptimizedScriptMessage | MessageIdentifier::kSkipDisabledBehaviours);
        MessageIdentifier onAB("OnAB");
        MessageIdentifier onA("OnA");

        MessageIdentifier::CheckIntegrity();

        const MessageIdentifier* expected[] = {&optimizedC, &optimizedZ, &force, &onA, &onAB, &onB, &lowerOnA};
        MessageIdentifier::RegisteredMessages& list = *MessageIdentifier::GetRegisteredMessages();
        CHECK_EQUAL(sizeof(expected) / sizeof(expected[0]), list.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            CHECK_EQUAL(expected[i]->messageName, list[i]->messageName);
            CHECK_EQUAL(static_cast<int>(i), expected[i]->messageID);
        }
        CHECK_EQUAL(2, MessageIdentifier::GetOptimizedMessageCount());
    }

    TEST_FIXTURE(PrivateMessageListFixture, CheckIntegrity_EmptyList_CountsNothing)
    {
        gOptimizedMessageCount = 5;
        MessageIdentifier::CheckIntegrity();
        CHECK(MessageIdentifier::GetRegisteredMessages() == nullptr);
        CHECK_EQUAL(0, MessageIdentifier::GetOptimizedMessageCount());
    }

    TEST_FIXTURE(MessageListFixture, CheckIntegrity_IdenticalDefinitions_NoMessage_BothNumberedSideBySide)
    {
        MessageIdentifier first("OnTest", MessageIdentifier::kSendToScripts, TypeOf<int>(), "Script");
        MessageIdentifier other("OnOther");
        MessageIdentifier second("OnTest", MessageIdentifier::kSendToScripts, TypeOf<int>(), "Script");

        MessageIdentifier::CheckIntegrity();

        CHECK(m_LogEntries.empty());
        CHECK_EQUAL(0, other.messageID);
        CHECK((first.messageID == 1 && second.messageID == 2) || (first.messageID == 2 && second.messageID == 1));
    }

    // Each difference from the first definition of a name is its own error,
    // in the order parameter type, script parameter name, options; nothing
    // is merged, so every definition keeps an ID.
    PARAMETRIC_TEST_SOURCE(CheckIntegrity_ConflictingDefinition_ReportsEachDifference, (int, bool, bool, bool))
    {
        testCase.WithName("ParameterType").WithValues(0, true, false, false);
        testCase.WithName("ScriptParameterName").WithValues(1, false, true, false);
        testCase.WithName("Options").WithValues(2, false, false, true);
        testCase.WithName("ParameterTypeAndOptions").WithValues(3, true, false, true);
        testCase.WithName("Everything").WithValues(4, true, true, true);
    }
    PARAMETRIC_TEST_FIXTURE(MessageListFixture, CheckIntegrity_ConflictingDefinition_ReportsEachDifference,
                            (int, bool parameterDiffers, bool scriptNameDiffers, bool optionsDiffer))
    {
        const int definitionErrors = (parameterDiffers ? 1 : 0) + (scriptNameDiffers ? 1 : 0);
        if (definitionErrors != 0)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kConflictingDefinitionText);
        if (definitionErrors == 2)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kConflictingDefinitionText);
        if (optionsDiffer)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kConflictingOptionsText);

        // Equal script parameter names in different storage are no conflict.
        static const char kScriptName[] = "Script";
        char sameScriptName[sizeof(kScriptName)];
        memcpy(sameScriptName, kScriptName, sizeof(kScriptName));

        MessageIdentifier reference("OnTest", MessageIdentifier::kSendToScripts, TypeOf<int>(), kScriptName);
        MessageIdentifier conflicting(
            "OnTest", optionsDiffer ? MessageIdentifier::kNoOptions : MessageIdentifier::kSendToScripts,
            parameterDiffers ? TypeOf<float>() : TypeOf<int>(), scriptNameDiffers ? nullptr : sameScriptName);

        MessageIdentifier::CheckIntegrity();

        CHECK_EQUAL(static_cast<size_t>(definitionErrors), CountEntriesContaining(kConflictingDefinitionText));
        CHECK_EQUAL(optionsDiffer ? 1u : 0u, CountEntriesContaining(kConflictingOptionsText));
        if (definitionErrors != 0 && optionsDiffer)
        {
            CHECK(m_LogEntries.front().find(kConflictingDefinitionText) != std::string::npos);
            CHECK(m_LogEntries.back().find(kConflictingOptionsText) != std::string::npos);
        }
        CHECK(reference.messageID >= 0 && conflicting.messageID >= 0 && reference.messageID != conflicting.messageID);
        CHECK(reference.parameterType == TypeOf<int>());
    }

    // Later definitions are compared with the first one, not with the one
    // before them: the third definition below equals the second but not the
    // first.
    TEST_FIXTURE(MessageListFixture, CheckIntegrity_LaterDefinitions_ComparedWithTheFirst)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kConflictingOptionsText);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kConflictingOptionsText);
        MessageIdentifier first("OnTest", MessageIdentifier::kSendToScripts);
        MessageIdentifier second("OnTest", MessageIdentifier::kNoOptions);
        MessageIdentifier third("OnTest", MessageIdentifier::kNoOptions);

        MessageIdentifier::CheckIntegrity();

        CHECK_EQUAL(2u, CountEntriesContaining(kConflictingOptionsText));
    }

    TEST(ByMessageOptimizationSorter_Compare_OptimizedBeforeOthersThenNamesWithEqualTrue)
    {
        // Constructed outside any list on purpose: compare only, never numbered.
        PrivateMessageListFixture privateList;
        MessageIdentifier plainA("OnA");
        MessageIdentifier plainB("OnB");
        MessageIdentifier optimizedB("OnB", MessageIdentifier::kOptimizedMessage);
        MessageIdentifier optimizedZ("OnZ", MessageIdentifier::kOptimizedMessage);

        CHECK(ByMessageOptimizationSorter::Compare(&optimizedZ, &plainA));
        CHECK(!ByMessageOptimizationSorter::Compare(&plainA, &optimizedZ));
        CHECK(ByMessageOptimizationSorter::Compare(&plainA, &plainB));
        CHECK(!ByMessageOptimizationSorter::Compare(&plainB, &plainA));
        CHECK(ByMessageOptimizationSorter::Compare(&optimizedB, &optimizedZ));
        CHECK(ByMessageOptimizationSorter::Compare(&plainB, &plainB));
    }

    TEST(DestroyRegisteredMessageIdentifiersArray_ReleasesTheList_IdentifiersStay)
    {
        PrivateMessageListFixture privateList;
        MessageIdentifier message("OnTest");
        CHECK(MessageIdentifier::GetRegisteredMessages() != nullptr);

        DestroyRegisteredMessageIdentifiersArray(nullptr);

        CHECK(MessageIdentifier::GetRegisteredMessages() == nullptr);
        CHECK_EQUAL("OnTest", message.messageName);

        // A list made again starts from empty.
        MessageIdentifier later("OnLater");
        CHECK_EQUAL(1u, MessageIdentifier::GetRegisteredMessages()->size());
    }

    // The engine's messages: optimized ones take IDs 0 to 11 and fit a
    // 32-bit mask; the rest follow in byte order of their names.
    PARAMETRIC_TEST_SOURCE(EngineMessages_CheckIntegrity_GivesTheirIDs, (const MessageIdentifier*, int))
    {
        testCase.WithName("OnAnimatorIK").WithValues(&kAnimatorIK, 0);
        testCase.WithName("OnCollisionEnter2D").WithValues(&kCollisionEnter2D, 3);
        testCase.WithName("OnDidVelocityChange").WithValues(&kDidVelocityChange, 8);
        testCase.WithName("OnTransformChanged").WithValues(&kTransformChanged, 9);
        testCase.WithName("OnTriggerStay").WithValues(&kStayTrigger, 10);
        testCase.WithName("OnWillRenderObject").WithValues(&kOnWillRenderObject, 11);
        testCase.WithName("ForceRecreateCollider").WithValues(&kForceRecreateCollider, 12);
        testCase.WithName("OnAnimatorMoveBuiltin").WithValues(&kAnimatorMoveBuiltin, 13);
        testCase.WithName("OnLayersChanged").WithValues(&kLayerChanged, 43);
        testCase.WithName("OnTriggerEnter").WithValues(&kEnterTrigger, 62);
        testCase.WithName("OnTriggerStay2D").WithValues(&kTriggerStay2D, 66);
    }
    PARAMETRIC_TEST_FIXTURE(EngineMessageNumberingFixture, EngineMessages_CheckIntegrity_GivesTheirIDs,
                            (const MessageIdentifier* message, int expectedID))
    {
        MessageIdentifier::CheckIntegrity();
        CHECK_EQUAL(expectedID, message->messageID);
        CHECK((*MessageIdentifier::GetRegisteredMessages())[expectedID] == message);
    }

    TEST_FIXTURE(EngineMessageNumberingFixture, EngineMessages_CheckIntegrity_ListIsInIDOrder_OptimizedFirst)
    {
        MessageIdentifier::CheckIntegrity();

        const MessageIdentifier::RegisteredMessages& list = *MessageIdentifier::GetRegisteredMessages();
        CHECK_EQUAL(67u, list.size());
        CHECK_EQUAL(12, MessageIdentifier::GetOptimizedMessageCount());
        for (size_t i = 0; i < list.size(); ++i)
        {
            CHECK_EQUAL(static_cast<int>(i), list[i]->messageID);
            CHECK_EQUAL(static_cast<int>(i) < MessageIdentifier::GetOptimizedMessageCount(),
                        list[i]->HasOption(MessageIdentifier::kOptimizedMessage));
        }
    }
}
