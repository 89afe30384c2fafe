#include <cstdint>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
intptr_t Id(const AtomicNode* node)
{
    return reinterpret_cast<intptr_t>(node->data[0]);
}

void SetId(AtomicNode* node, intptr_t id)
{
    node->data[0] = reinterpret_cast<void*>(id);
    node->data[1] = nullptr;
    node->data[2] = reinterpret_cast<void*>(id * 3);
}

// Thirty records split between two containers of one kind; threads move
// them back and forth, and each move checks that no other thread holds the
// same record at the same time.
template<typename Container>
struct MoveBetweenContainers
{
    static const int kRecords = 30;
    Container* containers[2];
    volatile Kavex::atomic_word owners[kRecords + 1] = {};
    volatile Kavex::atomic_word badIds = 0;
    volatile Kavex::atomic_word sharedOwnership = 0;
    volatile Kavex::atomic_word completedMoves = 0;

    void Move(unsigned threadIndex, int moves)
    {
        int from = threadIndex % 2;
        for (int i = 0; i < moves; ++i, from ^= 1)
        {
            AtomicNode* node = Take(*containers[from]);
            if (node == nullptr)
                continue;
            const intptr_t id = Id(node);
            if (id < 1 || id > kRecords || reinterpret_cast<intptr_t>(node->data[2]) != id * 3)
            {
                atomic_fetch_add_explicit(&badIds, 1, Kavex::memory_order_seq_cst);
                Give(*containers[from ^ 1], node);
                continue;
            }
            if (atomic_fetch_add_explicit(&owners[id], 1, Kavex::memory_order_seq_cst) + 1 != 1)
                atomic_fetch_add_explicit(&sharedOwnership, 1, Kavex::memory_order_seq_cst);
            if (atomic_fetch_sub_explicit(&owners[id], 1, Kavex::memory_order_seq_cst) - 1 != 0)
                atomic_fetch_add_explicit(&sharedOwnership, 1, Kavex::memory_order_seq_cst);
            Give(*containers[from ^ 1], node);
            atomic_fetch_add_explicit(&completedMoves, 1, Kavex::memory_order_relaxed);
        }
    }

    static AtomicNode* Take(AtomicStack& stack) { return stack.Pop(); }
    static AtomicNode* Take(AtomicQueue& queue) { return queue.Dequeue(); }
    static void Give(AtomicStack& stack, AtomicNode* node) { stack.Push(node); }
    static void Give(AtomicQueue& queue, AtomicNode* node) { queue.Enqueue(node); }
};

template<typename Container>
void DrainIds(Container& container, std::vector<int>& seen, std::vector<AtomicNode*>& nodes)
{
    while (AtomicNode* node = MoveBetweenContainers<Container>::Take(container))
    {
        const intptr_t id = Id(node);
        if (id >= 1 && id <= MoveBetweenContainers<Container>::kRecords)
            ++seen[id];
        nodes.push_back(node);
    }
}

void CheckEveryIdOnce(const std::vector<int>& seen)
{
    for (size_t id = 1; id < seen.size(); ++id)
        CHECK_EQUAL(1, seen[id]);
}
} // namespace

UNIT_TEST_SUITE(AtomicStackTest)
{
    TEST(Pop_ReturnsThePushedNodesNewestFirst_ThenNull)
    {
        AtomicStack* stack = CreateAtomicStack();
        CHECK(stack->IsEmpty());
        CHECK_NULL(stack->Pop());
        AtomicNode nodes[16];
        for (int i = 0; i < 16; ++i)
        {
            SetId(&nodes[i], i + 1);
            stack->Push(&nodes[i]);
        }
        CHECK(!stack->IsEmpty());
        for (int expected = 16; expected >= 1; --expected)
        {
            AtomicNode* node = stack->Pop();
            CHECK_NOT_NULL(node);
            if (node != nullptr)
                CHECK_EQUAL(expected, Id(node));
        }
        CHECK_NULL(stack->Pop());
        CHECK(stack->IsEmpty());
        DestroyAtomicStack(stack);
    }

    TEST(PushAll_PutsTheChainOnTop_AndPopAllTakesEverythingNewestFirst)
    {
        AtomicStack stack;
        CHECK_NULL(stack.PopAll());
        AtomicNode nodes[5];
        for (int i = 0; i < 5; ++i)
            SetId(&nodes[i], i + 1);
        stack.Push(&nodes[0]);
        stack.Push(&nodes[1]);
        // A chain 3 -> 4 -> 5 built by the caller.
        nodes[2].Link(&nodes[3]);
        nodes[3].Link(&nodes[4]);
        stack.PushAll(&nodes[2], &nodes[4]);

        const intptr_t expected[] = {3, 4, 5, 2, 1};
        AtomicNode* chain = stack.PopAll();
        CHECK(stack.IsEmpty());
        for (intptr_t id : expected)
        {
            CHECK_NOT_NULL(chain);
            if (chain == nullptr)
                break;
            CHECK_EQUAL(id, Id(chain));
            chain = chain->next;
        }
        CHECK_NULL(chain);
    }

    // The sizes are static_asserts beside the types; what the compiler
    // cannot see is that a created stack lands on the alignment the 16-byte
    // swap needs.
    TEST(CreateAtomicStack_IsAlignedForTheSixteenByteSwap)
    {
        AtomicStack* stack = CreateAtomicStack();
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(stack) % 16);
        DestroyAtomicStack(stack);
    }
}

