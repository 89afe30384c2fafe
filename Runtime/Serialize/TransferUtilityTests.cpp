#include "Runtime/Serialize/TransferUtility.h"

#include <set>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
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
    kTransferUtilityTestLinksID = 996001
};
} // namespace

// An object with a value, a text and two references: one the object owns
// (followed by the reference closure), one it only points at.
class TransferUtilityTestLinks : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(TransferUtilityTestLinks, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    TransferUtilityTestLinks(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    void CheckConsistency() override { ++consistencyChecks; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { lastAwakeMode = mode; }

    int value = 0;
    core::string text{kMemTest};
    PPtr<Object> owned;
    PPtr<Object> pointedAt;
    int consistencyChecks = 0;
    AwakeFromLoadMode lastAwakeMode = kDefaultAwakeFromLoadInvalid;

protected:
    ~TransferUtilityTestLinks() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(TransferUtilityTestLinks, kTransferUtilityTestLinksID, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(TransferUtilityTestLinks);

template<class TransferFunction>
void TransferUtilityTestLinks::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
    transfer.Transfer(owned, "owned", kMetaStrongReference);
    transfer.Transfer(pointedAt, "pointedAt");
}

namespace
{
struct TransferUtilityFixture : ObjectTestFixture
{
    TransferUtilityTestLinks* MakeLinks(int value, const char* text)
    {
        TransferUtilityTestLinks* links = Make<TransferUtilityTestLinks>();
        links->value = value;
        links->text = text;
        return links;
    }
};

// A record of the shape the type-tree queries walk.
struct QueryRecord
{
    Vector3f m_LocalPosition{1, 2, 3};
    std::vector<int32_t> m_List;
    PPtr<Object> m_Reference;
    static const char* GetTypeString() { return "QueryRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LocalPosition, "m_LocalPosition");
        transfer.Transfer(m_List, "m_List");
        transfer.Transfer(m_Reference, "m_Reference");
    }
};

TypeTree MakeQueryTree()
{
    TypeTree tree;
    QueryRecord record;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(record, "Base");
    return tree;
}
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST_FIXTURE(TransferUtilityFixture, ObjectVector_ReplacesTheArrayAndReadsBackWithoutAwaking)
    {
        TransferUtilityTestLinks* source = MakeLinks(42, "forty-two");
        dynamic_array<unsigned char> fresh(kMemTest);
        WriteObjectToVector(*source, fresh);
        dynamic_array<unsigned char> reused(kMemTest);
        reused.resize_initialized(300, 0xEE);
        WriteObjectToVector(*source, reused);
        CHECK(reused.size() == fresh.size() && memcmp(reused.data(), fresh.data(), fresh.size()) == 0);

        TransferUtilityTestLinks* destination = MakeLinks(0, "");
        ReadObjectFromVector(*destination, fresh);
        CHECK_EQUAL(42, destination->value);
        CHECK_EQUAL("forty-two", destination->text);
        CHECK_EQUAL(0, destination->consistencyChecks);
        CHECK_EQUAL(kDefaultAwakeFromLoadInvalid, destination->lastAwakeMode);
        CompletedReadObjectFromVector(*destination);
        CHECK_EQUAL(1, destination->consistencyChecks);
        CHECK_EQUAL(kDefaultAwakeFromLoad, destination->lastAwakeMode);

        // Fewer bytes than the array holds are fine; more are an error.
        dynamic_array<unsigned char> longer(fresh);
        longer.resize_initialized(fresh.size() + 8, 0);
        ReadObjectFromVector(*destination, longer);
        dynamic_array<unsigned char> shorter(fresh);
        shorter.resize_uninitialized(fresh.size() - 2);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!\n"
                                     "[Position out of bounds!]");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Error while reading serialized data.");
        ReadObjectFromVector(*destination, shorter);
    }

    TEST_FIXTURE(TransferUtilityFixture, CopySerialized_CopiesFieldsAndAwakesOnlyMatchingTypes)
    {
        TransferUtilityTestLinks* source = MakeLinks(7, "seven");
        TransferUtilityTestLinks* same = MakeLinks(7, "seven");
        TransferUtilityTestLinks* other = MakeLinks(8, "eight");
        CHECK(IsSerializedDataEqual(*source, *source));
        CHECK(IsSerializedDataEqual(*source, *same));
        CHECK(!IsSerializedDataEqual(*source, *other));

        CopySerializedIfDifferent(*source, *same);
        CHECK_EQUAL(kDefaultAwakeFromLoadInvalid, same->lastAwakeMode);
        CopySerializedIfDifferent(*source, *other);
        CHECK_EQUAL(7, other->value);
        CHECK_EQUAL("seven", other->text);
        CHECK_EQUAL(1, other->consistencyChecks);
        CHECK_EQUAL(kDefaultAwakeFromLoad, other->lastAwakeMode);

        ObjectTestBase* unrelated = Make<ObjectTestBase>();
        unrelated->value = 3;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Source and Destination Types do not match");
        CopySerialized(*source, *unrelated);
        CHECK_EQUAL(3, unrelated->value);
        CHECK_EQUAL(kDefaultAwakeFromLoadInvalid, unrelated->lastAwakeMode);
    }

    TEST_FIXTURE(TransferUtilityFixture, Objects_ReadThroughTheTolerantReaderUnderTheirOwnTree)
    {
        TransferUtilityTestLinks* source = MakeLinks(-5, "tolerant object");
        TypeTree tree;
        GenerateTypeTree(*source, tree);
        CHECK_EQUAL("Base", tree.Root().Name());
        CHECK_EQUAL("TransferUtilityTestLinks", tree.Root().Type());
        dynamic_array<unsigned char> bytes(kMemTest);
        WriteObjectToVector(*source, bytes);

        TransferUtilityTestLinks* read = MakeLinks(0, "");
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        read->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK(IsSerializedDataEqual(*source, *read));

        ObjectTestNamed* named = Make<ObjectTestNamed>();
        named->SetName("a named object");
        TypeTree namedTree;
        GenerateTypeTree(*named, namedTree);
        WriteObjectToVector(*named, bytes);
        ObjectTestNamed* namedRead = Make<ObjectTestNamed>();
        SafeBinaryRead namedReader(namedTree, bytes.data(), bytes.size());
        namedRead->VirtualRedirectTransfer(namedReader);
        CHECK_EQUAL("a named object", namedRead->GetName());
    }

    TEST_FIXTURE(TransferUtilityFixture, CollectPPtrs_FollowsStrongReferencesOnceEach)
    {
        TransferUtilityTestLinks* a = MakeLinks(1, "a");
        TransferUtilityTestLinks* b = MakeLinks(2, "b");
        TransferUtilityTestLinks* c = MakeLinks(3, "c");
        TransferUtilityTestLinks* self = MakeLinks(4, "self");
        // a owns b, b owns a (a cycle), a only points at c; self owns itself.
        a->owned = b;
        b->owned = a;
        a->pointedAt = c;
        self->owned = self;

        std::set<int> ids;
        CollectPPtrs(*a, ids);
        CHECK(ids == (std::set<int>{a->GetInstanceID(), b->GetInstanceID()}));
        std::set<int> selfIds;
        CollectPPtrs(*self, selfIds);
        CHECK(selfIds == std::set<int>{self->GetInstanceID()});
        std::set<int> lone;
        CollectPPtrs(*c, lone);
        CHECK(lone == std::set<int>{c->GetInstanceID()});

        std::vector<Object*> objects;
        CollectPPtrs(*b, objects);
        CHECK_EQUAL(2u, objects.size());
        if (objects.size() == 2)
        {
            CHECK(objects[0]->GetInstanceID() < objects[1]->GetInstanceID());
            CHECK((objects[0] == a && objects[1] == b) || (objects[0] == b && objects[1] == a));
        }
    }

    TEST_FIXTURE(TransferUtilityFixture, OutOfBoundsReadingError_NamesTheKindOfClass)
    {
        MonoBehaviour* behaviour = Make<MonoBehaviour>();
        ObjectTestBase* builtin = Make<ObjectTestBase>();
        const Kavex::Type* stub = Kavex::Type::GetDeserializationStubForPersistentTypeID(1999998);
        struct Case
        {
            const Kavex::Type* type;
            Object* object;
            const char* message;
        };
        const Case cases[] = {
            {TypeOf<MonoBehaviour>(), behaviour,
             "A script behaviour (script unknown or not yet loaded) has a different serialization layout when "
             "loading. (Read 12 bytes but expected 16 bytes)\nDid you #ifdef KAVEX_EDITOR a section of your "
             "serialized properties in any of your scripts?"},
            {nullptr, builtin, "Mismatched serialization in an unknown class. (Read 12 bytes but expected 16 bytes)"},
            {TypeOf<ObjectTestBase>(), builtin,
             "Mismatched serialization in the builtin class 'ObjectTestBase'. (Read 12 bytes but expected 16 bytes)"},
            {stub, builtin,
             "Mismatched serialization in the unknown class with type id '1999998'. (Read 12 bytes but expected 16 "
             "bytes)"},
        };
        for (const Case& c : cases)
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, c.message);
            OutOfBoundsReadingError(c.type, 16, 12, *c.object);
        }
    }

    TEST(TypeTreeQueries_FindPathsNamesAndElements)
    {
        const TypeTree tree = MakeQueryTree();
        const TypeTreeIterator root = tree.Root();

        const TypeTreeIterator x = FindAttributeInTypeTreeNoArrays(root, "m_LocalPosition.x");
        CHECK(!x.IsNull() && strcmp(x.Name(), "x") == 0 && strcmp(x.Type(), "float") == 0);
        CHECK(FindAttributeInTypeTreeNoArrays(root, "m_LocalPosition.w").IsNull());
        CHECK(FindAttributeInTypeTreeNoArrays(root, "m_Local").IsNull());
        CHECK(!FindAttributeInTypeTreeNoArrays(root, "m_List.Array.size").IsNull());
        CHECK_EQUAL(15, FindTypeTreeSeperator("m_LocalPosition.x"));
        CHECK_EQUAL(6, FindTypeTreeSeperator("m_List"));

        core::string path(kMemTest);
        GetTypePath(x, path);
        CHECK_EQUAL(" ->  -> Base(QueryRecord) m_LocalPosition(Vector3f) x(float) ", path);

        const TypeTreeIterator element = GetContainerElementType(root.FindChild("m_List"));
        CHECK(!element.IsNull() && strcmp(element.Name(), "data") == 0 && strcmp(element.Type(), "int") == 0);
        int32_t stored = 77;
        CHECK_EQUAL(77, GetContainerArraySize(root, &stored));

        TypeTree pptr;
        const char* const types[][3] = {
            // type, class name, script class name
            {"PPtr<Texture2D>", "Texture2D", ""},
            {"PPtr<$MyScript>", "", "MyScript"},
            {"PPtr<>", "", ""},
            {"int", "", ""},
        };
        for (const auto& t : types)
        {
            pptr.AssignTypeString(pptr.Root(), t[0]);
            CHECK_EQUAL(t[1], ExtractPPtrClassName(pptr.Root()));
            CHECK_EQUAL(t[2], ExtractMonoPPtrClassName(pptr.Root()));
        }
    }

    TEST(StreamedCompatibilityAndIndices_ComparesNodeByNode)
    {
        const TypeTree a = MakeQueryTree();
        TypeTree b = MakeQueryTree();
        CHECK(IsStreamedBinaryCompatibleAndIndices(a.Root(), b.Root()));
        const TypeTreeIterator x = b.Root().FindChild("m_LocalPosition").FindChild("x");
        struct Edit
        {
            const char* name;
            void (*apply)(TypeTreeNode&);
        };
        const Edit edits[] = {
            {"Index", [](TypeTreeNode& n) { n.m_Index += 100; }},
            {"ByteSize", [](TypeTreeNode& n) { n.m_ByteSize = 8; }},
            {"Version", [](TypeTreeNode& n) { n.m_Version = 3; }},
            {"AlignAfter", [](TypeTreeNode& n) { n.m_MetaFlag |= kMetaAlignAfter; }},
        };
        for (const Edit& edit : edits)
        {
            TypeTree edited = b;
            edit.apply(edited.GetNodeMutable(x.GetPosition()));
            CHECK_MSG(!IsStreamedBinaryCompatibleAndIndices(a.Root(), edited.Root()), edit.name);
        }
        // Other meta flags do not matter.
        TypeTree flagged = b;
        flagged.GetNodeMutable(x.GetPosition()).m_MetaFlag |= 0x1;
        CHECK(IsStreamedBinaryCompatibleAndIndices(a.Root(), flagged.Root()));
        // A renamed field or an extra child does.
        TypeTree renamed = b;
        renamed.AssignNameString(TypeTreeIterator(&renamed, x.GetPosition()), "q");
        CHECK(!IsStreamedBinaryCompatibleAndIndices(a.Root(), renamed.Root()));
    }
}

