#include "Runtime/Jobs/AtomicSafetyHandle.h"

#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
int g_Raised;
std::string g_RaisedMessage;

void RecordRaise(const char* message)
{
    ++g_Raised;
    g_RaisedMessage = message;
}

// Routes failed checks to a counter for the fixture's lifetime.
struct RaiseRecorder
{
    RaiseRecorder()
    {
        g_Raised = 0;
        g_RaisedMessage.clear();
        SetAtomicSafetyHandleRaiseHook(RecordRaise);
    }
    ~RaiseRecorder() { SetAtomicSafetyHandleRaiseHook(nullptr); }

    // Which of read, write and deallocate raise for the handle, as "rwd"
    // with '-' for a check that passed.
    std::string FailingChecks(const AtomicSafetyHandle& handle)
    {
        std::string result;
        int before = g_Raised;
        AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(handle);
        result += g_Raised != before ? 'r' : '-';
        before = g_Raised;
        AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(handle);
        result += g_Raised != before ? 'w' : '-';
        before = g_Raised;
        AtomicSafetyHandle::CheckDeallocateAndThrow(handle);
        result += g_Raised != before ? 'd' : '-';
        return result;
    }
};

uint32_t& NodeWord(const AtomicSafetyHandle& handle)
{
    return *handle.versionNode;
}
} // namespace