UNIT_TEST_SUITE(AtomicQueueTest)
{
    TEST(Dequeue_ReturnsTheDataInEnqueueOrder_ThenNull)
    {
        AtomicQueue* queue = CreateAtomicQueue(kMemTest);
        CHECK(queue->IsEmpty());
        CHECK_NULL(queue->Dequeue());
        for (int i = 1; i <= 16; ++i)
        {
            AtomicNode* node = AllocateAtomicNode(kMemTest);
            SetId(node, i);
            queue->Enqueue(node);
        }
        CHECK(!queue->IsEmpty());
        for (int expected = 1; expected <= 16; ++expected)
        {
            AtomicNode* node = queue->Dequeue();
            CHECK_NOT_NULL(node);
            if (node == nullptr)
                break;
            CHECK_EQUAL(expected, Id(node));
            CHECK_EQUAL(expected * 3, reinterpret_cast<intptr_t>(node->data[2]));
            // Every dequeued carrier is the caller's to free, the first
            // being the queue's own first dummy.
            FreeAtomicNode(node, kMemTest);
        }
        CHECK_NULL(queue->Dequeue());
        CHECK(queue->IsEmpty());
        // Frees the last enqueued node, now the dummy.
        DestroyAtomicQueue(queue, kMemTest);
        DestroyAtomicQueue(nullptr, kMemTest);
    }

    TEST(Dequeue_HandsOutThePreviousDummy_AndKeepsTheEnqueuedNode)
    {
        AtomicQueue queue(kMemTest);
        AtomicNode* node = AllocateAtomicNode(kMemTest);
        SetId(node, 7);
        queue.Enqueue(node);
        AtomicNode* carrier = queue.Dequeue();
        CHECK(carrier != node);
        CHECK_EQUAL(7, Id(carrier));
        FreeAtomicNode(carrier, kMemTest);
    }

    TEST(EnqueueAll_AppendsTheChainInOrder)
    {
        AtomicQueue queue(kMemTest);
        AtomicNode* nodes[4];
        for (int i = 0; i < 4; ++i)
        {
            nodes[i] = AllocateAtomicNode(kMemTest);
            SetId(nodes[i], i + 1);
        }
        queue.Enqueue(nodes[0]);
        nodes[1]->Link(nodes[2]);
        nodes[2]->Link(nodes[3]);
        queue.EnqueueAll(nodes[1], nodes[3]);
        for (int expected = 1; expected <= 4; ++expected)
        {
            AtomicNode* node = queue.Dequeue();
            CHECK_NOT_NULL(node);
            if (node == nullptr)
                break;
            CHECK_EQUAL(expected, Id(node));
            FreeAtomicNode(node, kMemTest);
        }
        CHECK_NULL(queue.Dequeue());
    }
}

