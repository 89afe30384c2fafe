#include "Runtime/Serialize/TypeTree.h"

#include <cstring>
#include <string>

#include "Runtime/Containers/CommonString.h"
#include "Runtime/Testing/Testing.h"

namespace
{
using namespace Kavex::CommonString;

const char kTypeTreeTestsInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

std::string TypeTreeTestText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string("<null>");
}

// Root "Base" of type "Record": "a" (int, 4) with "a1" and "a2" (float), an
// array "list" (size, data: a "Item" holding "id"), and a string "name".
void BuildTypeTreeTestSample(TypeTree& tree)
{
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), "Record");
    const TypeTreeIterator a = tree.AddChild(tree.Root());
    tree.AssignNameString(a, "a");
    tree.AssignTypeString(a, "Pair2");
    for (const char* name : {"a1", "a2"})
    {
        const TypeTreeIterator leaf = tree.AddChild(a);
        tree.AssignNameString(leaf, name);
        tree.AssignTypeString(leaf, "float");
        tree.GetNodeMutable(leaf).m_ByteSize = 4;
    }
    const TypeTreeIterator list = tree.AddChild(tree.Root());
    tree.AssignNameString(list, "list");
    tree.AssignTypeString(list, "Array");
    tree.GetNodeMutable(list).m_TypeFlags = 1;
    tree.GetNodeMutable(list).m_MetaFlag = 0x4000;
    const TypeTreeIterator size = tree.AddChild(list);
    tree.AssignNameString(size, "size");
    tree.AssignTypeString(size, "int");
    tree.GetNodeMutable(size).m_ByteSize = 4;
    const TypeTreeIterator item = tree.AddChild(list);
    tree.AssignNameString(item, "data");
    tree.AssignTypeString(item, "Item");
    tree.GetNodeMutable(item).m_Version = 3;
    const TypeTreeIterator id = tree.AddChild(item);
    tree.AssignNameString(id, "id");
    tree.AssignTypeString(id, "SInt64");
    tree.GetNodeMutable(id).m_ByteSize = 8;
    const TypeTreeIterator name = tree.AddChild(tree.Root());
    tree.AssignNameString(name, "name");
    tree.AssignTypeString(name, "string");
    tree.GetNodeMutable(name).m_MetaFlag = 0x8001;
    int counter = 0;
    RecalculateTypeTreeByteSize(tree, tree.Root(), &counter);
}

// Same shape, texts, sizes, flags and versions; indices and meta flags
// only when the stored form keeps them.
void CheckSameTypeTreeTest(const TypeTree& expected, const TypeTree& actual, bool withIndexAndMetaFlags,
                           const char* what)
{
    CHECK_MSG(expected.GetNodeCount() == actual.GetNodeCount(), what);
    for (size_t i = 0; i < expected.GetNodeCount() && i < actual.GetNodeCount(); ++i)
    {
        const TypeTreeIterator e(&expected, i), a(&actual, i);
        const TypeTreeNode& en = e.GetNode();
        const TypeTreeNode& an = a.GetNode();
        CHECK_EQUAL(TypeTreeTestText(e.Name()), TypeTreeTestText(a.Name()));
        CHECK_EQUAL(TypeTreeTestText(e.Type()), TypeTreeTestText(a.Type()));
        CHECK_EQUAL(en.m_Level, an.m_Level);
        CHECK_EQUAL(en.m_ByteSize, an.m_ByteSize);
        CHECK_EQUAL(en.m_TypeFlags, an.m_TypeFlags);
        CHECK_EQUAL(en.m_Version, an.m_Version);
        if (withIndexAndMetaFlags)
        {
            CHECK_EQUAL(en.m_Index, an.m_Index);
            CHECK_EQUAL(en.m_MetaFlag, an.m_MetaFlag);
        }
        else
        {
            CHECK_EQUAL(-1, an.m_Index);
            CHECK_EQUAL(0u, an.m_MetaFlag);
        }
    }
}

