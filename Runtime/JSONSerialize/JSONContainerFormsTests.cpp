#include <map>
#include <set>
#include <vector>

#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A key of one digit and a suffix, "1st" as text, {"a":1,"b":"st"} as an
// object.
struct JSONOrdinalKey;
typedef std::map<core::string, int> JSONStringKeyedMap;
typedef std::map<int, core::string> JSONIntKeyedMap;

struct JSONOrdinalKey
{
    int a = 0;
    core::string b;
    bool operator<(const JSONOrdinalKey& other) const { return a < other.a || (a == other.a && b < other.b); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

core::string ContainerCompact(const JSONWrite& writer)
{
    core::string text;
    writer.OutputToString(text);
    return text;
}

// A map written in the object form as the whole root.
template<class Map>
core::string WriteMapAsObject(Map& map)
{
    JSONWrite writer;
    writer.TransferSTLStyleMapAsObject(map);
    return ContainerCompact(writer);
}

template<class Map>
Map ReadMapAsObject(const char* text)
{
    JSONRead reader(text);
    Map map;
    reader.TransferSTLStyleMapAsObject(map);
    return map;
}
} // namespace

template<>
struct JSONMapKeyText<JSONOrdinalKey>
{
    static constexpr bool kDefined = true;
    static core::string ToText(const JSONOrdinalKey& key)
    {
        return core::string(1, static_cast<char>('0' + key.a)) + key.b;
    }
    static JSONOrdinalKey FromText(const char* text)
    {
        JSONOrdinalKey key;
        key.a = text[0] - '0';
        key.b = text[0] != '\0' ? text + 1 : "";
        return key;
    }
};

UNIT_TEST_SUITE(JSONContainerForms)
{
    TEST(Arrays_OfIntsAndBools_RoundTrip)
    {
        JSONWrite writer;
        int a = 1;
        dynamic_array<int> b(kMemTempAlloc);
        for (int i = 1; i <= 5; ++i)
            b.push_back(i);
        std::vector<bool> bools{true, false, true, false};
        writer.Transfer(a, "a");
        writer.Transfer(b, "b");
        writer.Transfer(bools, "bools");
        const core::string text = ContainerCompact(writer);
        CHECK_EQUAL("{\"a\":1,\"b\":[1,2,3,4,5],\"bools\":[true,false,true,false]}", text);

        JSONRead reader(text.c_str());
        dynamic_array<int> readB;
        std::vector<bool> readBools{false};
        reader.Transfer(readB, "b");
        reader.Transfer(readBools, "bools");
        CHECK_EQUAL(5u, readB.size());
        for (int i = 0; i < 5 && i < static_cast<int>(readB.size()); ++i)
            CHECK_EQUAL(i + 1, readB[i]);
        CHECK(readBools == bools);
        // A dynamic_array without storage takes the reader's label.
        CHECK_EQUAL(kMemTempAllocId, readB.get_memory_label().identifier);
    }

    TEST(Arrays_OfClasses_ReadEachElementsOwnMembers)
    {
        std::vector<Vector3f> points{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
        JSONWrite writer;
        writer.Transfer(points, "p");
        CHECK_EQUAL("{\"p\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0},{\"x\":4.0,\"y\":5.0,\"z\":6.0}]}",
                    ContainerCompact(writer));

        JSONRead reader("{\"p\":[{\"y\":9},{\"x\":7}]}");
        reader.Transfer(points, "p");
        CHECK_EQUAL(2u, points.size());
        CHECK(points[0] == Vector3f(1, 9, 3));
        CHECK(points[1] == Vector3f(7, 5, 6));
        CHECK_EQUAL(2u, points.capacity());
    }

    TEST(GrownElements_AreZeroed_NotLeftOverBytes)
    {
        // Storage that once held other values: the elements the text adds
        // but does not fill must read as zero.
        dynamic_array<Vector3f> points(kMemTempAlloc);
        points.resize_initialized(4, Vector3f(-1, -1, -1));
        points.resize_uninitialized(1);
        JSONRead reader("{\"p\":[{},{\"x\":2},{}]}");
        reader.Transfer(points, "p");
        CHECK_EQUAL(3u, points.size());
        CHECK(points[0] == Vector3f(-1, -1, -1));
        CHECK(points[1] == Vector3f(2, 0, 0));
        CHECK(points[2] == Vector3f(0, 0, 0));

        std::vector<Vector3f> grown{Vector3f(5, 5, 5)};
        reader.Transfer(grown, "p");
        CHECK_EQUAL(3u, grown.size());
        CHECK_EQUAL(3u, grown.capacity());
        CHECK(grown[0] == Vector3f(5, 5, 5));
        CHECK(grown[1] == Vector3f(2, 0, 0));
        CHECK(grown[2] == Vector3f(0, 0, 0));
    }

    TEST(MapsInPairForm_RoundTrip_FirstOfEqualKeysWins)
    {
        std::map<int, core::string> map{{1, "one"}, {2, "two"}};
        JSONWrite writer;
        writer.Transfer(map, "map");
        const core::string text = ContainerCompact(writer);
        CHECK_EQUAL("{\"map\":[{\"first\":1,\"second\":\"one\"},{\"first\":2,\"second\":\"two\"}]}", text);
        std::map<int, core::string> read{{9, "nine"}};
        JSONRead reader(text.c_str());
        reader.Transfer(read, "map");
        CHECK(read == map);

        JSONRead duplicates("{\"map\":[{\"first\":1,\"second\":\"a\"},{\"first\":1,\"second\":\"b\"},7,"
                            "{\"second\":\"c\"}]}");
        duplicates.Transfer(read, "map");
        // The non-object element yields nothing; a missing key reads as 0.
        CHECK_EQUAL(2u, read.size());
        CHECK_EQUAL("a", read[1]);
        CHECK_EQUAL("c", read[0]);
    }

    TEST(MapsInObjectForm_KeyedByText_LaterOfEqualKeysWins)
    {
        std::map<core::string, int> byString{{"aaa", 1}, {"bbb", 2}, {"ccc", 3}};
        std::map<int, core::string> byInt{{1, "aaa"}, {2, "bbb"}, {3, "ccc"}};
        std::map<JSONOrdinalKey, core::string> byOrdinal;
        byOrdinal[JSONMapKeyText<JSONOrdinalKey>::FromText("1st")] = "aaa";
        byOrdinal[JSONMapKeyText<JSONOrdinalKey>::FromText("2nd")] = "bbb";
        byOrdinal[JSONMapKeyText<JSONOrdinalKey>::FromText("3rd")] = "ccc";
        CHECK_EQUAL("{\"aaa\":1,\"bbb\":2,\"ccc\":3}", WriteMapAsObject(byString));
        CHECK_EQUAL("{\"1\":\"aaa\",\"2\":\"bbb\",\"3\":\"ccc\"}", WriteMapAsObject(byInt));
        CHECK_EQUAL("{\"1st\":\"aaa\",\"2nd\":\"bbb\",\"3rd\":\"ccc\"}", WriteMapAsObject(byOrdinal));
        CHECK(byString == ReadMapAsObject<JSONStringKeyedMap>("{\"aaa\":1,\"bbb\":2,\"ccc\":3}"));
        CHECK(byInt == ReadMapAsObject<JSONIntKeyedMap>("{\"1\":\"aaa\",\"2\":\"bbb\",\"3\":\"ccc\"}"));
        CHECK_EQUAL(3u, (ReadMapAsObject<std::map<JSONOrdinalKey, core::string>>(
                             "{\"1st\":\"aaa\",\"2nd\":\"bbb\",\"3rd\":\"ccc\"}")
                             .size()));

        // The pair form is accepted too, with keys of any form.
        CHECK(byString ==
              ReadMapAsObject<JSONStringKeyedMap>("[{\"first\":\"aaa\",\"second\":1},{\"first\":\"bbb\",\"second\":2},"
                                                  "{\"first\":\"ccc\",\"second\":3}]"));
        std::map<JSONOrdinalKey, core::string> objects = ReadMapAsObject<std::map<JSONOrdinalKey, core::string>>(
            "[{\"first\":{\"a\":1,\"b\":\"st\"},\"second\":\"aaa\"},{\"first\":{\"a\":2,\"b\":\"nd\"},\"second\":"
            "\"bbb\"},{\"first\":{\"a\":3,\"b\":\"rd\"},\"second\":\"ccc\"}]");
        CHECK_EQUAL(3u, objects.size());
        CHECK_EQUAL("bbb", objects[JSONMapKeyText<JSONOrdinalKey>::FromText("2nd")]);

        std::map<core::string, int> later = ReadMapAsObject<JSONStringKeyedMap>("{\"k\":1,\"k\":2}");
        CHECK_EQUAL(2, later["k"]);
    }

    TEST(Sets_RoundTrip_RepeatsCollapse)
    {
        std::set<int> set{1, 2, 3};
        JSONWrite writer;
        writer.Transfer(set, "set");
        CHECK_EQUAL("{\"set\":[1,2,3]}", ContainerCompact(writer));
        std::set<int> read{7};
        JSONRead reader("{\"set\":[3,1,3,2]}");
        reader.Transfer(read, "set");
        CHECK(read == set);
    }

    TEST(Pairs_AsFields_NeedBothMembers)
    {
        std::pair<int, core::string> pair(1, "one");
        JSONWrite writer;
        writer.Transfer(pair, "pair");
        CHECK_EQUAL("{\"pair\":{\"first\":1,\"second\":\"one\"}}", ContainerCompact(writer));
        JSONRead reader("{\"whole\":{\"first\":2,\"second\":\"two\"},\"half\":{\"first\":3}}");
        reader.Transfer(pair, "half");
        CHECK_EQUAL(1, pair.first);
        reader.Transfer(pair, "whole");
        CHECK_EQUAL(2, pair.first);
        CHECK_EQUAL("two", pair.second);
    }

    TEST(NullEmptiesEveryContainer_AWrongKindLogsAndKeeps)
    {
        std::vector<int> vector{1};
        dynamic_array<int> array(kMemTempAlloc);
        array.push_back(1);
        std::map<int, int> map{{1, 1}};
        std::set<int> set{1};
        JSONRead nulls("{\"n\":null}");
        nulls.Transfer(vector, "n");
        nulls.Transfer(array, "n");
        nulls.Transfer(map, "n");
        nulls.Transfer(set, "n");
        CHECK(vector.empty());
        CHECK_EQUAL(0u, vector.capacity());
        CHECK(array.empty());
        CHECK(map.empty());
        CHECK(set.empty());

        vector.push_back(5);
        map[5] = 5;
        set.insert(5);
        JSONRead wrong("{\"s\":\"text\"}");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        wrong.Transfer(vector, "s");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        wrong.Transfer(map, "s");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        wrong.Transfer(set, "s");
        CHECK_EQUAL(1u, vector.size());
        CHECK_EQUAL(1u, map.size());
        CHECK_EQUAL(1u, set.size());
    }

    TEST(FourHundredThousandInts_PrintInOnePiece_AndReadBack)
    {
        dynamic_array<int> values(kMemTempAlloc);
        for (int i = 0; i < 400000; ++i)
            values.push_back(i);
        JSONWrite writer;
        writer.Transfer(values, "arr");
        const core::string text = ContainerCompact(writer);
        CHECK_EQUAL(0u, text.find("{\"arr\":[0,1,2,"));
        CHECK(text.length() > 9 && text.compare(text.length() - 9, 9, ",399999]}") == 0);

        dynamic_array<int> read(kMemTempAlloc);
        JSONRead reader(text.c_str());
        reader.Transfer(read, "arr");
        CHECK_EQUAL(400000u, read.size());
        bool inOrder = read.size() == 400000;
        for (size_t i = 0; inOrder && i < read.size(); ++i)
            inOrder = read[i] == static_cast<int>(i);
        CHECK(inOrder);
    }
}
