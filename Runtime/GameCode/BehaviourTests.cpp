#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

enum
{
    kPassTestBehaviourID = 991501
};

// A behaviour that joins one manager under an order of its own choosing,
// logs its calls and runs a test's action from inside its Update.
class PassTestBehaviour : public Behaviour
{
    KAVEX_DECLARE_OBJECT(PassTestBehaviour, Behaviour);

public:
    PassTestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}

    void Update() override
    {
        if (log != nullptr)
            log->push_back(name);
        if (onUpdate)
            onUpdate();
    }

    BehaviourListNode node;
    BaseBehaviourManager* manager = nullptr;
    int order = 0;
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    int addCount = 0;
    int removeCount = 0;

protected:
    ~PassTestBehaviour() override {}
    void AddToManager() override
    {
        ++addCount;
        if (manager != nullptr)
            manager->AddBehaviour(node, order);
    }
    void RemoveFromManager() override
    {
        ++removeCount;
        if (manager != nullptr)
            manager->RemoveBehaviour(node);
    }
};

KAVEX_IMPLEMENT_REGISTER_CLASS(PassTestBehaviour, kPassTestBehaviourID, kTypeNoFlags);

namespace
{
// The manager outlives the game objects (a base is destroyed after the
// classes derived from it), so destroying them at the end unlinks from a
// live manager.
struct PassTestManagerHolder
{
    BehaviourManager manager;
};

struct BehaviourPassFixture : PassTestManagerHolder, GameObjectFixture
{
    std::vector<std::string> calls;

    // A behaviour on an active game object of its own, joined to the
    // fixture's manager under `order` (or not added, when inactive).
    PassTestBehaviour& Make(const char* name, int order, bool active = true)
    {
        PassTestBehaviour& behaviour = NewComponent<PassTestBehaviour>();
        behaviour.name = name;
        behaviour.order = order;
        behaviour.manager = &manager;
        behaviour.log = &calls;
        GameObject& gameObject = NewGameObjectWithTransform(name, active);
        gameObject.AddComponentInternal(&behaviour);
        return behaviour;
    }

