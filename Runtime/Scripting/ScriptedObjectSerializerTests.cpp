#include "Runtime/Scripting/ScriptedObjectSerializer.h"

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
enum
{
    kScriptedHostTestID = 996101
};
} // namespace

// A native type whose objects hold a script instance through the
// serializer, with one field of engine data of its own.
class ScriptedHostTest : public EditorExtension, public IScriptedObject
{
    KAVEX_DECLARE_OBJECT(ScriptedHostTest, EditorExtension);

public:
    ScriptedHostTest(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    ScriptedObjectContext& Context()
    {
        m_Context = ScriptedObjectContext{this, nullptr, this};
        return m_Context;
    }
    template<class TransferFunction>
    void TransferAll(TransferFunction& transfer)
    {
        serializer.Transfer(Context(), "ScriptedHostTest", transfer);
    }

    bool CanUseScript(MonoScript*, ScriptingClassPtr) override { return acceptsScripts; }
    void TransferEngineData(GenerateTypeTreeTransfer& transfer) override { TransferHostValue(transfer); }
    void TransferEngineData(SafeBinaryRead& transfer) override { TransferHostValue(transfer); }
    void TransferEngineData(StreamedBinaryRead<false>& transfer) override { TransferHostValue(transfer); }
    void TransferEngineData(StreamedBinaryRead<true>& transfer) override { TransferHostValue(transfer); }
    void TransferEngineData(StreamedBinaryWrite<false>& transfer) override { TransferHostValue(transfer); }
    void TransferEngineData(RemapPPtrTransfer& transfer) override { TransferHostValue(transfer); }

    ScriptedObjectSerializer serializer;
    int32_t hostValue = 0;
    bool acceptsScripts = true;

protected:
    ~ScriptedHostTest() override {}

private:
    template<class TransferFunction>
    void TransferHostValue(TransferFunction& transfer)
    {
        transfer.Transfer(hostValue, "hostValue");
    }

    ScriptedObjectContext m_Context{};
};

KAVEX_IMPLEMENT_REGISTER_CLASS(ScriptedHostTest, kScriptedHostTestID, kTypeNoFlags);

namespace
{
struct ScriptedObjectFixture : ObjectTestFixture
{
    ScriptedObjectFixture() { TestScripts::GetImage(); }
    ~ScriptedObjectFixture()
    {
        for (MonoScript* script : scripts)
            DestroySingleObject(script);
    }

    MonoScript* NewScript(const char* className)
    {
        MonoScript* script = CreateMonoScriptFromScriptingType(TestScripts::GetClass(className));
        scripts.push_back(script);
        return script;
    }
    ScriptedHostTest* NewHost(MonoScript* script)
    {
        ScriptedHostTest* host = Make<ScriptedHostTest>();
        if (script != nullptr)
            host->serializer.SetScript(host->Context(), PPtr<MonoScript>(script), nullptr);
        return host;
    }
    template<class T>
    static T& Field(ScriptingObjectPtr object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + mono_field_get_offset(field));
    }
    static dynamic_array<uint8_t> Write(ScriptedHostTest& host)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        StreamedBinaryWrite<false> writer(bytes);
        host.TransferAll(writer);
        writer.CompleteWriting();
        return bytes;
    }

    std::vector<MonoScript*> scripts;
};

struct RemapFunctor : InstanceIDFunctor
{
    std::pair<int, int> remap;
    std::vector<int> seen;
    int GenerateInstanceID(int instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID == remap.first ? remap.second : instanceID;
    }
};
} // namespace

