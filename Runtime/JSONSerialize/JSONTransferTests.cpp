#include <string>

#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct JSONInnerSample
{
    int x = 0;
    int y = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct JSONOuterSample
{
    JSONInnerSample inner;
    int z = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
        transfer.Transfer(z, "z");
    }
};

// Declares version 2 and records whether the data was of it.
struct JSONVersionedSample
{
    bool wasCurrent = false;
    int dataVersion = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        wasCurrent = transfer.IsCurrentVersion();
        dataVersion = transfer.GetDataVersion();
    }
};

JSONOuterSample MakeOuter()
{
    JSONOuterSample sample;
    sample.inner.x = 1;
    sample.inner.y = 2;
    sample.z = 3;
    return sample;
}

core::string TransferCompact(const JSONWrite& writer)
{
    core::string text;
    writer.OutputToString(text, false);
    return text;
}

core::string TransferPretty(const JSONWrite& writer)
{
    core::string text;
    writer.OutputToString(text, true);
    return text;
}

std::string Siblings(int count)
{
    std::string text = "[]";
    for (int i = 1; i < count; ++i)
        text += ",{}";
    return text;
}

std::string Nested(char open, char close, int depth)
{
    return std::string(depth, open) + std::string(depth, close);
}
} // namespace

UNIT_TEST_SUITE(JSONTransfer)
{
    TEST(Fields_AreMembersInTransferOrder_ClassesNestedObjects)
    {
        JSONWrite writer;
        int i = 5;
        core::string s("Hello");
        writer.Transfer(i, "intField");
        writer.Transfer(s, "stringField");
        CHECK_EQUAL("{\"intField\":5,\"stringField\":\"Hello\"}", TransferCompact(writer));

        JSONWrite nested;
        JSONOuterSample sample = MakeOuter();
        nested.Transfer(sample, "test");
        CHECK_EQUAL("{\"test\":{\"inner\":{\"x\":1,\"y\":2},\"z\":3}}", TransferCompact(nested));

        JSONRead reader("{\"inner\":{\"x\":1,\"y\":2},\"z\":3}");
        JSONOuterSample read;
        read.Transfer(reader);
        CHECK_EQUAL(1, read.inner.x);
        CHECK_EQUAL(2, read.inner.y);
        CHECK_EQUAL(3, read.z);
    }

    TEST(Output_EmptyAndPrettyForms)
    {
        JSONWrite empty;
        CHECK_EQUAL("{}", TransferCompact(empty));
        CHECK_EQUAL("{}", TransferPretty(empty));

        JSONWrite writer;
        JSONOuterSample sample = MakeOuter();
        dynamic_array<int> none(kMemTempAlloc);
        dynamic_array<int> two(kMemTempAlloc);
        two.push_back(1);
        two.push_back(2);
        writer.Transfer(sample, "test");
        writer.Transfer(none, "none");
        writer.Transfer(two, "two");
        CHECK_EQUAL("{\n"
                    "    \"test\": {\n"
                    "        \"inner\": {\n"
                    "            \"x\": 1,\n"
                    "            \"y\": 2\n"
                    "        },\n"
                    "        \"z\": 3\n"
                    "    },\n"
                    "    \"none\": [],\n"
                    "    \"two\": [\n"
                    "        1,\n"
                    "        2\n"
                    "    ]\n"
                    "}",
                    TransferPretty(writer));
        // Printing changes nothing and may be repeated.
        CHECK_EQUAL(TransferCompact(writer), TransferCompact(writer));
    }

    TEST(Unwrap_MakesAMemberTheRoot_ByNameOrFirst)
    {
        const char* const names[] = {"test", nullptr};
        for (const char* name : names)
        {
            JSONWrite writer;
            JSONOuterSample sample = MakeOuter();
            writer.Transfer(sample, "test");
            writer.Unwrap(name);
            CHECK_EQUAL("{\"inner\":{\"x\":1,\"y\":2},\"z\":3}", TransferCompact(writer));
        }
        JSONWrite writer;
        int i = 4;
        writer.Transfer(i, "only");
        writer.Unwrap("missing");
        CHECK_EQUAL("{\"only\":4}", TransferCompact(writer));
        // A root that is no longer an object is left alone.
        writer.Unwrap(nullptr);
        CHECK_EQUAL("4", TransferCompact(writer));
        writer.Unwrap(nullptr);
        CHECK_EQUAL("4", TransferCompact(writer));
    }

    TEST(HandBuiltGroupsAndSequences_RoundTrip)
    {
        JSONWrite writer;
        writer.BeginMetaGroup("array");
        writer.StartSequence(3);
        for (int i = 1; i <= 3; ++i)
            writer.Transfer(i, "");
        writer.EndMetaGroup();
        int four = 4;
        writer.Transfer(four, "mem2");
        // An unmatched end is ignored.
        writer.EndMetaGroup();
        const core::string text = TransferCompact(writer);
        CHECK_EQUAL("{\"array\":[1,2,3],\"mem2\":4}", text);

        JSONRead reader(text.c_str());
        reader.BeginMetaGroup("array");
        CHECK_EQUAL(3, reader.StartSequence());
        int values[4] = {0, 0, 0, -7};
        for (int& value : values)
            reader.Transfer(value, nullptr);
        // The fourth element is past the end: not found, unchanged.
        CHECK(!reader.DidReadLastProperty());
        reader.EndMetaGroup();
        CHECK_EQUAL(1, values[0]);
        CHECK_EQUAL(2, values[1]);
        CHECK_EQUAL(3, values[2]);
        CHECK_EQUAL(-7, values[3]);
        int mem2 = 0;
        reader.Transfer(mem2, "mem2");
        CHECK_EQUAL(4, mem2);
        // Nameless reads on an object find nothing.
        int nameless = 9;
        reader.Transfer(nameless, nullptr);
        CHECK_EQUAL(9, nameless);
        CHECK_EQUAL(0, reader.StartSequence());
    }

    TEST(SetVersion_WritesTheVersionAsText)
    {
        JSONWrite writer;
        writer.SetVersion(2);
        CHECK_EQUAL("{\"serializedVersion\":\"2\"}", TransferCompact(writer));
    }

    TEST(DataVersion_TakenFromStringIntOrReal_DefaultOne)
    {
        struct Case
        {
            const char* text;
            int dataVersion;
        };
        const Case cases[] = {
            {"{\"v\":{\"serializedVersion\":\"2\"}}", 2}, {"{\"v\":{\"serializedVersion\":2.0}}", 2},
            {"{\"v\":{\"serializedVersion\":2}}", 2},     {"{\"v\":{\"serializedVersion\":2.9}}", 2},
            {"{\"v\":{\"serializedVersion\":true}}", 0},  {"{\"v\":{}}", 1},
        };
        for (const Case& c : cases)
        {
            JSONRead reader(c.text);
            JSONVersionedSample sample;
            reader.Transfer(sample, "v");
            CHECK_EQUAL(c.dataVersion, sample.dataVersion);
            CHECK_EQUAL(c.dataVersion == 2, sample.wasCurrent);
        }
    }

    TEST(MissingFields_KeepTheirValues_AndDidReadLastPropertyTellsWhich)
    {
        JSONRead reader("{\"present\":1,\"inner\":5}");
        int present = 0;
        int missing = 42;
        reader.Transfer(present, "present");
        CHECK(reader.DidReadLastProperty());
        reader.Transfer(missing, "missing");
        CHECK(!reader.DidReadLastProperty());
        CHECK_EQUAL(42, missing);
        // The member is there but not an object: its fields find nothing.
        JSONOuterSample sample = MakeOuter();
        reader.Transfer(sample.inner, "inner");
        CHECK(reader.DidReadLastProperty());
        CHECK_EQUAL(1, sample.inner.x);
        CHECK_EQUAL(2, sample.inner.y);
    }

    TEST(SkipFlags_LeaveTheFieldOutOfBothDirections)
    {
        int skipped = 1;
        int kept = 2;
        JSONWrite writer(kJSONSkipInstructionFlag);
        writer.Transfer(skipped, "skipped", kJSONSkipMetaFlag);
        writer.Transfer(kept, "kept");
        CHECK_EQUAL("{\"kept\":2}", TransferCompact(writer));
        JSONWrite plain;
        plain.Transfer(skipped, "skipped", kJSONSkipMetaFlag);
        CHECK_EQUAL("{\"skipped\":1}", TransferCompact(plain));

        JSONRead reader("{\"skipped\":5}", kJSONSkipInstructionFlag);
        reader.Transfer(skipped, "skipped", kJSONSkipMetaFlag);
        CHECK_EQUAL(1, skipped);
        CHECK(!reader.DidReadLastProperty());
    }

    TEST(NumberTexts_PrintAsGiven_WhileEqualStringsStayQuoted)
    {
        JSONWrite writer;
        writer.BeginMetaGroup("samples");
        writer.StartSequence(2);
        writer.TransferNumberText("1.5e+10", "");
        core::string same("1.5e+10");
        writer.Transfer(same, "");
        writer.EndMetaGroup();
        writer.TransferNumberText("3", "n");
        CHECK_EQUAL("{\"samples\":[1.5e+10,\"1.5e+10\"],\"n\":3}", TransferCompact(writer));
    }

    TEST(AppendToNode_OnAScalarParent_LogsAndAddsNothing)
    {
        JSONWrite writer;
        JSONValue parent(5);
        JSONValue value(rapidjson::kObjectType);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        writer.AppendToNode(&parent, "x", value);
        CHECK(parent.IsInt());
        CHECK(value.IsNull());
    }

    TEST(ParseErrors_LeaveANullRoot_WithTheirCodes)
    {
        struct Case
        {
            std::string text;
            int code;
        };
        const Case cases[] = {
            {"", 1},
            {"   ", 1},
            {"{} 1", 2},
            {"{\"a\":}", 3},
            {"{\"a\" 1}", 5},
            {"[1 2]", 7},
            {"\"abc", 11},
            {"{\"a\":1,}", 4},
            // NaN and Infinity only as whole words.
            {"[NInf]", 3},
            {"[NaInf]", 3},
            {"[Infinit]", 3},
            {"[Infx]", 3},
            {"[NaNa]", 3},
            {"Nan", 3},
            {"{\"a\":-Infinityy}", 3},
            // Deeper than the limit is refused before parsing.
            {Nested('[', ']', kJSONMaxNestingDepth + 1), 16},
            {Nested('{', '}', 1) + Nested('[', ']', 100000), 16},
            // Inside strings, brackets and words are text.
            {"[\"" + std::string(2000, '[') + " NInf\"]", 0},
            {Nested('[', ']', kJSONMaxNestingDepth), 0},
            // Many brackets, little depth.
            {"[" + Siblings(3 * kJSONMaxNestingDepth) + "]", 0},
            {"[NaN,-NaN,Inf,-Inf,Infinity,-Infinity]", 0},
            {"[\"\\\"[\",true,null,false,1e5]", 0},
        };
        for (const Case& c : cases)
        {
            JSONRead reader(c.text.c_str());
            CHECK_EQUAL(c.code, reader.GetParseErrorCode());
            if (c.code != 0)
                CHECK(reader.GetRoot().IsNull());
            else
                CHECK(reader.GetRoot().IsArray());
        }
        CHECK_EQUAL("The document is empty.", std::string(GetJSONParseErrorMessage(1)));
        CHECK_EQUAL("Unspecific syntax error.", std::string(GetJSONParseErrorMessage(17)));
        CHECK_EQUAL("Unknown error.", std::string(GetJSONParseErrorMessage(18)));
    }

    TEST(ReleaseJSONValue_FreesDeepAndMixedDocuments_WithoutRecursion)
    {
        // Far deeper than any recursion over the document could go.
        JSONAllocator allocator;
        JSONValue root(rapidjson::kArrayType);
        JSONValue* level = &root;
        for (int depth = 0; depth < 200000; ++depth)
        {
            JSONValue child(depth % 2 == 0 ? rapidjson::kObjectType : rapidjson::kArrayType);
            JSONValue text("a string long enough to be copied", allocator);
            if (level->IsArray())
            {
                level->PushBack(text, allocator);
                level->PushBack(JSONValue(depth), allocator);
                level->PushBack(child, allocator);
                level = &(*level)[2];
            }
            else
            {
                level->AddMember(JSONValue("text", allocator), text, allocator);
                JSONValue empty(rapidjson::kArrayType);
                empty.Reserve(4, allocator);
                level->AddMember(JSONValue("empty", allocator), empty, allocator);
                level->AddMember(JSONValue("child", allocator), child, allocator);
                level = &level->FindMember("child")->value;
            }
        }
        ReleaseJSONValue(root);
        CHECK(root.IsNull());
        // A scalar and an empty container are released as well.
        JSONValue scalar("copied text of some length", allocator);
        ReleaseJSONValue(scalar);
        CHECK(scalar.IsNull());
    }

    TEST(InSituParse_DecodesStringsInTheCallersBuffer)
    {
        char text[] = "{\"s\":\"a\\nb\",\"i\":3}";
        JSONRead reader(text, 0, kMemTempAlloc, true);
        core::string s;
        int i = 0;
        reader.Transfer(s, "s");
        reader.Transfer(i, "i");
        CHECK_EQUAL("a\nb", s);
        CHECK_EQUAL(3, i);
        const JSONValue* node = reader.GetValueNodeForKey("s");
        CHECK(node != nullptr && node->GetString() >= text && node->GetString() < text + sizeof(text));
    }

    TEST(AnyRootKind_BecomesTheCurrentNode)
    {
        JSONRead reader("[7,8]");
        CHECK(reader.GetCurrentNode()->IsArray());
        int named = 1;
        reader.Transfer(named, "x");
        CHECK_EQUAL(1, named);
        int first = 0;
        reader.Transfer(first, nullptr);
        CHECK_EQUAL(7, first);
    }
}
