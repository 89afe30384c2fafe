#include <cstring>
#include "Runtime/Mono/MonoTestAssembly.h"

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Everything of the flag word outside the hide flags.
struct FlagWordOutsideHideFlags
{
    MemLabelIdentifier label;
    bool persistent;
    bool animationMark;
    uint32_t typeIndex;

    explicit FlagWordOutsideHideFlags(const Object& object)
        : label(object.GetMemoryLabelIdentifier()), persistent(object.IsPersistent()),
          animationMark(object.GetAnimationMark()), typeIndex(object.GetRuntimeTypeIndex())
    {
    }
    bool operator==(const FlagWordOutsideHideFlags& other) const
    {
        return label == other.label && persistent == other.persistent && animationMark == other.animationMark &&
               typeIndex == other.typeIndex;
    }
};

// Saves and restores the global execution restrictions.
struct ExecutionRestrictionsFixture
{
    ExecutionRestrictions saved = GetExecutionRestrictions();
    ~ExecutionRestrictionsFixture() { SetExecutionRestrictions(saved); }
};
} // namespace

UNIT_TEST_SUITE(Object)
{
    TEST_FIXTURE(ObjectTestFixture, Construction_LeavesTheObjectUnnumberedUntilRegistered)
    {
        ObjectTestDerived* object =
            BaseObjectInternal::NewObject<ObjectTestDerived>(kMemBaseObject, kObjectCreationDefault);
        CHECK_EQUAL(0, object->GetInstanceID());
        CHECK_EQUAL(0, static_cast<int>(object->GetHideFlags()));
        CHECK(!object->IsPersistent());
        CHECK_EQUAL(static_cast<uint32_t>(Object::kUncomputedTypeIndex), object->GetRuntimeTypeIndex());
        CHECK(object->GetType() == nullptr);
        CHECK(!object->IsDerivedFrom(TypeOf<Object>()));
        CHECK_EQUAL(kMemBaseObjectId, object->GetMemoryLabelIdentifier());
        CHECK_EQUAL(-1, object->GetProfilerListIndex());

        Object::AllocateAndAssignInstanceID(object);
        Track(object);
        CHECK(object->GetInstanceID() < 0 && object->GetInstanceID() % 2 == 0);
        CHECK_EQUAL(TypeOf<ObjectTestDerived>(), object->GetType());
        CHECK_EQUAL(TypeOf<ObjectTestDerived>()->GetRuntimeTypeIndex(), object->GetRuntimeTypeIndex());
    }

    PARAMETRIC_TEST_SOURCE(SetHideFlags_KeepsTheLowSevenBitsOnly, (int, int))
    {
        testCase.WithValues(1, 1);
        testCase.WithValues(64, 64);
        testCase.WithValues(127, 127);
        testCase.WithValues(200, 72);
        testCase.WithValues(128, 0);
    }
    PARAMETRIC_TEST(SetHideFlags_KeepsTheLowSevenBitsOnly, (int given, int stored))
    {
        ObjectTestFixture fixture;
        ObjectTestBase* object = fixture.Make<ObjectTestBase>();
        object->SetAnimationMark(true);
        const FlagWordOutsideHideFlags before(*object);
        object->SetHideFlags(static_cast<Object::HideFlags>(given));
        CHECK_EQUAL(stored, static_cast<int>(object->GetHideFlags()));
        CHECK(before == FlagWordOutsideHideFlags(*object));
        object->SetHideFlags(Object::kHideFlagsNone);
        CHECK(before == FlagWordOutsideHideFlags(*object));
        object->SetAnimationMark(false);
    }

    TEST_FIXTURE(ObjectTestFixture, SetIsPersistent_ChangesOnlyItsBit)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        object->SetHideFlags(Object::kHideAndDontSave);
        object->SetIsPersistent(true);
        object->SetIsPersistent(true);
        CHECK(object->IsPersistent());
        CHECK_EQUAL(61, static_cast<int>(object->GetHideFlags()));
        object->SetIsPersistent(false);
        CHECK(!object->IsPersistent());
        CHECK_EQUAL(TypeOf<ObjectTestBase>(), object->GetType());
    }

    TEST_FIXTURE(ObjectTestFixture, IsDerivedFrom_HoldsForTheClassAndItsBasesOnly)
    {
        ObjectTestBase* base = Make<ObjectTestBase>();
        ObjectTestDerived* derived = Make<ObjectTestDerived>();
        struct Case
        {
            Object* object;
            const Kavex::Type* type;
            bool derives;
        } cases[] = {
            {derived, TypeOf<ObjectTestDerived>(), true},  {derived, TypeOf<ObjectTestBase>(), true},
            {derived, TypeOf<EditorExtension>(), true},    {derived, TypeOf<Object>(), true},
            {derived, TypeOf<ObjectTestSibling>(), false}, {base, TypeOf<ObjectTestDerived>(), false},
            {base, TypeOf<ObjectTestBase>(), true},        {base, TypeOf<NamedObject>(), false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.derives, c.object->IsDerivedFrom(c.type));
    }

    TEST_FIXTURE(ObjectTestFixture, Names_PlainObjectsHaveTheEmptyName)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        object->SetName("ignored");
        CHECK_EQUAL("", core::string(object->GetName()));
    }

    TEST_FIXTURE(ObjectTestFixture, InstanceIDOffset_ReadsTheIDFromTheObjectsBytes)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        int stored = 0;
        memcpy(&stored,
               reinterpret_cast<const char*>(static_cast<Object*>(object)) + Object::GetOffsetOfInstanceIdMember(),
               sizeof(stored));
        CHECK_EQUAL(object->GetInstanceID(), stored);
    }

    TEST_FIXTURE(ObjectTestFixture, ScriptingWrapper_AttachAndDetachKeepBothSidesInStep)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int handlesBefore = ScriptingGCHandle::GetLiveHandleCountForTesting();

        object->SetCachedScriptingObject(nullptr);
        CHECK(!object->HasScriptingHandle());
        CHECK(!object->RevertWeakHandle());

        ScriptingObjectPtr wrapper = TestScripts::NewEngineObjectWrapper();
        object->SetCachedScriptingObject(wrapper);
        CHECK_EQUAL(static_cast<Object*>(object), Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
        CHECK_EQUAL(wrapper, object->GetCachedScriptingObject());
        CHECK_EQUAL(GCHANDLE_STRONG, object->GetScriptingHandle().GetWeakness());

        object->SetCachedScriptingObject(nullptr);
        CHECK(Scripting::GetCachedPtrFromScriptingWrapper(wrapper) == nullptr);
        CHECK(!object->HasScriptingHandle());
        CHECK_EQUAL(handlesBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }

    TEST_FIXTURE(ObjectTestFixture, WeakHandle_RevertsWhileTheWrapperLives)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        ScriptingObjectPtr wrapper = TestScripts::NewEngineObjectWrapper();
        object->SetCachedScriptingObject(wrapper);
        object->SetupWeakHandle();
        CHECK_EQUAL(GCHANDLE_WEAK, object->GetScriptingHandle().GetWeakness());
        CHECK(Scripting::GetCachedPtrFromScriptingWrapper(wrapper) == nullptr);

        // The wrapper is on this stack, so a collection keeps it.
        TestScripts::CollectGarbage();
        CHECK(object->RevertWeakHandle());
        CHECK_EQUAL(GCHANDLE_STRONG, object->GetScriptingHandle().GetWeakness());
        CHECK_EQUAL(static_cast<Object*>(object), Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
        object->SetCachedScriptingObject(nullptr);
    }

    TEST_FIXTURE(ObjectTestFixture, WeakHandle_CollectedWrapperLeavesNoHandle)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int handlesBefore = ScriptingGCHandle::GetLiveHandleCountForTesting();
        // The wrapper is made and weakened on a thread that ends, so no
        // stack refers to it when the collector runs.
        TestScripts::RunOnAttachedThread(
            [](void* data) {
                Object* native = static_cast<Object*>(data);
                native->SetCachedScriptingObject(TestScripts::NewEngineObjectWrapper());
                native->SetupWeakHandle();
            },
            static_cast<Object*>(object));
        TestScripts::CollectGarbage();

        CHECK(!object->RevertWeakHandle());
        CHECK(!object->HasScriptingHandle());
        CHECK_EQUAL(handlesBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }

    TEST_FIXTURE(ExecutionRestrictionsFixture, SetExecutionRestrictions_ReturnsThePreviousSet)
    {
        SetExecutionRestrictions(kNoRestriction);
        CHECK_EQUAL(kNoRestriction, SetExecutionRestrictions(kDisableImmediateDestruction));
        CHECK_EQUAL(kDisableImmediateDestruction, SetExecutionRestrictions(static_cast<ExecutionRestrictions>(
                                                      kDisableImmediateDestruction | kDisableSendMessage)));
        CHECK_EQUAL(5, static_cast<int>(GetExecutionRestrictions()));
    }

    // Writing, reading the bytes back into the same object and writing
    // again give the same stream, for every concrete class.
    TEST_FIXTURE(ObjectTestFixture, EveryConcreteClass_RoundTripsAfterReset)
    {
        static const char* const kExcluded[] = {"GameManager", "MonoBehaviour", "AudioMixer"};
        dynamic_array<const Kavex::Type*> types(kMemTest);
        TypeOf<Object>()->FindAllDerivedClasses(types, Kavex::Type::kOnlyNonAbstract);
        for (const Kavex::Type* type : types)
        {
            bool excluded = false;
            for (const char* name : kExcluded)
            {
                const Kavex::Type* base = Kavex::Type::FindTypeByName(name);
                excluded |= base != nullptr && type->IsDerivedFrom(base);
            }
            if (excluded)
                continue;
            Object* object = Track(Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault));
            CHECK(object != nullptr);
            if (object == nullptr)
                continue;
            object->Reset();
            dynamic_array<uint8_t> first(kMemTest);
            StreamedBinaryWrite<false> writer(first);
            object->VirtualRedirectTransfer(writer);
            writer.CompleteWriting();
            StreamedBinaryRead<false> reader(first.data(), first.size());
            object->VirtualRedirectTransfer(reader);
            CHECK(!reader.HasError());
            dynamic_array<uint8_t> second(kMemTest);
            StreamedBinaryWrite<false> again(second);
            object->VirtualRedirectTransfer(again);
            again.CompleteWriting();
            CHECK(first.size() == second.size() &&
                  (first.empty() || memcmp(first.data(), second.data(), first.size()) == 0));

            // The other byte order: as long, read back by the swapping
            // reader, written again the same.
            dynamic_array<uint8_t> swapped(kMemTest);
            StreamedBinaryWrite<true> swappingWriter(swapped);
            object->VirtualRedirectTransfer(swappingWriter);
            swappingWriter.CompleteWriting();
            CHECK_EQUAL(first.size(), swapped.size());
            StreamedBinaryRead<true> swappingReader(swapped.data(), swapped.size());
            object->VirtualRedirectTransfer(swappingReader);
            CHECK(!swappingReader.HasError());
            CHECK_EQUAL(swapped.size(), swappingReader.GetPosition());
            dynamic_array<uint8_t> swappedAgain(kMemTest);
            StreamedBinaryWrite<true> swappingAgain(swappedAgain);
            object->VirtualRedirectTransfer(swappingAgain);
            swappingAgain.CompleteWriting();
            CHECK(swapped.size() == swappedAgain.size() &&
                  (swapped.empty() || memcmp(swapped.data(), swappedAgain.data(), swapped.size()) == 0));
        }
    }

    // Construction and Reset set every serialized field: objects built in
    // memory filled with 0x00 and with 0xFF write the same stream.
    TEST_FIXTURE(ObjectTestFixture, EveryConcreteClass_InitializesAllItsSerializedFields)
    {
        static const char* const kExcluded[] = {"MonoManager", "AudioMixer"};
        struct FillGuard
        {
            ~FillGuard() { BaseObjectInternal::g_FillNewObjectBlocksForTesting = -1; }
        } guard;
        dynamic_array<const Kavex::Type*> types(kMemTest);
        TypeOf<Object>()->FindAllDerivedClasses(types, Kavex::Type::kOnlyNonAbstract);
        for (const Kavex::Type* type : types)
        {
            bool excluded = false;
            for (const char* name : kExcluded)
            {
                const Kavex::Type* base = Kavex::Type::FindTypeByName(name);
                excluded |= base != nullptr && type->IsDerivedFrom(base);
            }
            if (excluded)
                continue;
            dynamic_array<uint8_t> streams[2] = {dynamic_array<uint8_t>(kMemTest), dynamic_array<uint8_t>(kMemTest)};
            const int fills[2] = {0x00, 0xFF};
            for (int i = 0; i < 2; ++i)
            {
                BaseObjectInternal::g_FillNewObjectBlocksForTesting = fills[i];
                Object* object = Track(Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault));
                BaseObjectInternal::g_FillNewObjectBlocksForTesting = -1;
                CHECK(object != nullptr);
                if (object == nullptr)
                    break;
                object->Reset();
                StreamedBinaryWrite<false> writer(streams[i]);
                object->VirtualRedirectTransfer(writer);
                writer.CompleteWriting();
            }
            const bool same =
                streams[0].size() == streams[1].size() &&
                (streams[0].empty() || memcmp(streams[0].data(), streams[1].data(), streams[0].size()) == 0);
            CHECK_MSG(same, type->GetName());
        }
    }

    TEST(Factories_OfAbstractClassesProduceNothing)
    {
        CHECK((ProduceHelper<EditorExtension, true>::Produce(kMemBaseObject, kObjectCreationDefault)) == nullptr);
        CHECK(TypeOf<EditorExtension>()->GetFactory()(kMemBaseObject, kObjectCreationDefault) == nullptr);
        CHECK_EQUAL(18, TypeOf<EditorExtension>()->GetPersistentTypeID());
        CHECK(TypeOf<EditorExtension>()->GetBaseClass() == TypeOf<Object>());
    }
}
