#include <cstring>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestFixtures.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef dynamic_array<uint8_t> GameObjectBytes;

// Little or big endian bytes, appended field by field.
class GameObjectByteBuilder
{
public:
    explicit GameObjectByteBuilder(bool bigEndian = false) : m_BigEndian(bigEndian) {}
    template<class T>
    GameObjectByteBuilder& Add(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Bytes.push_back(bytes[m_BigEndian ? sizeof(T) - 1 - i : i]);
        return *this;
    }
    GameObjectByteBuilder& Text(const char* text)
    {
        Add(static_cast<int32_t>(strlen(text)));
        for (const char* c = text; *c != '\0'; ++c)
            m_Bytes.push_back(static_cast<uint8_t>(*c));
        return Pad();
    }
    GameObjectByteBuilder& Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

std::vector<uint8_t> GameObjectBytesAsVector(const GameObjectBytes& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template<class T>
void PokeGameObjectBytes(GameObjectBytes& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

struct SerializationFixture : GameObjectFixture
{
    GameObjectBytes Write(Object& object, uint32_t flags = kTransferNone)
    {
        GameObjectBytes out(kMemTest);
        StreamedBinaryWrite<false> writer(out, flags);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return out;
    }

    template<bool kSwap = false>
    bool Read(Object& object, const void* data, size_t size, uint32_t flags = kTransferNone)
    {
        StreamedBinaryRead<kSwap> reader(data, size, flags);
        object.VirtualRedirectTransfer(reader);
        return !reader.HasError();
    }
    bool Read(Object& object, const GameObjectBytes& bytes, uint32_t flags = kTransferNone)
    {
        return Read(object, bytes.data(), bytes.size(), flags);
    }

    // The game object a test writes: a transform and two components, a
    // layer, a name, a tag and the self-active flag.
    GameObject& MakeSource()
    {
        GameObject& gameObject = NewGameObjectWithTransform("Source", true);
        AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestPlainComponent>(gameObject);
        gameObject.SetLayer(12);
        gameObject.SetTag(7);
        return gameObject;
    }
};

// The game object's stored form of version 4: the list as pairs of a class
// number and the reference.
struct StoredGameObjectV4
{
    typedef std::pair<int32_t, PPtr<Kavex::Component>> Pair;
    dynamic_array<Pair> m_Component{kMemTest};
    uint32_t m_Layer = 0;
    core::string m_Name;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    int version = 4;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Component, "m_Component");
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");
    }

    void Store(TypeTree& tree, GameObjectBytes& bytes)
    {
        GenerateTypeTreeTransfer generator(tree);
        generator.BeginTransfer("Base", "GameObject", nullptr, kMetaNone);
        Transfer(generator);
        generator.EndTransfer();
        StreamedBinaryWrite<false> writer(bytes);
        Transfer(writer);
        writer.CompleteWriting();
    }
};

// Maps one instance ID to another.
class RemapOneInstanceID : public GenerateIDFunctor
{
public:
    RemapOneInstanceID(int from, int to) : m_From(from), m_To(to) {}
    int GenerateInstanceID(int oldInstanceID, uint32_t metaFlags) override
    {
        lastMetaFlags = metaFlags;
        return oldInstanceID == m_From ? m_To : oldInstanceID;
    }
    uint32_t lastMetaFlags = 0;

private:
    int m_From;
    int m_To;
};
} // namespace