UNIT_TEST_SUITE(ScriptedObjectSerializer)
{
    TEST_FIXTURE(ScriptedObjectFixture, Binary_RoundTripsHostDataScriptAndScriptFields)
    {
        MonoScript* script = NewScript("ScriptedPayload");
        ScriptedHostTest* source = NewHost(script);
        CHECK(source->serializer.GetClass() == TestScripts::GetClass("ScriptedPayload"));
        ScriptingObjectPtr instance = source->GetCachedScriptingObject();
        CHECK(instance != nullptr);
        if (instance == nullptr)
            return;
        // The constructor ran: the field initialiser is in place.
        CHECK_EQUAL(3, Field<int32_t>(instance, "count"));
        source->hostValue = 11;
        Field<int32_t>(instance, "count") = 9;

        dynamic_array<uint8_t> bytes = Write(*source);
        // The host's int, the 12-byte reference, then the script's int and
        // its null reference.
        CHECK_EQUAL(4u + 12u + 4u + 12u, bytes.size());

        ScriptedHostTest* copy = NewHost(nullptr);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        copy->TransferAll(reader);
        CHECK_EQUAL(11, copy->hostValue);
        CHECK_EQUAL(script->GetInstanceID(), copy->serializer.GetScript().GetInstanceID());
        CHECK(copy->serializer.GetClass() == source->serializer.GetClass());
        CHECK_EQUAL("KavexNativeTests.ScriptedPayload", copy->serializer.GetScriptFullClassName());
        ScriptingObjectPtr copied = copy->GetCachedScriptingObject();
        CHECK(copied != nullptr && copied != instance);
        if (copied != nullptr)
            CHECK_EQUAL(9, Field<int32_t>(copied, "count"));

        // The same bytes read against their type tree.
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        source->TransferAll(generator);
        ScriptedHostTest* safeCopy = NewHost(nullptr);
        SafeBinaryRead safeReader(tree, bytes.data(), bytes.size());
        safeCopy->TransferAll(safeReader);
        CHECK(!safeReader.HasError());
        CHECK_EQUAL(11, safeCopy->hostValue);
        CHECK_EQUAL(script->GetInstanceID(), safeCopy->serializer.GetScript().GetInstanceID());
        ScriptingObjectPtr safeCopied = safeCopy->GetCachedScriptingObject();
        CHECK(safeCopied != nullptr);
        if (safeCopied != nullptr)
            CHECK_EQUAL(9, Field<int32_t>(safeCopied, "count"));
    }

    TEST_FIXTURE(ScriptedObjectFixture, TypeTree_IsHostDataThenScriptThenScriptFields_WithoutName)
    {
        ScriptedHostTest* host = NewHost(NewScript("ScriptedPayload"));
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        host->TransferAll(generator);
        CHECK_EQUAL("ScriptedHostTest", tree.Root().Type());
        std::string names;
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            names += std::string(child.Name()) + ":" + child.Type() + " ";
        CHECK_EQUAL("hostValue:int m_Script:PPtr<MonoScript> count:int target:PPtr<$Object> ", names);
        std::string reference;
        TypeTreeIterator script = tree.Root().Children().Next();
        for (TypeTreeIterator child = script.Children(); !child.IsNull(); child = child.Next())
            reference += std::string(child.Name()) + ":" + child.Type() + " ";
        CHECK_EQUAL("m_FileID:int m_PathID:SInt64 ", reference);
    }

    TEST_FIXTURE(ScriptedObjectFixture, MissingScript_LeavesNoClassNoInstance_AndKeepsTheReference)
    {
        const int missingID = 0x7ff00001;
        ScriptedHostTest* host = NewHost(nullptr);
        host->serializer.SetScript(host->Context(), PPtr<MonoScript>(missingID), nullptr);
        CHECK_EQUAL(missingID, host->serializer.GetScript().GetInstanceID());
        CHECK(host->serializer.GetClass() == nullptr);
        CHECK(host->GetCachedScriptingObject() == nullptr);
        // Bound to the cache of "no class"; -1 is only for no cache at all.
        CHECK_EQUAL(static_cast<int>(kMonoScriptTypeNoClass), host->serializer.GetScriptType());
        host->serializer.ReleaseMonoInstance(host->Context());
        CHECK_EQUAL(-1, host->serializer.GetScriptType());
        host->hostValue = 5;

        // Without an instance only the host data and the reference are
        // stored, and they read back.
        dynamic_array<uint8_t> bytes = Write(*host);
        CHECK_EQUAL(4u + 12u, bytes.size());
        ScriptedHostTest* copy = NewHost(nullptr);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        copy->TransferAll(reader);
        CHECK_EQUAL(5, copy->hostValue);
        CHECK_EQUAL(missingID, copy->serializer.GetScript().GetInstanceID());
        CHECK(copy->GetCachedScriptingObject() == nullptr);
    }

    TEST_FIXTURE(ScriptedObjectFixture, FindMonoScriptFromClass_RefusesNullUnregisteredAndUnfitClasses)
    {
        ScriptedHostTest* host = NewHost(nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Instance couldn't be created because type was null.");
        CHECK(host->serializer.FindMonoScriptFromClass(host->Context(), nullptr) == nullptr);

        // A class without a script asset: no script, no message; SetClass
        // binds the class directly.
        ScriptingClassPtr payload = TestScripts::GetClass("ScriptedPayload");
        CHECK(host->serializer.FindMonoScriptFromClass(host->Context(), payload) == nullptr);
        host->serializer.SetClass(host->Context(), payload, nullptr);
        CHECK(host->serializer.GetClass() == payload);
        CHECK(host->GetCachedScriptingObject() != nullptr);
        CHECK_EQUAL(0, host->serializer.GetScript().GetInstanceID());

        MonoScript* script = NewScript("ScriptedPayload");
        CHECK(host->serializer.FindMonoScriptFromClass(host->Context(), payload) == script);
        host->acceptsScripts = false;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Instance of ScriptedPayload couldn't be created. The the script class does not "
                                     "derive from the proper base type class.");
        CHECK(host->serializer.FindMonoScriptFromClass(host->Context(), payload) == nullptr);
    }

    TEST_FIXTURE(ScriptedObjectFixture, Remap_ChangesReferencesInsideTheScriptFields)
    {
        MonoScript* script = NewScript("ScriptedPayload");
        ScriptedHostTest* host = NewHost(script);
        ScriptingObjectPtr instance = host->GetCachedScriptingObject();
        CHECK(instance != nullptr);
        if (instance == nullptr)
            return;
        ObjectTestBase* before = Make<ObjectTestBase>();
        ObjectTestBase* after = Make<ObjectTestBase>();
        Field<ScriptingObjectPtr>(instance, "target") =
            Scripting::GetScriptingWrapperForInstanceID(before->GetInstanceID());

        RemapFunctor functor;
        functor.remap = std::make_pair(before->GetInstanceID(), after->GetInstanceID());
        RemapPPtrTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&functor);
        host->TransferAll(remap);

        // The script reference first, then the field; the script stays bound.
        CHECK_EQUAL(2u, functor.seen.size());
        if (functor.seen.size() == 2)
        {
            CHECK_EQUAL(script->GetInstanceID(), functor.seen[0]);
            CHECK_EQUAL(before->GetInstanceID(), functor.seen[1]);
        }
        CHECK(host->GetCachedScriptingObject() == instance);
        CHECK(Field<ScriptingObjectPtr>(instance, "target") ==
              Scripting::GetScriptingWrapperForInstanceID(after->GetInstanceID()));
    }
}
