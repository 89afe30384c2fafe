#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
// One line per node, indented two blanks per level:
// "name type size flags index", flags in hex, " A" for an array.
void DescribeGeneratedNode(const TypeTreeIterator& node, std::string& out)
{
    const TypeTreeNode& record = node.GetNode();
    char line[200];
    snprintf(line, sizeof(line), "%*s%s %s %d %#x %d%s\n", 2 * record.m_Level, "",
             node.Name() != nullptr ? node.Name() : "", node.Type() != nullptr ? node.Type() : "", record.m_ByteSize,
             record.m_MetaFlag, record.m_Index, record.IsArray() ? " A" : "");
    out += line;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        DescribeGeneratedNode(child, out);
}

std::string DescribeGenerated(const TypeTree& tree)
{
    std::string out;
    DescribeGeneratedNode(tree.Root(), out);
    return out;
}

template<class T>
std::string DescribeGeneratedFor(T& value, const char* name, uint32_t flags = kTransferNone)
{
    TypeTree tree;
    GenerateTypeTreeTransfer generator(tree, flags);
    generator.Transfer(value, name);
    return DescribeGenerated(tree);
}

struct GeneratedPairOfNumbers
{
    int myint = 0;
    float myfloat = 0;
    static const char* GetTypeString() { return "mycontainer"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(myint, "myint");
        transfer.Transfer(myfloat, "myfloat");
    }
};

struct GeneratedTestElement
{
    int a = 0;
    float b = 0;
    static const char* GetTypeString() { return "TestElement"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// An array described through the array protocol itself, with no alignment
// request after it.
template<class Element>
struct GeneratedBareArray
{
    static const char* GetTypeString() { return "roottype"; }
    template<class T>
    void Transfer(T& transfer)
    {
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        Element element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
    }
};

struct GeneratedEveryBasicType
{
    float m_float = 0;
    double m_double = 0;
    int m_int = 0;
    unsigned int m_unsignedint = 0;
    int64_t m_SInt64 = 0;
    uint64_t m_UInt64 = 0;
    int32_t m_SInt32 = 0;
    uint32_t m_UInt32 = 0;
    int16_t m_SInt16 = 0;
    uint16_t m_UInt16 = 0;
    int8_t m_SInt8 = 0;
    uint8_t m_UInt8 = 0;
    char m_char = 0;
    bool m_bool = false;
    core::string m_string;
    static const char* GetTypeString() { return "Everything"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_float, "m_float");
        transfer.Transfer(m_double, "m_double");
        transfer.Transfer(m_int, "m_int");
        transfer.Transfer(m_unsignedint, "m_unsignedint");
        transfer.Transfer(m_SInt64, "m_SInt64");
        transfer.Transfer(m_UInt64, "m_UInt64");
        transfer.Transfer(m_SInt32, "m_SInt32");
        transfer.Transfer(m_UInt32, "m_UInt32");
        transfer.Transfer(m_SInt16, "m_SInt16");
        transfer.Transfer(m_UInt16, "m_UInt16");
        transfer.Transfer(m_SInt8, "m_SInt8");
        transfer.Transfer(m_UInt8, "m_UInt8");
        transfer.Transfer(m_char, "m_char");
        transfer.Transfer(m_bool, "m_bool");
        transfer.Transfer(m_string, "m_string");
    }
};

struct GeneratedExemptIndex
{
    int before = 0, exempt = 0, after = 0;
    static const char* GetTypeString() { return "Exempt"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(exempt, "exempt", 0x1000);
        transfer.Transfer(after, "after");
    }
};

struct GeneratedAlignments
{
    bool flag = false;
    uint8_t bytes[3] = {};
    std::vector<int> numbers;
    static const char* GetTypeString() { return "Aligned"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Align(); // nothing transferred yet: records nothing
        transfer.Transfer(flag, "flag");
        transfer.Align();
        unsigned int count = 3;
        transfer.TransferTypeless(&count, "bytes");
        transfer.TransferTypelessData(count, bytes);
        transfer.Transfer(numbers, "numbers");
    }
};

struct GeneratedOffsets
{
    int first = 0;
    double second = 0;
    GeneratedPairOfNumbers inner;
    static const char* GetTypeString() { return "Offsets"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        transfer.Transfer(inner, "inner");
    }
};
} // namespace