void PutTypeTreeTestU32(dynamic_array<unsigned char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutTypeTreeTestText(dynamic_array<unsigned char>& out, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        out.push_back(static_cast<unsigned char>(*c));
    out.push_back(0);
}

// One node-by-node node of the current form (version 9), little-endian.
void PutTypeTreeTestNode(dynamic_array<unsigned char>& out, const char* type, const char* name, int32_t byteSize,
                         uint32_t children)
{
    PutTypeTreeTestText(out, type);
    PutTypeTreeTestText(out, name);
    PutTypeTreeTestU32(out, static_cast<uint32_t>(byteSize));
    PutTypeTreeTestU32(out, 0xFFFFFFFFu); // index
    PutTypeTreeTestU32(out, 0);           // is-array
    PutTypeTreeTestU32(out, 1);           // version
    PutTypeTreeTestU32(out, 0);           // meta flags
    PutTypeTreeTestU32(out, children);
}
} // namespace

UNIT_TEST_SUITE(TypeTrees)
{
    TEST(NewTree_IsOneRootWithoutTextOrNeighbours)
    {
        TypeTree tree(kMemTypeTree);
        CHECK_EQUAL(1u, tree.GetNodeCount());
        const TypeTreeIterator root = tree.Root();
        CHECK(root.Type() == nullptr);
        CHECK(root.Name() == nullptr);
        CHECK(root.Father().IsNull());
        CHECK(root.Children().IsNull());
        CHECK(root.Next().IsNull());
        CHECK(root.Last() == root);
        CHECK_EQUAL(-1, root.GetNode().m_ByteSize);
        CHECK_EQUAL(-1, root.GetNode().m_Index);
        CHECK_EQUAL(1, root.GetNode().m_Version);
        CHECK_EQUAL(0xFFFFFFFFu, root.ByteOffset());
        CHECK(tree.GetMemoryLabel() == kMemTypeTree);
    }

    TEST(CreateString_TakesCommonNamesFromTheSharedBufferAndStoresOthersOnce)
    {
        struct Case
        {
            const char* text;
            uint32_t offset;
        };
        const Case cases[] = {{"int", 0x80000000u + 222},
                              {"m_Name", 0x80000000u + 427},
                              {"", 0x80000000u + 1057},
                              {"AABB", 0x80000000u},
                              {"Type*", 0x80000000u + 1051}};
        dynamic_array<char> buffer(kMemTest);
        for (const Case& c : cases)
        {
            uint32_t offset = 0;
            TypeTree::CreateString(&offset, buffer, c.text);
            CHECK_MSG(c.offset == offset, c.text);
        }
        CHECK(buffer.empty());

        uint32_t first = 1, second = 2, other = 3, again = 4;
        TypeTree::CreateString(&first, buffer, "m_Speed");
        TypeTree::CreateString(&other, buffer, "m_Spee");
        TypeTree::CreateString(&second, buffer, "m_Speed");
        TypeTree::CreateString(&again, buffer, "m_Spee");
        CHECK_EQUAL(0u, first);
        CHECK_EQUAL(first, second);
        CHECK_EQUAL(8u, other);
        CHECK_EQUAL(other, again);
        CHECK_EQUAL(15u, buffer.size());
    }

    TEST(CommonNames_AreTheSharedBufferItself_SoTheyCompareByAddress)
    {
        TypeTree a, b;
        BuildTypeTreeTestSample(a);
        BuildTypeTreeTestSample(b);
        const TypeTreeIterator sizeA = a.Root().FindChild("list").FindChild("size");
        const TypeTreeIterator sizeB = b.Root().FindChild("list").FindChild("size");
        CHECK(sizeA.Name() == gLiteral_size && sizeB.Name() == gLiteral_size);
        CHECK(sizeA.Type() == gLiteral_int);
        CHECK(a.Root().Name() == gLiteral_Base);
        // Names outside the common buffer live in each tree's own buffer.
        const TypeTreeIterator itemA = a.Root().FindChild("list").FindChild("data");
        const TypeTreeIterator itemB = b.Root().FindChild("list").FindChild("data");
        CHECK(itemA.Type() != itemB.Type());
        CHECK_EQUAL(std::string("Item"), std::string(itemA.Type()));
        CHECK(!IsBuiltinString(itemA.Type()));
    }

    TEST(Iterators_WalkChildrenSiblingsAndParentsInPreOrder)
    {
        TypeTree tree;
        BuildTypeTreeTestSample(tree);
        const TypeTreeIterator root = tree.Root();
        const TypeTreeIterator a = root.Children();
        CHECK_EQUAL("a", TypeTreeTestText(a.Name()));
        CHECK_EQUAL("a1", TypeTreeTestText(a.Children().Name()));
        CHECK_EQUAL("a2", TypeTreeTestText(a.Children().Next().Name()));
        CHECK(a.Children().Next().Next().IsNull());
        CHECK(a.Children().Last() == a.Children().Next());
        const TypeTreeIterator list = a.Next();
        CHECK_EQUAL("list", TypeTreeTestText(list.Name()));
        CHECK_EQUAL("name", TypeTreeTestText(list.Next().Name()));
        CHECK(root.Children().Last() == list.Next());
        // The last node of the array's subtree leads back up.
        const TypeTreeIterator id = list.FindChild("data").Children();
        CHECK_EQUAL("id", TypeTreeTestText(id.Name()));
        CHECK(id.Next().IsNull());
        CHECK(id.Father().Father() == list);
        CHECK(id.Father().Father().Father() == root);
        CHECK(list.Next().Children().IsNull());
        CHECK_EQUAL(3, GetTypeChildrenCount(root));
        CHECK_EQUAL(2, GetTypeChildrenCount(list));
        CHECK_EQUAL(0, GetTypeChildrenCount(id));
        CHECK(root.Child(2) == list.Next());
        CHECK(root.Child(3).IsNull());
        CHECK(root.FindChild("missing").IsNull());
    }

    TEST(Iterators_StayValidWhileNodesAreAppended)
    {
        TypeTree tree;
        TypeTreeIterator parent = tree.Root();
        const TypeTreeIterator first = tree.AddChild(parent);
        for (int i = 0; i < 200; ++i)
            tree.AddChild(first);
        CHECK_EQUAL(1u, first.GetPosition());
        CHECK_EQUAL(200, GetTypeChildrenCount(first));
        CHECK(first.Father() == parent);
        CHECK_EQUAL(1, first.Children().GetNode().m_Level - first.GetNode().m_Level);
    }

    PARAMETRIC_TEST_SOURCE(RecalculateByteSize_SumsChildrenUnlessOneVariesOrTheNodeIsAnArray, (int, int, int, int))
    {
        testCase.WithName("TwoFixedChildren").WithValues(4, 4, 0, 8);
        testCase.WithName("OneVariableChild").WithValues(4, -1, 0, -1);
        testCase.WithName("VariableChildFirst").WithValues(-1, 4, 0, -1);
        testCase.WithName("ArrayNode").WithValues(4, 4, 1, -1);
    }
    PARAMETRIC_TEST(RecalculateByteSize_SumsChildrenUnlessOneVariesOrTheNodeIsAnArray,
                    (int first, int second, int typeFlags, int expected))
    {
        TypeTree tree;
        tree.GetNodeMutable(size_t(0)).m_TypeFlags = static_cast<uint8_t>(typeFlags);
        tree.GetNodeMutable(tree.AddChild(tree.Root())).m_ByteSize = first;
        tree.GetNodeMutable(tree.AddChild(tree.Root())).m_ByteSize = second;
        int counter = 0;
        RecalculateTypeTreeByteSize(tree, tree.Root(), &counter);
        CHECK_EQUAL(expected, tree.GetNode(0).m_ByteSize);
        CHECK_EQUAL(3, counter);
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(i, tree.GetNode(i).m_Index);
        // Leaves keep their own sizes.
        CHECK_EQUAL(first, tree.GetNode(1).m_ByteSize);
        CHECK_EQUAL(second, tree.GetNode(2).m_ByteSize);
    }

    TEST(AppendChildren_CopiesEverySubtreeUnderTheRootAndRenumbers)
    {
        TypeTree source;
        BuildTypeTreeTestSample(source);
        for (size_t i = 0; i < source.GetNodeCount(); ++i)
            source.GetNodeMutable(i).m_Index = 100 + static_cast<int>(i);

        TypeTree copy(kMemTest);
        copy.AssignNameString(copy.Root(), "Other");
        copy.AppendChildren(source.Root());
        CHECK_EQUAL(source.GetNodeCount(), copy.GetNodeCount());
        CHECK_EQUAL(3, GetTypeChildrenCount(copy.Root()));
        for (size_t i = 1; i < copy.GetNodeCount(); ++i)
        {
            const TypeTreeIterator from(&source, i), to(&copy, i);
            CHECK_EQUAL(TypeTreeTestText(from.Name()), TypeTreeTestText(to.Name()));
            CHECK_EQUAL(TypeTreeTestText(from.Type()), TypeTreeTestText(to.Type()));
            CHECK_EQUAL(from.GetNode().m_Level, to.GetNode().m_Level);
            CHECK_EQUAL(from.GetNode().m_Version, to.GetNode().m_Version);
            CHECK_EQUAL(from.GetNode().m_MetaFlag, to.GetNode().m_MetaFlag);
            CHECK_EQUAL(static_cast<int>(i), to.GetNode().m_Index);
        }
        // The root keeps its own name, and its size is recomputed from the
        // copied children (a string varies).
        CHECK_EQUAL("Other", TypeTreeTestText(copy.Root().Name()));
        CHECK_EQUAL(-1, copy.Root().GetNode().m_ByteSize);
        // Texts are interned into the copy's own buffer.
        const TypeTreeIterator item = copy.Root().FindChild("list").FindChild("data");
        CHECK(item.Type() >= copy.GetStringBuffer().begin() && item.Type() < copy.GetStringBuffer().end());
    }

    TEST(AppendChildrenRange_CopiesTheChosenChildrenAndOptionallyTheRoot)
    {
        TypeTree source;
        BuildTypeTreeTestSample(source);
        TypeTree part;
        part.AppendChildrenRange(source.Root(), 1, 3, true);
        CHECK_EQUAL("Base", TypeTreeTestText(part.Root().Name()));
        CHECK_EQUAL("Record", TypeTreeTestText(part.Root().Type()));
        CHECK_EQUAL(2, GetTypeChildrenCount(part.Root()));
        CHECK_EQUAL("list", TypeTreeTestText(part.Root().Children().Name()));
        CHECK_EQUAL("name", TypeTreeTestText(part.Root().Children().Next().Name()));
        CHECK_EQUAL(0, part.Root().GetNode().m_Level);

        TypeTree fixedOnly;
        fixedOnly.AppendChildrenRange(source.Root(), 0, 1, false);
        CHECK_EQUAL(8, fixedOnly.Root().GetNode().m_ByteSize);
        TypeTree none;
        none.AppendChildrenRange(source.Root(), 5, 9, false);
        CHECK_EQUAL(1u, none.GetNodeCount());
        CHECK_EQUAL(-1, none.Root().GetNode().m_ByteSize);
        CHECK_EQUAL(0, none.Root().GetNode().m_Index);
    }

    TEST(Assignment_CopiesNodesStringsAndOffsets_KeepsTheLabel_AndLeavesTheSource)
    {
        TypeTree source(kMemTypeTree);
        BuildTypeTreeTestSample(source);
        source.AssignByteOffset(TypeTreeIterator(&source, 2), 12);
        TypeTree copied(kMemTest);
        copied = source;
        CheckSameTypeTreeTest(source, copied, true, "copy");
        CHECK_EQUAL(12u, TypeTreeIterator(&copied, 2).ByteOffset());
        CHECK(copied.GetMemoryLabel() == kMemTest);

        TypeTree moved(kMemTest);
        moved = std::move(source);
        CheckSameTypeTreeTest(copied, moved, true, "move");
        CheckSameTypeTreeTest(copied, source, true, "source after move");
        const TypeTree& self = moved;
        moved = self;
        CheckSameTypeTreeTest(copied, moved, true, "self");
    }

    TEST(ByteOffsets_GrowWithMissingEntriesBetween)
    {
        TypeTree tree;
        BuildTypeTreeTestSample(tree);
        tree.AssignByteOffset(TypeTreeIterator(&tree, 4), 0x80000010u);
        CHECK_EQUAL(5u, tree.GetByteOffsets().size());
        CHECK_EQUAL(0x80000010u, TypeTreeIterator(&tree, 4).ByteOffset());
        CHECK_EQUAL(0xFFFFFFFFu, TypeTreeIterator(&tree, 1).ByteOffset());
        CHECK_EQUAL(0xFFFFFFFFu, TypeTreeIterator(&tree, 7).ByteOffset());
    }

    TEST(DebugPrint_WritesOneIndentedLinePerNode)
    {
        TypeTree tree;
        tree.AssignNameString(tree.Root(), "Base");
        tree.AssignTypeString(tree.Root(), "GameObject");
        const TypeTreeIterator array = tree.AddChild(tree.Root());
        tree.AssignNameString(array, "Array");
        tree.AssignTypeString(array, "Array");
        tree.GetNodeMutable(array).m_TypeFlags = 1;
        tree.GetNodeMutable(array).m_MetaFlag = 0x80004000u;
        const TypeTreeIterator size = tree.AddChild(array);
        tree.AssignNameString(size, "size");
        tree.AssignTypeString(size, "int");
        tree.GetNodeMutable(size).m_ByteSize = 4;
        // Only common names so far: the own buffer is empty, and a node
        // that names nothing in it prints empty texts.
        tree.AddChild(tree.Root());
        CHECK(tree.GetStringBuffer().empty());
        core::string text(kMemTest);
        tree.Root().DebugPrint(text, 1);
        CHECK_EQUAL("\tBase Type:GameObject ByteSize:-1 MetaFlag:0 (node index: 0)\n"
                    "\t\tArray Type:Array ByteSize:-1 MetaFlag:-2147467264 IsArray (node index: 1)\n"
                    "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 2)\n"
                    "\t\t Type: ByteSize:-1 MetaFlag:0 (node index: 3)\n",
                    std::string(text.c_str()));
    }

    TEST(BlobWrite_SwapsTheMultiByteFieldsAndAppends)
    {
        TypeTree tree;
        BuildTypeTreeTestSample(tree);
        dynamic_array<unsigned char> plain(kMemTest), swapped(kMemTest);
        plain.push_back(0xAB);
        tree.BlobWrite(plain, false);
        tree.BlobWrite(swapped, true);
        CHECK_EQUAL(0xAB, plain[0]);
        const size_t size = 8 + 24 * tree.GetNodeCount() + tree.GetStringBuffer().size();
        CHECK_EQUAL(size + 1, plain.size());
        CHECK_EQUAL(size, swapped.size());
        const unsigned char* p = plain.data() + 1;
        const unsigned char* s = swapped.data();
        // Counts, then per node 2 + 1 + 1 + 5 x 4 bytes.
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(p[i], s[3 - i]);
            CHECK_EQUAL(p[4 + i], s[7 - i]);
        }
        for (size_t n = 0; n < tree.GetNodeCount(); ++n)
        {
            const unsigned char* pn = p + 8 + 24 * n;
            const unsigned char* sn = s + 8 + 24 * n;
            CHECK(pn[0] == sn[1] && pn[1] == sn[0]);
            CHECK(pn[2] == sn[2] && pn[3] == sn[3]);
            for (int field = 0; field < 5; ++field)
                for (int i = 0; i < 4; ++i)
                    CHECK_EQUAL(pn[4 + 4 * field + i], sn[4 + 4 * field + 3 - i]);
        }
        CHECK_EQUAL(0, memcmp(p + size - tree.GetStringBuffer().size(), s + size - tree.GetStringBuffer().size(),
                              tree.GetStringBuffer().size()));
    }

    // Every stored form in both byte orders: the blob of format 10 and 12
    // on, the node-by-node form of the others (3 keeps no index or meta
    // flags, 2 has a skipped field).
    PARAMETRIC_TEST_SOURCE(StoredForms_ReadBackTheTreeThatWasWritten, (int, bool))
    {
        for (int version : {1, 2, 3, 5, 9, 10, 11, 12, 15, 17})
            for (bool swap : {false, true})
                testCase
                    .WithName(core::string(
                        (std::string("Version") + std::to_string(version) + (swap ? "Swapped" : "Native")).c_str()))
                    .WithValues(version, swap);
    }
    PARAMETRIC_TEST(StoredForms_ReadBackTheTreeThatWasWritten, (int version, bool swap))
    {
        TypeTree tree;
        BuildTypeTreeTestSample(tree);
        const bool blob = version == 10 || version >= 12;
        dynamic_array<unsigned char> bytes(kMemTest);
        if (blob)
            WriteTypeTree(tree, bytes, swap);
        else
            WriteTypeTreeNodeByNode(tree, bytes, version, swap);
        // Something after the tree must not be taken.
        bytes.push_back(0x5A);

        TypeTree read(kMemTypeTree);
        const unsigned char* cursor = bytes.data();
        CHECK(ReadTypeTree(read, cursor, bytes.data() + bytes.size(), version, swap));
        CHECK_EQUAL(bytes.size() - 1, static_cast<size_t>(cursor - bytes.data()));
        CheckSameTypeTreeTest(tree, read, version != 3, "read back");
        if (blob)
        {
            CHECK_EQUAL(tree.GetStringBuffer().size(), read.GetStringBuffer().size());
            CHECK_EQUAL(0, memcmp(tree.GetNodes().data(), read.GetNodes().data(), 24 * tree.GetNodeCount()));
        }
    }

    TEST(NodeByNode_SpellsThe32BitIntegersAsTheCurrentNames)
    {
        dynamic_array<unsigned char> bytes(kMemTest);
        PutTypeTreeTestNode(bytes, "Old", "Base", 8, 2);
        PutTypeTreeTestNode(bytes, "SInt32", "a", 4, 0);
        PutTypeTreeTestNode(bytes, "UInt32", "b", 4, 0);
        TypeTree tree;
        const unsigned char* cursor = bytes.data();
        CHECK(ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, false));
        CHECK(tree.Root().Child(0).Type() == gLiteral_int);
        CHECK(tree.Root().Child(1).Type() == gLiteral_unsigned_int);
        CHECK_EQUAL("Old", TypeTreeTestText(tree.Root().Type()));
    }

    PARAMETRIC_TEST_SOURCE(NodeByNode_BoundsChildCountsAndDepth, (int, int, bool))
    {
        testCase.WithName("FiveThousandChildren").WithValues(5000, 1, true);
        testCase.WithName("FiveThousandAndOneChildren").WithValues(5001, 1, false);
        testCase.WithName("FiftyLevels").WithValues(1, 50, true);
        testCase.WithName("FiftyOneLevels").WithValues(1, 51, false);
    }
    PARAMETRIC_TEST(NodeByNode_BoundsChildCountsAndDepth, (int children, int levels, bool accepted))
    {
        dynamic_array<unsigned char> bytes(kMemTest);
        for (int level = 0; level + 1 < levels; ++level)
            PutTypeTreeTestNode(bytes, "Nest", "n", -1, 1);
        PutTypeTreeTestNode(bytes, "Wide", "w", -1, static_cast<uint32_t>(children > 1 ? children : 0));
        for (int i = 0; children > 1 && i < children; ++i)
            PutTypeTreeTestNode(bytes, "UInt8", "c", 1, 0);
        if (!accepted)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kTypeTreeTestsInvalidHeader);
        TypeTree tree;
        const unsigned char* cursor = bytes.data();
        CHECK_EQUAL(accepted, ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, false));
        if (accepted)
            CHECK_EQUAL(static_cast<size_t>(levels - 1 + (children > 1 ? children : 0) + 1), tree.GetNodeCount());
    }

    TEST(NodeByNode_StopsAtTheEndOfTheData)
    {
        dynamic_array<unsigned char> bytes(kMemTest);
        PutTypeTreeTestNode(bytes, "Record", "Base", -1, 2);
        PutTypeTreeTestNode(bytes, "int", "a", 4, 0);
        PutTypeTreeTestNode(bytes, "int", "b", 4, 0);
        // Every shorter prefix fails without reading past its end, and a
        // count larger than the bytes left is refused before any child.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            dynamic_array<unsigned char> cut(kMemTest);
            cut.assign(bytes.begin(), bytes.begin() + length);
            TypeTree tree;
            const unsigned char* cursor = cut.data();
            CHECK_MSG(!ReadTypeTree(tree, cursor, cut.data() + cut.size(), 9, false), std::to_string(length).c_str());
        }
        dynamic_array<unsigned char> huge(kMemTest);
        PutTypeTreeTestNode(huge, "Record", "Base", -1, 4000);
        TypeTree tree;
        const unsigned char* cursor = huge.data();
        CHECK(!ReadTypeTree(tree, cursor, huge.data() + huge.size(), 9, false));
        CHECK_EQUAL(1u, tree.GetNodeCount());
    }

    TEST(ReadVersionedTypeTree_ReadsTheVersionFirst_AndAnEmptyInputResets)
    {
        TypeTree tree;
        BuildTypeTreeTestSample(tree);
        dynamic_array<unsigned char> bytes(kMemTest);
        bytes.push_back(0);
        bytes.push_back(0);
        bytes.push_back(0);
        bytes.push_back(3);
        WriteTypeTreeNodeByNode(tree, bytes, 3, true);
        TypeTree read;
        const unsigned char* cursor = bytes.data();
        CHECK(ReadVersionedTypeTreeFromVector(read, cursor, bytes.data() + bytes.size(), true));
        CheckSameTypeTreeTest(tree, read, false, "versioned");

        cursor = bytes.data();
        CHECK(!ReadVersionedTypeTreeFromVector(read, cursor, cursor, true));
        CHECK_EQUAL(1u, read.GetNodeCount());
        CHECK(read.Root().Name() == nullptr);
    }

    // A blob from a file is checked whole before anything is replaced:
    // sizes against the bytes there, levels against a pre-order tree, and
    // each string offset against the own buffer or the start of a common
    // string.
    PARAMETRIC_TEST_SOURCE(BlobRead_RefusesBlobsThatAreNotATree, (std::string))
    {
        for (const char* name :
             {"ShortHeader", "NodesPastTheEnd", "StringsPastTheEnd", "NoNodes", "WrappingCount", "RootNotLevelZero",
              "LevelJump", "SecondRoot", "OwnOffsetPastTheBuffer", "OffsetIntoAnEmptyBuffer", "CommonOffsetMidString",
              "CommonOffsetPastTheBuffer", "UnterminatedStrings"})
            testCase.WithName(core::string(name)).WithValues(std::string(name));
    }
    PARAMETRIC_TEST(BlobRead_RefusesBlobsThatAreNotATree, (std::string fault))
    {
        TypeTree good;
        BuildTypeTreeTestSample(good);
        dynamic_array<unsigned char> bytes(kMemTest);
        good.BlobWrite(bytes, false);
        const size_t nodeCount = good.GetNodeCount();
        const size_t strings = 8 + 24 * nodeCount;
        auto node = [&](size_t i) { return bytes.data() + 8 + 24 * i; };
        auto setU32 = [&](unsigned char* at, uint32_t value) { memcpy(at, &value, 4); };
        size_t length = bytes.size();
        if (fault == "ShortHeader")
            length = 7;
        else if (fault == "NodesPastTheEnd")
            length = strings - 1;
        else if (fault == "StringsPastTheEnd")
            length = bytes.size() - 1;
        else if (fault == "NoNodes")
            setU32(bytes.data(), 0);
        else if (fault == "WrappingCount")
            setU32(bytes.data(), 0x0AAAAAABu); // x 24 wraps 32 bits to a small size
        else if (fault == "RootNotLevelZero")
            node(0)[2] = 1;
        else if (fault == "LevelJump")
            node(3)[2] = 4;
        else if (fault == "SecondRoot")
            node(1)[2] = 0;
        else if (fault == "OwnOffsetPastTheBuffer")
            setU32(node(1) + 8, static_cast<uint32_t>(good.GetStringBuffer().size()));
        else if (fault == "CommonOffsetMidString")
            setU32(node(1) + 4, 0x80000000u + 223);
        else if (fault == "CommonOffsetPastTheBuffer")
            setU32(node(1) + 4, 0x80000000u + 1058);
        else if (fault == "UnterminatedStrings")
            bytes[bytes.size() - 1] = 'x';
        else if (fault == "OffsetIntoAnEmptyBuffer")
        {
            TypeTree commonOnly;
            commonOnly.AssignNameString(commonOnly.Root(), "Base");
            commonOnly.AssignTypeString(commonOnly.Root(), "int");
            bytes.clear();
            commonOnly.BlobWrite(bytes, false);
            setU32(bytes.data() + 8 + 8, 4);
            length = bytes.size();
        }

        TypeTree tree;
        tree.AssignNameString(tree.Root(), "Kept");
        const unsigned char* cursor = bytes.data();
        CHECK(!tree.BlobRead(cursor, bytes.data() + length, 17, false));
        CHECK(cursor == bytes.data());
        CHECK_EQUAL(1u, tree.GetNodeCount());
        CHECK_EQUAL("Kept", TypeTreeTestText(tree.Root().Name()));
    }

    TEST(BlobRead_AcceptsATreeOfCommonNamesOnly)
    {
        TypeTree tree;
        tree.AssignNameString(tree.Root(), "Base");
        tree.AssignTypeString(tree.Root(), "GameObject");
        tree.AssignNameString(tree.AddChild(tree.Root()), "");
        dynamic_array<unsigned char> bytes(kMemTest);
        tree.BlobWrite(bytes, true);
        TypeTree read;
        const unsigned char* cursor = bytes.data();
        CHECK(read.BlobRead(cursor, bytes.data() + bytes.size(), 17, true));
        CHECK(read.GetStringBuffer().empty());
        CHECK(read.Root().Type() == gLiteral_GameObject);
        CHECK(read.Root().Children().Name() == gLiteralEmpty);
    }
}
