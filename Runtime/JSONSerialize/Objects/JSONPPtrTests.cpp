#include <map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/JSONSerialize/Objects/JSONPPtr.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string PPtrCompact(const JSONWrite& writer)
{
    core::string text;
    writer.OutputToString(text);
    return text;
}

struct JSONRenamedSample
{
    int value = 0;
    static const char* GetTypeString() { return "JSONRenamedSample"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};
} // namespace

UNIT_TEST_SUITE(JSONObjectForms)
{
    TEST_FIXTURE(GameObjectFixture, References_AreInstanceIDObjects_AndReadBackOnlyIntoTheirType)
    {
        GameObject& gameObject = NewGameObject("json");
        PPtr<GameObject> reference(&gameObject);
        JSONWrite writer;
        writer.Transfer(reference, "go");
        const core::string text = PPtrCompact(writer);
        CHECK_EQUAL(core::string("{\"go\":{\"instanceID\":") + IntToString(gameObject.GetInstanceID()) + "}}", text);

        PPtr<GameObject> read;
        JSONRead reader(text.c_str());
        reader.Transfer(read, "go");
        CHECK_EQUAL(gameObject.GetInstanceID(), read.GetInstanceID());
        PPtr<Object> any;
        reader.Transfer(any, "go");
        CHECK_EQUAL(gameObject.GetInstanceID(), any.GetInstanceID());
        // A game object is not a component: the typed field reads null.
        PPtr<Kavex::Component> wrongType;
        wrongType.SetInstanceID(5);
        reader.Transfer(wrongType, "go");
        CHECK_EQUAL(0, wrongType.GetInstanceID());

        // An object without instanceID is the null reference.
        PPtr<GameObject> cleared(&gameObject);
        JSONRead empty("{\"go\":{}}");
        empty.Transfer(cleared, "go");
        CHECK_EQUAL(0, cleared.GetInstanceID());
    }

    TEST(MapsKeyedByReferences_UseTheReferenceObject)
    {
        std::map<PPtr<Object>, core::string> map;
        map[PPtr<Object>()] = "one";
        JSONWrite writer;
        writer.Transfer(map, "map");
        const core::string text = PPtrCompact(writer);
        CHECK_EQUAL("{\"map\":[{\"first\":{\"instanceID\":0},\"second\":\"one\"}]}", text);
        std::map<PPtr<Object>, core::string> read;
        JSONRead reader(text.c_str());
        reader.Transfer(read, "map");
        CHECK_EQUAL(1u, read.size());
        CHECK_EQUAL("one", read[PPtr<Object>()]);
    }

    TEST(FormerFieldNames_AreTriedAfterTheCurrentName_OwnTableFirst)
    {
        RegisterAllowNameConversion("JSONRenamedSample", "globalOld", "value");
        AllowNameConversions* own = CreateAllowNameConversions();
        RegisterAllowNameConversion(*own, "JSONRenamedSample", "ownOld", "value");

        struct Case
        {
            const char* text;
            int value;
        };
        const Case cases[] = {
            {"{\"s\":{\"globalOld\":1}}", 1},
            {"{\"s\":{\"ownOld\":2,\"globalOld\":1}}", 2},
            {"{\"s\":{\"value\":3,\"ownOld\":2}}", 3},
            {"{\"s\":{\"unrelated\":4}}", -1},
        };
        for (const Case& c : cases)
        {
            JSONRead reader(c.text);
            reader.SetAllowNameConversions(own);
            JSONRenamedSample sample;
            sample.value = -1;
            reader.Transfer(sample, "s");
            CHECK_EQUAL(c.value, sample.value);
        }
        // Hand lookups use the current name only.
        JSONRead reader("{\"globalOld\":1}");
        CHECK(reader.GetValueNodeForKey("value") == nullptr);

        DestroyAllowNameConversions(own);
        UnregisterAllowNameConversion("JSONRenamedSample", "globalOld", "value");
    }
}
