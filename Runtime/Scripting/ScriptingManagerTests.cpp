#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ScriptingClassPtr EngineClass(const char* name)
{
    return scripting_class_from_fullname("KavexEngine.dll", "KavexEngine", name);
}

// Keys no script class of the run uses; the entries are removed again.
const int kFirstTestKey = 0x7A5C0000;

struct ScriptCacheRegistryFixture
{
    ~ScriptCacheRegistryFixture()
    {
        ScriptingManager& manager = GetScriptingManager();
        for (int key = kFirstTestKey; key < kFirstTestKey + 8; ++key)
        {
            ScriptingManager::ScriptCacheMap::iterator found = manager.scriptCaches.find(key);
            if (found != manager.scriptCaches.end())
            {
                found->second->Release();
                manager.scriptCaches.erase(found);
            }
        }
    }

    // A cache of no class, filed under a key of the test's own.
    MonoScriptCache* NewCache(int key)
    {
        MonoScriptCache* cache = CreateMonoScriptCache("", nullptr, kInitScriptingCacheWithoutScript, nullptr, 0);
        cache->key = key;
        return cache;
    }
};

// Restores the process-wide runtime version.
struct RuntimeVersionFixture
{
    RuntimeVersionFixture() : saved(ScriptingManager::GetScriptingRuntimeVersion()) {}
    ~RuntimeVersionFixture() { ScriptingManager::SetScriptingRuntimeVersion(saved); }
    int saved;
};
} // namespace

