#include "Runtime/Utilities/LinkedList.h"

#include <string>

#include "Runtime/Testing/Testing.h"

namespace
{
struct Item
{
    explicit Item(char n = '?') : name(n), node(this) {}
    char name;
    ListNode<Item> node;
};

typedef List<ListNode<Item>> ItemList;

std::string Names(ItemList& list)
{
    std::string names;
    for (ListNode<Item>& node : list)
        names += node.data()->name;
    // Backwards along prev must give the reverse.
    std::string backwards;
    for (ItemList::iterator it = list.end(); it != list.begin();)
        backwards += (--it)->data()->name;
    return std::string(backwards.rbegin(), backwards.rend()) == names ? names : "broken:" + names;
}

// x0..x5 built as the registries build them, and y0..y2.
struct ListsFixture
{
    ListsFixture()
    {
        for (int i = 0; i < 6; ++i)
            x[i].name = static_cast<char>('0' + i);
        for (int i = 0; i < 3; ++i)
            y[i].name = static_cast<char>('a' + i);
        six.push_back(x[1].node);
        six.insert(ItemList::iterator(&x[1].node), x[0].node);
        six.push_back(x[2].node);
        six.push_back(x[3].node);
        six.push_back(x[5].node);
        six.insert(ItemList::iterator(&x[5].node), x[4].node);
        three.push_back(y[1].node);
        three.insert(ItemList::iterator(&y[1].node), y[0].node);
        three.push_back(y[2].node);
    }

    Item x[6];
    Item y[3];
    ItemList six;
    ItemList three;
    ItemList empty;
};
} // namespace

UNIT_TEST_SUITE(IntrusiveList)
{
    TEST(EmptyLists_StayEmptyThroughEveryOperation)
    {
        ItemList a, b;
        CHECK_EQUAL(0u, a.size());
        a.clear();
        a.swap(b);
        a.append(b);
        CHECK(a.empty() && b.empty());
        CHECK_EQUAL(0u, a.size() + b.size());
    }

    TEST_FIXTURE(ListsFixture, Build_IteratesInInsertionOrder)
    {
        CHECK_EQUAL("012345", Names(six));
        CHECK_EQUAL("012345", Names(six));
        CHECK_EQUAL(6u, six.size());
        CHECK_EQUAL("abc", Names(three));
    }

    TEST_FIXTURE(ListsFixture, AppendAndSwap_MoveWholeChains)
    {
        six.append(empty);
        CHECK_EQUAL("012345", Names(six));
        CHECK_EQUAL(0u, empty.size());

        empty.append(six);
        CHECK_EQUAL("012345", Names(empty));
        CHECK_EQUAL(0u, six.size());
        empty.swap(six);
        CHECK_EQUAL("012345", Names(six));
        CHECK_EQUAL(0u, empty.size());

        six.swap(three);
        CHECK_EQUAL("abc", Names(six));
        CHECK_EQUAL("012345", Names(three));
        six.swap(three);
        CHECK_EQUAL("012345", Names(six));
        CHECK_EQUAL("abc", Names(three));

        six.append(three);
        CHECK_EQUAL("012345abc", Names(six));
        CHECK_EQUAL(0u, three.size());
    }

    TEST_FIXTURE(ListsFixture, Clear_LeavesEveryElementUnlinked)
    {
        six.append(three);
        six.clear();
        CHECK(six.empty());
        for (Item& item : x)
            CHECK(!item.node.is_linked() && item.node.GetNext() == nullptr);
        for (Item& item : y)
            CHECK(!item.node.is_linked());
    }

    TEST_FIXTURE(ListsFixture, InsertAtOwnPositionOrOfTheAnchor_ChangesNothing)
    {
        six.insert(ItemList::iterator(&x[2].node), x[2].node);
        CHECK_EQUAL("012345", Names(six));
        six.push_back(*six.end());
        CHECK_EQUAL("012345", Names(six));
    }

    TEST_FIXTURE(ListsFixture, PushOfAListedElement_MovesIt)
    {
        three.push_back(x[2].node);
        CHECK_EQUAL("01345", Names(six));
        CHECK_EQUAL("abc2", Names(three));
        six.push_front(x[5].node);
        CHECK_EQUAL("50134", Names(six));
        six.erase(six.begin());
        CHECK(!x[5].node.is_linked());
    }

    TEST(ElementDestruction_UnlinksIt)
    {
        ItemList list;
        Item a('a'), c('c');
        list.push_back(a.node);
        {
            Item b('b');
            list.push_back(b.node);
            list.push_back(c.node);
        }
        CHECK_EQUAL("ac", Names(list));
    }

    TEST(ListDestruction_UnlinksItsElements)
    {
        Item a('a'), b('b');
        {
            ItemList list;
            list.push_back(a.node);
            list.push_back(b.node);
        }
        // Neither points at the dead anchor, and destroying them later is
        // safe.
        CHECK(!a.node.is_linked());
        CHECK(!b.node.is_linked());
        ItemList other;
        other.push_back(b.node);
        CHECK_EQUAL("b", Names(other));
    }
}
