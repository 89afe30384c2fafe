#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The clocks as a test sets them; installed for the fixture's lifetime.
struct DelayedCallTestClock : IDelayedCallClock
{
    double fixedStepTime = 0.0;
    double frameTime = 0.0;
    bool inFixedStep = false;
    int frameCount = 0;

    double GetFixedStepTime() const override { return fixedStepTime; }
    double GetFrameTime() const override { return frameTime; }
    double GetActiveTime() const override { return inFixedStep ? fixedStepTime : frameTime; }
    int GetFrameCount() const override { return frameCount; }

    void SetBoth(double time)
    {
        fixedStepTime = time;
        frameTime = time;
    }
};

std::vector<std::string>& DelayedCallTestLog()
{
    static std::vector<std::string> log;
    return log;
}

// The user data of a test call: what it logs and answers, and what it does
// from inside its run.
struct DelayedCallTestData
{
    const char* name = "?";
    CallObjectState answer = kCallObjectDone;
    int runs = 0;
    int cleanups = 0;
    void (*during)(DelayedCallTestData& self, Object& object) = nullptr;
    DelayedCallManager* manager = nullptr;
    void* extra = nullptr;
};

CallObjectState DelayedCallTestRun(Object* object, void* userData)
{
    DelayedCallTestData& data = *static_cast<DelayedCallTestData*>(userData);
    ++data.runs;
    DelayedCallTestLog().push_back(data.name);
    if (data.during != nullptr)
        data.during(data, *object);
    return data.answer;
}

CallObjectState DelayedCallTestOtherRun(Object* object, void* userData)
{
    return DelayedCallTestRun(object, userData);
}

CallObjectState DelayedCallTestCleanup(void* userData)
{
    DelayedCallTestData& data = *static_cast<DelayedCallTestData*>(userData);
    ++data.cleanups;
    DelayedCallTestLog().push_back(std::string(data.name) + ":cleanup");
    return kCallObjectDone;
}

const int kModeFrame = DelayedCallManager::kDelayedCallFrame;
const int kModeFixed = DelayedCallManager::kDelayedCallFixedStep;
const int kModeNextFrame = DelayedCallManager::kDelayedCallFrame | DelayedCallManager::kDelayedCallNextFrame;

// A manager of its own in the context's slot, a clock of its own, and a
// live object to schedule calls on; everything restored afterwards.
struct DelayedCallFixture : GameObjectFixture
{
    DelayedCallTestClock clock;
    IDelayedCallClock* previousClock;
    Object* previousManager;
    DelayedCallManager* manager;
    GameObject& target;
    std::vector<std::string>& log = DelayedCallTestLog();
    // The user data of the test's calls: it outlives the manager, whose
    // clearing at the end still runs the clean-ups.
    std::deque<DelayedCallTestData> userData;

    DelayedCallFixture()
        : previousClock(SetDelayedCallClock(&clock)),
          previousManager(GetManagerFromContext(ManagerContext::kDelayedCallManager)),
          manager(Object::Produce<DelayedCallManager>()), target(NewGameObject("target"))
    {
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        log.clear();
    }

    ~DelayedCallFixture()
    {
        // Pending records release their user data (which lives in the
        // test) before it goes.
        manager->ClearAll();
        DestroySingleObject(manager);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, previousManager);
        SetDelayedCallClock(previousClock);
        log.clear();
    }

    DelayedCallTestData& New(const char* name)
    {
        userData.emplace_back();
        userData.back().name = name;
        return userData.back();
    }

    void Schedule(DelayedCallTestData& callData, float delay, int mode, float rate = 0.0f, Object* object = nullptr)
    {
        CallDelayed(&DelayedCallTestRun, PPtr<Object>(object != nullptr ? object : &target), delay, &callData, rate,
                    &DelayedCallTestCleanup, mode);
    }

    // One pass; the log of it, space separated.
    std::string Run(int mask)
    {
        log.clear();
        manager->Update(mask);
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }
};
} // namespace