UNIT_TEST_SUITE(TypeTrees)
{
    TEST(Generate_DescribesRecordsArraysAndStringsNodeByNode)
    {
        struct Case
        {
            const char* name;
            std::string (*generate)();
            const char* expected;
        };
        const Case cases[] = {
            {"OneInt",
             []
             {
                 int value = 0;
                 return DescribeGeneratedFor(value, "myint");
             },
             "myint int 4 0 0\n"},
            {"RecordOfTwoNumbers",
             []
             {
                 GeneratedPairOfNumbers value;
                 return DescribeGeneratedFor(value, "somecontainer");
             },
             "somecontainer mycontainer 8 0 0\n"
             "  myint int 4 0 1\n"
             "  myfloat float 4 0 2\n"},
            {"ArrayOfInts",
             []
             {
                 GeneratedBareArray<int> value;
                 return DescribeGeneratedFor(value, "root");
             },
             "root roottype -1 0 0\n"
             "  Array Array -1 0 1 A\n"
             "    size int 4 0 2\n"
             "    data int 4 0 3\n"},
            {"ArrayOfStrings",
             []
             {
                 GeneratedBareArray<core::string> value;
                 return DescribeGeneratedFor(value, "root");
             },
             "root roottype -1 0x8000 0\n"
             "  Array Array -1 0x8000 1 A\n"
             "    size int 4 0 2\n"
             "    data string -1 0x8000 3\n"
             "      Array Array -1 0x4001 4 A\n"
             "        size int 4 0x1 5\n"
             "        data char 1 0x1 6\n"},
            {"ArrayOfRecords",
             []
             {
                 GeneratedBareArray<GeneratedTestElement> value;
                 return DescribeGeneratedFor(value, "somecontainer");
             },
             "somecontainer roottype -1 0 0\n"
             "  Array Array -1 0 1 A\n"
             "    size int 4 0 2\n"
             "    data TestElement 8 0 3\n"
             "      a int 4 0 4\n"
             "      b float 4 0 5\n"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(std::string(c.expected), c.generate());
    }

    TEST(Generate_NamesEveryBasicTypeWithItsSize)
    {
        GeneratedEveryBasicType value;
        CHECK_EQUAL("Base Everything -1 0x8000 0\n"
                    "  m_float float 4 0 1\n"
                    "  m_double double 8 0 2\n"
                    "  m_int int 4 0 3\n"
                    "  m_unsignedint unsigned int 4 0 4\n"
                    "  m_SInt64 SInt64 8 0 5\n"
                    "  m_UInt64 UInt64 8 0 6\n"
                    "  m_SInt32 int 4 0 7\n"
                    "  m_UInt32 unsigned int 4 0 8\n"
                    "  m_SInt16 SInt16 2 0 9\n"
                    "  m_UInt16 UInt16 2 0 10\n"
                    "  m_SInt8 SInt8 1 0 11\n"
                    "  m_UInt8 UInt8 1 0 12\n"
                    "  m_char char 1 0 13\n"
                    "  m_bool bool 1 0 14\n"
                    "  m_string string -1 0x8000 15\n"
                    "    Array Array -1 0x4001 16 A\n"
                    "      size int 4 0x1 17\n"
                    "      data char 1 0x1 18\n",
                    DescribeGeneratedFor(value, "Base"));
    }

    TEST(Generate_LeavesExemptFieldsUnnumberedOnlyWhenTheRunAsks)
    {
        GeneratedExemptIndex value;
        CHECK_EQUAL("Base Exempt 12 0 0\n"
                    "  before int 4 0 1\n"
                    "  exempt int 4 0x1000 -1\n"
                    "  after int 4 0 2\n",
                    DescribeGeneratedFor(value, "Base", 0x20));
        CHECK_EQUAL("Base Exempt 12 0 0\n"
                    "  before int 4 0 1\n"
                    "  exempt int 4 0x1000 2\n"
                    "  after int 4 0 3\n",
                    DescribeGeneratedFor(value, "Base"));
    }

    TEST(Generate_MarksAlignmentsOnTheFieldBeforeThemAndSummarisesThemAbove)
    {
        GeneratedAlignments value;
        CHECK_EQUAL("Base Aligned -1 0x8000 0\n"
                    "  flag bool 1 0x4000 1\n"
                    "  bytes TypelessData -1 0x4000 2 A\n"
                    "    size int 4 0 3\n"
                    "    data UInt8 1 0 4\n"
                    "  numbers vector -1 0x8000 5\n"
                    "    Array Array -1 0x4000 6 A\n"
                    "      size int 4 0 7\n"
                    "      data int 4 0 8\n",
                    DescribeGeneratedFor(value, "Base"));
    }

    TEST(Generate_RecordsByteOffsetsInsideTheObjectAndTheScriptData)
    {
        GeneratedOffsets value;
        int scriptData[4] = {};
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree, kTransferNone, &value, sizeof(value));
        generator.SetScriptingObject(scriptData, sizeof(scriptData));
        generator.BeginTransfer("Base", "Offsets", &value, kMetaNone);
        value.Transfer(generator);
        generator.Transfer(scriptData[2], "scripted");
        int outside = 0;
        generator.Transfer(outside, "outside");
        generator.EndTransfer();
        CHECK(generator.GetActiveFather().IsNull());

        CHECK_EQUAL(0u, tree.Root().ByteOffset());
        CHECK_EQUAL(offsetof(GeneratedOffsets, first), tree.Root().FindChild("first").ByteOffset());
        CHECK_EQUAL(offsetof(GeneratedOffsets, second), tree.Root().FindChild("second").ByteOffset());
        const TypeTreeIterator inner = tree.Root().FindChild("inner");
        CHECK_EQUAL(offsetof(GeneratedOffsets, inner), inner.ByteOffset());
        CHECK_EQUAL(offsetof(GeneratedOffsets, inner) + offsetof(GeneratedPairOfNumbers, myfloat),
                    inner.FindChild("myfloat").ByteOffset());
        CHECK_EQUAL(0x80000000u | (2 * sizeof(int)), tree.Root().FindChild("scripted").ByteOffset());
        CHECK_EQUAL(0xFFFFFFFFu, tree.Root().FindChild("outside").ByteOffset());
    }

    TEST(Generate_ResourceReferencesAreTheirStreamingInfo)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        StreamingInfo info;
        generator.BeginTransfer("Base", "Holder", nullptr, kMetaNone);
        generator.TransferResourceImage(kStreamingResourceImage, "m_StreamData", info, nullptr, 0, 0, nullptr);
        generator.EndTransfer();
        CHECK_EQUAL("Base Holder -1 0x8000 0\n"
                    "  m_StreamData StreamingInfo -1 0x8000 1\n"
                    "    offset unsigned int 4 0 2\n"
                    "    size unsigned int 4 0 3\n"
                    "    path string -1 0x8000 4\n"
                    "      Array Array -1 0x4001 5 A\n"
                    "        size int 4 0x1 6\n"
                    "        data char 1 0x1 7\n",
                    DescribeGenerated(tree));
    }

    TEST(Generate_SetVersionMarksTheOpenRecord)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.BeginTransfer("Base", "Versioned", nullptr, kMetaNone);
        generator.SetVersion(7);
        int value = 0;
        generator.Transfer(value, "value");
        generator.EndTransfer();
        CHECK_EQUAL(7, tree.Root().GetNode().m_Version);
        CHECK_EQUAL(1, tree.Root().Children().GetNode().m_Version);
    }

    TEST_FIXTURE(TransformTreeFixture, Generate_GameObjectAndTransformTreesAreTheExpectedOnes)
    {
        Transform& transform = NewTransform("t");
        TypeTree gameObjectTree, transformTree;
        GenerateTypeTreeTransfer gameObjectGenerator(gameObjectTree);
        transform.GetGameObject().VirtualRedirectTransfer(gameObjectGenerator);
        GenerateTypeTreeTransfer transformGenerator(transformTree);
        transform.VirtualRedirectTransfer(transformGenerator);

        CHECK_EQUAL("Base GameObject -1 0x8000 0\n"
                    "  m_Component vector -1 0x8041 1\n"
                    "    Array Array -1 0x4041 2 A\n"
                    "      size int 4 0x41 3\n"
                    "      data ComponentPair 12 0x41 4\n"
                    "        component PPtr<Component> 12 0x41 5\n"
                    "          m_FileID int 4 0x41 6\n"
                    "          m_PathID SInt64 8 0x41 7\n"
                    "  m_Layer unsigned int 4 0 8\n"
                    "  m_Name string -1 0x8000 9\n"
                    "    Array Array -1 0x4001 10 A\n"
                    "      size int 4 0x1 11\n"
                    "      data char 1 0x1 12\n"
                    "  m_Tag UInt16 2 0 13\n"
                    "  m_IsActive bool 1 0 14\n",
                    DescribeGenerated(gameObjectTree));
        CHECK_EQUAL(5, gameObjectTree.Root().GetNode().m_Version);

        CHECK_EQUAL("Base Transform -1 0x8000 0\n"
                    "  m_GameObject PPtr<GameObject> 12 0x41 1\n"
                    "    m_FileID int 4 0x41 2\n"
                    "    m_PathID SInt64 8 0x41 3\n"
                    "  m_LocalRotation Quaternionf 16 0x200000 4\n"
                    "    x float 4 0 5\n"
                    "    y float 4 0 6\n"
                    "    z float 4 0 7\n"
                    "    w float 4 0 8\n"
                    "  m_LocalPosition Vector3f 12 0x200000 9\n"
                    "    x float 4 0 10\n"
                    "    y float 4 0 11\n"
                    "    z float 4 0 12\n"
                    "  m_LocalScale Vector3f 12 0x200000 13\n"
                    "    x float 4 0 14\n"
                    "    y float 4 0 15\n"
                    "    z float 4 0 16\n"
                    "  m_Children vector -1 0x8041 17\n"
                    "    Array Array -1 0x4041 18 A\n"
                    "      size int 4 0x41 19\n"
                    "      data PPtr<Transform> 12 0x41 20\n"
                    "        m_FileID int 4 0x41 21\n"
                    "        m_PathID SInt64 8 0x41 22\n"
                    "  m_Father PPtr<Transform> 12 0x1 23\n"
                    "    m_FileID int 4 0x1 24\n"
                    "    m_PathID SInt64 8 0x1 25\n",
                    DescribeGenerated(transformTree));
    }
}
