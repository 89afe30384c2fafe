#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
typedef dynamic_array<uint8_t> TransformBytes;

// The expected stream, appended field by field (little endian).
class TransformByteBuilder
{
public:
    template<class T>
    TransformByteBuilder& Add(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    // A reference outside a file: the instance ID, then path ID 0.
    TransformByteBuilder& Reference(const Object* object)
    {
        Add<int32_t>(object != nullptr ? object->GetInstanceID() : 0);
        return Add<int64_t>(0);
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

struct TransformSerializationFixture : TransformTreeFixture
{
    static TransformBytes Write(Object& object, uint32_t flags = kTransferNone)
    {
        TransformBytes out(kMemTest);
        StreamedBinaryWrite<false> writer(out, flags);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return out;
    }
    static bool Read(Object& object, const TransformBytes& bytes, uint32_t flags = kTransferNone)
    {
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size(), flags);
        object.VirtualRedirectTransfer(reader);
        return !reader.HasError();
    }
    static std::vector<uint8_t> AsVector(const TransformBytes& bytes)
    {
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A transform attached to nothing, never awoken: no storage.
    Transform& Loose() { return NewComponent<Transform>(); }
};

// The repairs CheckConsistency logs.
const char* const kChildNotLoaded = "CheckConsistency: Transform child can't be loaded";
const char* const kChildOfAnother = "CheckConsistency: Transform child has another parent";
const char* const kChildTwice =
    "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
} // namespace

UNIT_TEST_SUITE(Transform)
{
    TEST_FIXTURE(TransformTreeFixture, NewTransform_AfterReset_IsAnIdentityRootWithoutStorage)
    {
        Transform& t = NewComponent<Transform>();
        CHECK(!t.HasTransformHierarchy());
        CHECK_EQUAL(-1, t.GetTransformHierarchyIndex());
        CHECK(t.GetParent() == nullptr);
        CHECK_EQUAL(0, t.GetChildrenCount());
        CHECK(!t.GetSceneRootLink().is_linked());
        CHECK(t.GetLocalRotation() == Quaternionf(0, 0, 0, 1));
        CHECK(t.GetLocalPosition() == Vector3f(0, 0, 0));
        CHECK(t.GetLocalScale() == Vector3f(1, 1, 1));
    }

    TEST_FIXTURE(TransformTreeFixture, CheckConsistency_RepairsValuesAndRotations)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            Quaternionf rotation;
            Vector3f position;
            Vector3f scale;
            Quaternionf expectedRotation;
            Vector3f expectedPosition;
            Vector3f expectedScale;
        };
        const Case cases[] = {
            {Quaternionf(0, 0, 0, 1), Vector3f(nan, 2, -inf), Vector3f(inf, 1, nan), Quaternionf(0, 0, 0, 1),
             Vector3f(0, 2, 0), Vector3f(0, 1, 0)},
            {Quaternionf(0, 0, 0, 0), Vector3f(1, 2, 3), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), Vector3f(1, 2, 3),
             Vector3f(1, 1, 1)},
            {Quaternionf(nan, inf, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1),
             Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
            {Quaternionf(0, 0, 3, 4), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0, 0, 0.6f, 0.8f),
             Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
            {Quaternionf(0, 0, 0, 2e-6f), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1),
             Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        };
        for (const Case& c : cases)
        {
            Transform& t = NewComponent<Transform>();
            t.SetLocalRotationWithoutNotification(c.rotation);
            t.SetLocalPositionWithoutNotification(c.position);
            t.SetLocalScaleWithoutNotification(c.scale);
            t.CheckConsistency();
            const Quaternionf q = t.GetLocalRotation();
            CHECK_CLOSE(c.expectedRotation.x, q.x, 1e-6f);
            CHECK_CLOSE(c.expectedRotation.y, q.y, 1e-6f);
            CHECK_CLOSE(c.expectedRotation.z, q.z, 1e-6f);
            CHECK_CLOSE(c.expectedRotation.w, q.w, 1e-6f);
            CHECK(t.GetLocalPosition() == c.expectedPosition);
            CHECK(t.GetLocalScale() == c.expectedScale);
        }
    }

