#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char kCachingMainThreadOnlyTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead "
    "move initialization code to the Awake or Start function.";

// The caching manager reset into the test's own home, its default cache
// holding version 1 of bundle "b"; disposed at the end.
struct ScriptCachingFixture : BundleCacheFixture
{
    ScriptCachingFixture()
    {
        GetCachingManager().Reset();
        WaitUntilReady(*GetCachingManager().GetDefaultCache());
        MakeVersion(GetCachingManager().GetDefaultCache()->GetPath(), "b", 1, Now());
        // Indexed again with the version in place.
        GetCachingManager().Reset();
        WaitUntilReady(*GetCachingManager().GetDefaultCache());
    }
    ~ScriptCachingFixture() override { GetCachingManager().Dispose(); }
};
} // namespace

INTEGRATION_TEST_SUITE(CachingBindings)
{
    // The list of caches (adding, finding, moving, removing, the current
    // cache), one cache's values, a removed cache's handle that stays
    // invalid, a read-only cache, the versions of a bundle and the
    // refused empty names, the current cache's totals, worker threads.
    TEST_FIXTURE(ScriptCachingFixture, ScriptTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Cache expiration may not be higher then 12960000");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Cannot remove the default cache.");
        void* arguments[] = {MonoStringNew(root.c_str())};
        MonoObject* answer = TestScripts::CallStatic("CachingCases", "Run", arguments, 1);
        CHECK_EQUAL("", answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer))
                                          : core::string("(null)"));
    }
}
