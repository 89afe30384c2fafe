#include "Runtime/Mono/MonoScript.h"

#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/ScriptBinding.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeTestDescription.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const char kTestAssembly[] = "Assembly-CSharp-NativeTests";
typedef core::string_with_label<kMemTempAllocId> IdString;

// Scripts made by a test; the registry is put back as it was.
struct MonoScriptFixture : ObjectTestFixture
{
    MonoScriptFixture() : saved(Registry().m_Scripts) { TestScripts::GetImage(); }
    ~MonoScriptFixture()
    {
        for (int id : made)
            if (MonoScript* script = dynamic_pptr_cast<MonoScript*>(Object::IDToPointer(id)))
                script->CleanupScriptCache();
        Registry().m_Scripts = saved;
    }
    static MonoScriptManager& Registry() { return GetScriptingManager().GetScriptManager(); }

    MonoScript* NewScript(const char* className, const char* nameSpace = "KavexNativeTests",
                          const char* assembly = kTestAssembly)
    {
        MonoScript* script = Make<MonoScript>();
        script->InitializeAndRegisterScript("source", className, nameSpace, assembly, false);
        return script;
    }
    dynamic_array<uint8_t> Write(MonoScript& script)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        script.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return bytes;
    }

    MonoScriptManager::Scripts saved;
};

// What a loading thread asks of a behaviour's script while it binds it.
struct ScriptNamesOnAnotherThread
{
    PPtr<MonoScript> live;
    PPtr<MonoScript> missing;
    core::string liveName;
    core::string missingName;

    static void* Look(void* data)
    {
        ScriptNamesOnAnotherThread& names = *static_cast<ScriptNamesOnAnotherThread*>(data);
        names.liveName = BoundScriptFullClassName(names.live, nullptr);
        names.missingName = BoundScriptClassName(names.missing, nullptr);
        return nullptr;
    }
};
} // namespace