UNIT_TEST_SUITE(ScriptingManager)
{
    TEST(NativeTypes_MapToTheirOwnClassOrTheNearestAncestorsClass)
    {
        struct Case
        {
            const Kavex::Type* type;
            const char* className;
        } cases[] = {
            {TypeOf<Object>(), "Object"},
            {TypeOf<GameObject>(), "GameObject"},
            {TypeOf<Transform>(), "Transform"},
            {TypeOf<MonoBehaviour>(), "MonoBehaviour"},
            {TypeOf<UI::RectTransform>(), "RectTransform"},
            // No managed class of their own.
            {TypeOf<MeshFilter>(), "Component"},
            {TypeOf<BuildSettings>(), "Object"},
        };
        for (const Case& c : cases)
        {
            ScriptingClassPtr klass = TypeToScriptingClassIncludingBasicTypes(c.type);
            CHECK_MSG(klass == EngineClass(c.className), c.type->GetName());
            CHECK(TypeToScriptingTypeObjectIncludingBasicTypes(c.type) ==
                  scripting_class_get_system_type_object(EngineClass(c.className)));
        }
    }

    TEST(BasicTypes_MapToTheCorlibClassesBothWays)
    {
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        struct Case
        {
            const Kavex::Type* type;
            ScriptingClassPtr klass;
        } cases[] = {
            {TypeOf<int>(), common.int_32},
            {TypeOf<bool>(), common.boolean},
            {TypeOf<float>(), common.single},
            {TypeOf<double>(), common.double_},
        };
        for (const Case& c : cases)
        {
            CHECK(c.klass != nullptr);
            CHECK(TypeToScriptingClassIncludingBasicTypes(c.type) == c.klass);
            CHECK(ScriptingTypeToTypeIncludingBasicTypes(c.klass) == c.type);
            CHECK(ScriptingTypeToTypeIncludingBasicTypes(scripting_class_get_system_type_object(c.klass)) == c.type);
        }
        // A native value record that is not an object, and nothing.
        CHECK(TypeToScriptingClassIncludingBasicTypes(Kavex::Type::FindTypeByName("Vector3f")) == nullptr);
        CHECK(TypeToScriptingClassIncludingBasicTypes(nullptr) == nullptr);
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(ScriptingClassPtr(nullptr)) == nullptr);
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(ScriptingSystemTypeObjectPtr(nullptr)) == nullptr);
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(common.string) == nullptr);
    }

    TEST(ScriptClasses_MapBackOnlyForTheEngineClassItself)
    {
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(EngineClass("MonoBehaviour")) == TypeOf<MonoBehaviour>());
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(EngineClass("Object")) == TypeOf<Object>());
        // A user script derives from MonoBehaviour but has no pair of its own.
        ScriptingClassPtr userScript = TestScripts::GetClass("LifecycleRecorder");
        CHECK(userScript != nullptr);
        CHECK(ScriptingTypeToTypeIncludingBasicTypes(userScript) == nullptr);
        CHECK(GetScriptingManager().NativeTypeForScriptingClass(userScript) == nullptr);
        // Out-of-hierarchy pairs.
        CHECK(GetScriptingManager().NativeTypeForScriptingClass(EngineClass("Collision")) ==
              Kavex::Type::FindTypeByName("Collision"));
    }

    TEST(ReverseMap_IsSortedWithOnePairPerClass_AndTheEarlierPairWins)
    {
        ScriptingManager& manager = GetScriptingManager();
        const std::vector<ScriptingManager::ClassToNativeTypePair>& pairs = manager.scriptingClassToNativeType;
        for (size_t i = 1; i < pairs.size(); ++i)
            CHECK(std::less<ScriptingClassPtr>()(pairs[i - 1].first, pairs[i].first));

        ScriptingClassPtr boolean = GetCommonScriptingClasses().boolean;
        const size_t before = pairs.size();
        manager.AddOutOfHierarchyNativeTypeToScriptingClass(TypeOf<double>(), boolean);
        manager.AddOutOfHierarchyNativeTypeToScriptingClass(TypeOf<double>(), nullptr);
        CHECK_EQUAL(before + 1, pairs.size());
        CHECK(manager.NativeTypeForScriptingClass(boolean) == TypeOf<bool>());
        // A rebuild keeps one pair per class again.
        manager.RebuildNativeTypeToScriptingClass();
        CHECK_EQUAL(before, pairs.size());
        CHECK(manager.NativeTypeForScriptingClass(boolean) == TypeOf<bool>());
        CHECK(manager.CreateInstance(nullptr) == nullptr);
        CHECK(mono_object_get_class(manager.CreateInstance(boolean)) == boolean);
    }

    TEST_FIXTURE(ScriptCacheRegistryFixture, Registry_FirstCacheOfAKeyStays_AndReleasesDropTheLastReference)
    {
        ScriptingManager& manager = GetScriptingManager();
        MonoScriptCache* first = NewCache(kFirstTestKey + 1);
        MonoScriptCache* second = NewCache(kFirstTestKey + 1);
        manager.RegisterScriptCache(first);
        manager.RegisterScriptCache(second);
        CHECK(manager.GetMonoScriptCache(kFirstTestKey + 1) == first);
        CHECK_EQUAL(1, first->RefCount());
        second->Release();

        manager.RegisterScriptCache(NewCache(kFirstTestKey + 3));
        manager.RegisterScriptCache(NewCache(kFirstTestKey));
        dynamic_array<MonoScriptCache*> all(kMemTempAlloc);
        manager.GetAllMonoScriptCaches(all);
        dynamic_array<int> testKeys(kMemTempAlloc);
        for (MonoScriptCache* cache : all)
            if (cache->key >= kFirstTestKey && cache->key < kFirstTestKey + 8)
                testKeys.push_back(static_cast<int>(cache->key));
        CHECK_EQUAL(3u, testKeys.size());
        if (testKeys.size() == 3u)
        {
            CHECK_EQUAL(kFirstTestKey, testKeys[0]);
            CHECK_EQUAL(kFirstTestKey + 1, testKeys[1]);
            CHECK_EQUAL(kFirstTestKey + 3, testKeys[2]);
        }

        // A user besides the registry: the release notice changes nothing.
        first->Retain();
        manager.NotifyScriptCacheRelease(kFirstTestKey + 1);
        CHECK(manager.GetMonoScriptCache(kFirstTestKey + 1) == first);
        CHECK_EQUAL(2, first->RefCount());
        // Only the registry's reference is left: the release tells the
        // registry, whose entry goes.
        first->Release();
        CHECK(manager.GetMonoScriptCache(kFirstTestKey + 1) == nullptr);
        // An unknown key is ignored.
        manager.NotifyScriptCacheRelease(kFirstTestKey + 5);
    }

    TEST_FIXTURE(RuntimeVersionFixture, AssemblyNamesAndProfile)
    {
        ScriptingManager& manager = GetScriptingManager();
        CHECK_EQUAL("Assembly-CSharp.dll", manager.GetAssemblyNameForCSharp());
        CHECK_EQUAL("Assembly-CSharp-firstpass.dll", manager.GetAssemblyNameForCSharpFirstPass());
        CHECK_EQUAL("Assembly-Game-extra.dll", manager.GetAssemblyName("Game", "-extra"));
        CHECK_EQUAL("", manager.GetUserDefinedAssemblyPostfix());
        CHECK(!manager.IsTrustedToken("anything"));

        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLegacyScriptingRuntime);
        CHECK_EQUAL("2.0", ScriptingManager::GetClasslibsProfile());
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLatestScriptingRuntime);
        CHECK_EQUAL("4.5", ScriptingManager::GetClasslibsProfile());
    }
}
