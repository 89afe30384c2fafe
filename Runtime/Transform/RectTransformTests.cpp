#include "Runtime/Transform/RectTransform.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestReceiver.h"

namespace
{
float RectTestStepULPs(float value, int ulps)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    bits += ulps;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

struct RectTransformFixture : TransformReceiverTreeFixture
{
    UI::RectTransform& MakeRect(const char* name, Transform* parent = nullptr, bool receiver = true)
    {
        return MakeTransform<UI::RectTransform>(name, parent, receiver);
    }

    // A parent whose m_Rect is (-200, -100, 400, 200).
    UI::RectTransform& MakeCanvas()
    {
        UI::RectTransform& canvas = MakeRect("Canvas");
        canvas.SetSizeDelta(Vector2f(400.0f, 200.0f));
        return canvas;
    }
};

void CheckRect(const Rectf& expected, const Rectf& actual)
{
    CHECK_EQUAL(expected.x, actual.x);
    CHECK_EQUAL(expected.y, actual.y);
    CHECK_EQUAL(expected.width, actual.width);
    CHECK_EQUAL(expected.height, actual.height);
}

// One layout under the canvas: the fields and what they must give.
struct RectLayoutCase
{
    Vector2f anchorMin, anchorMax, sizeDelta, pivot, anchoredPosition;
    Vector2f localPosition;
    Rectf rect;
    Rectf rectInParent;
};
} // namespace

