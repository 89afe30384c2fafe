#include "Runtime/Scripting/ScopedThreadAttach.h"

#include <thread>
#include <vector>

#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Runs the tests under one scripting runtime version and puts the previous
// one back.
struct RuntimeVersionFixture
{
    const int previous = ScriptingManager::GetScriptingRuntimeVersion();
    explicit RuntimeVersionFixture(int version = ScriptingManager::kLatestScriptingRuntime)
    {
        ScriptingManager::SetScriptingRuntimeVersion(version);
    }
    ~RuntimeVersionFixture() { ScriptingManager::SetScriptingRuntimeVersion(previous); }
};

struct LegacyRuntimeFixture : RuntimeVersionFixture
{
    LegacyRuntimeFixture() : RuntimeVersionFixture(ScriptingManager::kLegacyScriptingRuntime) {}
};

// What a worker thread saw around two nested scopes; checked on the main
// thread once the worker ended.
struct NestedAttachRecord
{
    bool attachedBefore = true;
    int countInOuter = -1;
    int countInInner = -1;
    bool sameThreadObjectInInner = false;
    int countAfterInner = -1;
    bool attachedAfterInner = false;
    int countAfterOuter = -1;
    bool attachedAfterOuter = true;
};

void AttachNested(NestedAttachRecord& record)
{
    ScriptingDomainPtr domain = mono_get_root_domain();
    record.attachedBefore = scripting_thread_is_attached();
    {
        ScopedThreadAttach outer(domain);
        record.countInOuter = ScopedThreadAttach::GetCurrentThreadAttachCount();
        ScriptingThreadPtr attached = scripting_thread_current();
        {
            ScopedThreadAttach inner(domain);
            record.countInInner = ScopedThreadAttach::GetCurrentThreadAttachCount();
            record.sameThreadObjectInInner = scripting_thread_current() == attached;
        }
        record.countAfterInner = ScopedThreadAttach::GetCurrentThreadAttachCount();
        record.attachedAfterInner = scripting_thread_is_attached();
    }
    record.countAfterOuter = ScopedThreadAttach::GetCurrentThreadAttachCount();
    record.attachedAfterOuter = scripting_thread_is_attached();
}

void CheckNestedRecord(const NestedAttachRecord& record)
{
    CHECK(!record.attachedBefore);
    CHECK_EQUAL(1, record.countInOuter);
    CHECK_EQUAL(2, record.countInInner);
    CHECK(record.sameThreadObjectInInner);
    CHECK_EQUAL(1, record.countAfterInner);
    CHECK(record.attachedAfterInner);
    CHECK_EQUAL(0, record.countAfterOuter);
    CHECK(!record.attachedAfterOuter);
}
} // namespace

UNIT_TEST_SUITE(ScopedThreadAttach)
{
    TEST_FIXTURE(RuntimeVersionFixture, NestedScopesOnAWorker_AttachOnce_DetachWhenTheOuterEnds)
    {
        NestedAttachRecord record;
        std::thread worker([&record]() { AttachNested(record); });
        worker.join();
        CheckNestedRecord(record);
    }

    TEST_FIXTURE(RuntimeVersionFixture, WorkersAttachingAtOnce_EachCountOnlyTheirOwnScopes)
    {
        const int kWorkers = 4;
        std::vector<NestedAttachRecord> records(kWorkers);
        std::vector<std::thread> workers;
        for (int i = 0; i < kWorkers; ++i)
            workers.emplace_back([&records, i]() { AttachNested(records[i]); });
        for (std::thread& worker : workers)
            worker.join();
        for (const NestedAttachRecord& record : records)
            CheckNestedRecord(record);
    }

    TEST_FIXTURE(RuntimeVersionFixture, OnTheMainThread_ScopesDoNothing)
    {
        ScriptingThreadPtr mainThread = scripting_thread_current();
        {
            ScopedThreadAttach outer(mono_get_root_domain());
            ScopedThreadAttach inner(mono_get_root_domain());
            CHECK_EQUAL(0, ScopedThreadAttach::GetCurrentThreadAttachCount());
            CHECK(scripting_thread_current() == mainThread);
        }
        CHECK(scripting_thread_is_attached());
        CHECK(scripting_thread_current() == mainThread);
    }

    TEST_FIXTURE(LegacyRuntimeFixture, LegacyRuntime_AttachesUncounted_AndTheThreadStaysAttached)
    {
        bool attachedBefore = true;
        int countInScope = -1;
        bool attachedInScope = false;
        bool attachedAfter = false;
        std::thread worker(
            [&]()
            {
                attachedBefore = scripting_thread_is_attached();
                {
                    ScopedThreadAttach scope(mono_get_root_domain());
                    countInScope = ScopedThreadAttach::GetCurrentThreadAttachCount();
                    attachedInScope = scripting_thread_is_attached();
                }
                attachedAfter = scripting_thread_is_attached();
                // The thread ends here, so the test lets it go itself.
                if (attachedAfter)
                    scripting_thread_detach(scripting_thread_current());
            });
        worker.join();
        CHECK(!attachedBefore);
        CHECK_EQUAL(0, countInScope);
        CHECK(attachedInScope);
        CHECK(attachedAfter);
    }
}