UNIT_TEST_SUITE(AtomicList)
{
    TEST(Add_KeepsTheTag_AndFailsForAnotherTag)
    {
        AtomicList list;
        list.Init();
        AtomicNode nodes[3];
        CHECK(list.Add(&nodes[0], &nodes[0], 0));
        nodes[1].Link(&nodes[2]);
        CHECK(list.Add(&nodes[1], &nodes[2], 0));
        CHECK_EQUAL(0, list.Tag());
        CHECK(list.Peek() == &nodes[1]);
        CHECK(nodes[2].next == &nodes[0]);

        AtomicNode other;
        other.next = nullptr;
        CHECK(!list.Add(&other, &other, 1));
        CHECK(other.next == nullptr); // nothing linked
        CHECK(list.Peek() == &nodes[1]);
    }

    TEST(Clear_TakesTheChainAndBumpsTheTag_OnlyWhenNothingChanged)
    {
        AtomicList list;
        list.Init();
        AtomicNode nodes[2];
        list.Add(&nodes[0], &nodes[0], 0);
        int tag = -1;
        AtomicNode* head = list.Load(tag);
        CHECK_EQUAL(0, tag);

        list.Add(&nodes[1], &nodes[1], 0); // another thread's Add meanwhile
        CHECK_NULL(list.Clear(head, tag));

        head = list.Load(tag);
        CHECK(list.Clear(head, tag) == &nodes[1]);
        CHECK_NULL(list.Peek());
        CHECK_EQUAL(1, list.Tag());
        CHECK(!list.Add(&nodes[0], &nodes[0], 0));
    }

    TEST(Touch_TakesTheChainAndSetsTheTag_WhateverTheListHeld)
    {
        AtomicList list;
        AtomicNode nodes[2];
        list.Reset(nullptr, 41);
        list.Add(&nodes[0], &nodes[0], 41);
        CHECK(list.Touch(7) == &nodes[0]);
        CHECK_EQUAL(7, list.Tag());
        CHECK_NULL(list.Peek());
        CHECK_NULL(list.Touch(8)); // the first guess {null, 7} holds
        CHECK_EQUAL(8, list.Tag());

        // Tags wrap like the 32-bit numbers they are.
        list.Reset(nullptr, 0x7FFFFFFF);
        list.Add(&nodes[1], &nodes[1], 0x7FFFFFFF);
        CHECK(list.Clear(&nodes[1], 0x7FFFFFFF) == &nodes[1]);
        CHECK_EQUAL(static_cast<int>(0x80000000u), list.Tag());
    }
}

UNIT_TEST_SUITE(AtomicStackStressTest)
{
    TEST(ThreadsMovingNodesBetweenTwoStacks_NeverShareOrLoseOne)
    {
        MoveBetweenContainers<AtomicStack> test;
        AtomicStack stacks[2];
        test.containers[0] = &stacks[0];
        test.containers[1] = &stacks[1];
        AtomicNode nodes[MoveBetweenContainers<AtomicStack>::kRecords];
        for (int i = 0; i < MoveBetweenContainers<AtomicStack>::kRecords; ++i)
        {
            SetId(&nodes[i], i + 1);
            stacks[i % 2].Push(&nodes[i]);
        }
        RunOnThreads(8, [&](unsigned index) { test.Move(index, 100000); });
        CHECK_EQUAL(0, static_cast<int>(test.badIds));
        CHECK_EQUAL(0, static_cast<int>(test.sharedOwnership));
        CHECK(test.completedMoves > 0);

        std::vector<int> seen(MoveBetweenContainers<AtomicStack>::kRecords + 1, 0);
        std::vector<AtomicNode*> drained;
        DrainIds(stacks[0], seen, drained);
        DrainIds(stacks[1], seen, drained);
        CHECK_EQUAL(size_t(MoveBetweenContainers<AtomicStack>::kRecords), drained.size());
        CheckEveryIdOnce(seen);
    }
}

UNIT_TEST_SUITE(AtomicQueueStressTest)
{
    TEST(ThreadsMovingDataBetweenTwoQueues_NeverShareOrLoseOne)
    {
        MoveBetweenContainers<AtomicQueue> test;
        AtomicQueue first(kMemTest);
        AtomicQueue second(kMemTest);
        test.containers[0] = &first;
        test.containers[1] = &second;
        for (int i = 0; i < MoveBetweenContainers<AtomicQueue>::kRecords; ++i)
        {
            AtomicNode* node = AllocateAtomicNode(kMemTest);
            SetId(node, i + 1);
            test.containers[i % 2]->Enqueue(node);
        }
        RunOnThreads(8, [&](unsigned index) { test.Move(index, 100000); });
        CHECK_EQUAL(0, static_cast<int>(test.badIds));
        CHECK_EQUAL(0, static_cast<int>(test.sharedOwnership));
        CHECK(test.completedMoves > 0);

        std::vector<int> seen(MoveBetweenContainers<AtomicQueue>::kRecords + 1, 0);
        std::vector<AtomicNode*> drained;
        DrainIds(first, seen, drained);
        DrainIds(second, seen, drained);
        CHECK_EQUAL(size_t(MoveBetweenContainers<AtomicQueue>::kRecords), drained.size());
        CheckEveryIdOnce(seen);
        for (AtomicNode* node : drained)
            FreeAtomicNode(node, kMemTest);
    }
}