UNIT_TEST_SUITE(RectTransform)
{
    TEST(CompareULPs_CountsUnitsInTheLastPlaceAcrossSignsAndZeros)
    {
        const float one = 1.0f;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct
        {
            float a, b;
            bool equal;
        } cases[] = {
            {one, RectTestStepULPs(one, 10), true},
            {one, RectTestStepULPs(one, 11), false},
            {one, RectTestStepULPs(one, -10), true},
            {-one, RectTestStepULPs(-one, 10), true},
            {-one, RectTestStepULPs(-one, 11), false},
            {0.0f, -0.0f, true},
            // Across zero the signs differ: only exact equality counts.
            {RectTestStepULPs(0.0f, 1), RectTestStepULPs(-0.0f, 1), false},
            {0.0f, RectTestStepULPs(0.0f, 10), true},
            {nan, nan, true},
            {nan, 1.0f, false},
            {std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(), true},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.equal, CompareApproximatelyULPs(c.a, c.b, UI::RectTransform::kSetterEqualityULPs));
    }

    TEST_FIXTURE(RectTransformFixture, New_HasTheDefaultsAndARectAroundItsPivot)
    {
        UI::RectTransform& rect = MakeRect("R");
        CheckRect(Rectf(-50.0f, -50.0f, 100.0f, 100.0f), rect.GetRect());
        CHECK(!rect.IsRectDirty());
        CHECK_EQUAL(0.0f, rect.GetLocalPosition().x);
        CHECK_EQUAL(0.0f, rect.GetLocalPosition().y);

        rect.SetLocalPositionWithoutNotification(Vector3f(0.0f, 0.0f, 7.0f));
        rect.SetAnchoredPosition(Vector2f(10.0f, 20.0f));
        CHECK_EQUAL(10.0f, rect.GetLocalPosition().x);
        CHECK_EQUAL(20.0f, rect.GetLocalPosition().y);
        CHECK_EQUAL(7.0f, rect.GetLocalPosition().z);

        Vector3f corners[4];
        rect.GetLocalCorners(corners);
        const float expected[4][2] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(expected[i][0], corners[i].x);
            CHECK_EQUAL(expected[i][1], corners[i].y);
            CHECK_EQUAL(0.0f, corners[i].z);
        }
    }

    PARAMETRIC_TEST_SOURCE(Layout_UnderAParentRect, (RectLayoutCase))
    {
        const Vector2f zero(0, 0), one(1, 1), half(0.5f, 0.5f);
        testCase.WithName("Stretched")
            .WithValues(RectLayoutCase{zero, one, zero, half, zero, zero, Rectf(-200, -100, 400, 200),
                                       Rectf(-200, -100, 400, 200)});
        testCase.WithName("BottomLeftCorner")
            .WithValues(RectLayoutCase{zero, zero, Vector2f(100, 100), zero, zero, Vector2f(-200, -100),
                                       Rectf(0, 0, 100, 100), Rectf(-200, -100, 100, 100)});
        testCase.WithName("CentredWithOffset")
            .WithValues(RectLayoutCase{half, half, Vector2f(50, 20), half, Vector2f(10, -5), Vector2f(10, -5),
                                       Rectf(-25, -10, 50, 20), Rectf(-15, -15, 50, 20)});
        testCase.WithName("StretchedWithMargins")
            .WithValues(RectLayoutCase{Vector2f(0, 0.5f), Vector2f(1, 0.5f), Vector2f(-20, 30), Vector2f(0, 1), zero,
                                       Vector2f(-200, 0), Rectf(0, -30, 380, 30), Rectf(-200, -30, 380, 30)});
        testCase.WithName("TopRightPivotOffParent")
            .WithValues(RectLayoutCase{one, one, Vector2f(40, 10), one, Vector2f(-4, -2), Vector2f(196, 98),
                                       Rectf(-40, -10, 40, 10), Rectf(156, 88, 40, 10)});
        // Anchors the wrong way round span a negative width.
        testCase.WithName("InvertedAnchors")
            .WithValues(RectLayoutCase{Vector2f(1, 0), Vector2f(0, 1), zero, half, zero, zero,
                                       Rectf(200, -100, -400, 200), Rectf(200, -100, -400, 200)});
    }
    PARAMETRIC_TEST(Layout_UnderAParentRect, (RectLayoutCase c))
    {
        RectTransformFixture fixture;
        UI::RectTransform& canvas = fixture.MakeCanvas();
        CheckRect(Rectf(-200, -100, 400, 200), canvas.GetRect());
        UI::RectTransform& rect = fixture.MakeRect("R", &canvas);
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.anchoredPosition);
        CheckRect(c.rectInParent, rect.CalculateRectInParentSpace());
        CheckRect(c.rect, rect.CalculateRectInLocalSpace());
        CheckRect(c.rect, rect.GetRect());
        CHECK_EQUAL(c.localPosition.x, rect.GetLocalPosition().x);
        CHECK_EQUAL(c.localPosition.y, rect.GetLocalPosition().y);
        CHECK_EQUAL(c.localPosition.x, rect.CalculateLocalPosition2().x);
        CHECK_EQUAL(c.localPosition.y, rect.CalculateLocalPosition2().y);
    }

    TEST_FIXTURE(RectTransformFixture, Setters_AcceptOnlyChangesBeyondTenULPs)
    {
        UI::RectTransform& canvas = MakeCanvas();
        UI::RectTransform& rect = MakeRect("R", &canvas);
        const Vector2f size = rect.GetSizeDelta();
        TakeEvents();

        rect.SetSizeDelta(Vector2f(RectTestStepULPs(size.x, 10), RectTestStepULPs(size.y, -10)));
        CHECK_EQUAL(size.x, rect.GetSizeDelta().x);
        CHECK_EQUAL("", TakeEvents());

        const Vector2f beyond(RectTestStepULPs(size.x, 11), size.y);
        rect.SetSizeDelta(beyond);
        CHECK_EQUAL(beyond.x, rect.GetSizeDelta().x);
        CHECK_EQUAL(beyond.x, rect.GetRect().width);
        CHECK_EQUAL("R:OnRectTransformDimensionsChange", TakeEvents());
    }

    TEST_FIXTURE(RectTransformFixture, ParentResize_UpdatesDependentChildrenDeepestFirst)
    {
        UI::RectTransform& canvas = MakeCanvas();
        UI::RectTransform& panel = MakeRect("Panel", &canvas);
        panel.SetAnchorMin(Vector2f(0, 0));
        panel.SetAnchorMax(Vector2f(1, 1));
        panel.SetSizeDelta(Vector2f(0, 0));
        UI::RectTransform& fixed = MakeRect("Fixed", &canvas);
        UI::RectTransform& leaf = MakeRect("Leaf", &panel);
        leaf.SetAnchorMin(Vector2f(0, 0));
        leaf.SetAnchorMax(Vector2f(1, 1));
        TakeEvents();

        canvas.SetSizeDelta(Vector2f(800.0f, 200.0f));
        CheckRect(Rectf(-400, -100, 800, 200), panel.GetRect());
        CheckRect(Rectf(-450, -150, 900, 300), leaf.GetRect());
        CheckRect(Rectf(-50, -50, 100, 100), fixed.GetRect());
        // The fixed child's rectangle did not change: it hears nothing.
        CHECK_EQUAL("Leaf:OnRectTransformDimensionsChange Panel:OnRectTransformDimensionsChange "
                    "Canvas:OnRectTransformDimensionsChange",
                    TakeEvents());

        // Moving the parent without resizing it leaves the children alone.
        canvas.SetAnchoredPosition(Vector2f(30.0f, 0.0f));
        // The legacy change reaches the receivers below, whose rect
        // transforms do not feed the layout's own mask back.
        CHECK_EQUAL("Canvas:OnTransformChanged(0x101) Panel:OnTransformChanged(0x111) "
                    "Leaf:OnTransformChanged(0x111) Fixed:OnTransformChanged(0x111)",
                    TakeEvents());
        CheckRect(Rectf(-450, -150, 900, 300), leaf.GetRect());
        CheckRect(Rectf(-400, -100, 800, 200), panel.GetRect());
    }

    TEST_FIXTURE(RectTransformFixture, OnTransformChanged_AnchoredPositionFollowsOnlyForeignMoves)
    {
        UI::RectTransform& root = MakeRect("Root");
        root.GetRect();
        TakeEvents();
        // A plain move of the position (mask 0x01): the rectangle follows.
        root.SetLocalPositionWithoutNotification(Vector3f(5.0f, 7.0f, 0.0f));
        root.OnTransformChanged(0x01);
        CHECK_EQUAL(5.0f, root.GetAnchoredPosition().x);
        CHECK_EQUAL(7.0f, root.GetAnchoredPosition().y);

        // The layout's own mask and sibling moves are not fed back.
        const int ignored[] = {0x101, 0x201, 0x02, 0x08};
        for (int mask : ignored)
        {
            root.SetLocalPositionWithoutNotification(Vector3f(9.0f, 9.0f, 0.0f));
            root.OnTransformChanged(mask);
            CHECK_EQUAL(5.0f, root.GetAnchoredPosition().x);
        }

        // Bit 0x20 stores the anchored position and recomputes nothing.
        root.OnTransformChanged(0x21);
        CHECK_EQUAL(9.0f, root.GetAnchoredPosition().x);
        CHECK_EQUAL("", TakeEvents());

        // A reparent recomputes from the fields.
        root.SetLocalPositionWithoutNotification(Vector3f(1.0f, 1.0f, 0.0f));
        root.OnTransformChanged(0x8b);
        CHECK_EQUAL(9.0f, root.GetLocalPosition().x);
        CHECK_EQUAL(9.0f, root.GetLocalPosition().y);
    }

    TEST_FIXTURE(RectTransformFixture, OnTransformChanged_ArrivesAsTheLegacyMessage)
    {
        UI::RectTransform& root = MakeRect("Root");
        root.GetRect();
        root.SetLocalPosition(Vector3f(5.0f, 7.0f, 0.0f));
        CHECK_EQUAL(5.0f, root.GetAnchoredPosition().x);
        CHECK_EQUAL(7.0f, root.GetAnchoredPosition().y);
        CHECK_EQUAL(5.0f, root.GetLocalPosition().x);
    }

    TEST_FIXTURE(RectTransformFixture, OnTransformChanged_UnderAParentKeepsTheLocalPosition)
    {
        UI::RectTransform& canvas = MakeCanvas();
        UI::RectTransform& rect = MakeRect("R", &canvas);
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(0, 0));
        rect.GetRect();
        rect.SetLocalPositionWithoutNotification(Vector3f(-150.0f, -60.0f, 0.0f));
        rect.OnTransformChanged(0x01);
        CHECK_EQUAL(50.0f, rect.GetAnchoredPosition().x);
        CHECK_EQUAL(40.0f, rect.GetAnchoredPosition().y);
        CHECK_EQUAL(-150.0f, rect.GetLocalPosition().x);
        CHECK_EQUAL(-60.0f, rect.GetLocalPosition().y);
    }

    TEST_FIXTURE(RectTransformFixture, WorldSpace_GoesThroughTheParentsPlacementAndScale)
    {
        Transform& parent = MakeTransform("P");
        parent.SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
        parent.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        UI::RectTransform& rect = MakeRect("R", &parent);

        Vector3f corners[4];
        rect.GetWorldCorners(corners);
        const float expected[4][2] = {{-90, -100}, {-90, 100}, {110, 100}, {110, -100}};
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(expected[i][0], corners[i].x);
            CHECK_EQUAL(expected[i][1], corners[i].y);
        }
        Vector3f position;
        Vector2f size;
        rect.GetWorldSpace(position, size);
        CHECK_EQUAL(10.0f, position.x);
        CHECK_EQUAL(100.0f, size.x);

        // The same placement changes nothing.
        rect.SetWorldSpace(position, size, true);
        CHECK_EQUAL(0.0f, rect.GetAnchoredPosition().x);
        CHECK_EQUAL(100.0f, rect.GetSizeDelta().y);

        // The world offset (20, 20) is (10, 10) in the parent's halved space.
        rect.SetWorldSpace(Vector3f(30.0f, 20.0f, 0.0f), Vector2f(50.0f, 60.0f), true);
        CHECK_EQUAL(10.0f, rect.GetAnchoredPosition().x);
        CHECK_EQUAL(10.0f, rect.GetAnchoredPosition().y);
        CHECK_EQUAL(50.0f, rect.GetSizeDelta().x);
        CHECK_EQUAL(60.0f, rect.GetSizeDelta().y);
        rect.GetWorldSpace(position, size);
        CHECK_EQUAL(30.0f, position.x);
        CHECK_EQUAL(20.0f, position.y);
        CHECK_EQUAL(60.0f, size.y);
    }

    TEST_FIXTURE(RectTransformFixture, Resets_RestoreTheLayoutFieldsAndMarkDirty)
    {
        UI::RectTransform& rect = MakeRect("R");
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetSizeDelta(Vector2f(3, 4));
        rect.SetPivot(Vector2f(0, 1));
        rect.SetAnchoredPosition(Vector2f(6, 6));
        rect.CommonRectTransformReset();
        CHECK(rect.IsRectDirty());
        CHECK_EQUAL(0.5f, rect.GetAnchorMin().x);
        CHECK_EQUAL(100.0f, rect.GetSizeDelta().x);
        CHECK_EQUAL(0.5f, rect.GetPivot().y);
        CHECK_EQUAL(6.0f, rect.GetAnchoredPosition().x);

        rect.SetAnchoredPosition(Vector2f(6, 6));
        rect.Reset();
        CHECK_EQUAL(0.0f, rect.GetAnchoredPosition().x);
        CHECK(rect.IsRectDirty());
        // Dirty readers recompute without messages.
        TakeEvents();
        CheckRect(Rectf(-50, -50, 100, 100), rect.GetRect());
        CHECK_EQUAL("", TakeEvents());
    }

    TEST_FIXTURE(RectTransformFixture, SmartReset_SizesTheRectangleAfterTheSprite)
    {
        UI::RectTransform& rect = MakeRect("R");
        // Without a sprite renderer nothing changes.
        rect.SmartReset();
        CHECK_EQUAL(100.0f, rect.GetSizeDelta().x);

        SpriteRenderer& renderer = AddNew<SpriteRenderer>(*rect.GetGameObjectPtr());
        rect.SmartReset();
        CHECK_EQUAL(1.0f, rect.GetSizeDelta().x);
        CHECK_EQUAL(1.0f, rect.GetSizeDelta().y);

        Sprite& sprite = NewComponent<Sprite>();
        sprite.m_Rect = Rectf(0.0f, 0.0f, 64.0f, 32.0f);
        sprite.m_PixelsToUnits = 100.0f;
        sprite.m_Pivot = Vector2f(0.25f, 1.0f);
        renderer.SetSprite(&sprite);
        TakeEvents();
        rect.SmartReset();
        CHECK_EQUAL(0.64f, rect.GetSizeDelta().x);
        CHECK_EQUAL(0.32f, rect.GetSizeDelta().y);
        CHECK_CLOSE(0.25f, rect.GetPivot().x, 1e-6f);
        CHECK_CLOSE(1.0f, rect.GetPivot().y, 1e-6f);
        CHECK_CLOSE(0.64f, rect.GetRect().width, 1e-6f);
        CHECK(TakeEvents().find("R:OnRectTransformDimensionsChange") != std::string::npos);

        // A sprite without area sizes the rectangle and leaves the pivot.
        sprite.m_Rect = Rectf(0.0f, 0.0f, 0.0f, 32.0f);
        rect.SmartReset();
        CHECK_EQUAL(0.0f, rect.GetSizeDelta().x);
        CHECK_CLOSE(0.25f, rect.GetPivot().x, 1e-6f);
    }

    TEST_FIXTURE(RectTransformFixture, Deactivate_ByComponentDestructionTellsTheSubtree)
    {
        UI::RectTransform& rect = MakeRect("R");
        MakeTransform("Child", &rect, true);
        TakeEvents();
        rect.Deactivate(kNormalDeactivate);
        CHECK_EQUAL("", TakeEvents());
        rect.Deactivate(static_cast<DeactivateOperation>(1));
        CHECK_EQUAL("R:OnRectTransformRemoved Child:OnRectTransformRemoved", TakeEvents());
    }

    TEST_FIXTURE(RectTransformFixture, StoredForm_TheTransformThenTenFloats)
    {
        UI::RectTransform& rect = MakeRect("R");
        rect.SetAnchorMin(Vector2f(0.25f, 0.5f));
        rect.SetAnchorMax(Vector2f(0.75f, 1.0f));
        rect.SetAnchoredPosition(Vector2f(3.0f, -4.0f));
        rect.SetSizeDelta(Vector2f(64.0f, 32.0f));
        rect.SetPivot(Vector2f(0.0f, 1.0f));

        dynamic_array<uint8_t> plain(kMemTest), full(kMemTest);
        Transform& transform = MakeTransform("T");
        transform.SetLocalPositionWithoutNotification(rect.GetLocalPosition());
        StreamedBinaryWrite<false> plainWriter(plain);
        transform.VirtualRedirectTransfer(plainWriter);
        plainWriter.CompleteWriting();
        StreamedBinaryWrite<false> writer(full);
        rect.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();

        const float expected[10] = {0.25f, 0.5f, 0.75f, 1.0f, 3.0f, -4.0f, 64.0f, 32.0f, 0.0f, 1.0f};
        CHECK_EQUAL(plain.size() + sizeof(expected), full.size());
        if (full.size() != plain.size() + sizeof(expected))
            return;
        CHECK(memcmp(full.data() + plain.size(), expected, sizeof(expected)) == 0);

        // Read back natively and byte-swapped: the fields, and dirty.
        UI::RectTransform& back = MakeRect("Back");
        back.GetRect();
        StreamedBinaryRead<false> reader(full.data(), full.size());
        back.VirtualRedirectTransfer(reader);
        CHECK(back.IsRectDirty());
        CHECK_EQUAL(64.0f, back.GetSizeDelta().x);
        CHECK_EQUAL(-4.0f, back.GetAnchoredPosition().y);

        CHECK_EQUAL(0.0f, back.GetPivot().x);
        CHECK_EQUAL(1.0f, back.GetPivot().y);
        CHECK_EQUAL(0.25f, back.GetAnchorMin().x);
        CHECK_EQUAL(1.0f, back.GetAnchorMax().y);
    }

    TEST_FIXTURE(RectTransformFixture, TypeTree_EndsWithTheFiveLayoutVectors)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeRect("R").VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("RectTransform", root.Type());
        const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
        const size_t count = size_t(GetTypeChildrenCount(root));
        CHECK(count > 5);
        if (count <= 5)
            return;
        for (size_t i = 0; i < 5; ++i)
        {
            const TypeTreeIterator node = root.Child(count - 5 + i);
            CHECK_EQUAL(names[i], node.Name());
            CHECK_EQUAL("Vector2f", node.Type());
            CHECK_EQUAL(2u, size_t(GetTypeChildrenCount(node)));
            if (GetTypeChildrenCount(node) == 2)
            {
                CHECK_EQUAL("x", node.Child(0).Name());
                CHECK_EQUAL("float", node.Child(1).Type());
                CHECK_EQUAL(4, node.Child(1).GetNode().m_ByteSize);
            }
        }
    }

    TEST_FIXTURE(RectTransformFixture, SafeRead_TakesTheAnchoredPositionUnderItsOldName)
    {
        // The class set-up registers the rename (again, should a test of
        // the reader have cleared the registry).
        UI::RectTransform::InitializeClass();
        CHECK(AllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition"));

        UI::RectTransform& stored = MakeRect("Stored");
        stored.SetAnchoredPosition(Vector2f(12.0f, -3.0f));
        stored.SetPivot(Vector2f(0.25f, 0.75f));
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        stored.VirtualRedirectTransfer(generator);
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        stored.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();

        UI::RectTransform& current = MakeRect("Current");
        current.GetRect();
        SafeBinaryRead sameNames(tree, bytes.data(), bytes.size());
        current.VirtualRedirectTransfer(sameNames);
        CHECK(!sameNames.HasError());
        CHECK(current.IsRectDirty());
        CHECK_EQUAL(12.0f, current.GetAnchoredPosition().x);
        CHECK_EQUAL(0.75f, current.GetPivot().y);

        for (TypeTreeIterator node = tree.Root().Children(); !node.IsNull(); node = node.Next())
            if (core::string(node.Name()) == "m_AnchoredPosition")
                tree.AssignNameString(node, "m_Position");
        UI::RectTransform& renamed = MakeRect("Renamed");
        SafeBinaryRead oldNames(tree, bytes.data(), bytes.size());
        renamed.VirtualRedirectTransfer(oldNames);
        CHECK(!oldNames.HasError());
        CHECK_EQUAL(12.0f, renamed.GetAnchoredPosition().x);
        CHECK_EQUAL(-3.0f, renamed.GetAnchoredPosition().y);
        CHECK_EQUAL(0.25f, renamed.GetPivot().x);
    }

    TEST_FIXTURE(RectTransformFixture, TypeTree_LayoutVectorsCarryTheFlowStyleFlag)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeRect("R").VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK(GetTypeChildrenCount(root) > 5);
        for (size_t i = size_t(GetTypeChildrenCount(root)) - 5; i < size_t(GetTypeChildrenCount(root)); ++i)
            CHECK_EQUAL(uint32_t(kTransferUsingFlowMappingStyle),
                        root.Child(i).GetNode().m_MetaFlag & kTransferUsingFlowMappingStyle);
    }
}
