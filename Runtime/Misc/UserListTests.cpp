#include "Runtime/Misc/UserList.h"

#include <functional>
#include <memory>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Testing/Testing.h"

// An owner of user-list sides that handles "OnLayersChanged": it records
// its label and runs its reaction, if any.
class UserListTestReceiver : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(UserListTestReceiver, Kavex::Component);

public:
    UserListTestReceiver(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}
    static void InitializeClass();

    std::string label;
    std::function<void()> onMessage;

protected:
    ~UserListTestReceiver() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(UserListTestReceiver, 994001, kTypeNoFlags);

namespace
{
std::vector<std::string>& ReceivedUserListMessages()
{
    static std::vector<std::string> received;
    return received;
}

void OnUserListTestMessage(void* receiver, int, MessageData&)
{
    UserListTestReceiver& self = *static_cast<UserListTestReceiver*>(receiver);
    ReceivedUserListMessages().push_back(self.label);
    if (self.onMessage)
        self.onMessage();
}
} // namespace

void UserListTestReceiver::InitializeClass()
{
    MessageHandler::Get()->RegisterMessageCallback(TypeOf<UserListTestReceiver>(), kLayerChanged, OnUserListTestMessage,
                                                   nullptr);
}

namespace
{
// Every entry of the list agrees with the other side, as the invariants say.
bool HoldsInvariants(UserList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const UserListEntry& entry = list[i];
        const UserListEntry& reverse = list.GetEntryInOther(static_cast<int>(i));
        if (reverse.other != &list || reverse.indexInOther != static_cast<int>(i))
            return false;
        if (entry.indexInOther < 0 && !static_cast<UserListNode*>(entry.other)->IsConnected())
            return false;
    }
    return true;
}

struct UserListFixture : GameObjectFixture
{
    UserListFixture() { ReceivedUserListMessages().clear(); }

    UserListTestReceiver& Receiver(const std::string& label)
    {
        UserListTestReceiver& receiver = NewComponent<UserListTestReceiver>();
        receiver.label = label;
        return receiver;
    }
    // A list owned by a fresh receiver.
    UserList& List(const std::string& label)
    {
        lists.emplace_back(new UserList(&Receiver(label)));
        return *lists.back();
    }
    UserListNode& Node(const std::string& label)
    {
        nodes.emplace_back(new UserListNode(&Receiver(label)));
        return *nodes.back();
    }

    ~UserListFixture()
    {
        for (std::unique_ptr<UserList>& list : lists)
            list->Clear();
        for (std::unique_ptr<UserListNode>& node : nodes)
            node->Clear();
    }

    std::vector<std::unique_ptr<UserList>> lists;
    std::vector<std::unique_ptr<UserListNode>> nodes;
    std::vector<std::string>& received = ReceivedUserListMessages();
};
} // namespace