UNIT_TEST_SUITE(GameObjectSerialization)
{
    TEST_FIXTURE(SerializationFixture, StreamedRoundTrip_KeepsComponentsInOrder_LayerNameTagAndFlag)
    {
        GameObject& source = MakeSource();
        const GameObjectBytes bytes = Write(source);

        GameObject& copy = NewGameObject("Copy");
        CHECK(Read(copy, bytes));
        CHECK_EQUAL(source.GetComponentCount(), copy.GetComponentCount());
        for (int i = 0; i < source.GetComponentCount(); ++i)
        {
            CHECK_EQUAL(source.GetComponentPtrAtIndex(i), copy.GetComponentPtrAtIndex(i));
            CHECK_EQUAL(source.GetComponentContainer()[i].typeIndex, copy.GetComponentContainer()[i].typeIndex);
        }
        CHECK_EQUAL(12, copy.GetLayer());
        CHECK_EQUAL("Source", copy.GetName());
        CHECK_EQUAL(7u, copy.GetTag());
        CHECK(copy.IsSelfActive());
        // The copy lists the source's components: it lets go of them.
        copy.GetComponentContainerInternal().clear();
    }

    PARAMETRIC_TEST_SOURCE(StreamedLayout_IsByteExact_NamePaddedToFour, (const char*, int))
    {
        testCase.WithValues("abcde", 3);
        testCase.WithValues("abcd", 0);
        testCase.WithValues("", 0);
    }

    PARAMETRIC_TEST_FIXTURE(SerializationFixture, StreamedLayout_IsByteExact_NamePaddedToFour,
                            (const char* name, int padding))
    {
        GameObject& gameObject = NewGameObjectWithTransform(name, true);
        gameObject.SetLayer(3);
        gameObject.SetTag(0x1234);
        const int transformID = gameObject.GetComponentAtIndex(0).GetInstanceID();
        const GameObjectBytes bytes = Write(gameObject);

        GameObjectByteBuilder expected;
        expected.Add<int32_t>(1).Add<int32_t>(transformID).Add<int64_t>(0);
        expected.Add<uint32_t>(3).Text(name).Add<uint16_t>(0x1234).Add<uint8_t>(1);
        CHECK(GameObjectBytesAsVector(bytes) == expected.Get());
        CHECK_EQUAL(20 + 4 + strlen(name) + padding + 3, bytes.size());
    }

    TEST_FIXTURE(SerializationFixture, InAFile_ReferencesAreStoredAsFileLocalIdentifiers)
    {
        const core::string path("GameObjectSerializationTests/file");
        PersistentManager& manager = GetPersistentManager();
        const int gameObjectID = manager.GetInstanceIDFromPathAndFileID(path, 10);
        const int componentID = manager.GetInstanceIDFromPathAndFileID(path, 20);
        GameObject* gameObject = static_cast<GameObject*>(
            Object::Produce(TypeOf<GameObject>(), gameObjectID, kMemBaseObject, kObjectCreationDefault));
        Kavex::Component* component = static_cast<Kavex::Component*>(Object::Produce(
            TypeOf<GameObjectTestPlainComponent>(), componentID, kMemBaseObject, kObjectCreationDefault));
        Track(*gameObject);
        Track(*component);
        gameObject->Reset();
        component->Reset();
        gameObject->AddComponentInternal(component);

        // References convert relative to the file being written and read.
        ActiveSerializedFileScope inFile(path);
        LocalSerializedObjectIdentifier expected;
        CHECK(manager.InstanceIDToLocalSerializedObjectIdentifier(componentID, expected));
        const GameObjectBytes bytes = Write(*gameObject, kTransferFromSerializedFile);
        GameObjectByteBuilder list;
        list.Add<int32_t>(1).Add<int32_t>(expected.localSerializedFileIndex).Add<int64_t>(20);
        CHECK(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16) == list.Get());

        GameObject& copy = NewGameObject("copy");
        CHECK(Read(copy, bytes, kTransferFromSerializedFile));
        CHECK_EQUAL(component, copy.GetComponentPtrAtIndex(0));
        copy.GetComponentContainerInternal().clear();

        GameObjectTestPlainComponent& loose = NewComponent<GameObjectTestPlainComponent>();
        CHECK(Read(loose, Write(*component, kTransferFromSerializedFile), kTransferFromSerializedFile));
        CHECK_EQUAL(gameObject, loose.GetGameObjectPtr());
        GameObject::AddComponentInternal(*gameObject, loose);
        StoredTestFiles::Forget(path);
    }

    TEST_FIXTURE(SerializationFixture, SkippingTheLinks_LeavesOutTheListAndTheBackReference_BothWays)
    {
        GameObject& source = MakeSource();
        const GameObjectBytes withLinks = Write(source);
        const GameObjectBytes withoutLinks = Write(source, kTransferSkipHierarchy);
        CHECK_EQUAL(withLinks.size() - (4 + 3 * 12), withoutLinks.size());
        CHECK(GameObjectBytesAsVector(withoutLinks) ==
              GameObjectByteBuilder().Add<uint32_t>(12).Text("Source").Add<uint16_t>(7).Add<uint8_t>(1).Get());

        GameObject& target = NewGameObjectWithTransform("target", false);
        CHECK(Read(target, withoutLinks, kTransferSkipHierarchy));
        CHECK_EQUAL(1, target.GetComponentCount());
        CHECK_EQUAL("Source", target.GetName());

        Kavex::Component& component = source.GetComponentAtIndex(1);
        CHECK_EQUAL(0u, Write(component, kTransferSkipHierarchy).size());
        CHECK_EQUAL(12u, Write(component).size());
        GameObjectTestComponent& loose = NewComponent<GameObjectTestComponent>();
        CHECK(Read(loose, Write(component)));
        CHECK_EQUAL(&source, loose.GetGameObjectPtr());
        GameObject::AddComponentInternal(source, loose);
    }

    TEST_FIXTURE(SerializationFixture, AReferenceToAnotherKindOfObject_ReadsAsNull)
    {
        GameObject& source = MakeSource();
        GameObject& notAComponent = NewGameObject("other");
        GameObjectBytes bytes = Write(source);
        PokeGameObjectBytes<int32_t>(bytes, 4 + 12, notAComponent.GetInstanceID()); // the second entry
        GameObject& target = NewGameObject("target");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "not Component as its reference expects");
        CHECK(Read(target, bytes));
        CHECK_EQUAL(3, target.GetComponentCount());
        CHECK(target.GetComponentPtrAtIndex(1) == nullptr);
        CHECK_EQUAL(-1, target.GetComponentContainer()[1].typeIndex);

        GameObjectTestComponent& loose = NewComponent<GameObjectTestComponent>();
        const std::vector<uint8_t> reference =
            GameObjectByteBuilder().Add<int32_t>(source.GetComponentAtIndex(0).GetInstanceID()).Add<int64_t>(0).Get();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "not GameObject as its reference expects");
        CHECK(Read(loose, reference.data(), reference.size()));
        CHECK(loose.GetGameObjectPtr() == nullptr);
        target.GetComponentContainerInternal().clear();
    }

    TEST_FIXTURE(SerializationFixture, AStoredLayerOutsideTheRange_IsRefusedAndTheLayerKept)
    {
        GameObject& source = MakeSource();
        GameObjectBytes bytes = Write(source, kTransferSkipHierarchy);
        PokeGameObjectBytes<uint32_t>(bytes, 0, 40);
        GameObject& target = NewGameObject("target");
        target.SetLayer(5);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The layer needs to be in the range [0...31]");
        Read(target, bytes, kTransferSkipHierarchy);
        CHECK_EQUAL(5, target.GetLayer());
        CHECK_EQUAL("Source", target.GetName());
    }

    PARAMETRIC_TEST_SOURCE(ABrokenStream_ChangesNothing, (size_t, int32_t))
    {
        testCase.WithName("ComponentCountBeyondTheBytesLeft").WithValues(0, 0x7fffffff);
        testCase.WithName("NegativeComponentCount").WithValues(0, -1);
        testCase.WithName("NameLengthBeyondTheBytesLeft").WithValues(4 + 3 * 12 + 4, 1000);
    }

    PARAMETRIC_TEST_FIXTURE(SerializationFixture, ABrokenStream_ChangesNothing, (size_t offset, int32_t value))
    {
        GameObject& source = MakeSource();
        GameObjectBytes bytes = Write(source);
        PokeGameObjectBytes<int32_t>(bytes, offset, value);
        GameObject& target = NewGameObjectWithTransform("target", false);
        target.SetTag(3);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!\n[Position out of bounds!]");
        CHECK(!Read(target, bytes));
        CHECK_EQUAL(1, target.GetComponentCount());
        CHECK_EQUAL(&target, target.GetComponentAtIndex(0).GetGameObjectPtr());
        CHECK_EQUAL("target", target.GetName());
        CHECK_EQUAL(3u, target.GetTag());
        CHECK_EQUAL(0, target.GetLayer());
        CHECK(!target.IsSelfActive());
    }

    TEST_FIXTURE(SerializationFixture, ByteSwappedData_IsReadWholeNumberByWholeNumber)
    {
        GameObjectByteBuilder big(true);
        big.Add<int32_t>(0).Add<uint32_t>(30).Text("Swapped").Add<uint16_t>(0x0102).Add<uint8_t>(1);
        GameObject& target = NewGameObject("target");
        CHECK(Read<true>(target, big.Get().data(), big.Get().size()));
        CHECK_EQUAL(30, target.GetLayer());
        CHECK_EQUAL("Swapped", target.GetName());
        CHECK_EQUAL(0x0102u, target.GetTag());
        CHECK(target.IsSelfActive());
    }

    TEST_FIXTURE(SerializationFixture, TypeTree_NamesTheFieldsTheirTypesAndFlags)
    {
        GameObject& gameObject = MakeSource();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        gameObject.VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Base", root.Name());
        CHECK_EQUAL("GameObject", root.Type());
        CHECK_EQUAL(5, root.GetNode().m_Version);
        struct Field
        {
            const char* name;
            const char* type;
            int byteSize;
        };
        const Field fields[] = {{"m_Component", "vector", -1},
                                {"m_Layer", "unsigned int", 4},
                                {"m_Name", "string", -1},
                                {"m_Tag", "UInt16", 2},
                                {"m_IsActive", "bool", 1}};
        CHECK_EQUAL(5u, size_t(GetTypeChildrenCount(root)));
        for (size_t i = 0; i < 5 && i < size_t(GetTypeChildrenCount(root)); ++i)
        {
            CHECK_EQUAL(fields[i].name, root.Child(i).Name());
            CHECK_EQUAL(fields[i].type, root.Child(i).Type());
            CHECK_EQUAL(fields[i].byteSize, root.Child(i).GetNode().m_ByteSize);
        }
        const TypeTreeIterator list = root.FindChild("m_Component");
        CHECK(!list.IsNull());
        if (list.IsNull())
            return;
        CHECK_EQUAL(0x41u, list.GetNode().m_MetaFlag & 0x41u);
        const TypeTreeIterator array = list.FindChild("Array");
        CHECK(!array.IsNull() && array.GetNode().IsArray() && (array.GetNode().m_MetaFlag & kMetaAlignAfter) != 0);
        const TypeTreeIterator pair = !array.IsNull() ? array.FindChild("data") : TypeTreeIterator();
        CHECK(!pair.IsNull() && core::string(pair.Type()) == "ComponentPair");
        const TypeTreeIterator reference = !pair.IsNull() ? pair.FindChild("component") : TypeTreeIterator();
        CHECK(!reference.IsNull() && core::string(reference.Type()) == "PPtr<Component>");
        if (reference.IsNull() || size_t(GetTypeChildrenCount(reference)) != 2)
            return;
        CHECK_EQUAL("m_FileID", reference.Child(0).Name());
        CHECK_EQUAL("int", reference.Child(0).Type());
        CHECK_EQUAL(4, reference.Child(0).GetNode().m_ByteSize);
        CHECK_EQUAL("m_PathID", reference.Child(1).Name());
        CHECK_EQUAL("SInt64", reference.Child(1).Type());
        CHECK_EQUAL(8, reference.Child(1).GetNode().m_ByteSize);

        TypeTree componentTree;
        GenerateTypeTreeTransfer componentGenerator(componentTree);
        gameObject.GetComponentAtIndex(1).VirtualRedirectTransfer(componentGenerator);
        CHECK_EQUAL("GameObjectTestComponent", componentTree.Root().Type());
        const TypeTreeIterator back = componentTree.Root().FindChild("m_GameObject");
        CHECK(!back.IsNull() && core::string(back.Type()) == "PPtr<GameObject>");

        // Without the links, neither tree describes them.
        TypeTree withoutLinks;
        GenerateTypeTreeTransfer skipping(withoutLinks, kTransferSkipHierarchy);
        gameObject.VirtualRedirectTransfer(skipping);
        CHECK_EQUAL(4u, size_t(GetTypeChildrenCount(withoutLinks.Root())));
        CHECK(withoutLinks.Root().FindChild("m_Component").IsNull());
        TypeTree componentWithoutLinks;
        GenerateTypeTreeTransfer skippingComponent(componentWithoutLinks, kTransferSkipHierarchy);
        gameObject.GetComponentAtIndex(1).VirtualRedirectTransfer(skippingComponent);
        CHECK(componentWithoutLinks.Root().Children().IsNull());
    }

    TEST_FIXTURE(SerializationFixture, TolerantRead_OfTheCurrentForm_MatchesTheStreamedRead)
    {
        GameObject& source = MakeSource();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        source.VirtualRedirectTransfer(generator);
        const GameObjectBytes bytes = Write(source);

        GameObject& target = NewGameObject("target");
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        target.VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(3, target.GetComponentCount());
        CHECK_EQUAL(source.GetComponentPtrAtIndex(2), target.GetComponentPtrAtIndex(2));
        CHECK_EQUAL(source.GetComponentContainer()[2].typeIndex, target.GetComponentContainer()[2].typeIndex);
        CHECK_EQUAL(12, target.GetLayer());
        CHECK_EQUAL("Source", target.GetName());
        CHECK_EQUAL(7u, target.GetTag());
        target.GetComponentContainerInternal().clear();
    }

    TEST_FIXTURE(SerializationFixture, TolerantRead_OfVersionFour_TakesTheResolvedSecondsInOrder)
    {
        GameObject& owner = NewGameObjectWithTransform("owner");
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(owner);
        GameObjectTestPlainComponent& b = AddNew<GameObjectTestPlainComponent>(owner);
        StoredGameObjectV4 stored;
        stored.m_Component.push_back(StoredGameObjectV4::Pair(4, PPtr<Kavex::Component>(&b)));
        stored.m_Component.push_back(StoredGameObjectV4::Pair(114, PPtr<Kavex::Component>(-999998))); // gone
        stored.m_Component.push_back(StoredGameObjectV4::Pair(991001, PPtr<Kavex::Component>(&a)));
        stored.m_Layer = 2;
        stored.m_Name = "Old";
        TypeTree tree;
        GameObjectBytes bytes(kMemTest);
        stored.Store(tree, bytes);

        GameObject& target = NewGameObject("target");
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        target.VirtualRedirectTransfer(reader);
        CHECK_EQUAL(2, target.GetComponentCount());
        CHECK_EQUAL(static_cast<Kavex::Component*>(&b), target.GetComponentPtrAtIndex(0));
        CHECK_EQUAL(static_cast<Kavex::Component*>(&a), target.GetComponentPtrAtIndex(1));
        CHECK_EQUAL(static_cast<int32_t>(a.GetRuntimeTypeIndex()), target.GetComponentContainer()[1].typeIndex);
        CHECK_EQUAL(2, target.GetLayer());
        CHECK_EQUAL("Old", target.GetName());
        CHECK(!target.IsSelfActive());
        target.GetComponentContainerInternal().clear();
    }

    TEST_FIXTURE(SerializationFixture, TolerantRead_OfVersionThree_MakesAPersistentGameObjectSelfActive)
    {
        for (int persistent = 0; persistent < 2; ++persistent)
        {
            StoredGameObjectV4 stored;
            stored.version = 3;
            stored.m_IsActive = false;
            TypeTree tree;
            GameObjectBytes bytes(kMemTest);
            stored.Store(tree, bytes);
            GameObject& target = NewGameObject("target");
            target.SetIsPersistent(persistent != 0);
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            target.VirtualRedirectTransfer(reader);
            CHECK_EQUAL(persistent != 0, target.IsSelfActive());
            target.SetIsPersistent(false);
        }
    }

    TEST_FIXTURE(SerializationFixture, Remap_RewritesListEntriesAndBackReferences_AnotherKindBecomesNull)
    {
        GameObject& source = MakeSource();
        GameObjectTestComponent& replacement = NewComponent<GameObjectTestComponent>("r");
        Kavex::Component& old = source.GetComponentAtIndex(1);

        RemapOneInstanceID toReplacement(old.GetInstanceID(), replacement.GetInstanceID());
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&toReplacement);
        source.VirtualRedirectTransfer(remap);
        CHECK_EQUAL(static_cast<Kavex::Component*>(&replacement), source.GetComponentPtrAtIndex(1));
        CHECK_EQUAL(0x41u, toReplacement.lastMetaFlags & 0x41u);

        GameObject& other = NewGameObject("other");
        RemapOneInstanceID toGameObject(replacement.GetInstanceID(), other.GetInstanceID());
        remap.SetGenerateIDFunctor(&toGameObject);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "not Component as its reference expects");
        source.VirtualRedirectTransfer(remap);
        CHECK(source.GetComponentPtrAtIndex(1) == nullptr);
        CHECK_EQUAL(-1, source.GetComponentContainer()[1].typeIndex);

        RemapOneInstanceID backToOther(source.GetInstanceID(), other.GetInstanceID());
        remap.SetGenerateIDFunctor(&backToOther);
        old.VirtualRedirectTransfer(remap);
        CHECK_EQUAL(&other, old.GetGameObjectPtr());
    }
}
