#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
// Maps IDs through a table (others stay), and records what it was shown.
struct RemapTestTable : InstanceIDFunctor
{
    std::map<int, int> table;
    std::vector<std::pair<int, uint32_t>> seen;
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        const std::map<int, int>::const_iterator found = table.find(instanceID);
        return found != table.end() ? found->second : instanceID;
    }
};

struct RemapInnerRecord
{
    PPtr<Object> target;
    int number = 7;
    static const char* GetTypeString() { return "RemapInner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(target, "target", 0x40);
        transfer.Transfer(number, "number");
    }
};

struct RemapOuterRecord
{
    PPtr<Object> single;
    core::string text;
    RemapInnerRecord inner;
    std::vector<PPtr<Object>> list;
    dynamic_array<RemapInnerRecord> records{kMemTest};
    std::vector<std::pair<int, PPtr<Object>>> pairs;
    std::vector<int> numbers;
    static const char* GetTypeString() { return "RemapOuter"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(single, "single");
        transfer.Transfer(text, "text");
        transfer.Transfer(inner, "inner", 0x1);
        transfer.Transfer(list, "list");
        transfer.Transfer(records, "records");
        transfer.Transfer(pairs, "pairs");
        transfer.Transfer(numbers, "numbers");
    }
};

RemapOuterRecord MakeRemapRecord()
{
    RemapOuterRecord record;
    record.single = 1234;
    record.text = "test";
    record.inner.target = 10;
    record.list = {PPtr<Object>(20), PPtr<Object>(1234)};
    RemapInnerRecord element;
    element.target = 30;
    record.records.push_back(element);
    record.pairs = {std::make_pair(5, PPtr<Object>(40))};
    record.numbers = {1234, 1234};
    return record;
}
} // namespace

UNIT_TEST_SUITE(TypeTrees)
{
    TEST(Remap_VisitsEveryReferenceInFieldsRecordsAndContainers_WithTheirFlags)
    {
        for (bool writeBack : {true, false})
        {
            RemapOuterRecord record = MakeRemapRecord();
            RemapTestTable functor;
            functor.table = {{1234, 4321}, {10, 11}, {20, 21}, {30, 31}, {40, 41}};
            RemapPPtrTransfer remap(kTransferNone, writeBack);
            remap.SetGenerateIDFunctor(&functor);
            remap.Transfer(record, "Base");

            // In field order; numbers and the string are not references.
            const std::vector<std::pair<int, uint32_t>> expected = {{1234, 0}, {10, 0x41}, {20, 0},
                                                                    {1234, 0}, {30, 0x40}, {40, 0}};
            CHECK(expected == functor.seen);
            CHECK_EQUAL(1u, remap.GetMetaFlagDepth());
            CHECK_EQUAL(0u, remap.GetMetaFlags());
            CHECK(remap.DidReadLastPPtrProperty());

            const RemapOuterRecord unchanged = MakeRemapRecord();
            CHECK_EQUAL(writeBack ? 4321 : 1234, record.single.GetInstanceID());
            CHECK_EQUAL(writeBack ? 11 : 10, record.inner.target.GetInstanceID());
            CHECK_EQUAL(writeBack ? 21 : 20, record.list[0].GetInstanceID());
            CHECK_EQUAL(writeBack ? 4321 : 1234, record.list[1].GetInstanceID());
            CHECK_EQUAL(writeBack ? 31 : 30, record.records[0].target.GetInstanceID());
            CHECK_EQUAL(writeBack ? 41 : 40, record.pairs[0].second.GetInstanceID());
            CHECK_EQUAL(5, record.pairs[0].first);
            CHECK(unchanged.numbers == record.numbers);
            CHECK_EQUAL(7, record.inner.number);
            CHECK_EQUAL("test", std::string(record.text.c_str()));
        }
    }

    TEST(Remap_MetaFlagStackCombinesPushesAndRestoresOnPop)
    {
        RemapPPtrTransfer remap(kTransferNone, false);
        remap.PushMetaFlag(0x1);
        remap.PushMetaFlag(0x40);
        CHECK_EQUAL(0x41u, remap.GetMetaFlags());
        remap.AddMetaFlag(0x4);
        CHECK_EQUAL(0x45u, remap.GetMetaFlags());
        remap.PopMetaFlag();
        CHECK_EQUAL(0x1u, remap.GetMetaFlags());
        remap.PopMetaFlag();
        CHECK_EQUAL(0u, remap.GetMetaFlags());
        CHECK_EQUAL(1u, remap.GetMetaFlagDepth());
    }

    TEST_FIXTURE(TransformTreeFixture, Remap_SkipsTheHierarchyLinksWhenTheRunAsks)
    {
        Transform& parent = NewTransform("parent");
        Transform& t = NewTransform("t");
        CHECK(t.SetParent(&parent));
        GameObject& gameObject = t.GetGameObject();
        for (uint32_t flags : {uint32_t(kTransferNone), uint32_t(kTransferSkipHierarchy)})
        {
            RemapTestTable functor;
            RemapPPtrTransfer remap(flags, false);
            remap.SetGenerateIDFunctor(&functor);
            gameObject.VirtualRedirectTransfer(remap);
            t.VirtualRedirectTransfer(remap);
            if (flags == kTransferSkipHierarchy)
                CHECK(functor.seen.empty());
            else
            {
                // The game object's component, the transform's game object
                // and its parent.
                CHECK_EQUAL(3u, functor.seen.size());
                if (functor.seen.size() == 3)
                {
                    CHECK_EQUAL(t.GetInstanceID(), functor.seen[0].first);
                    CHECK_EQUAL(0x41u, functor.seen[0].second);
                    CHECK_EQUAL(gameObject.GetInstanceID(), functor.seen[1].first);
                    CHECK_EQUAL(0x41u, functor.seen[1].second);
                    CHECK_EQUAL(parent.GetInstanceID(), functor.seen[2].first);
                    CHECK_EQUAL(0x1u, functor.seen[2].second);
                }
            }
        }
    }

    TEST_FIXTURE(GameObjectFixture, Remap_AGameObjectPointerMappedToNothingBecomesNull)
    {
        GameObject& gameObject = NewGameObject("owner");
        GameObjectTestPlainComponent& component = AddNew<GameObjectTestPlainComponent>(gameObject, "plain");
        CHECK(component.GetGameObjectPtr() == &gameObject);
        RemapTestTable functor;
        functor.table = {{gameObject.GetInstanceID(), 0}};
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&functor);
        component.VirtualRedirectTransfer(remap);
        CHECK(component.GetGameObjectPtr() == nullptr);

        // Without write-back the pointer stays.
        RemapPPtrTransfer look(kTransferNone, false);
        GameObjectTestPlainComponent& other = AddNew<GameObjectTestPlainComponent>(gameObject, "other");
        look.SetGenerateIDFunctor(&functor);
        other.VirtualRedirectTransfer(look);
        CHECK(other.GetGameObjectPtr() == &gameObject);
        // Put back, so that the fixture tears down a consistent object.
        component.SetGameObjectInternal(&gameObject);
    }
}