UNIT_TEST_SUITE(AtomicSafetyHandleTests)
{
    TEST(Layout_TellsSecondaryWordsByTheirAddress)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyNode* node = AtomicSafetyHandle::GetInternalNode(handle);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(node) % 16);
        CHECK(handle.versionNode == &node->primaryVersion);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(handle.versionNode) % 8);
        AtomicSafetyHandle::Release(handle);
    }

    TEST(DefaultHandle_IsInvalid_AndInvalidateAndCreateMakesItValidSilently)
    {
        AtomicSafetyHandle handle;
        CHECK(!handle.IsValid());
        CHECK_NULL(AtomicSafetyHandle::GetInternalNode(handle));
        CHECK(!AtomicSafetyHandle::ValidateIsAllowedToDisposeEarlyOut(handle));
        AtomicSafetyHandle::InvalidateAndCreate(handle);
        CHECK(handle.IsValid());
        CHECK(!AtomicSafetyHandle::IsSecondaryVersion(handle));
        AtomicSafetyHandle::Release(handle);
    }

    TEST(Release_InvalidatesEveryCopy_PrimaryAndSecondary_ButNoOtherHandle)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle copy = handle;
        AtomicSafetyHandle secondary = handle;
        AtomicSafetyHandle::UseSecondaryVersion(secondary);
        AtomicSafetyHandle other = AtomicSafetyHandle::Create();
        CHECK(AtomicSafetyHandle::ValidateIsAllowedToDisposeEarlyOut(handle));

        AtomicSafetyHandle::Release(secondary);  // through the secondary word
        CHECK(!handle.IsValid());
        CHECK(!copy.IsValid());
        CHECK(!secondary.IsValid());
        CHECK(!AtomicSafetyHandle::ValidateIsAllowedToDisposeEarlyOut(handle));
        CHECK(other.IsValid());

        // The node comes back from the pool with its version moved on.
        AtomicSafetyHandle reused = AtomicSafetyHandle::Create();
        CHECK(reused.IsValid());
        CHECK(!copy.IsValid());
        AtomicSafetyHandle::Release(reused);
        AtomicSafetyHandle::Release(other);
    }

    TEST(InvalidateAndCreate_OnAValidHandle_InvalidatesItsEarlierCopies)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        const AtomicSafetyHandle copy = handle;
        AtomicSafetyHandle::InvalidateAndCreate(handle);
        CHECK(handle.IsValid());
        CHECK(!copy.IsValid());
        CHECK(handle.handleVersion != copy.handleVersion || handle.versionNode != copy.versionNode);
        AtomicSafetyHandle::Release(handle);
    }

    TEST(SecondaryVersion_SharesTheNode_AndBumpingInvalidatesOnlySecondaries)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle secondary = handle;
        AtomicSafetyHandle::UseSecondaryVersion(secondary);
        CHECK(!AtomicSafetyHandle::IsSecondaryVersion(handle));
        CHECK(AtomicSafetyHandle::IsSecondaryVersion(secondary));
        CHECK(AtomicSafetyHandle::GetInternalNode(handle) == AtomicSafetyHandle::GetInternalNode(secondary));
        CHECK(secondary.IsValid());

        AtomicSafetyHandle::BumpSecondaryVersion(handle);
        CHECK(handle.IsValid());
        CHECK(!secondary.IsValid());
        AtomicSafetyHandle fresh = handle;
        AtomicSafetyHandle::UseSecondaryVersion(fresh);
        CHECK(fresh.IsValid());
        AtomicSafetyHandle::Release(handle);
        CHECK(!fresh.IsValid());
    }

    TEST(BumpSecondaryVersion_RefusesSecondaryAndReleasedHandles_ChangingNothing)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle secondary = handle;
        AtomicSafetyHandle::UseSecondaryVersion(secondary);
        AtomicSafetyNode* node = AtomicSafetyHandle::GetInternalNode(handle);
        const AtomicSafetyNode before = *node;
        const uint32_t behindSecondary = *(&node->secondaryVersion + 1);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "BumpSecondaryVersion requires a primary handle.");
        AtomicSafetyHandle::BumpSecondaryVersion(secondary);
        CHECK_EQUAL(before.primaryVersion, node->primaryVersion);
        CHECK_EQUAL(before.secondaryVersion, node->secondaryVersion);
        CHECK_EQUAL(behindSecondary, *(&node->secondaryVersion + 1));
        CHECK(secondary.IsValid());

        // A released primary handle's node may already guard another
        // container, whose secondary handles must survive.
        AtomicSafetyHandle stale = handle;
        AtomicSafetyHandle::Release(handle);
        AtomicSafetyHandle next = AtomicSafetyHandle::Create();
        AtomicSafetyHandle nextSecondary = next;
        AtomicSafetyHandle::UseSecondaryVersion(nextSecondary);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Handle has already been released.");
        AtomicSafetyHandle::BumpSecondaryVersion(stale);
        CHECK(nextSecondary.IsValid());
        AtomicSafetyHandle::Release(next);
    }

    TEST(ReleasingTwice_OrAnUndisposableHandle_LogsAndLeavesTheNodeAlone)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle::Release(handle);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Handle has already been released.");
        AtomicSafetyHandle::Release(handle);

        AtomicSafetyHandle owner = AtomicSafetyHandle::Create();
        AtomicSafetyHandle undisposable = owner;
        AtomicSafetyHandle::PrepareUndisposable(undisposable);
        CHECK(!undisposable.IsValid());
        CHECK(!AtomicSafetyHandle::ValidateIsAllowedToDisposeEarlyOut(undisposable));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Handle has already been released.");
        AtomicSafetyHandle::Release(undisposable);
        CHECK(owner.IsValid());  // the node stays in use

        AtomicSafetyHandle secondaryOfReleased = handle;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Handle has already been released.");
        AtomicSafetyHandle::UseSecondaryVersion(secondaryOfReleased);
        CHECK(secondaryOfReleased.versionNode == handle.versionNode);
        AtomicSafetyHandle::Release(owner);
    }

    TEST_FIXTURE(RaiseRecorder, Checks_PassOrRaise_ByHandleStateAndAccessBits)
    {
        AtomicSafetyHandle live = AtomicSafetyHandle::Create();
        AtomicSafetyHandle released = AtomicSafetyHandle::Create();
        const AtomicSafetyHandle releasedCopy = released;
        AtomicSafetyHandle::Release(released);
        AtomicSafetyHandle undisposable = live;
        AtomicSafetyHandle::PrepareUndisposable(undisposable);
        AtomicSafetyHandle bumped = live;
        AtomicSafetyHandle::UseSecondaryVersion(bumped);
        AtomicSafetyHandle secondary = live;
        AtomicSafetyHandle::UseSecondaryVersion(secondary);

        struct Case
        {
            const char* name;
            AtomicSafetyHandle handle;
            const char* failing;
        };
        const Case before[] = {
            {"live", live, "---"},
            {"released", releasedCopy, "rwd"},
            {"default", AtomicSafetyHandle(), "rwd"},
            {"undisposable", undisposable, "rwd"},  // invalid while the node's bit 2 is clear
            {"secondary", secondary, "---"},
        };
        for (const Case& c : before)
            CHECK_EQUAL(std::string(c.failing) + " " + c.name, FailingChecks(c.handle) + " " + c.name);
        CHECK_EQUAL("The Buffer has been deallocated.", g_RaisedMessage);

        AtomicSafetyHandle::BumpSecondaryVersion(live);
        CHECK_EQUAL(std::string("rwd"), FailingChecks(bumped));

        // Access bits in the node's word deny reads or writes to handles
        // without them; a handle with the bit passes that check without
        // comparing, and the other checks compare it with the bit.
        uint32_t& word = NodeWord(live);
        AtomicSafetyHandle reader = live;
        reader.handleVersion |= AtomicSafetyHandle::kReadBit;
        AtomicSafetyHandle writer = live;
        writer.handleVersion |= AtomicSafetyHandle::kWriteBit;
        word |= AtomicSafetyHandle::kReadBit;
        CHECK_EQUAL(std::string("r-d"), FailingChecks(live));
        CHECK(live.IsValid());
        CHECK_EQUAL(std::string("-w-"), FailingChecks(reader));
        word = (word & ~uint32_t(AtomicSafetyHandle::kReadBit)) | AtomicSafetyHandle::kWriteBit;
        CHECK_EQUAL(std::string("-wd"), FailingChecks(live));
        CHECK_EQUAL(std::string("r--"), FailingChecks(writer));

        // A release clears the node's access bits.
        AtomicSafetyHandle::Release(live);
        CHECK_EQUAL(0u, word & (AtomicSafetyHandle::kReadBit | AtomicSafetyHandle::kWriteBit));
        CHECK_EQUAL(std::string("-wd"), FailingChecks(reader));
    }

    TEST(FailedCheck_WithoutAScriptingHost_IsLoggedAsAnError)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle::PrepareUndisposable(handle);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Buffer has been deallocated.");
        AtomicSafetyHandle::CheckDeallocateAndThrow(handle);
        handle.handleVersion &= ~uint32_t(AtomicSafetyHandle::kDisposeBit);
        AtomicSafetyHandle::Release(handle);
    }
}