UNIT_TEST_SUITE(DelayedCallManager)
{
    TEST_FIXTURE(DelayedCallFixture, DueCalls_RunByDueTime_EqualTimesInSchedulingOrder)
    {
        DelayedCallTestData& a = New("a");
        DelayedCallTestData& b = New("b");
        DelayedCallTestData& c = New("c");
        DelayedCallTestData& d = New("d");
        Schedule(a, 2.0f, kModeFrame);
        Schedule(b, 1.0f, kModeFrame);
        Schedule(c, 1.0f, kModeFrame);
        Schedule(d, 1.0f, kModeFrame);
        CHECK_EQUAL(4u, manager->GetCallCount());
        // Nothing runs at once, nor before it is due.
        CHECK_EQUAL("", Run(kModeFrame));
        clock.SetBoth(1.0);
        CHECK_EQUAL("b b:cleanup c c:cleanup d d:cleanup", Run(kModeFrame));
        clock.SetBoth(5.0);
        CHECK_EQUAL("a a:cleanup", Run(kModeFrame));
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    // Which passes run a call of each mode; due calls of other phases stay
    // and do not stop the walk.
    TEST_FIXTURE(DelayedCallFixture, Phases_ACallRunsOnlyInPassesThatShareAModeBit)
    {
        struct Case
        {
            int mode;
            int mask;
            bool runs;
        };
        const Case cases[] = {
            {kModeFixed, kModeFrame, false},
            {kModeFixed, kModeFixed, true},
            {DelayedCallManager::kDelayedCallStartupFrame, 4, true},
            {DelayedCallManager::kDelayedCallStartupFrame, 2, false},
            {DelayedCallManager::kDelayedCallAfterLoad, 16, true},
            {DelayedCallManager::kDelayedCallAfterLoad, 32, false},
            {DelayedCallManager::kDelayedCallEndOfFrame, 32, true},
            {7, 4, true},
            {3, 2, true},
        };
        for (const Case& c : cases)
        {
            DelayedCallFixture fixture;
            DelayedCallTestData& wrongPhaseFirst = fixture.New("skipped");
            DelayedCallTestData& data = fixture.New("call");
            // Due first, but of no phase of any pass below.
            fixture.Schedule(wrongPhaseFirst, -5.0f, DelayedCallManager::kDelayedCallRunOnClear);
            fixture.Schedule(data, 0.0f, c.mode);
            // However late: a fixed-step call never runs in frame passes.
            fixture.clock.SetBoth(1000.0);
            fixture.Run(c.mask);
            CHECK_EQUAL(c.runs ? 1 : 0, data.runs);
            CHECK_EQUAL(0, wrongPhaseFirst.runs);
        }
    }

    TEST_FIXTURE(DelayedCallFixture, ClockOfTheMode_GivesTheStartOfTheDelay)
    {
        clock.fixedStepTime = 4.0;
        clock.frameTime = 10.0;
        DelayedCallTestData& fixed = New("fixed");
        DelayedCallTestData& frame = New("frame");
        DelayedCallTestData& both = New("both");
        DelayedCallTestData& active = New("active");
        Schedule(fixed, 1.0f, kModeFixed);             // due 5
        Schedule(frame, 1.0f, kModeFrame);             // due 11
        Schedule(both, 1.0f, kModeFixed | kModeFrame); // due 5, the earlier clock
        clock.inFixedStep = true;
        Schedule(active, 1.0f, DelayedCallManager::kDelayedCallEndOfFrame); // due 5, the fixed-step clock
        clock.inFixedStep = false;
        clock.frameTime = 5.0;
        CHECK_EQUAL("fixed fixed:cleanup both both:cleanup active active:cleanup", Run(0x7f));
        clock.frameTime = 11.0;
        CHECK_EQUAL("frame frame:cleanup", Run(0x7f));
    }

    TEST_FIXTURE(DelayedCallFixture, NextFrame_NotInEitherFramePassOfThisFrame_FirstOfTheNext)
    {
        clock.frameCount = 7;
        DelayedCallTestData& data = New("?");
        Schedule(data, 0.0f, kModeNextFrame);
        CHECK_EQUAL("", Run(kModeFrame));
        CHECK_EQUAL("", Run(kModeFrame));
        clock.frameCount = 8;
        Run(kModeFixed);
        CHECK_EQUAL(0, data.runs);
        Run(kModeFrame);
        CHECK_EQUAL(1, data.runs);
    }

    TEST_FIXTURE(DelayedCallFixture, CallsMadeDuringAPass_WaitForTheNextPass)
    {
        DelayedCallTestData& inner = New("inner");
        DelayedCallTestData& outer = New("outer");
        outer.extra = &inner;
        outer.during = [](DelayedCallTestData& self, Object& object)
        {
            CallDelayed(&DelayedCallTestRun, PPtr<Object>(&object), -1.0f, self.extra, 0.0f, &DelayedCallTestCleanup,
                        kModeFrame);
        };
        Schedule(outer, -1.0f, kModeFrame);
        CHECK_EQUAL("outer outer:cleanup", Run(kModeFrame));
        CHECK_EQUAL("inner inner:cleanup", Run(kModeFrame));
    }

    TEST_FIXTURE(DelayedCallFixture, GoneOrNullObject_CallDroppedWithItsCleanupWhenDue)
    {
        DelayedCallTestData& ofGone = New("gone");
        DelayedCallTestData& ofNull = New("null");
        GameObject& doomed = NewGameObject("doomed");
        Schedule(ofGone, 1.0f, kModeFrame, 0.0f, &doomed);
        CallDelayed(&DelayedCallTestRun, PPtr<Object>(), 1.0f, &ofNull, 0.0f, &DelayedCallTestCleanup, kModeFrame);
        DestroyObjectHighLevel(&doomed);
        CHECK_EQUAL("", Run(kModeFrame));
        CHECK_EQUAL(0, ofGone.cleanups);
        clock.SetBoth(1.0);
        CHECK_EQUAL("gone:cleanup null:cleanup", Run(kModeFrame));
        CHECK_EQUAL(0, ofGone.runs + ofNull.runs);
    }

    TEST_FIXTURE(DelayedCallFixture, Answer_DecidesTheCleanupOfASingleCall)
    {
        DelayedCallTestData& keeps = New("keeps");
        DelayedCallTestData& done = New("done");
        keeps.answer = kCallObjectKeepUserData;
        Schedule(keeps, 0.0f, kModeFrame);
        Schedule(done, 0.0f, kModeFrame);
        CHECK_EQUAL("keeps done done:cleanup", Run(kModeFrame));
    }

    TEST_FIXTURE(DelayedCallFixture, Repeating_CountsFromTheDueTime_CleanupOnlyWhenCancelled)
    {
        clock.SetBoth(10.0);
        DelayedCallTestData& data = New("?");
        Schedule(data, 0.0f, kModeFrame, 0.5f);
        clock.SetBoth(10.2);
        CHECK_EQUAL("?", Run(kModeFrame));
        clock.SetBoth(10.49);
        CHECK_EQUAL("", Run(kModeFrame));
        clock.SetBoth(10.5);
        CHECK_EQUAL("?", Run(kModeFrame));
        CHECK_EQUAL(0, data.cleanups);
        CHECK(manager->HasDelayedCall(PPtr<Object>(&target), &DelayedCallTestRun, nullptr, nullptr));
        manager->CancelCallDelayed(PPtr<Object>(&target), &DelayedCallTestRun, nullptr, nullptr);
        CHECK_EQUAL(1, data.cleanups);
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    // A repetition is visited again in the same pass only when it sorts
    // after the record that was next; then it runs again while due.
    TEST_FIXTURE(DelayedCallFixture, Repeating_RunsAgainInAPassOnlyBehindTheNextRecord)
    {
        DelayedCallTestData& fast = New("fast");
        DelayedCallTestData& between = New("between");
        Schedule(fast, 0.0f, kModeFrame, 0.1f);
        Schedule(between, 0.05f, kModeFrame);
        clock.SetBoth(1.0);
        CHECK_EQUAL("fast between between:cleanup fast", Run(kModeFrame));
        // Alone, it runs once a pass, however far behind it is.
        CHECK_EQUAL("fast", Run(kModeFrame));
        CHECK_EQUAL(3, fast.runs);
    }

    TEST_FIXTURE(DelayedCallFixture, NegativeRateWithNextFrame_RunsOncePerFrameUntilCancelled)
    {
        DelayedCallTestData& poll = New("?");
        Schedule(poll, 0.0f, kModeNextFrame, -1.0f);
        for (int frame = 1; frame <= 3; ++frame)
        {
            clock.frameCount = frame;
            Run(kModeFrame);
            Run(kModeFrame);
            CHECK_EQUAL(frame, poll.runs);
        }
        manager->CancelAllCallDelayed(PPtr<Object>(&target));
        CHECK_EQUAL(1, poll.cleanups);
    }

    TEST_FIXTURE(DelayedCallFixture, Cancel_MatchesObjectFunctionAndPredicate)
    {
        GameObject& other = NewGameObject("other");
        DelayedCallTestData& a = New("a");
        DelayedCallTestData& b = New("b");
        DelayedCallTestData& c = New("c");
        DelayedCallTestData& ofOther = New("ofOther");
        Schedule(a, 1.0f, kModeFrame);
        Schedule(b, 1.0f, kModeFrame);
        CallDelayed(&DelayedCallTestOtherRun, PPtr<Object>(&target), 1.0f, &c, 0.0f, &DelayedCallTestCleanup,
                    kModeFrame);
        Schedule(ofOther, 1.0f, kModeFrame, 0.0f, &other);

        auto isB = [](void* userData, void*) { return static_cast<DelayedCallTestData*>(userData)->name[0] == 'b'; };
        manager->CancelCallDelayed(PPtr<Object>(&target), &DelayedCallTestRun, isB, nullptr);
        CHECK_EQUAL(1, b.cleanups);
        CHECK_EQUAL(3u, manager->GetCallCount());
        manager->CancelCallDelayed2(PPtr<Object>(&target), &DelayedCallTestOtherRun, &DelayedCallTestOtherRun);
        CHECK_EQUAL(1, c.cleanups);
        CHECK_EQUAL(0, a.cleanups);
        manager->CancelAllCallDelayed(PPtr<Object>(&target));
        CHECK_EQUAL(1, a.cleanups);
        CHECK_EQUAL(0, ofOther.cleanups);
        CHECK_EQUAL(1u, manager->GetCallCount());
        // Cancelling what is not scheduled does nothing.
        manager->CancelAllCallDelayed(PPtr<Object>(&target));
        CHECK_EQUAL(1u, manager->GetCallCount());
    }

    TEST_FIXTURE(DelayedCallFixture, HasDelayedCall_StopsAskingThePredicateAtTheFirstMatch)
    {
        for (int i = 0; i < 4; ++i)
            Schedule(New("?"), 1.0f, kModeFrame);
        int asked = 0;
        auto secondMatches = [](void*, void* matchData) { return ++*static_cast<int*>(matchData) == 2; };
        CHECK(manager->HasDelayedCall(PPtr<Object>(&target), &DelayedCallTestRun, secondMatches, &asked));
        CHECK_EQUAL(2, asked);
        CHECK(!manager->HasDelayedCall(PPtr<Object>(&target), &DelayedCallTestOtherRun, nullptr, nullptr));
        CHECK(!manager->HasDelayedCall(PPtr<Object>(), &DelayedCallTestRun, nullptr, nullptr));
    }

    // A call that cancels the record the pass would visit next, or its own
    // repetition: the pass goes on with what is still there.
    TEST_FIXTURE(DelayedCallFixture, CancelFromInsideAPass_SkipsTheCancelledRecords)
    {
        GameObject& other = NewGameObject("other");
        DelayedCallTestData& first = New("first");
        DelayedCallTestData& next = New("next");
        DelayedCallTestData& last = New("last");
        DelayedCallTestData& selfCancelling = New("self");
        first.extra = &other;
        first.during = [](DelayedCallTestData& self, Object&)
        { GetDelayedCallManager()->CancelAllCallDelayed(PPtr<Object>(static_cast<Object*>(self.extra))); };
        selfCancelling.during = [](DelayedCallTestData&, Object& object)
        { GetDelayedCallManager()->CancelAllCallDelayed(PPtr<Object>(&object)); };
        Schedule(first, 0.0f, kModeFrame);
        Schedule(next, 0.1f, kModeFrame, 0.0f, &other);
        Schedule(selfCancelling, 0.2f, kModeFrame, 0.01f);
        Schedule(last, 0.3f, kModeFrame, 0.0f, &other);
        clock.SetBoth(1.0);
        CHECK_EQUAL("first next:cleanup last:cleanup first:cleanup self self:cleanup", Run(kModeFrame));
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    TEST_FIXTURE(DelayedCallFixture, ClearAll_RunsPendingDestructions_OnlyThose_AndEveryCleanup)
    {
        GameObject& doomed = NewGameObject("doomed");
        const int doomedID = doomed.GetInstanceID();
        DestroyObjectDelayed(&doomed, 100.0f);
        DestroyObjectDelayed(nullptr, 100.0f);
        DelayedCallTestData& pending = New("pending");
        Schedule(pending, 100.0f, kModeFrame);
        manager->ClearAll();
        CHECK(Object::IDToPointer(doomedID) == nullptr);
        CHECK_EQUAL(0, pending.runs);
        CHECK_EQUAL(1, pending.cleanups);
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    TEST_FIXTURE(DelayedCallFixture, DestroyObjectDelayed_DestroysWhenDue)
    {
        GameObject& doomed = NewGameObject("doomed");
        const int doomedID = doomed.GetInstanceID();
        clock.fixedStepTime = 3.0;
        clock.frameTime = 5.0;
        DestroyObjectDelayed(&doomed, 1.0f); // from the earlier clock: due at 4
        clock.frameTime = 3.9;
        Run(kModeFrame);
        CHECK(Object::IDToPointer(doomedID) != nullptr);
        clock.frameTime = 4.0;
        Run(kModeFrame);
        CHECK(Object::IDToPointer(doomedID) == nullptr);
    }

    // A script's NaN delay or repeat rate would put a NaN key into the
    // ordered records; both are taken as 0.
    TEST_FIXTURE(DelayedCallFixture, NaNDelayOrRate_IsTakenAsZero)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        DelayedCallTestData& early = New("early");
        DelayedCallTestData& nanDelay = New("nanDelay");
        DelayedCallTestData& nanRate = New("nanRate");
        DelayedCallTestData& late = New("late");
        clock.SetBoth(1.0);
        Schedule(late, 2.0f, kModeFrame);
        Schedule(nanDelay, nan, kModeFrame);
        Schedule(early, -0.5f, kModeFrame);
        Schedule(nanRate, 0.5f, kModeFrame, nan);
        CHECK_EQUAL("early early:cleanup nanDelay nanDelay:cleanup", Run(kModeFrame));
        clock.SetBoth(1.5);
        CHECK_EQUAL("nanRate nanRate:cleanup", Run(kModeFrame));
        clock.SetBoth(10.0);
        CHECK_EQUAL("late late:cleanup", Run(kModeFrame));
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    TEST_FIXTURE(DelayedCallFixture, Update_CountsItsPasses_AndStampsWhatIsScheduled)
    {
        CHECK_EQUAL(0, manager->GetTimeStamp());
        Run(kModeFrame);
        Run(kModeFixed);
        CHECK_EQUAL(2, manager->GetTimeStamp());
    }
}
