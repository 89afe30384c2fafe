#include "Runtime/Mono/LazyScriptCache.h"

#include <xxhash.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Starts and ends with an empty cache, so that no test sees another's
// entries.
struct LazyCacheFixture
{
    LazyCacheFixture() { LazyScriptCache::ClearCache(); }
    ~LazyCacheFixture() { LazyScriptCache::ClearCache(); }

    static ScriptingClassPtr Class(const char* name)
    {
        ScriptingClassPtr klass = TestScripts::GetClass(name);
        CHECK(klass != nullptr);
        return klass;
    }
    // The method of that name declared by the class itself.
    static MonoMethod* Declared(const char* className, const char* name)
    {
        MonoMethod* method = TestScripts::GetMethod(className, name, -1);
        CHECK(method != nullptr);
        return method;
    }
};
} // namespace

UNIT_TEST_SUITE(LazyScriptCache)
{
    TEST_FIXTURE(LazyCacheFixture, FindMethodCached_FindsInstanceMethodsOfTheClassOrItsBases_AndCachesEveryAnswer)
    {
        struct
        {
            const char* className;
            const char* name;
            const char* declaringClass; // null: no method
        } cases[] = {
            {"LazyLookupBase", "OnFired", "LazyLookupBase"},
            {"LazyLookupDerived", "OnFired", "LazyLookupDerived"},
            {"LazyLookupDerived", "BaseOnly", "LazyLookupBase"},
            {"LazyLookupOther", "OnFired", "LazyLookupOther"},
            {"LazyLookupOther", "BaseOnly", nullptr},
            {"LazyLookupBase", "Missing", nullptr},
            {"LazyLookupBase", "StaticOnly", nullptr},
            {"LazyLookupDerived", "StaticOnly", nullptr},
        };
        size_t expectedCount = 0;
        for (const auto& c : cases)
        {
            MonoMethod* expected = c.declaringClass != nullptr ? Declared(c.declaringClass, c.name) : nullptr;
            const ScriptingMethodPtr first = Scripting::FindMethodCached(Class(c.className), c.name);
            ++expectedCount;
            CHECK_EQUAL(expectedCount, LazyScriptCache::GetCachedMethodCount());
            CHECK(first.method == expected);
            CHECK_EQUAL(expected != nullptr, first.isInstance);

            // Answered from the cache: the same method, and no new entry.
            const ScriptingMethodPtr second = Scripting::FindMethodCached(Class(c.className), c.name);
            CHECK(second.method == expected);
            CHECK_EQUAL(first.isInstance, second.isInstance);
            CHECK_EQUAL(expectedCount, LazyScriptCache::GetCachedMethodCount());
        }
    }

    TEST_FIXTURE(LazyCacheFixture, NullClass_AnswersNullAndCachesNothing)
    {
        CHECK(Scripting::FindMethodCached(nullptr, "OnFired").IsNull());
        CHECK_EQUAL(0u, LazyScriptCache::GetCachedMethodCount());
    }

    TEST_FIXTURE(LazyCacheFixture, NamesSharingAHash_GetTheirOwnAnswers_ClassesNeverMix)
    {
        // The name hash is XXH32 of the name's bytes with the cache's seed.
        CHECK_EQUAL(static_cast<int32_t>(XXH32("OnFired", 7, 0x8F37154Bu)), LazyScriptCache::HashMethodName("OnFired"));
        CHECK_EQUAL(LazyScriptCache::HashMethodName("Collide718f"), LazyScriptCache::HashMethodName("Collide14cb4"));

        // Another class's answers never mix in: the other class caches its
        // failed search first.
        ScriptingClassPtr other = Class("LazyLookupOther");
        CHECK(Scripting::FindMethodCached(other, "Collide718f").IsNull());
        ScriptingClassPtr base = Class("LazyLookupBase");
        MonoMethod* collide = Declared("LazyLookupBase", "Collide718f");
        CHECK(Scripting::FindMethodCached(base, "Collide718f").method == collide);
        // The derived class finds the base's method under its own entry.
        CHECK(Scripting::FindMethodCached(Class("LazyLookupDerived"), "Collide718f").method == collide);
        CHECK_EQUAL(3u, LazyScriptCache::GetCachedMethodCount());

        // Names are compared, not only hashes: within one class the second
        // name of a hash gets its own answer, each time, whether the first
        // found a method or not, and the first name keeps the entry.
        for (int round = 0; round < 2; ++round)
        {
            CHECK(Scripting::FindMethodCached(other, "Collide14cb4").method ==
                  Declared("LazyLookupOther", "Collide14cb4"));
            CHECK(Scripting::FindMethodCached(other, "Collide718f").IsNull());
            CHECK(Scripting::FindMethodCached(base, "Collide14cb4").method ==
                  Declared("LazyLookupBase", "Collide14cb4"));
            CHECK(Scripting::FindMethodCached(base, "Collide718f").method == collide);
        }
        CHECK_EQUAL(3u, LazyScriptCache::GetCachedMethodCount());
    }

    TEST_FIXTURE(LazyCacheFixture, Table_GrowsAboveHalfFull_AndClearCacheGoesBackToItsFirstSize)
    {
        ScriptingClassPtr base = Class("LazyLookupBase");
        CHECK_EQUAL(32u, LazyScriptCache::GetBucketCount());
        char name[32];
        for (int i = 0; i < 16; ++i)
        {
            snprintf(name, sizeof(name), "Missing%d", i);
            Scripting::FindMethodCached(base, name);
        }
        CHECK_EQUAL(16u, LazyScriptCache::GetCachedMethodCount());
        CHECK_EQUAL(32u, LazyScriptCache::GetBucketCount());
        Scripting::FindMethodCached(base, "OnFired");
        CHECK_EQUAL(17u, LazyScriptCache::GetCachedMethodCount());
        CHECK_EQUAL(64u, LazyScriptCache::GetBucketCount());
        // Every answer survives the growth.
        CHECK(Scripting::FindMethodCached(base, "OnFired").method == Declared("LazyLookupBase", "OnFired"));
        CHECK(Scripting::FindMethodCached(base, "Missing3").IsNull());
        CHECK_EQUAL(17u, LazyScriptCache::GetCachedMethodCount());

        LazyScriptCache::ClearCache();
        CHECK_EQUAL(0u, LazyScriptCache::GetCachedMethodCount());
        CHECK_EQUAL(32u, LazyScriptCache::GetBucketCount());
        CHECK(Scripting::FindMethodCached(base, "OnFired").method == Declared("LazyLookupBase", "OnFired"));
        CHECK_EQUAL(1u, LazyScriptCache::GetCachedMethodCount());
    }

    TEST_FIXTURE(LazyCacheFixture, AssemblyReload_EmptiesTheCache)
    {
        CHECK(GlobalCallbacks::Get().afterAssembliesReloaded.IsRegistered(LazyScriptCache::ClearCache));
        Scripting::FindMethodCached(Class("LazyLookupBase"), "OnFired");
        Scripting::FindMethodCached(Class("LazyLookupBase"), "Missing");
        CHECK_EQUAL(2u, LazyScriptCache::GetCachedMethodCount());

        // What the scripting manager runs at the end of every reload.
        GlobalCallbacks::Get().afterAssembliesReloaded.Invoke();
        CHECK_EQUAL(0u, LazyScriptCache::GetCachedMethodCount());
        CHECK_EQUAL(32u, LazyScriptCache::GetBucketCount());
    }

    TEST_FIXTURE(LazyCacheFixture, DestroyAndInitialize_RemoveAndRestoreTheReloadListener)
    {
        CallbackArray& reloaded = GlobalCallbacks::Get().afterAssembliesReloaded;
        const uint32_t listeners = reloaded.GetNumRegistered();
        Scripting::FindMethodCached(Class("LazyLookupBase"), "OnFired");

        LazyScriptCache::StaticDestroy(nullptr);
        CHECK(!reloaded.IsRegistered(LazyScriptCache::ClearCache));
        CHECK_EQUAL(listeners - 1, reloaded.GetNumRegistered());
        // Without a table the lookup still answers; it caches nothing.
        CHECK(Scripting::FindMethodCached(Class("LazyLookupBase"), "OnFired").method ==
              Declared("LazyLookupBase", "OnFired"));
        CHECK_EQUAL(0u, LazyScriptCache::GetCachedMethodCount());

        LazyScriptCache::StaticInitialize(nullptr);
        CHECK(reloaded.IsRegistered(LazyScriptCache::ClearCache));
        CHECK_EQUAL(listeners, reloaded.GetNumRegistered());
        CHECK_EQUAL(0u, LazyScriptCache::GetCachedMethodCount());
        CHECK_EQUAL(32u, LazyScriptCache::GetBucketCount());
    }
}