namespace
{
// The object read back through the tolerant reader under its own tree and
// through the streamed reader: each copy writes the original's bytes.
// (Objects write in the native byte order only: their swapped write is the
// empty form; the value types cover the swapped reads.)
void CheckObjectRoundTrip(const char* name, Object& original, Object& tolerantCopy, Object& streamedCopy)
{
    TypeTree tree;
    GenerateTypeTree(original, tree, kTransferSkipHierarchy);
    dynamic_array<unsigned char> bytes(kMemTest);
    WriteObjectToVector(original, bytes, kTransferSkipHierarchy);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), false, kTransferSkipHierarchy);
    tolerantCopy.VirtualRedirectTransfer(reader);
    CHECK_MSG(!reader.HasError(), name);
    CHECK_MSG(IsSerializedDataEqual(original, tolerantCopy), name);
    ReadObjectFromVector(streamedCopy, bytes, kTransferSkipHierarchy);
    CHECK_MSG(IsSerializedDataEqual(original, streamedCopy), name);
}
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST_FIXTURE(TransferUtilityFixture, EngineObjects_RoundTripThroughBothReaders)
    {
        ObjectTestBase* base = Make<ObjectTestBase>();
        base->value = 1234;
        CheckObjectRoundTrip("ObjectTestBase", *base, *Make<ObjectTestBase>(), *Make<ObjectTestBase>());

        ObjectTestNamed* named = Make<ObjectTestNamed>();
        named->SetName("named across byte orders");
        CheckObjectRoundTrip("ObjectTestNamed", *named, *Make<ObjectTestNamed>(), *Make<ObjectTestNamed>());

        TransferUtilityTestLinks* links = MakeLinks(-9, "links");
        links->owned = base;
        links->pointedAt = named;
        CheckObjectRoundTrip("TransferUtilityTestLinks", *links, *MakeLinks(0, ""), *MakeLinks(0, ""));

        GameObject* gameObject = Make<GameObject>();
        gameObject->SetName("a game object");
        CheckObjectRoundTrip("GameObject", *gameObject, *Make<GameObject>(), *Make<GameObject>());

        MonoBehaviour* behaviour = Make<MonoBehaviour>();
        behaviour->SetEnabled(false);
        // Each reader binds the unbound copy and reports its missing script.
        for (int i = 0; i < 2; ++i)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                         "The referenced script on this Behaviour (Game Object '<null>') is missing!");
        CheckObjectRoundTrip("MonoBehaviour", *behaviour, *Make<MonoBehaviour>(), *Make<MonoBehaviour>());
    }
}