    TEST_FIXTURE(TransformTreeFixture, CheckConsistency_RepairsTheLinks_LoggingEachRemoval)
    {
        Transform& father = NewComponent<Transform>();
        Transform& missing = NewComponent<Transform>(); // names father, which does not list it
        Transform& kept = NewComponent<Transform>();
        Transform& foreign = NewComponent<Transform>();
        Transform& other = NewComponent<Transform>();
        missing.SetParentInternal(&father);
        kept.SetParentInternal(&father);
        foreign.SetParentInternal(&other);
        Transform::TransformComList& children = father.GetChildrenInternal();
        children.push_back(nullptr);
        children.push_back(&kept);
        children.push_back(&foreign);
        children.push_back(&kept);
        children.push_back(nullptr);
        children.push_back(&kept);

        missing.CheckConsistency();
        CHECK_EQUAL(7, father.GetChildrenCount());
        CHECK_EQUAL(&missing, &father.GetChild(6));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kChildNotLoaded);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kChildOfAnother);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kChildTwice);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kChildNotLoaded);
        father.CheckConsistency();
        CHECK_EQUAL(2, father.GetChildrenCount());
        CHECK_EQUAL(&kept, &father.GetChild(0));
        CHECK_EQUAL(&missing, &father.GetChild(1));
    }

    TEST_FIXTURE(TransformTreeFixture,
                 AwakeFromLoad_DropsChildrenThatDidNotLoadNameAnotherParentOrRepeat_WithOneWarning)
    {
        // As read from a damaged file: a child reference that resolved to
        // nothing, one to a transform of another parent, and a good child.
        Transform& root = NewComponent<Transform>();
        Transform& kept = NewComponent<Transform>();
        Transform& foreign = NewComponent<Transform>();
        Transform& other = NewComponent<Transform>();
        LinkRaw(kept, root);
        foreign.SetParentInternal(&other);
        Transform::TransformComList& children = root.GetChildrenInternal();
        children.insert(children.begin(), nullptr);
        children.push_back(&foreign);
        // Listed twice, it would be torn down twice.
        children.push_back(&kept);

        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureWarning,
            "lists 3 children that were not loaded, name another parent or are listed twice; they were dropped.");
        root.AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(1, root.GetChildrenCount());
        CHECK_EQUAL(&kept, &root.GetChild(0));
        CHECK_VALID_TREE(root);
        // A sound tree wakes without a word.
        kept.AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(1, root.GetChildrenCount());
    }

    TEST_FIXTURE(TransformTreeFixture, AwakeFromLoad_OfAChildItsFatherDoesNotList_MakesItARootWithOneWarning)
    {
        // As read from a damaged file: the child names a father whose list
        // does not hold it; teardown walks the father's list, not the name.
        Transform& father = NewComponent<Transform>();
        Transform& child = NewComponent<Transform>();
        child.SetParentInternal(&father);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "names a parent that does not list it; it was made a root.");
        child.AwakeFromLoad(kDidLoadFromDisk);
        CHECK(child.GetParent() == nullptr);
        CHECK_EQUAL(0, father.GetChildrenCount());
        CHECK_VALID_TREE(child);
    }

    // As read from a damaged file: parents that list each other in a circle
    // above the transform woken. Building its storage walks up to a root,
    // which the circle does not have: the circle is cut where it is found.
    TEST_FIXTURE(TransformTreeFixture, AwakeFromLoad_UnderACircleOfParents_CutsTheCircleWithOneWarning)
    {
        Transform& a = NewComponent<Transform>();
        Transform& b = NewComponent<Transform>();
        Transform& child = NewComponent<Transform>();
        LinkRaw(a, b);
        LinkRaw(b, a);
        LinkRaw(child, a);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "is among its own parents; it was made a root.");
        child.AwakeFromLoad(kDidLoadFromDisk);
        Transform& root = a.GetParent() == nullptr ? a : b;
        Transform& under = &root == &a ? b : a;
        CHECK(root.GetParent() == nullptr);
        CHECK(under.GetParent() == &root);
        CHECK(under.Find(&root) == under.GetChildrenInternal().end());
        CHECK_VALID_TREE(root);
        a.AwakeFromLoad(kDidLoadFromDisk);
        b.AwakeFromLoad(kDidLoadFromDisk);
    }

    TEST_FIXTURE(TransformTreeFixture, AwakeFromLoad_BuildsTheStorageOfTheWholeTreeOnce)
    {
        // Transforms read from a file have links and no storage; the first
        // one awoken builds its root's tree, the others find their slots.
        Transform& root = NewComponent<Transform>();
        Transform& child = NewComponent<Transform>();
        Transform& grandchild = NewComponent<Transform>();
        LinkRaw(child, root);
        LinkRaw(grandchild, child);
        grandchild.SetLocalPositionWithoutNotification(Vector3f(4, 5, 6));
        grandchild.AwakeFromLoad(kDidLoadFromDisk);
        const TransformHierarchy* storage = root.GetTransformAccess().hierarchy;
        CHECK(storage != nullptr);
        child.AwakeFromLoad(kDidLoadFromDisk);
        root.AwakeFromLoad(kDidLoadFromDisk);
        CHECK(storage == grandchild.GetTransformAccess().hierarchy);
        CHECK_EQUAL(2, grandchild.GetTransformHierarchyIndex());
        CHECK(grandchild.GetLocalPosition() == Vector3f(4, 5, 6));
        CHECK_VALID_TREE(child);
    }

    TEST_FIXTURE(TransformSerializationFixture, StreamedWrite_IsByteExactFieldByField_WithTheSlotsValues)
    {
        Transform& parent = NewTransform("parent");
        Transform& t = NewTransform("t");
        Transform& c1 = NewTransform("c1");
        Transform& c2 = NewTransform("c2");
        CHECK(t.SetParent(&parent));
        CHECK(c1.SetParent(&t));
        CHECK(c2.SetParent(&t));
        // Written through the slot only: the serialized fields are stale.
        t.SetLocalPosition(Vector3f(1, 2, 3));
        t.SetLocalRotation(Quaternionf(0, 1, 0, 0));
        t.SetLocalScale(Vector3f(2, 3, 4));

        TransformByteBuilder expected;
        expected.Reference(&t.GetGameObject());
        for (float f : {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 2.0f, 3.0f, 4.0f})
            expected.Add(f);
        expected.Add<int32_t>(2).Reference(&c1).Reference(&c2).Reference(&parent);
        CHECK(expected.Get() == AsVector(Write(t)));

        // Without the links (the game object's, the children and the
        // father) only the ten values remain.
        const std::vector<uint8_t> withoutLinks = AsVector(Write(t, kTransferSkipHierarchy));
        CHECK(std::vector<uint8_t>(expected.Get().begin() + 12, expected.Get().begin() + 52) == withoutLinks);
    }

    TEST_FIXTURE(TransformSerializationFixture, StreamedRoundTrip_FillsTheSerializedFieldsAndLinksOnly)
    {
        Transform& parent = NewTransform("parent");
        Transform& source = NewTransform("source");
        Transform& child = NewTransform("child");
        CHECK(source.SetParent(&parent));
        CHECK(child.SetParent(&source));
        source.SetLocalPosition(Vector3f(7, 8, 9));
        const TransformBytes bytes = Write(source);

        Transform& copy = Loose();
        CHECK(Read(copy, bytes));
        CHECK(!copy.HasTransformHierarchy());
        CHECK(copy.GetLocalPosition() == Vector3f(7, 8, 9));
        CHECK(copy.GetParent() == &parent);
        CHECK_EQUAL(1, copy.GetChildrenCount());
        CHECK_EQUAL(&child, &copy.GetChild(0));
        // The copy's links are one-sided; it must not be awoken into the tree.
        copy.SetParentInternal(nullptr);
        copy.GetChildrenInternal().clear();

        // With the links skipped, a read leaves them alone.
        Transform& untouched = Loose();
        const TransformBytes valuesOnly = Write(source, kTransferSkipHierarchy);
        CHECK(Read(untouched, valuesOnly, kTransferSkipHierarchy));
        CHECK(untouched.GetParent() == nullptr);
        CHECK(untouched.GetLocalPosition() == Vector3f(7, 8, 9));
    }

    TEST_FIXTURE(TransformSerializationFixture, AReferenceToAnObjectThatIsNotATransform_ReadsAsNull)
    {
        Transform& source = NewTransform("source");
        TransformBytes bytes = Write(source);
        // The father's instance ID is the 4 bytes after the empty child list.
        const size_t fatherOffset = 12 + 40 + 4;
        const int32_t gameObjectID = source.GetGameObject().GetInstanceID();
        memcpy(bytes.data() + fatherOffset, &gameObjectID, sizeof(gameObjectID));
        Transform& copy = Loose();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        CHECK(Read(copy, bytes));
        CHECK(copy.GetParent() == nullptr);
    }

    TEST_FIXTURE(TransformSerializationFixture, TypeTree_NamesEveryFieldWithItsTypeAndFlags)
    {
        Transform& t = NewTransform("t");
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        t.VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL(std::string("Base"), std::string(root.Name()));
        CHECK_EQUAL(std::string("Transform"), std::string(root.Type()));
        struct Field
        {
            const char* name;
            const char* type;
        };
        const Field fields[] = {
            {"m_GameObject", "PPtr<GameObject>"}, {"m_LocalRotation", "Quaternionf"}, {"m_LocalPosition", "Vector3f"},
            {"m_LocalScale", "Vector3f"},         {"m_Children", "vector"},           {"m_Father", "PPtr<Transform>"}};
        CHECK_EQUAL(sizeof(fields) / sizeof(fields[0]), size_t(GetTypeChildrenCount(root)));
        for (size_t i = 0; i < size_t(GetTypeChildrenCount(root)) && i < sizeof(fields) / sizeof(fields[0]); ++i)
        {
            CHECK_EQUAL(std::string(fields[i].name), std::string(root.Child(i).Name()));
            CHECK_EQUAL(std::string(fields[i].type), std::string(root.Child(i).Type()));
        }
        const TypeTreeIterator children = root.FindChild("m_Children");
        CHECK(!children.IsNull() && (children.GetNode().m_MetaFlag & 0x41u) == 0x41u);
        const TypeTreeIterator father = root.FindChild("m_Father");
        CHECK(!father.IsNull() && (father.GetNode().m_MetaFlag & 0x01u) == 0x01u);
    }

    TEST_FIXTURE(TransformSerializationFixture, RemapTransfer_RewritesChildrenAndFather)
    {
        Transform& parent = NewTransform("parent");
        Transform& t = NewTransform("t");
        Transform& child = NewTransform("child");
        Transform& newChild = Loose();
        Transform& newParent = Loose();
        CHECK(t.SetParent(&parent));
        CHECK(child.SetParent(&t));

        struct Mapping : GenerateIDFunctor
        {
            int GenerateInstanceID(int id, uint32_t) override
            {
                return id == fromChild ? toChild : id == fromParent ? toParent : id;
            }
            int fromChild, toChild, fromParent, toParent;
        } mapping;
        mapping.fromChild = child.GetInstanceID();
        mapping.toChild = newChild.GetInstanceID();
        mapping.fromParent = parent.GetInstanceID();
        mapping.toParent = newParent.GetInstanceID();
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&mapping);
        t.VirtualRedirectTransfer(remap);
        CHECK_EQUAL(&newChild, &t.GetChild(0));
        CHECK(t.GetParent() == &newParent);
        // Put back, so that the fixture destroys a consistent tree.
        t.GetChildrenInternal()[0] = &child;
        t.SetParentInternal(&parent);
    }
}