STRESS_TEST_SUITE(AtomicSafetyHandleStressTests)
{
    TEST(ManyMoreHandlesThanPooledNodes_ReuseReleasedNodes_AndOldHandlesStayInvalid)
    {
        const int kHandles = 10000;
        std::vector<AtomicSafetyHandle> previous;
        for (int pass = 0; pass < 5; ++pass)
        {
            std::vector<AtomicSafetyHandle> handles;
            for (int i = 0; i < kHandles; ++i)
                handles.push_back(AtomicSafetyHandle::Create());
            int valid = 0;
            for (const AtomicSafetyHandle& handle : handles)
                valid += handle.IsValid();
            CHECK_EQUAL(kHandles, valid);
            int stale = 0;
            for (const AtomicSafetyHandle& handle : previous)
                stale += handle.IsValid();
            CHECK_EQUAL(0, stale);
            for (const AtomicSafetyHandle& handle : handles)
                AtomicSafetyHandle::Release(handle);
            for (const AtomicSafetyHandle& handle : handles)
                valid -= handle.IsValid() ? 0 : 1;
            CHECK_EQUAL(0, valid);
            previous.insert(previous.end(), handles.begin(), handles.end());
        }
    }

    // Threads create and release at once while others check their own
    // handles: a node handed out twice shows as a foreign release.
    TEST(ConcurrentCreateAndRelease_NeverShareANode)
    {
        const unsigned kThreads = 4;
        const int kHandles = 2000;
        int invalidLive[kThreads] = {};
        int validReleased[kThreads] = {};
        RunOnThreads(kThreads, [&](unsigned t) {
            for (int pass = 0; pass < 10; ++pass)
            {
                std::vector<AtomicSafetyHandle> handles;
                for (int i = 0; i < kHandles; ++i)
                {
                    handles.push_back(AtomicSafetyHandle::Create());
                    if (i % 3 == 0)
                        AtomicSafetyHandle::UseSecondaryVersion(handles.back());
                }
                for (const AtomicSafetyHandle& handle : handles)
                    invalidLive[t] += handle.IsValid() ? 0 : 1;
                for (const AtomicSafetyHandle& handle : handles)
                    AtomicSafetyHandle::Release(handle);
                for (const AtomicSafetyHandle& handle : handles)
                    validReleased[t] += handle.IsValid() ? 1 : 0;
            }
        });
        for (unsigned t = 0; t < kThreads; ++t)
        {
            CHECK_EQUAL(0, invalidLive[t]);
            CHECK_EQUAL(0, validReleased[t]);
        }
    }
}
