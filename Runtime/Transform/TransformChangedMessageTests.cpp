#include "Runtime/Transform/TransformChangedMessage.h"

#include <cstdio>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestReceiver.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(TransformTestReceiver, kTransformTestReceiverID, kTypeNoFlags);

namespace
{
void TransformTestReceiverOnChanged(void* receiver, int, MessageData& data)
{
    char text[48];
    snprintf(text, sizeof(text), "OnTransformChanged(%#x)", static_cast<unsigned>(data.GetData<int>()));
    RecordGameObjectTestEvent(static_cast<TransformTestReceiver*>(receiver)->label, text);
}

void TransformTestReceiverOnDimensions(void* receiver, int, MessageData&)
{
    RecordGameObjectTestEvent(static_cast<TransformTestReceiver*>(receiver)->label, "OnRectTransformDimensionsChange");
}

void TransformTestReceiverOnRemoved(void* receiver, int, MessageData&)
{
    RecordGameObjectTestEvent(static_cast<TransformTestReceiver*>(receiver)->label, "OnRectTransformRemoved");
}

// A{B{C{E}}, F}: every game object but C's has a receiver.
struct LegacyChangeFixture : TransformReceiverTreeFixture
{
    Transform& a = MakeTransform("A", nullptr, true);
    Transform& b = MakeTransform("B", &a, true);
    Transform& c = MakeTransform("C", &b, false);
    Transform& e = MakeTransform("E", &c, true);
    Transform& f = MakeTransform("F", &a, true);

    LegacyChangeFixture() { events.clear(); }

    TransformHierarchy& Storage() { return *a.GetTransformAccess().hierarchy; }
    uint8_t& Pending(Transform& t) { return Storage().pendingLegacyChanges[t.GetTransformAccess().index]; }
    bool AllPendingClear()
    {
        for (Transform* t : {&a, &b, &c, &e, &f})
            if (Pending(*t) != 0)
                return false;
        return true;
    }
};
} // namespace

void TransformTestReceiver::InitializeClass()
{
    MessageHandler& handler = *MessageHandler::Get();
    const Kavex::Type* type = TypeOf<TransformTestReceiver>();
    handler.RegisterMessageCallback(type, kTransformChanged, TransformTestReceiverOnChanged, TypeOf<int>());
    handler.RegisterMessageCallback(type, kOnRectTransformDimensionsChange, TransformTestReceiverOnDimensions, nullptr);
    handler.RegisterMessageCallback(type, kOnRectTransformRemoved, TransformTestReceiverOnRemoved, nullptr);
}

UNIT_TEST_SUITE(TransformChangedMessage)
{
    TEST_FIXTURE(LegacyChangeFixture, Mask_PropagatesDownTheSubtreeAndReachesOnlyReceivers)
    {
        CHECK(a.GetTransformAccess().hierarchy == e.GetTransformAccess().hierarchy);
        Pending(b) = kRotationChanged;
        Pending(c) = kScaleChanged;
        SendTransformChangedMask(Storage(), a.GetTransformAccess().index, kPositionChanged);
        // B keeps its own rotation and loses the inherited bit; C (no
        // receiver) still hands its scale change down to E.
        CHECK_EQUAL("A:OnTransformChanged(0x1) B:OnTransformChanged(0x3) E:OnTransformChanged(0x1b) "
                    "F:OnTransformChanged(0x11)",
                    TakeEvents());
        CHECK(AllPendingClear());
    }

    TEST_FIXTURE(LegacyChangeFixture, Mask_HighBitsTravelWithTheCallButAreNeverStored)
    {
        SendTransformChangedMask(Storage(), b.GetTransformAccess().index, 0x18b);
        CHECK_EQUAL("B:OnTransformChanged(0x18b) E:OnTransformChanged(0x19b)", TakeEvents());
        CHECK(AllPendingClear());
    }

    TEST_FIXTURE(LegacyChangeFixture, Mask_OfALeafTouchesNothingElse)
    {
        Pending(b) = kRotationChanged;
        SendTransformChangedMask(Storage(), f.GetTransformAccess().index, kScaleChanged);
        CHECK_EQUAL("F:OnTransformChanged(0x8)", TakeEvents());
        CHECK_EQUAL(kRotationChanged, Pending(b));
    }

    TEST_FIXTURE(LegacyChangeFixture, ModifiedTransforms_OneMessagePerReceiverFromItsTopmostChange)
    {
        Pending(b) = kRotationChanged;
        Pending(e) = kPositionChanged;
        Pending(f) = kScaleChanged;
        // Of the extra bits only those under 0x3c0 are added.
        a.SendTransformChangedToModifiedTransforms(0x1c1);
        CHECK_EQUAL("B:OnTransformChanged(0x1c2) E:OnTransformChanged(0x1c3) F:OnTransformChanged(0x1c8)",
                    TakeEvents());
        CHECK(AllPendingClear());

        a.SendTransformChangedToModifiedTransforms();
        CHECK_EQUAL("", TakeEvents());
    }

    TEST_FIXTURE(LegacyChangeFixture, SendTransformChanged_IsTheMaskForTheTransformsSubtree)
    {
        c.SendTransformChanged(kRotationChanged);
        CHECK_EQUAL("E:OnTransformChanged(0x13)", TakeEvents());
    }

    TEST_FIXTURE(TransformReceiverTreeFixture, Mask_OverALargeSubtreeReachesEveryReceiver)
    {
        // More receivers than the stack list holds.
        Transform& root = MakeTransform("root");
        const int kChildren = 300;
        for (int i = 0; i < kChildren; ++i)
        {
            GameObject& gameObject = NewGameObject("child");
            Transform& child = AddNew<Transform>(gameObject);
            AddNew<TransformTestReceiver>(gameObject).label = "c";
            child.SetParentInternal(&root);
            root.GetChildrenInternal().push_back(&child);
        }
        root.RebuildTransformHierarchy();
        events.clear();
        root.SendTransformChanged(kPositionChanged);
        CHECK_EQUAL(size_t(kChildren), events.size());
        for (const std::string& event : events)
            CHECK_EQUAL("c:OnTransformChanged(0x11)", event);
    }

    TEST_FIXTURE(LegacyChangeFixture, ReceiverBit_FollowsTheComponentsOfTheGameObject)
    {
        const uint32_t slot = c.GetTransformAccess().index;
        CHECK(!TransformInternal::IsLegacyMessageReceiver(Storage(), slot));
        AddNew<TransformTestReceiver>(*c.GetGameObjectPtr()).label = "C";
        CHECK(TransformInternal::IsLegacyMessageReceiver(Storage(), slot));
        CHECK(c.CalculateSupportedMessages() != 0);
        SendTransformChangedMask(Storage(), slot, kPositionChanged);
        CHECK_EQUAL("C:OnTransformChanged(0x1) E:OnTransformChanged(0x11)", TakeEvents());
    }

    TEST_FIXTURE(LegacyChangeFixture, Broadcast_ReachesTheSubtreeInDepthFirstOrder)
    {
        MessageData data;
        b.BroadcastMessageAny(kOnRectTransformRemoved, data);
        CHECK_EQUAL("B:OnRectTransformRemoved E:OnRectTransformRemoved", TakeEvents());
        a.BroadcastMessageAny(kOnRectTransformRemoved, data);
        CHECK_EQUAL(
            "A:OnRectTransformRemoved B:OnRectTransformRemoved E:OnRectTransformRemoved F:OnRectTransformRemoved",
            TakeEvents());
    }
}
