#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptObjectJSONTestClasses.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptingTransferHandlers.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include <algorithm>

UNIT_TEST_SUITE(ScriptObjectJSON)
{
    // The compact text of the members that follow "stamp" for a Sample
    // straight from its constructor (stamp, set by OnBeforeSerialize, is
    // checked on its own).
    const char* const kDefaultSampleBody =
        "\"i\":-1,\"b\":false,\"f\":0.0,\"s\":\"\",\"c\":0,\"by\":0,\"sh\":0,\"l\":0,\"sb\":0,\"us\":0,\"ui\":0,"
        "\"ul\":0,\"d\":0.5,\"mode\":0,\"inner\":{\"value\":5,\"stamp\":100},\"point\":{\"x\":0.0,\"y\":0.0},"
        "\"ints\":[],\"intList\":[],\"bools\":[],\"strings\":[],\"inners\":[],\"points\":[],\"innerList\":[],"
        "\"buffer\":{\"values\":[0,0,0,0]},\"reference\":{\"instanceID\":0},\"references\":[],"
        "\"v3\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"color\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},"
        "\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,\"m_PostInfinity\":2,"
        "\"m_RotationOrder\":4},\"curves\":[],\"gradient\":{";

    TEST_FIXTURE(ScriptObjectJSONFixture, Write_DefaultObject_HasEveryRowInFieldOrder_AndCompletesTheGraph)
    {
        ScriptingObjectPtr sample = NewSample();
        const core::string json = ToJson(sample);
        const core::string expectedStart = core::string("{\"stamp\":100,") + kDefaultSampleBody;
        CHECK_EQUAL(expectedStart, json.substr(0, expectedStart.length()));
        // Not serialized: private, [NonSerialized], const, static, readonly.
        const char* absent[] = {"beforeCount", "afterCount", "constant", "shared", "readOnly"};
        for (const char* name : absent)
            CHECK(json.find(core::string("\"") + name + "\"") == core::string::npos);

        // The null nested object was created and stored, and so was the null
        // List (the collection adaptor gives a List field its List); the null
        // curve and the null array were written from fresh values and stay
        // null.
        ScriptingObjectPtr inner = ScriptField<ScriptingObjectPtr>(sample, "inner");
        CHECK(inner != nullptr);
        CHECK_EQUAL(5, ScriptField<int>(inner, "value"));
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "curve") == nullptr);
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") == nullptr);
        ScriptingObjectPtr list = ScriptField<ScriptingObjectPtr>(sample, "intList");
        CHECK(list != nullptr);
        CHECK_EQUAL(0, scripting_list_get_size(list));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Write_ScalarForms)
    {
        ScriptingObjectPtr sample = NewSample();
        ScriptField<unsigned char>(sample, "b") = 1;
        ScriptField<unsigned char>(sample, "by") = 200;
        ScriptField<uint16_t>(sample, "c") = 'A';
        ScriptField<int16_t>(sample, "mode") = 3;
        ScriptField<int64_t>(sample, "l") = -5000000000LL;
        ScriptField<uint64_t>(sample, "ul") = 18446744073709551615ULL;
        ScriptField<ScriptingStringPtr>(sample, "s") = scripting_string_new("caf\xC3\xA9");
        const core::string json = ToJson(sample);
        const char* expected[] = {"\"b\":true,",           "\"by\":200,",        "\"c\":65,",
                                  "\"mode\":3,",           "\"l\":-5000000000,", "\"ul\":18446744073709551615,",
                                  "\"s\":\"caf\xC3\xA9\","};
        for (const char* part : expected)
            CHECK_MSG(json.find(part) != core::string::npos, part);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Write_Collections_FromManagedMemory)
    {
        ScriptingObjectPtr sample = NewSample();
        ScriptingArrayPtr bools = scripting_array_new(common.boolean, 1, 2);
        ArrayElement<unsigned char>(bools, 0) = 1;
        ScriptField<ScriptingArrayPtr>(sample, "bools") = bools;
        // A List of capacity 5 holding two values.
        ScriptingObjectPtr list = CreateScriptingObjectLogConstructorException(
            FieldTypeOf(scripting_class_get_field_from_name(classes.sample, "intList")));
        scripting_list_set_items(list, IntArray({4, 5, 6, 7, 8}), 2);
        ScriptField<ScriptingObjectPtr>(sample, "intList") = list;
        ScriptingArrayPtr strings = scripting_array_new(common.string, static_cast<int>(sizeof(void*)), 2);
        *reinterpret_cast<ScriptingStringPtr*>(GetScriptingArrayObjectElement(strings, 0)) = scripting_string_new("a");
        ScriptField<ScriptingArrayPtr>(sample, "strings") = strings;
        ScriptField<int>(sample, "buffer") = 9; // the first of the four slots
        ScriptingArrayPtr points =
            scripting_array_new(classes.point, scripting_class_array_element_size(classes.point), 2);
        StructField<float>(scripting_array_element_ptr(points, 1, 8), classes.point, "y") = 2.5f;
        ScriptField<ScriptingArrayPtr>(sample, "points") = points;
        ScriptingArrayPtr inners = scripting_array_new(classes.inner, static_cast<int>(sizeof(void*)), 2);
        ScriptField<ScriptingArrayPtr>(sample, "inners") = inners;
        ScriptField<ScriptingArrayPtr>(sample, "curves") =
            scripting_array_new(GetCoreScriptingClasses().animationCurve, static_cast<int>(sizeof(void*)), 1);

        const core::string json = ToJson(sample);
        const char* expected[] = {"\"bools\":[true,false]",
                                  "\"intList\":[4,5]",
                                  "\"strings\":[\"a\",\"\"]",
                                  "\"buffer\":{\"values\":[9,0,0,0]}",
                                  "\"points\":[{\"x\":0.0,\"y\":0.0},{\"x\":0.0,\"y\":2.5}]",
                                  "\"inners\":[{\"value\":5,\"stamp\":100},{\"value\":5,\"stamp\":100}]",
                                  ("\"curves\":[{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,"
                                   "\"m_PostInfinity\":2,\"m_RotationOrder\":4}]")};
        for (const char* part : expected)
            CHECK_MSG(json.find(part) != core::string::npos, part);
        // Null elements of a class array were created and stored.
        CHECK(*GetScriptingArrayObjectElement(inners, 0) != nullptr);
        CHECK(*GetScriptingArrayObjectElement(inners, 1) != nullptr);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Write_EngineObjectReferences_AsInstanceIDs)
    {
        ObjectTestBase* live = Make<ObjectTestBase>();
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForInstanceID(live->GetInstanceID());
        CHECK(wrapper != nullptr);
        CHECK_EQUAL(live->GetInstanceID(), Scripting::GetInstanceIDFor(wrapper));

        // A wrapper whose native object is gone.
        ScriptingObjectPtr orphan = scripting_object_new(classes.engineObject);

        ScriptingObjectPtr sample = NewSample();
        ScriptField<ScriptingObjectPtr>(sample, "reference") = wrapper;
        ScriptingArrayPtr references = scripting_array_new(classes.engineObject, static_cast<int>(sizeof(void*)), 3);
        SetScriptingArrayObjectElement(references, 0, wrapper);
        SetScriptingArrayObjectElement(references, 2, orphan);
        ScriptField<ScriptingArrayPtr>(sample, "references") = references;

        const core::string json = ToJson(sample);
        const core::string id = Format("%d", live->GetInstanceID());
        CHECK(json.find("\"reference\":{\"instanceID\":" + id + "}") != core::string::npos);
        CHECK(json.find("\"references\":[{\"instanceID\":" + id + "},{\"instanceID\":0},{\"instanceID\":0}]") !=
              core::string::npos);
    }

    // One member read into a fresh Sample, and what the field then holds.
    struct ScalarReadCase
    {
        const char* json;
        const char* field;
        int size;
        long long expected;
    };

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_Scalars_ConvertEveryKind)
    {
        const ScalarReadCase cases[] = {
            {"{\"i\":42}", "i", 4, 42},     {"{\"i\":\"17\"}", "i", 4, 17},
            {"{\"i\":null}", "i", 4, 0},    {"{}", "i", 4, -1},            // missing: the constructor's value stays
            {"{\"b\":true}", "b", 1, 1},    {"{\"by\":true}", "by", 1, 0}, // a Byte is not a Boolean
            {"{\"by\":200}", "by", 1, 200}, {"{\"c\":65}", "c", 2, 'A'},
            {"{\"c\":\"A\"}", "c", 2, 0}, // text is read as a decimal number
            {"{\"mode\":3}", "mode", 2, 3}, {"{\"l\":-5000000000}", "l", 8, -5000000000LL},
            {"{\"sb\":-3}", "sb", 1, -3},   {"{\"us\":65535}", "us", 2, 65535},
        };
        for (const ScalarReadCase& test : cases)
        {
            ScriptingObjectPtr sample = NewSample();
            CHECK_EQUAL("", Overwrite(sample, test.json));
            long long value = 0;
            void* field = &ScriptField<char>(sample, test.field);
            switch (test.size)
            {
                case 1:
                    value = strcmp(test.field, "sb") == 0 ? *static_cast<signed char*>(field)
                                                          : *static_cast<unsigned char*>(field);
                    break;
                case 2:
                    value = strcmp(test.field, "us") == 0 || strcmp(test.field, "c") == 0
                                ? *static_cast<uint16_t*>(field)
                                : *static_cast<int16_t*>(field);
                    break;
                case 4:
                    value = *static_cast<int32_t*>(field);
                    break;
                default:
                    value = *static_cast<int64_t*>(field);
                    break;
            }
            CHECK_MSG(value == test.expected, test.json);
        }
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_Strings)
    {
        const struct
        {
            const char* json;
            const char* expected; // null: the field stays null
        } cases[] = {
            {"{\"s\":\"text\"}", "text"}, {"{\"s\":null}", ""}, {"{\"s\":12}", "12"},
            {"{\"s\":true}", "true"},     {"{}", nullptr},
        };
        for (const auto& test : cases)
        {
            ScriptingObjectPtr sample = NewSample();
            Overwrite(sample, test.json);
            ScriptingStringPtr s = ScriptField<ScriptingStringPtr>(sample, "s");
            if (test.expected == nullptr)
                CHECK_MSG(s == nullptr, test.json);
            else
                CHECK_EQUAL(test.expected, scripting_cpp_string_for(s));
        }
        ScriptingObjectPtr sample = NewSample();
        Overwrite(sample, "{\"strings\":[\"a\",null,5]}");
        ScriptingArrayPtr strings = ScriptField<ScriptingArrayPtr>(sample, "strings");
        CHECK_EQUAL(3, scripting_array_length(strings));
        CHECK_EQUAL("a", scripting_cpp_string_for(ToScriptingString(*GetScriptingArrayObjectElement(strings, 0))));
        CHECK_EQUAL("", scripting_cpp_string_for(ToScriptingString(*GetScriptingArrayObjectElement(strings, 1))));
        CHECK_EQUAL("5", scripting_cpp_string_for(ToScriptingString(*GetScriptingArrayObjectElement(strings, 2))));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_BlittableArrays_KeepTheArrayWhenTheCountMatches)
    {
        ScriptingObjectPtr sample = NewSample();
        ScriptingArrayPtr three = IntArray({7, 8, 9});
        ScriptField<ScriptingArrayPtr>(sample, "ints") = three;
        Overwrite(sample, "{\"ints\":[1,2,3]}");
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") == three);
        CHECK_EQUAL(3, ArrayElement<int>(three, 2));

        Overwrite(sample, "{\"ints\":[1,2]}");
        ScriptingArrayPtr two = ScriptField<ScriptingArrayPtr>(sample, "ints");
        CHECK(two != three);
        CHECK_EQUAL(2, scripting_array_length(two));
        CHECK_EQUAL(2, ArrayElement<int>(two, 1));

        Overwrite(sample, "{}");
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") == two);

        Overwrite(sample, "{\"ints\":null}");
        CHECK_EQUAL(0, scripting_array_length(ScriptField<ScriptingArrayPtr>(sample, "ints")));
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") != nullptr);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        ScriptField<ScriptingArrayPtr>(sample, "ints") = IntArray({1});
        Overwrite(sample, "{\"ints\":5}");
        CHECK_EQUAL(0, scripting_array_length(ScriptField<ScriptingArrayPtr>(sample, "ints")));

        Overwrite(sample, "{\"bools\":[true,false,1]}");
        ScriptingArrayPtr bools = ScriptField<ScriptingArrayPtr>(sample, "bools");
        CHECK_EQUAL(3, scripting_array_length(bools));
        CHECK_EQUAL(1, ArrayElement<unsigned char>(bools, 0));
        CHECK_EQUAL(0, ArrayElement<unsigned char>(bools, 1));
        CHECK_EQUAL(1, ArrayElement<unsigned char>(bools, 2));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_Lists_SizeFollowsTheText_AndNullListsAreCreated)
    {
        ScriptingObjectPtr sample = NewSample();
        Overwrite(sample, "{}");
        ScriptingObjectPtr list = ScriptField<ScriptingObjectPtr>(sample, "intList");
        CHECK(list != nullptr);
        CHECK_EQUAL(0, scripting_list_get_size(list));
        // A null array field whose member is missing stays null.
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") == nullptr);

        Overwrite(sample, "{\"intList\":[4,5]}");
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "intList") == list);
        CHECK_EQUAL(2, scripting_list_get_size(list));
        CHECK_EQUAL(5, ArrayElement<int>(scripting_list_get_items(list), 1));

        Overwrite(sample, "{\"innerList\":[{\"value\":1},{\"value\":2}]}");
        ScriptingObjectPtr inners = ScriptField<ScriptingObjectPtr>(sample, "innerList");
        CHECK_EQUAL(2, scripting_list_get_size(inners));
        ScriptingObjectPtr second = *GetScriptingArrayObjectElement(scripting_list_get_items(inners), 1);
        CHECK_EQUAL(2, ScriptField<int>(second, "value"));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_FixedBuffer_FillsTheLeadingSlots)
    {
        const struct
        {
            const char* json;
            int expected[4];
        } cases[] = {
            {"{\"buffer\":{\"values\":[1,2]}}", {1, 2, 30, 40}},
            {"{\"buffer\":{\"values\":[1,2,3,4,5,6]}}", {1, 2, 3, 4}},
            {"{\"buffer\":{\"values\":null}}", {10, 20, 30, 40}},
            {"{}", {10, 20, 30, 40}},
        };
        for (const auto& test : cases)
        {
            ScriptingObjectPtr sample = NewSample();
            int* buffer = &ScriptField<int>(sample, "buffer");
            for (int i = 0; i < 4; ++i)
                buffer[i] = 10 * (i + 1);
            Overwrite(sample, test.json);
            for (int i = 0; i < 4; ++i)
                CHECK_MSG(buffer[i] == test.expected[i], test.json);
        }
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_NestedObjectsAndStructs)
    {
        ScriptingObjectPtr sample = NewSample();
        // A null nested object is created even when its member is missing,
        // but its callback runs only when the member is present.
        Overwrite(sample, "{}");
        ScriptingObjectPtr inner = ScriptField<ScriptingObjectPtr>(sample, "inner");
        CHECK(inner != nullptr);
        CHECK_EQUAL(5, ScriptField<int>(inner, "value"));
        CHECK_EQUAL(0, ScriptField<int>(inner, "afterCount"));

        Overwrite(sample, "{\"inner\":{\"value\":8},\"point\":{\"y\":4}}");
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "inner") == inner);
        CHECK_EQUAL(8, ScriptField<int>(inner, "value"));
        CHECK_EQUAL(1, ScriptField<int>(inner, "afterCount"));

        // The struct is read in place; x keeps its value.
        void* point = &ScriptField<char>(sample, "point");
        StructField<float>(point, classes.point, "x") = 1.5f;
        Overwrite(sample, "{\"point\":{\"y\":4}}");
        CHECK_EQUAL(1.5f, StructField<float>(point, classes.point, "x"));
        CHECK_EQUAL(4.0f, StructField<float>(point, classes.point, "y"));

        // A member that is not an object gives the nested fields nothing,
        // and the callback still runs.
        Overwrite(sample, "{\"inner\":5}");
        CHECK_EQUAL(8, ScriptField<int>(inner, "value"));
        CHECK_EQUAL(2, ScriptField<int>(inner, "afterCount"));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_ArraysOfNestedObjects)
    {
        ScriptingObjectPtr sample = NewSample();
        ScriptingArrayPtr inners = scripting_array_new(classes.inner, static_cast<int>(sizeof(void*)), 2);
        ScriptingObjectPtr kept = CreateScriptingObjectLogConstructorException(classes.inner);
        SetScriptingArrayObjectElement(inners, 0, kept);
        ScriptField<ScriptingArrayPtr>(sample, "inners") = inners;

        // Same count: the array and its elements stay, null elements are made.
        Overwrite(sample, "{\"inners\":[{\"value\":1},5]}");
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "inners") == inners);
        CHECK(*GetScriptingArrayObjectElement(inners, 0) == kept);
        CHECK_EQUAL(1, ScriptField<int>(kept, "value"));
        ScriptingObjectPtr made = *GetScriptingArrayObjectElement(inners, 1);
        CHECK(made != nullptr);
        CHECK_EQUAL(5, ScriptField<int>(made, "value")); // not an object: as constructed
        CHECK_EQUAL(1, ScriptField<int>(made, "afterCount"));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        Overwrite(sample, "{\"inners\":5}");
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "inners") == inners);

        // Another count: a new array of new objects.
        Overwrite(sample, "{\"inners\":[{},{},{\"value\":3}]}");
        ScriptingArrayPtr three = ScriptField<ScriptingArrayPtr>(sample, "inners");
        CHECK_EQUAL(3, scripting_array_length(three));
        CHECK(*GetScriptingArrayObjectElement(three, 0) != kept);
        CHECK_EQUAL(3, ScriptField<int>(*GetScriptingArrayObjectElement(three, 2), "value"));

        Overwrite(sample, "{\"inners\":null}");
        CHECK_EQUAL(0, scripting_array_length(ScriptField<ScriptingArrayPtr>(sample, "inners")));

        // Struct elements are read where they lie.
        Overwrite(sample, "{\"points\":[{\"x\":1},{\"x\":2,\"y\":3}]}");
        ScriptingArrayPtr points = ScriptField<ScriptingArrayPtr>(sample, "points");
        const int size = scripting_class_array_element_size(classes.point);
        CHECK_EQUAL(2.0f, StructField<float>(scripting_array_element_ptr(points, 1, size), classes.point, "x"));
        CHECK_EQUAL(3.0f, StructField<float>(scripting_array_element_ptr(points, 1, size), classes.point, "y"));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_WrappedValues_ReplaceTheWholeValue)
    {
        ScriptingObjectPtr sample = NewSample();
        Overwrite(sample, "{}");
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "curve") == nullptr);

        Overwrite(sample, "{\"curve\":{\"m_Curve\":[{\"time\":1,\"value\":2}],\"m_PreInfinity\":1}}");
        ScriptingObjectPtr curve = ScriptField<ScriptingObjectPtr>(sample, "curve");
        CHECK(curve != nullptr);
        AnimationCurveTpl<float>* native =
            static_cast<AnimationCurveTpl<float>*>(scripting_object_get_wrapped_native(curve));
        CHECK_EQUAL(1, native->GetKeyCount());

        // An empty object resets everything the text leaves out.
        Overwrite(sample, "{\"curve\":{}}");
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "curve") == curve);
        CHECK_EQUAL(0, native->GetKeyCount());
        CHECK_EQUAL(
            ToJson(NewSample()).find("\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2"),
            ToJson(NewSample()).find("\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2"));

        // A gradient's members that the text leaves out take the defaults.
        Overwrite(sample, "{\"gradient\":{\"m_NumColorKeys\":3}}");
        ScriptingObjectPtr gradient = ScriptField<ScriptingObjectPtr>(sample, "gradient");
        CHECK(gradient != nullptr);
        const core::string written = ToJson(sample);
        CHECK(written.find("\"ctime1\":65535,") != core::string::npos);
        CHECK(written.find("\"m_NumColorKeys\":3,\"m_NumAlphaKeys\":2}") != core::string::npos);

        // Arrays of wrappers: same count keeps the objects.
        Overwrite(sample, "{\"curves\":[{},{}]}");
        ScriptingArrayPtr curves = ScriptField<ScriptingArrayPtr>(sample, "curves");
        ScriptingObjectPtr first = *GetScriptingArrayObjectElement(curves, 0);
        CHECK(first != nullptr);
        Overwrite(sample, "{\"curves\":[{\"m_Curve\":[{\"time\":0,\"value\":0}]},{}]}");
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "curves") == curves);
        CHECK(*GetScriptingArrayObjectElement(curves, 0) == first);
        CHECK_EQUAL(1,
                    static_cast<AnimationCurveTpl<float>*>(scripting_object_get_wrapped_native(first))->GetKeyCount());
        Overwrite(sample, "{\"curves\":[{},{},{}]}");
        CHECK_EQUAL(3, scripting_array_length(ScriptField<ScriptingArrayPtr>(sample, "curves")));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Read_EngineObjectReferences)
    {
        ObjectTestBase* live = Make<ObjectTestBase>();
        const int id = live->GetInstanceID();
        ScriptingObjectPtr sample = NewSample();
        Overwrite(sample, Format("{\"reference\":{\"instanceID\":%d},\"references\":[{\"instanceID\":%d},"
                                 "{\"instanceID\":0},{\"instanceID\":%d}]}",
                                 id, id, id + 1000000)
                              .c_str());
        ScriptingObjectPtr reference = ScriptField<ScriptingObjectPtr>(sample, "reference");
        CHECK(reference != nullptr);
        CHECK_EQUAL(id, Scripting::GetInstanceIDFor(reference));
        ScriptingArrayPtr references = ScriptField<ScriptingArrayPtr>(sample, "references");
        CHECK_EQUAL(3, scripting_array_length(references));
        CHECK(*GetScriptingArrayObjectElement(references, 0) == reference);
        CHECK(*GetScriptingArrayObjectElement(references, 1) == nullptr);
        CHECK(*GetScriptingArrayObjectElement(references, 2) == nullptr);

        Overwrite(sample, "{\"reference\":{\"instanceID\":0}}");
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "reference") == nullptr);

        // An object of another class than the field's never lands in it.
        ScriptField<ScriptingObjectPtr>(sample, "texture") = scripting_object_new(classes.derivedEngineObject);
        Overwrite(sample, Format("{\"texture\":{\"instanceID\":%d}}", id).c_str());
        CHECK(ScriptField<ScriptingObjectPtr>(sample, "texture") == nullptr);

        // From a loading thread's flags: live objects only, same wrapper.
        CHECK(TransferPPtrToMonoObject(id, nullptr, nullptr, kThreadedSerializationInstructionFlag) == reference);
        CHECK(TransferPPtrToMonoObject(0, nullptr, nullptr, kThreadedSerializationInstructionFlag) == nullptr);
        CHECK(TransferPPtrToMonoObject(id + 1000000, nullptr, nullptr, 0) == nullptr);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, RoundTrip_WrittenTextReadsBackToTheSameText)
    {
        ScriptingObjectPtr sample = NewSample();
        const char* text =
            "{\"i\":3,\"b\":true,\"f\":1.25,\"s\":\"x\",\"c\":66,\"by\":7,\"sh\":-2,\"l\":9,\"sb\":-1,\"us\":2,"
            "\"ui\":4000000000,\"ul\":12,\"d\":-0.5,\"mode\":1,\"inner\":{\"value\":9},\"point\":{\"x\":1.0,\"y\":2.0},"
            "\"ints\":[1,2],\"intList\":[3],\"bools\":[false,true],\"strings\":[\"p\",\"q\"],\"inners\":[{\"value\":4}]"
            ","
            "\"points\":[{\"x\":5.0,\"y\":6.0}],\"innerList\":[{\"value\":6}],\"buffer\":{\"values\":[1,2,3,4]},"
            "\"v3\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"color\":{\"r\":0.5,\"g\":0.25,\"b\":1.0,\"a\":1.0}}";
        CHECK_EQUAL("", Overwrite(sample, text));
        const core::string written = ToJson(sample);
        ScriptingObjectPtr copy = NewSample();
        CHECK_EQUAL("", Overwrite(copy, written.c_str()));
        // The before-serialize stamps count up per write; compare the rest.
        core::string again = ToJson(copy);
        CHECK_EQUAL(written.substr(written.find("\"i\":")), again.substr(again.find("\"i\":")));
        CHECK(written.find("\"ui\":4000000000,") != core::string::npos);
        CHECK(written.find("\"inners\":[{\"value\":4,") != core::string::npos);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Callbacks_RunOncePerObject_AndTheFlagTurnsThemOff)
    {
        ScriptingObjectPtr sample = NewSample();
        Overwrite(sample, "{\"inner\":{},\"inners\":[{},{}]}");
        CHECK_EQUAL(1, ScriptField<int>(sample, "afterCount"));
        CHECK_EQUAL(0, ScriptField<int>(sample, "beforeCount"));
        ScriptingArrayPtr inners = ScriptField<ScriptingArrayPtr>(sample, "inners");
        CHECK_EQUAL(1, ScriptField<int>(*GetScriptingArrayObjectElement(inners, 1), "afterCount"));

        // What OnBeforeSerialize assigns is written; it runs for each object.
        const core::string json = ToJson(sample);
        CHECK_EQUAL(0u, json.find("{\"stamp\":100,"));
        CHECK(json.find("\"inners\":[{\"value\":5,\"stamp\":100},{\"value\":5,\"stamp\":100}]") != core::string::npos);
        CHECK_EQUAL(1, ScriptField<int>(sample, "beforeCount"));
        CHECK_EQUAL(1, ScriptField<int>(sample, "afterCount"));

        ToJson(sample, false, kNoSerializationCallbacksInstructionFlag);
        Overwrite(sample, "{}", kNoSerializationCallbacksInstructionFlag);
        CHECK_EQUAL(1, ScriptField<int>(sample, "beforeCount"));
        CHECK_EQUAL(1, ScriptField<int>(sample, "afterCount"));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, StructsAndDerivedClasses_AreAddressedWhereTheyLie)
    {
        ScriptingObjectPtr holder = CreateScriptingObjectLogConstructorException(classes.counterHolder);
        CHECK_EQUAL("", Overwrite(holder, "{\"first\":1,\"counter\":{\"label\":7},\"counters\":[{\"label\":8},{}],"
                                          "\"derived\":{\"value\":2,\"extra\":3}}"));
        void* counter = &ScriptField<char>(holder, "counter");
        CHECK_EQUAL(7, StructField<int16_t>(counter, classes.counter, "label"));
        CHECK_EQUAL(1, StructField<int>(counter, classes.counter, "hits")); // its callback ran on the struct
        CHECK_EQUAL(1, ScriptField<unsigned char>(holder, "first"));        // the neighbour is untouched
        ScriptingArrayPtr counters = ScriptField<ScriptingArrayPtr>(holder, "counters");
        const int size = scripting_class_array_element_size(classes.counter);
        CHECK_EQUAL(8, StructField<int16_t>(scripting_array_element_ptr(counters, 0, size), classes.counter, "label"));
        CHECK_EQUAL(1, StructField<int>(scripting_array_element_ptr(counters, 1, size), classes.counter, "hits"));
        ScriptingObjectPtr derived = ScriptField<ScriptingObjectPtr>(holder, "derived");
        CHECK_EQUAL(2, ScriptField<int>(derived, "value"));
        CHECK_EQUAL(3, ScriptField<int>(derived, "extra"));
        CHECK_EQUAL(1, ScriptField<int>(derived, "afterCount"));

        // Base-class fields first; the callbacks of the base run once for the
        // derived object; the struct's before-callback changes what is written.
        CHECK_EQUAL("{\"first\":1,\"counter\":{\"label\":7,\"hits\":11},\"counters\":[{\"label\":8,\"hits\":11},"
                    "{\"label\":0,\"hits\":11}],\"derived\":{\"value\":2,\"stamp\":100,\"extra\":3}}",
                    ToJson(holder));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Callbacks_ThatThrow_AreLogged_AndTheFieldsStillTransfer)
    {
        ScriptingObjectPtr object = CreateScriptingObjectLogConstructorException(classes.throwing);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ArgumentException: callback failed");
        CHECK_EQUAL("", Overwrite(object, "{\"first\":1,\"second\":2}"));
        CHECK_EQUAL(2, ScriptField<int>(object, "second"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ArgumentException: callback failed");
        CHECK_EQUAL("{\"first\":1,\"second\":2}", ToJson(object));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Builder_RefusesLongEnumsAndFieldsBelowTheDepthLimit)
    {
        ScriptingObjectPtr refused = CreateScriptingObjectLogConstructorException(classes.refused);
        // Reported where the class's queues are built, once by each (the
        // reader's and the writer's), on the first call; the next calls run
        // the cached queues and report nothing.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unsupported enum type 'BigMode' used for field 'big' in class 'Refused'");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unsupported enum type 'BigMode' used for field 'big' in class 'Refused'");
        CHECK_EQUAL("{\"kept\":0}", ToJson(refused));
        CHECK_EQUAL("{\"kept\":0}", ToJson(refused));

        // Chain0 .. Chain9: the "next" of Chain8 lies 8 levels down.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Serialization depth limit 7 exceeded at 'KavexNativeTests.Json::Chain8.next'. "
                                     "There may be an object composition cycle in one or more of your serialized "
                                     "classes.\n\nSerialization hierarchy:\n8: KavexNativeTests.Json::Chain8.next\n"
                                     "7: KavexNativeTests.Json::Chain7.next\n");
        ScriptingObjectPtr chain = CreateScriptingObjectLogConstructorException(classes.chain);
        const core::string json = ToJson(chain);
        CHECK_EQUAL(
            "{\"depth\":0,\"next\":{\"depth\":0,\"next\":{\"depth\":0,\"next\":{\"depth\":0,\"next\":{\"depth\":0,"
            "\"next\":{\"depth\":0,\"next\":{\"depth\":0,\"next\":{\"depth\":0,\"next\":{\"depth\":0}}}}}}}}}",
            json);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, JsonUtility_RefusedTexts_AndTheirMessages)
    {
        const struct
        {
            const char* json;
            const char* error;
        } cases[] = {
            {"", "JSON parse error: The document is empty."},
            {"{} 1", "JSON parse error: The document root must not follow by other values."},
            {"{\"a\":}", "JSON parse error: Invalid value."},
            {"{\"a\" 1}", "JSON parse error: Missing a colon after a name of object member."},
            {"{\"a\":\"b", "JSON parse error: Missing a closing quotation mark in string."},
            {"[]", "JSON must represent an object type."},
            {"1", "JSON must represent an object type."},
            {"\"text\"", "JSON must represent an object type."},
            {"null", "JSON must represent an object type."},
        };
        for (const auto& test : cases)
        {
            ScriptingObjectPtr sample = NewSample();
            CHECK_EQUAL(test.error, Overwrite(sample, test.json));
            CHECK_EQUAL(-1, ScriptField<int>(sample, "i")); // untouched
            core::string text(test.json);
            core::string error;
            CHECK(JSONUtility::DeserializeObject(text, classes.sample, error, 0) == nullptr);
            CHECK_EQUAL(test.error, error);
        }
        // Texts from scripts or the network nested beyond the reader's bound
        // are refused before parsing, as a parse error; the object is not
        // touched and the stack never sees the depth.
        core::string deep("{\"ints\":");
        for (int i = 0; i < 100000; ++i)
            deep += "[";
        ScriptingObjectPtr sample = NewSample();
        const core::string error = Overwrite(sample, deep.c_str());
        CHECK_EQUAL(0u, error.find("JSON parse error: "));
        CHECK(ScriptField<ScriptingArrayPtr>(sample, "ints") == nullptr);

        CHECK_EQUAL("Unknown error.", core::string(JSONUtility::GetParseErrorMessage(18)));
        CHECK_EQUAL("Unspecific syntax error.", core::string(JSONUtility::GetParseErrorMessage(17)));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, JsonUtility_NewObjects_EmptyClasses_AndNullObjects)
    {
        core::string text("{\"i\":5,\"unknown\":[1,2],\"d\":2}");
        core::string error;
        ScriptingObjectPtr made = JSONUtility::DeserializeObject(text, classes.sample, error, 0);
        CHECK(made != nullptr);
        CHECK_EQUAL("", error);
        CHECK_EQUAL(5, ScriptField<int>(made, "i"));
        CHECK_EQUAL(2.0, ScriptField<double>(made, "d"));

        core::string empty("{}");
        ScriptingObjectPtr defaults = JSONUtility::DeserializeObject(empty, classes.sample, error, 0);
        CHECK_EQUAL(-1, ScriptField<int>(defaults, "i"));
        CHECK_EQUAL(0.5, ScriptField<double>(defaults, "d"));

        ScriptingObjectPtr nothing = CreateScriptingObjectLogConstructorException(classes.empty);
        CHECK_EQUAL("{}", ToJson(nothing));
        CHECK_EQUAL("{}", ToJson(nothing, true));

        core::string out("unchanged");
        JSONUtility::SerializeObject(nullptr, out, false, 0);
        CHECK_EQUAL("unchanged", out);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, CacheBuilder_StoresBothJSONQueues_AndFindsThemBySignature)
    {
        RegisterSerializationCacheBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
        // A plain serializable class: a cache without a method table, the
        // queues hung on it all the same.
        MonoScriptCache& cache =
            *CreateMonoScriptCache("", classes.sample, kInitScriptingCacheWithoutScript, nullptr, 0);
        CHECK(cache.klass == classes.sample && cache.serializationData == nullptr);
        bool depth = false;
        const SerializationCommandArray* reading =
            FindCommandsInCache(&cache, TransferRequestSignature(kTransferTypeJSONRead), depth);
        const SerializationCommandArray* writing =
            FindCommandsInCache(&cache, TransferRequestSignature(kTransferTypeJSONWrite), depth);
        UnregisterSerializationCacheBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
        CHECK(reading != nullptr && writing != nullptr && reading != writing);
        CHECK(FindCommandsInCache(&cache, TransferRequestSignature(kTransferTypeJSONRead, true), depth) == nullptr);
        CHECK(FindCommandsInCache(nullptr, TransferRequestSignature(kTransferTypeJSONRead), depth) == nullptr);
        if (reading != nullptr && writing != nullptr)
            CHECK_EQUAL(reading->size(), writing->size());

        // A run through the cached queue writes what the built one writes.
        ScriptingObjectPtr sample = NewSample();
        JSONWrite writer(0x4000);
        TransferScriptingObject(writer, sample, classes.sample, &cache);
        core::string cached;
        writer.OutputToString(cached);
        CHECK_EQUAL(ToJson(NewSample()).substr(13), cached.substr(13));
        // The last reference deletes the cache and its queues.
        cache.Release();
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, JsonUtility_CachesEachClassesQueues_UntilTheTraitsAreMadeAgain)
    {
        // As the module leaves it: the JSON queues are built into every
        // class's script cache.
        RegisterSerializationCacheBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
        ScriptingManager* manager = GetScriptingManagerPtr();
        CHECK(manager != nullptr);
        if (manager == nullptr)
            return;
        JSONUtility::ReleaseScriptCaches();
        CHECK_EQUAL(0u, JSONUtility::GetHeldScriptCacheCount());
        // What a queue built for the one call writes (fresh objects differ
        // only in their leading construction count).
        const auto uncached = [](ScriptingObjectPtr object, ScriptingClassPtr klass)
        {
            JSONWrite writer(0x4000);
            TransferScriptingObject(writer, object, klass, nullptr);
            core::string out;
            writer.OutputToString(out);
            return out;
        };
        const auto cacheOf = [manager](ScriptingClassPtr klass)
        { return manager->GetMonoScriptCache(MonoScriptCacheKeyOf(klass)); };

        const core::string sampleText = uncached(NewSample(), classes.sample).substr(13);
        CHECK_EQUAL(sampleText, ToJson(NewSample()).substr(13));
        MonoScriptCache* sampleCache = cacheOf(classes.sample);
        CHECK(sampleCache != nullptr && sampleCache->serializationData != nullptr);
        if (sampleCache == nullptr || sampleCache->serializationData == nullptr)
            return;
        const CachedSerializationData* sampleQueues = sampleCache->serializationData;
        CHECK_EQUAL(sampleText, ToJson(NewSample()).substr(13));
        CHECK(cacheOf(classes.sample) == sampleCache && sampleCache->serializationData == sampleQueues);

        // A second class has queues of its own, and neither runs the other's.
        ScriptingObjectPtr chain = CreateScriptingObjectLogConstructorException(classes.chain);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Serialization depth limit 7 exceeded");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Serialization depth limit 7 exceeded");
        const core::string chainText = uncached(chain, classes.chain);
        CHECK_EQUAL(chainText, ToJson(chain));
        CHECK(cacheOf(classes.chain) != nullptr && cacheOf(classes.chain) != sampleCache);
        CHECK_EQUAL(2u, JSONUtility::GetHeldScriptCacheCount());
        CHECK_EQUAL(sampleText, ToJson(NewSample()).substr(13));

        // Reading runs the cached reader's queue.
        ScriptingObjectPtr read = NewSample();
        const core::string written = ToJson(read);
        ScriptingObjectPtr overwritten = NewSample();
        ScriptField<int>(overwritten, "i") = 12345;
        CHECK_EQUAL("", Overwrite(overwritten, written.c_str()));
        CHECK_EQUAL(ScriptField<int>(read, "i"), ScriptField<int>(overwritten, "i"));
        CHECK(sampleCache->serializationData == sampleQueues);

        // New traits, as after every load of the assemblies: the caches
        // that only JsonUtility held go with their queues, and the next call
        // builds the class's queues again.
        ClearTransferFunctionScriptingTraitsCache();
        CreateJSONTransferFunctionScriptingTraits();
        CHECK_EQUAL(0u, JSONUtility::GetHeldScriptCacheCount());
        CHECK(cacheOf(classes.sample) == nullptr);
        CHECK(cacheOf(classes.chain) == nullptr);
        CHECK_EQUAL(sampleText, ToJson(NewSample()).substr(13));
        CHECK(cacheOf(classes.sample) != nullptr);
        CHECK_EQUAL(1u, JSONUtility::GetHeldScriptCacheCount());
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, TextPPtr_IsTheInstanceIDMember)
    {
        PPtr<Object> reference;
        reference = 1234;
        JSONWrite writer;
        TransferTextPPtr(reference, writer);
        core::string text;
        writer.OutputToString(text);
        CHECK_EQUAL("{\"instanceID\":1234}", text);

        const char* cases[][2] = {{"{\"instanceID\":77}", "77"}, {"{}", "0"}, {"{\"instanceID\":\"5\"}", "5"}};
        for (const auto& test : cases)
        {
            JSONRead reader(test[0]);
            reader.SetCurrentNode(&reader.GetRoot());
            PPtr<Object> read;
            read = 99;
            TransferTextPPtr(read, reader);
            CHECK_EQUAL(test[1], Format("%d", read.GetInstanceID()));
        }
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, ReferencesOnlyQueue_KeepsOnlyReferenceFields)
    {
        BuildSerializationCommandQueueArgs args;
        args.klass = classes.sample;
        args.coreClasses = &GetCoreScriptingClasses();
        args.signature = TransferRequestSignature(kTransferTypeJSONWrite, true);
        args.traits = GetScriptingTraitsForTransferType(kTransferTypeJSONWrite);
        SerializationCommandQueueBuilder builder;
        AllowNameConversions* renames = nullptr;
        BuildSerializationCommandQueueFor(args, builder, renames, false, nullptr);
        const SerializationCommandArray& queue = builder.commands;
        // The references, and the struct holding a fixed buffer: fixed buffers
        // are not filtered by the references-only mark.
        CHECK_EQUAL(5u, queue.size());
        const char* kept[] = {"reference", "texture", "references", "buffer", "values"};
        for (const SerializationCommand& command : queue)
            CHECK(std::find_if(std::begin(kept), std::end(kept),
                               [&](const char* name)
                               { return strcmp(command.arguments.staticInfo.name, name) == 0; }) != std::end(kept));
    }
}