    // One pass; the names called, space separated.
    std::string Pass()
    {
        calls.clear();
        manager.Update();
        std::string joined;
        for (const std::string& name : calls)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }
};

dynamic_array<uint8_t> WriteBehaviour(Behaviour& behaviour)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    behaviour.VirtualRedirectTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(Behaviour)
{
    // Each row: the game object's state, the enable calls, and the manager
    // calls they must produce (the rule looks only at a change of the
    // added state).
    PARAMETRIC_TEST_SOURCE(Membership_FollowsEnabledAndActive, (const char*, int, int, bool))
    {
        // rows: script, adds, removes, added at the end
        testCase.WithName("EnableWhileEnabled").WithValues("active;on", 1, 0, true);
        testCase.WithName("DisableTwice").WithValues("active;off;off", 1, 1, false);
        testCase.WithName("DisabledThenEnabled").WithValues("active;off;on", 2, 1, true);
        testCase.WithName("InactiveEnable").WithValues("inactive;off;on", 0, 0, false);
        testCase.WithName("InactiveThenActivated").WithValues("inactive;off;on;activate", 1, 0, true);
        testCase.WithName("DeactivatedKeepsEnabled").WithValues("active;deactivate;activate", 2, 1, true);
        testCase.WithName("DisabledWhileInactive").WithValues("active;deactivate;off;activate", 1, 1, false);
    }
    PARAMETRIC_TEST(Membership_FollowsEnabledAndActive,
                    (const char* script, int expectedAdds, int expectedRemoves, bool expectedAdded))
    {
        BehaviourPassFixture fixture;
        const std::string steps(script);
        const bool startActive = steps.compare(0, 7, "active;") == 0;
        PassTestBehaviour& behaviour = fixture.Make("b", 0, startActive);
        GameObject& gameObject = behaviour.GetGameObject();
        size_t begin = steps.find(';');
        while (begin != std::string::npos)
        {
            const size_t end = steps.find(';', begin + 1);
            const std::string step = steps.substr(begin + 1, end == std::string::npos ? end : end - begin - 1);
            if (step == "on")
                behaviour.SetEnabled(true);
            else if (step == "off")
                behaviour.SetEnabled(false);
            else if (step == "activate")
                gameObject.Activate();
            else if (step == "deactivate")
                gameObject.Deactivate(kNormalDeactivate);
            begin = end;
        }
        CHECK_EQUAL(expectedAdds, behaviour.addCount);
        CHECK_EQUAL(expectedRemoves, behaviour.removeCount);
        CHECK_EQUAL(expectedAdded, behaviour.IsAddedToManager());
        CHECK_EQUAL(expectedAdded, behaviour.node.is_linked());
    }

    TEST_FIXTURE(BehaviourPassFixture, WithoutGameObject_EnablingNeverAdds_DisablingStillRemoves)
    {
        PassTestBehaviour& loose = NewComponent<PassTestBehaviour>();
        loose.manager = &manager;
        loose.SetEnabled(false);
        loose.SetEnabled(true);
        CHECK_EQUAL(0, loose.addCount);
        loose.AwakeFromLoad(kDefaultAwakeFromLoad);
        CHECK(!loose.IsAddedToManager());

        // Marked added (as by an earlier owner): switching off removes it.
        loose.UpdateEnabledState(true);
        CHECK(loose.IsAddedToManager());
        loose.SetEnabled(false);
        CHECK(!loose.IsAddedToManager());
        CHECK_EQUAL(1, loose.removeCount);
        CHECK(!loose.node.is_linked());
    }

    TEST_FIXTURE(BehaviourPassFixture, Pass_RunsByAscendingOrder_ThenByOrderOfAddition)
    {
        CHECK_EQUAL("", Pass());
        Make("ten", 10);
        Make("minusOne", -1);
        Make("zeroA", 0);
        Make("zeroB", 0);
        CHECK_EQUAL("minusOne zeroA zeroB ten", Pass());
        // Added in a later frame: after those already there.
        PassTestBehaviour& late = Make("zeroLate", 0);
        CHECK_EQUAL("minusOne zeroA zeroB zeroLate ten", Pass());
        late.SetEnabled(false);
        CHECK_EQUAL("minusOne zeroA zeroB ten", Pass());
        CHECK_EQUAL(3u, manager.GetExecutionOrderCount());
    }

    TEST_FIXTURE(BehaviourPassFixture, DisabledAndEnabledAgain_RunsAfterTheOthersOfItsOrder)
    {
        PassTestBehaviour& a = Make("a", 0);
        Make("b", 0);
        Make("c", 5);
        CHECK_EQUAL("a b c", Pass());
        a.SetEnabled(false);
        a.SetEnabled(true);
        CHECK_EQUAL("b a c", Pass());
        CHECK_EQUAL("b a c", Pass());
    }

    // Removed slots are squeezed out in batches: whatever is removed and
    // re-added, the rest keep their order and the re-added go to the end.
    TEST_FIXTURE(BehaviourPassFixture, ManyRemovals_KeepTheOrderOfTheRest)
    {
        std::vector<PassTestBehaviour*> all;
        std::string expected;
        for (int i = 0; i < 20; ++i)
            all.push_back(&Make(std::to_string(i).c_str(), 0));
        for (int i = 0; i < 20; i += 2)
            all[i]->SetEnabled(false);
        for (int i = 1; i < 20; i += 2)
            expected += (expected.empty() ? "" : " ") + std::to_string(i);
        CHECK_EQUAL(expected, Pass());
        CHECK_EQUAL(expected, Pass());
        all[0]->SetEnabled(true);
        all[19]->SetEnabled(false);
        all[19]->SetEnabled(true);
        CHECK_EQUAL("1 3 5 7 9 11 13 15 17 0 19", Pass());
    }

    TEST(ManagerDestroyedFirst_LeavesItsNodesUnlinked)
    {
        GameObjectFixture objects;
        PassTestBehaviour& behaviour = objects.NewComponent<PassTestBehaviour>();
        {
            BehaviourManager manager;
            manager.AddBehaviour(behaviour.node, 4);
            manager.IntegrateLists();
            CHECK(behaviour.node.is_linked());
        }
        CHECK(!behaviour.node.is_linked());
        behaviour.node.unlink();
    }

    TEST_FIXTURE(BehaviourPassFixture, EmptyOrders_StayAndCallNothing)
    {
        PassTestBehaviour& a = Make("a", 3);
        PassTestBehaviour& b = Make("b", -7);
        a.SetEnabled(false);
        b.SetEnabled(false);
        CHECK_EQUAL(2u, manager.GetExecutionOrderCount());
        CHECK_EQUAL("", Pass());
        CHECK_EQUAL(2u, manager.GetExecutionOrderCount());
    }

    // What one behaviour's Update does to another (or to itself), and the
    // calls of this pass and the next.
    TEST_FIXTURE(BehaviourPassFixture, ChangesDuringAPass_TakeEffectAsTheListsSay)
    {
        struct Case
        {
            const char* name;
            const char* action; // done by "first" in its Update, to "target"
            int targetOrder;
            const char* thisPass;
            const char* nextPass;
        };
        const Case cases[] = {
            // A behaviour enabled during a pass waits for the next one,
            // even when its order is still ahead.
            {"EnableLaterOrder", "enable", 5, "first other", "first other target"},
            {"EnableSameOrder", "enable", 0, "first other", "first target other"},
            // Disabled before its turn: not called; re-enabled in the same
            // pass it still waits for the next.
            {"DisableAhead", "disable", 5, "first other", "first other"},
            {"DisableAndEnableAhead", "disable enable", 5, "first other", "first other target"},
            {"DestroyAhead", "destroy", 5, "first other", "first other"},
            // Re-added during the pass: out of the pass list, into pending.
            {"ReAddAhead", "readd", 5, "first other", "first other target"},
        };
        for (const Case& c : cases)
        {
            BehaviourPassFixture fixture;
            PassTestBehaviour& first = fixture.Make("first", -1);
            fixture.Make("other", 1);
            PassTestBehaviour& target = fixture.Make("target", c.targetOrder);
            const bool startsEnabled = std::strncmp(c.action, "enable", 6) != 0;
            target.SetEnabled(startsEnabled);
            fixture.Pass();

            const std::string action(c.action);
            const int targetID = target.GetInstanceID();
            first.onUpdate = [&first, action, targetID]()
            {
                PassTestBehaviour* t = Object::IDToPointer<PassTestBehaviour>(targetID);
                first.onUpdate = nullptr;
                if (t == nullptr)
                    return;
                if (action == "enable")
                    t->SetEnabled(true);
                else if (action == "disable")
                    t->SetEnabled(false);
                else if (action == "disable enable")
                {
                    t->SetEnabled(false);
                    t->SetEnabled(true);
                }
                else if (action == "destroy")
                    DestroyObjectHighLevel(t);
                else if (action == "readd")
                    t->manager->AddBehaviour(t->node, t->order);
            };
            CHECK_EQUAL(c.thisPass, fixture.Pass());
            CHECK_EQUAL(c.nextPass, fixture.Pass());
            if (fixture.Pass() != c.nextPass)
                CHECK_EQUAL("", c.name); // names the failing row
        }
    }

    TEST_FIXTURE(BehaviourPassFixture, SelfDisablingOrDestroying_LeavesTheRestOfThePass)
    {
        const char* const selfActions[] = {"disable", "destroy", "readd"};
        for (const char* selfAction : selfActions)
        {
            BehaviourPassFixture fixture;
            fixture.Make("a", 0);
            PassTestBehaviour& self = fixture.Make("self", 0);
            fixture.Make("b", 0);
            fixture.Make("c", 2);
            const std::string action(selfAction);
            self.onUpdate = [&self, action]()
            {
                if (action == "disable")
                    self.SetEnabled(false);
                else if (action == "destroy")
                    DestroyObjectHighLevel(&self);
                else
                    self.manager->AddBehaviour(self.node, self.order);
            };
            CHECK_EQUAL("a self b c", fixture.Pass());
            CHECK_EQUAL(action == "readd" ? "a b self c" : "a b c", fixture.Pass());
        }
    }

    // Random changes from inside the calls, against what must hold of any
    // pass: nobody is called twice, nobody is called while not added, the
    // calls come by ascending order, and a pass without changes calls
    // exactly the added behaviours.
    TEST_FIXTURE(BehaviourPassFixture, RandomChangesDuringPasses_KeepThePassRules)
    {
        std::mt19937 random(15);
        const int kBehaviours = 40;
        std::vector<int> ids;
        for (int i = 0; i < kBehaviours; ++i)
        {
            PassTestBehaviour& b = Make(std::to_string(i).c_str(), static_cast<int>(random() % 5) - 2);
            ids.push_back(b.GetInstanceID());
        }
        std::vector<int> calledAt(kBehaviours, -1);
        int passNumber = 0;
        bool changesOn = true;
        auto lookup = [&ids](int index) { return Object::IDToPointer<PassTestBehaviour>(ids[index]); };
        for (int i = 0; i < kBehaviours; ++i)
        {
            PassTestBehaviour* b = lookup(i);
            b->onUpdate = [&, i]()
            {
                PassTestBehaviour* self = lookup(i);
                CHECK(self != nullptr && self->IsAddedToManager());
                CHECK(calledAt[i] != passNumber);
                calledAt[i] = passNumber;
                if (!changesOn)
                    return;
                PassTestBehaviour* other = lookup(static_cast<int>(random() % kBehaviours));
                if (other == nullptr)
                    return;
                switch (random() % 6)
                {
                    case 0:
                        other->SetEnabled(false);
                        break;
                    case 1:
                        other->SetEnabled(true);
                        break;
                    case 2:
                        // Re-added under a new order, as a behaviour that
                        // changes its order does.
                        if (other->IsAddedToManager())
                        {
                            other->order = static_cast<int>(random() % 5) - 2;
                            other->manager->AddBehaviour(other->node, other->order);
                        }
                        break;
                    case 3:
                        if (random() % 4 == 0)
                            DestroyObjectHighLevel(other);
                        break;
                    default:
                        break;
                }
            };
        }
        for (int round = 0; round < 30; ++round)
        {
            changesOn = true;
            ++passNumber;
            Pass();
            // A quiet pass: exactly the added ones, by ascending order.
            changesOn = false;
            ++passNumber;
            Pass();
            int lastOrder = -1000;
            size_t expected = 0;
            for (int i = 0; i < kBehaviours; ++i)
                if (PassTestBehaviour* b = lookup(i))
                    expected += b->IsAddedToManager() ? 1 : 0;
            CHECK_EQUAL(expected, calls.size());
            for (const std::string& name : calls)
            {
                PassTestBehaviour* b = lookup(std::stoi(name));
                if (b == nullptr)
                    continue;
                CHECK(b->order >= lastOrder);
                lastOrder = b->order;
            }
        }
    }

    TEST_FIXTURE(GameObjectFixture, StoredForm_IsTheComponentThenOneEnabledByteAligned)
    {
        PassTestBehaviour& behaviour = NewComponent<PassTestBehaviour>();
        behaviour.SetEnabled(false);
        const dynamic_array<uint8_t> off = WriteBehaviour(behaviour);
        // The game object reference (file ID 4 bytes, path ID 8), the byte, 3 of padding.
        CHECK_EQUAL(16u, off.size());
        CHECK_EQUAL(0, off[12]);
        behaviour.SetEnabled(true);
        const dynamic_array<uint8_t> on = WriteBehaviour(behaviour);
        CHECK_EQUAL(16u, on.size());
        CHECK_EQUAL(1, on[12]);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        behaviour.VirtualRedirectTransfer(generator);
        CHECK_EQUAL("Base", tree.Root().Name());
        CHECK_EQUAL("PassTestBehaviour", tree.Root().Type());
        const TypeTreeIterator enabled = tree.Root().FindChild("m_Enabled");
        CHECK(!enabled.IsNull());
        if (!enabled.IsNull())
        {
            CHECK_EQUAL("UInt8", enabled.Type());
            CHECK_EQUAL(1, enabled.GetNode().m_ByteSize);
            CHECK_EQUAL(0x101u, enabled.GetNode().m_MetaFlag & ~kMetaAlignAfter);
            CHECK((enabled.GetNode().m_MetaFlag & kMetaAlignAfter) != 0);
            CHECK(tree.Root().Children().Last() == enabled);
        }

        // Both readers take the byte back; the tolerant one leaves the flag
        // alone when the stored tree lacks it.
        PassTestBehaviour& reread = NewComponent<PassTestBehaviour>();
        StreamedBinaryRead<false> reader(off.data(), off.size());
        reread.VirtualRedirectTransfer(reader);
        CHECK(!reread.GetEnabled());
        SafeBinaryRead tolerant(tree, on.data(), on.size());
        reread.VirtualRedirectTransfer(tolerant);
        CHECK(reread.GetEnabled());

        TypeTree withoutFlag;
        withoutFlag.AssignNameString(withoutFlag.Root(), "Base");
        withoutFlag.AssignTypeString(withoutFlag.Root(), "PassTestBehaviour");
        reread.SetEnabled(false);
        SafeBinaryRead missing(withoutFlag, on.data(), 0);
        reread.VirtualRedirectTransfer(missing);
        CHECK(!reread.GetEnabled());
    }
}