UNIT_TEST_SUITE(MonoScript)
{
    TEST_FIXTURE(MonoScriptFixture, StoredForm_HoldsTheNamesAndOrder_WithoutTheSourceText)
    {
        MonoScript* script = NewScript("Mover", "Game.Motion", "Assembly-CSharp.dll");
        script->SetName("Mover");
        script->SetExecutionOrder(-5);
        const dynamic_array<uint8_t> bytes = Write(*script);
        // Name (4 + 5 + 3), order 4, hash 16, "Mover" (4 + 5 + 3), "Game.Motion"
        // (4 + 11 + 1), "Assembly-CSharp.dll" (4 + 19 + 1), the bool.
        CHECK_EQUAL(12u + 4u + 16u + 12u + 16u + 24u + 1u, bytes.size());

        MonoScript* back = Make<MonoScript>();
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        back->VirtualRedirectTransfer(reader);
        CHECK_EQUAL(std::string("Mover"), std::string(back->GetName()));
        CHECK_EQUAL(-5, back->GetExecutionOrder());
        CHECK_EQUAL("Mover", back->GetScriptClassName());
        CHECK_EQUAL("Game.Motion", back->GetNameSpace());
        CHECK_EQUAL("Assembly-CSharp.dll", back->GetAssemblyName());
        CHECK_EQUAL("Game.Motion.Mover", back->GetScriptFullClassName());
        CHECK(back->GetText().empty());
        CHECK(!back->IsEditorScript());

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        script->VirtualRedirectTransfer(generator);
        CHECK_EQUAL(4, static_cast<int>(tree.Root().GetNode().m_Version));
        const char* const fields[][2] = {
            {"m_Name", "string"},        {"m_ExecutionOrder", "int"}, {"m_PropertiesHash", "Hash128"},
            {"m_ClassName", "string"},   {"m_Namespace", "string"},   {"m_AssemblyName", "string"},
            {"m_IsEditorScript", "bool"}};
        TypeTreeIterator child = tree.Root().Children();
        for (const auto& field : fields)
        {
            CHECK(!child.IsNull());
            if (child.IsNull())
                break;
            CHECK_EQUAL(std::string(field[0]), std::string(child.Name()));
            CHECK_EQUAL(std::string(field[1]), std::string(child.Type()));
            CHECK_EQUAL(child.GetNode().m_MetaFlag & 0x10u,
                        field[0] == std::string("m_Name") || field[0] == std::string("m_IsEditorScript") ? 0u : 0x10u);
            child = child.Next();
        }
        CHECK(child.IsNull());
    }

    TEST_FIXTURE(MonoScriptFixture, VersionOneData_ConvertsItsAssemblyIdentifier)
    {
        struct Case
        {
            const char* identifier;
            const char* assembly;
            const char* nameSpace;
        } cases[] = {
            {"Kavex Engine Special", "KavexEngine.dll", "KavexEngine"},
            {"Kavex Editor Special", "KavexEditor.dll", "KavexEditor"},
            {"CSharp", "Assembly - CSharp.dll", "Stored"},
        };
        for (const Case& c : cases)
        {
            // Old data named the assembly in the place of today's field.
            MonoScript* old = NewScript("Old", "Stored", c.identifier);
            const dynamic_array<uint8_t> bytes = Write(*old);
            TypeTree tree;
            GenerateTypeTreeTransfer generator(tree);
            old->VirtualRedirectTransfer(generator);
            tree.GetNodeMutable(0).m_Version = 1;
            tree.AssignNameString(tree.Root().FindChild("m_AssemblyName"), "m_AssemblyIdentifier");

            MonoScript* back = Make<MonoScript>();
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            back->VirtualRedirectTransfer(reader);
            CHECK(!reader.HasError());
            CHECK_EQUAL(c.assembly, back->GetAssemblyName());
            CHECK_EQUAL(c.nameSpace, back->GetNameSpace());
            CHECK_EQUAL("Old", back->GetScriptClassName());

            // The same bytes as version 4 data: no conversion.
            TypeTree current;
            GenerateTypeTreeTransfer currentGenerator(current);
            old->VirtualRedirectTransfer(currentGenerator);
            MonoScript* plain = Make<MonoScript>();
            SafeBinaryRead plainReader(current, bytes.data(), bytes.size());
            plain->VirtualRedirectTransfer(plainReader);
            CHECK_EQUAL(c.identifier, plain->GetAssemblyName());
        }
    }

    TEST_FIXTURE(MonoScriptFixture, Registry_IsASortedSet_AndFindsByNameAndNamespace)
    {
        MonoScriptManager& registry = Registry();
        registry.m_Scripts.clear();
        MonoScript* first = NewScript("Shared", "First");
        MonoScript* second = NewScript("Shared", "Second");
        MonoScript* plain = NewScript("Plain", "");
        registry.RegisterRuntimeScript(*first);
        CHECK_EQUAL(3u, registry.m_Scripts.size());
        for (size_t i = 1; i < registry.m_Scripts.size(); ++i)
            CHECK(registry.m_Scripts.get_vector()[i - 1].GetInstanceID() <
                  registry.m_Scripts.get_vector()[i].GetInstanceID());

        MonoScript* lowest = first->GetInstanceID() < second->GetInstanceID() ? first : second;
        struct Case
        {
            const char* name;
            MonoScript* found;
        } cases[] = {
            {"Second.Shared", second}, {"First.Shared", first}, {"Shared", lowest},   {"Plain", plain},
            {"Other.Shared", nullptr}, {".Plain", plain},       {"Missing", nullptr}, {"First.Plain", nullptr},
        };
        for (const Case& c : cases)
            CHECK_MSG(registry.FindRuntimeScript(core::string(c.name)) == c.found, c.name);

        // Gone objects are skipped, and only garbage collection drops them.
        DestroySingleObject(second);
        CHECK(registry.FindRuntimeScript(core::string("Second.Shared")) == nullptr);
        dynamic_array<MonoScript*> all(kMemTempAlloc);
        registry.GetAllRuntimeScripts(all);
        CHECK_EQUAL(2u, all.size());
        CHECK_EQUAL(3u, registry.m_Scripts.size());
        registry.CollectGarbage();
        CHECK_EQUAL(2u, registry.m_Scripts.size());
        CHECK(registry.FindRuntimeScript(core::string("First.Shared")) == first);
    }

    TEST_FIXTURE(MonoScriptFixture, CacheLookups_ByClass_AndTheCacheReferencesOfRenewAndRebuild)
    {
        ScriptingClassPtr klass = TestScripts::GetClass("CacheCallbacks");
        MonoScript* script = NewScript("CacheCallbacks");
        CHECK(script->GetClass() == nullptr);
        CHECK_EQUAL(-1, script->GetScriptType());
        CHECK(script->FindMethod("Update") == nullptr);
        // Bit value 2: awoken on the loading thread already.
        script->AwakeFromLoad(static_cast<AwakeFromLoadMode>(2));
        CHECK(script->GetScriptCache() == nullptr);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptCache* cache = script->GetScriptCache();
        CHECK(cache != nullptr && script->GetClass() == klass);
        CHECK_EQUAL(0, script->GetScriptType());
        CHECK(script->FindMethod("Update") != nullptr);
        CHECK(Registry().FindRuntimeScript(klass) == script);
        CHECK(Registry().FindRuntimeScript(TestScripts::GetClass("CacheRejected")) == nullptr);
        if (cache == nullptr)
            return;
        // The registry's reference and the script's.
        CHECK_EQUAL(2, cache->RefCount());
        script->Renew(klass);
        CHECK_EQUAL(3, cache->RefCount());
        script->Rebuild(klass);
        CHECK_EQUAL(3, cache->RefCount());
        script->CleanupScriptCache();
        CHECK(script->GetScriptCache() == nullptr);
        CHECK_EQUAL(2, cache->RefCount());
        // The reference Renew kept.
        cache->Release();
        CHECK(GetScriptingManager().GetMonoScriptCache(MonoScriptCacheKeyOf(klass)) == nullptr);
    }

    TEST_FIXTURE(MonoScriptFixture, ScriptsMadeForAClass_NameNestedClassesOuterFirst)
    {
        ScriptingClassPtr inner = scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests",
                                                                "CacheOuter/Middle/Inner");
        CHECK(inner != nullptr);
        if (inner == nullptr)
            return;
        MonoScript* script = CreateMonoScriptFromScriptingType(inner);
        Track(script);
        CHECK_EQUAL("CacheOuter/Middle/Inner", script->GetScriptClassName());
        CHECK_EQUAL("", script->GetNameSpace()); // the runtime's namespace of the nested class itself
        CHECK_EQUAL(kTestAssembly, script->GetAssemblyName());
        CHECK(script->GetPropertiesHash() == Hash128());
        CHECK(Registry().m_Scripts.count(PPtr<MonoScript>(script)) == 1u);

        IdString assembly, nameSpace, className;
        GetScriptClassIdComponents(inner, assembly, nameSpace, className);
        CHECK_EQUAL("KavexNativeTests", nameSpace);
        const core::string id = BuildScriptClassId(inner);
        CHECK_EQUAL("Assembly-CSharp-NativeTests:KavexNativeTests:CacheOuter/Middle/Inner", id);
        CHECK(GetClassFromScriptClassId(id) == inner);

        ScriptingClassPtr global =
            scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "", "CacheWithoutNamespace");
        const core::string globalId = BuildScriptClassId(global);
        CHECK_EQUAL("Assembly-CSharp-NativeTests::CacheWithoutNamespace", globalId);
        CHECK(global != nullptr && GetClassFromScriptClassId(globalId) == global);
        CHECK(GetClassFromScriptClassId("") == nullptr);
    }

    TEST(ScriptClassIds_SplitIntoTheirParts)
    {
        struct Case
        {
            const char* id;
            const char* assembly;
            const char* nameSpace;
            const char* className;
        } cases[] = {
            {"Game:Space:Mover", "Game", "Space", "Mover"},
            {"Game:Mover", "Game", "", "Mover"},
            {"Game::Mover", "Game", "", "Mover"},
            {"Game", "Game", "unchanged", "unchanged"},
            {"Game:A:B:C", "Game", "unchanged", "unchanged"},
            {"", "unchanged", "unchanged", "unchanged"},
        };
        for (const Case& c : cases)
        {
            IdString assembly("unchanged"), nameSpace("unchanged"), className("unchanged");
            GetScriptClassIdComponents(core::string(c.id), assembly, nameSpace, className);
            CHECK_EQUAL(std::string(c.assembly), std::string(assembly.c_str()));
            CHECK_EQUAL(std::string(c.nameSpace), std::string(nameSpace.c_str()));
            CHECK_EQUAL(std::string(c.className), std::string(className.c_str()));
        }
        CHECK_EQUAL("a:b:c", BuildScriptClassId("a", "b", "c"));
    }

    // A behaviour read on the loading thread is bound to its script there,
    // and a missing script is named in the warning: the lookups take the
    // thread-safe path off the main thread.
    TEST_FIXTURE(MonoScriptFixture, BoundScriptNames_AreFoundOnALoadingThread_LiveAndMissing)
    {
        MonoScript* script = NewScript("BoundOffTheMainThread", "Game");
        ScriptNamesOnAnotherThread names;
        names.live = PPtr<MonoScript>(script->GetInstanceID());
        names.missing = PPtr<MonoScript>(0x7ffffff0);
        Thread thread;
        CHECK(thread.Run(&ScriptNamesOnAnotherThread::Look, &names));
        thread.WaitForExit(false);
        CHECK_EQUAL("Game.BoundOffTheMainThread", names.liveName);
        CHECK_EQUAL("", names.missingName);
    }
}