UNIT_TEST_SUITE(UserList)
{
    TEST_FIXTURE(UserListFixture, ClearingEitherSide_RemovesTheLinkFromBoth_AcrossAMeshOfLists)
    {
        std::vector<UserList*> a, b, c;
        std::vector<UserListNode*> d;
        for (int i = 0; i < 10; ++i)
            a.push_back(&List("A"));
        for (int i = 0; i < 20; ++i)
            b.push_back(&List("B"));
        for (int i = 0; i < 30; ++i)
        {
            c.push_back(&List("C"));
            d.push_back(&Node("D"));
        }
        for (int i = 0; i < 30; ++i)
            if (i % 3 == 1)
                c[i]->AddUser(*d[i]);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 20; ++j)
                if ((i + j) % 3 == 0)
                    a[i]->AddUser(*b[j]);
        for (int j = 0; j < 20; ++j)
            for (int k = 0; k < 30; ++k)
                if ((j + k) % 5 == 0)
                    b[j]->AddUser(*c[k]);
        for (int i = 0; i < 30; ++i)
            if (i % 3 == 2)
                c[i]->AddUser(*d[i]);
        for (UserList* list : b)
            CHECK(HoldsInvariants(*list));

        for (int i = 0; i < 10; i += 2)
            a[i]->Clear();
        for (int i = 0; i < 30; i += 4)
            d[i]->Clear();
        for (UserList* list : b)
            list->Clear();

        for (UserList* list : a)
            CHECK_EQUAL(0u, list->size());
        for (int i = 0; i < 30; ++i)
        {
            const bool linked = i % 3 != 0 && i % 4 != 0;
            CHECK_EQUAL(linked ? 1u : 0u, c[i]->size());
            CHECK_EQUAL(linked, d[i]->IsConnected());
            CHECK(HoldsInvariants(*c[i]));
        }
    }

    TEST_FIXTURE(UserListFixture, MovingANodeToAnotherList_KeepsTheFirstListsOtherEntriesValid)
    {
        UserList& x = List("X");
        UserList& y = List("Y");
        UserListNode& first = Node("first");
        UserListNode& second = Node("second");
        UserListNode& last = Node("last");
        x.AddUser(first);
        x.AddUser(second);
        x.AddUser(last);
        CHECK_EQUAL(0, first.GetEntry().indexInOther);

        y.AddUser(first);
        CHECK_EQUAL(2u, x.size());
        CHECK_EQUAL(1u, y.size());
        CHECK(first.GetList() == &y);
        // The last entry took the freed position, and its node followed.
        CHECK(x[0].other == &last);
        CHECK_EQUAL(0, last.GetEntry().indexInOther);
        CHECK(HoldsInvariants(x));
        CHECK(HoldsInvariants(y));

        // Adding a node to its own list again re-links it at the end.
        x.AddUser(last);
        CHECK_EQUAL(2u, x.size());
        CHECK_EQUAL(1, last.GetEntry().indexInOther);
        CHECK(&x.GetEntryInOther(1) == &last.GetEntry());
        CHECK(HoldsInvariants(x));

        second.Clear();
        CHECK_EQUAL(1u, x.size());
        CHECK(x[0].other == &last);
        CHECK(!second.IsConnected());
        second.Clear();
        CHECK(!second.IsConnected());
        CHECK(HoldsInvariants(x));
    }

    TEST_FIXTURE(UserListFixture, RemoveIndex_TouchesOneSideOnly_AndTheLastPositionOnlyShortens)
    {
        UserList& x = List("X");
        UserList& z = List("Z");
        UserList& w = List("W");
        x.AddUser(z);
        x.AddUser(w);
        x.AddUser(z);
        // Last position: nothing moves.
        x.RemoveIndex(2);
        CHECK_EQUAL(2u, x.size());
        CHECK(x[0].other == &z);
        CHECK(x[1].other == &w);
        CHECK_EQUAL(2u, z.size());
        // Applied to the other end too, the link is gone.
        z.RemoveIndex(1);
        CHECK(HoldsInvariants(x));
        CHECK(HoldsInvariants(z));

        // A middle position: the last entry moves in and its reverse follows.
        x.RemoveIndex(0);
        CHECK(x[0].other == &w);
        CHECK_EQUAL(0, w.GetEntryInOther(0).indexInOther);
        z.RemoveIndex(0);
        CHECK(HoldsInvariants(x));
        CHECK(HoldsInvariants(w));
        CHECK_EQUAL(0u, z.size());
    }

    TEST_FIXTURE(UserListFixture, TwoListsLinkedTwice_HoldTwoEntriesEach_AndOneClearRemovesBoth)
    {
        UserList& p = List("P");
        UserList& q = List("Q");
        UserList& r = List("R");
        p.AddUser(q);
        p.AddUser(r);
        p.AddUser(q);
        CHECK_EQUAL(3u, p.size());
        CHECK_EQUAL(2u, q.size());
        CHECK(HoldsInvariants(p));
        CHECK(HoldsInvariants(q));
        q.Clear();
        CHECK_EQUAL(0u, q.size());
        CHECK_EQUAL(0u, q.capacity());
        CHECK_EQUAL(1u, p.size());
        CHECK(p[0].other == &r);
        CHECK(HoldsInvariants(p));
        CHECK(HoldsInvariants(r));

        p.Reserve(10);
        CHECK_EQUAL(10u, p.capacity());
        p.Reserve(4);
        CHECK_EQUAL(10u, p.capacity());
        CHECK(HoldsInvariants(p));
    }

    TEST_FIXTURE(UserListFixture, SendMessage_WalksFromTheLast_AndToleratesChangesMadeByReceivers)
    {
        UserList& sender = List("sender");
        UserListNode& first = Node("first");
        UserListNode& second = Node("second");
        UserList& third = List("third");
        sender.AddUser(first);
        sender.AddUser(second);
        sender.AddUser(third);
        sender.SendMessage(kLayerChanged);
        CHECK(received == std::vector<std::string>({"third", "second", "first"}));

        // A receiver that removes itself: the walk goes on with the rest.
        static_cast<UserListTestReceiver*>(second.GetTarget())->onMessage = [&] { second.Clear(); };
        received.clear();
        sender.SendMessage(kLayerChanged);
        CHECK(received == std::vector<std::string>({"third", "second", "first"}));
        CHECK_EQUAL(2u, sender.size());

        // A receiver that clears the sending list ends the walk after itself.
        static_cast<UserListTestReceiver*>(third.GetTarget())->onMessage = [&] { sender.Clear(); };
        received.clear();
        sender.SendMessage(kLayerChanged);
        CHECK(received == std::vector<std::string>({"third"}));
        CHECK_EQUAL(0u, sender.size());
        CHECK(!first.IsConnected());
        CHECK_EQUAL(0u, third.size());

        // A side whose owner handles nothing is skipped.
        GameObjectTestPlainComponent& silent = NewComponent<GameObjectTestPlainComponent>();
        UserListNode mute(&silent);
        sender.AddUser(mute);
        received.clear();
        sender.SendMessage(kLayerChanged);
        CHECK(received.empty());
        mute.Clear();
    }
}
