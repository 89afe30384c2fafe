#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// 100 dpi: a multitap radius of 0.4 cm is 15.75 pixels.
const float kTouchTestDpi = 100.0f;
const int64_t kMicroseconds = 1000000;
const TouchPhaseEmulation::TouchPhase kBegan = TouchPhaseEmulation::kTouchBegan;
const TouchPhaseEmulation::TouchPhase kMoved = TouchPhaseEmulation::kTouchMoved;
const TouchPhaseEmulation::TouchPhase kStationary = TouchPhaseEmulation::kTouchStationary;
const TouchPhaseEmulation::TouchPhase kEnded = TouchPhaseEmulation::kTouchEnded;
const TouchPhaseEmulation::TouchPhase kCanceled = TouchPhaseEmulation::kTouchCanceled;

struct TouchFixture
{
    TouchPhaseEmulation touches{kTouchTestDpi, false};

    // Events carry milliseconds here.
    void Event(int pointer, float x, float y, TouchPhaseEmulation::TouchPhase phase, int64_t milliseconds)
    {
        touches.AddTouchEvent(pointer, x, y, phase, milliseconds, 1000);
    }
    void NextFrame()
    {
        touches.PostprocessTouches();
        touches.PreprocessTouches();
    }
    // The touch of this frame with that finger ID (fingerId -1 when none).
    Touch Find(int fingerId)
    {
        Touch touch = {};
        touch.fingerId = -1;
        for (int i = 0; i < touches.GetTouchCount(); ++i)
        {
            Touch candidate;
            if (touches.GetTouch(i, candidate) && candidate.fingerId == fingerId)
                return candidate;
        }
        return touch;
    }
    Touch Only()
    {
        Touch touch = {};
        touch.fingerId = -1;
        CHECK_EQUAL(1, touches.GetTouchCount());
        touches.GetTouch(0, touch);
        return touch;
    }
};
} // namespace

UNIT_TEST_SUITE(TouchPhaseEmulation)
{
    TEST_FIXTURE(TouchFixture, TapWithinOneFrame_ReadsBeganThenEndedThenIsFreedByALaterEvent)
    {
        Event(0, 10, 10, kBegan, 1000);
        Event(0, 10, 10, kEnded, 1010);
        Touch touch = Only();
        CHECK_EQUAL(int(kBegan), touch.phase);
        CHECK_EQUAL(0, touch.fingerId);
        CHECK_EQUAL(1, touch.tapCount);
        CHECK_EQUAL(1, touches.GetActiveTouchCount());

        NextFrame();
        CHECK_EQUAL(int(kEnded), Only().phase);
        CHECK_EQUAL(0, touches.GetActiveTouchCount());
        NextFrame();
        CHECK_EQUAL(0, touches.GetTouchCount());
        CHECK_EQUAL(1u, touches.GetFingerIdMask());

        // 100 ms later: not yet expired; 151 ms later: freed first.
        Event(5, 300, 300, kMoved, 1110);
        CHECK_EQUAL(1u, touches.GetFingerIdMask());
        Event(5, 300, 300, kMoved, 1161);
        CHECK_EQUAL(0u, touches.GetFingerIdMask());
        CHECK(!touches.IsExistingTouch(0));
    }

    TEST_FIXTURE(TouchFixture, QuickSecondTapAtTheSameSpot_ReusesTheSlotAndCountsTwo)
    {
        const int delays[] = {100, 160};
        const int expectedTaps[] = {2, 1};
        for (int i = 0; i < 2; ++i)
        {
            touches.InitTouches();
            Event(0, 50, 50, kBegan, 1000);
            NextFrame();
            Event(0, 50, 50, kEnded, 1050);
            NextFrame();
            NextFrame();
            Event(0, 55, 52, kBegan, 1050 + delays[i]);
            const Touch touch = Only();
            CHECK_EQUAL(expectedTaps[i], touch.tapCount);
            CHECK_EQUAL(0, touch.fingerId);
            CHECK_EQUAL(int(kBegan), touch.phase);
            CHECK_EQUAL(55.0f, touch.rawPosition.x);
            int slots[TouchPhaseEmulation::kMaxTouchCount];
            CHECK_EQUAL(1, touches.FindByPointerId(slots, 0));
        }
    }

    TEST_FIXTURE(TouchFixture, SecondTapOutsideTheRadius_StartsANewSequence)
    {
        Event(0, 50, 50, kBegan, 1000);
        NextFrame();
        Event(0, 50, 50, kEnded, 1050);
        NextFrame();
        NextFrame();
        CHECK_EQUAL(1, touches.CalculateTapCount(1100 * 1000, Vector2f(60, 50)));
        CHECK_EQUAL(0, touches.CalculateTapCount(1100 * 1000, Vector2f(70, 50)));
        Event(0, 70, 50, kBegan, 1100);
        CHECK_EQUAL(1, Only().tapCount);
    }

    TEST_FIXTURE(TouchFixture, MultiTouchSwitch_GatesPointersAboveZero)
    {
        TouchPhaseEmulation single(kTouchTestDpi, false);
        single.SetMultiTouchEnabled(false);
        single.AddTouchEvent(1, 5, 5, kBegan, 1, 1000);
        CHECK_EQUAL(0, single.GetTouchCount());
        single.SetMultiTouchEnabled(true);
        CHECK(single.IsMultiTouchEnabled());
        single.AddTouchEvent(1, 5, 5, kBegan, 2, 1000);
        CHECK_EQUAL(1, single.GetTouchCount());

        TouchPhaseEmulation disallowed(kTouchTestDpi, true, true);
        disallowed.SetMultiTouchEnabled(true);
        CHECK(!disallowed.IsMultiTouchEnabled());
        disallowed.AddTouchEvent(1, 5, 5, kBegan, 1, 1000);
        disallowed.AddTouchEvent(0, 5, 5, kBegan, 1, 1000);
        CHECK_EQUAL(1, disallowed.GetTouchCount());
        CHECK(disallowed.IsTouchPressureSupported() && !disallowed.IsStylusTouchSupported());
        CHECK(disallowed.GetMousePresent());
    }

    TEST_FIXTURE(TouchFixture, MovementBelowHalfAPixel_StaysStationaryButAddsDelta)
    {
        Event(0, 100, 100, kBegan, 1000);
        NextFrame();
        CHECK_EQUAL(int(kStationary), Only().phase);
        Event(0, 100.4f, 100, kMoved, 1016);
        Touch touch = Only();
        CHECK_EQUAL(int(kStationary), touch.phase);
        CHECK_CLOSE(0.4f, touch.deltaPosition.x, 1e-4f);
        CHECK_CLOSE(0.016f, touch.deltaTime, 1e-6f);
        Event(0, 101, 100, kMoved, 1032);
        touch = Only();
        CHECK_EQUAL(int(kMoved), touch.phase);
        CHECK_CLOSE(1.0f, touch.deltaPosition.x, 1e-4f);
        CHECK_CLOSE(0.032f, touch.deltaTime, 1e-6f);
        NextFrame();
        touch = Only();
        CHECK_EQUAL(int(kStationary), touch.phase);
        CHECK_EQUAL(0.0f, touch.deltaPosition.x);
        CHECK_EQUAL(0.0f, touch.deltaTime);
    }

    TEST_FIXTURE(TouchFixture, CancelOfOnePointer_CancelsEveryOtherLiveTouchAtTheFrameEnd)
    {
        Event(0, 10, 10, kBegan, 1000);
        Event(1, 200, 10, kBegan, 1000);
        Event(2, 400, 10, kBegan, 1000);
        NextFrame();
        Event(1, 200, 10, kCanceled, 1020);
        CHECK_EQUAL(int(kCanceled), Find(1).phase);
        CHECK_EQUAL(int(kStationary), Find(0).phase);
        NextFrame();
        CHECK_EQUAL(int(kCanceled), Find(0).phase);
        CHECK_EQUAL(int(kCanceled), Find(2).phase);
        CHECK_EQUAL(2, touches.GetTouchCount());
        CHECK_EQUAL(0, touches.GetActiveTouchCount());
    }

    TEST_FIXTURE(TouchFixture, FingerIds_StayHeldByEndedTouchesUntilTheyExpire)
    {
        Event(0, 10, 10, kBegan, 1000);
        Event(1, 300, 10, kBegan, 1000);
        NextFrame();
        Event(0, 10, 10, kEnded, 1020);
        NextFrame();
        Event(2, 600, 10, kBegan, 1100);
        CHECK_EQUAL(int(kBegan), Find(2).phase);
        CHECK_EQUAL(7u, touches.GetFingerIdMask());
        NextFrame();

        Event(0, 10, 10, kEnded, 1300); // no live touch of pointer 0: dropped, but expires the old one
        CHECK_EQUAL(6u, touches.GetFingerIdMask());
        Event(3, 900, 10, kBegan, 1300);
        CHECK_EQUAL(0, Find(0).fingerId);
        CHECK_EQUAL(7u, touches.GetFingerIdMask());
    }

    TEST_FIXTURE(TouchFixture, FingerIdCompaction_HappensOnlyInTheFrameATouchBegan)
    {
        Event(0, 10, 10, kBegan, 1000);
        Event(1, 300, 10, kBegan, 1000);
        // Pointer 0's touch ends and is superseded within the frame by a
        // second tap of the same pointer: the first tap disappears, and the
        // second tap's ID moves down.
        Event(0, 10, 10, kEnded, 1010);
        Event(0, 12, 10, kBegan, 1020);
        CHECK_EQUAL(3, touches.GetTouchCount());
        touches.PreprocessTouches();
        CHECK_EQUAL(2, touches.GetTouchCount());
        CHECK_EQUAL(2, Find(0).tapCount);
        CHECK_EQUAL(int(kBegan), Find(0).phase);
        CHECK_EQUAL(1, Find(1).tapCount);
        CHECK_EQUAL(3u, touches.GetFingerIdMask());

        // In later frames an ID stays, even when a lower one is free.
        NextFrame();
        Event(0, 12, 10, kEnded, 1100);
        NextFrame();
        NextFrame();
        Event(1, 320, 10, kMoved, 1400); // expires pointer 0's touch first
        CHECK_EQUAL(2u, touches.GetFingerIdMask());
        CHECK_EQUAL(1, Find(1).fingerId);
        CHECK_CLOSE(20.0f, Find(1).deltaPosition.x, 1e-4f);
    }

    TEST(TimeUnits_ConvertToMicroseconds)
    {
        const int64_t cases[][3] = {{5, 1000, 5000}, {5000000, 1000000000, 5000}, {7, 1, 7000000}, {9, 1000000, 9}};
        for (const auto& entry : cases)
        {
            TouchPhaseEmulation touches(kTouchTestDpi, false);
            touches.AddTouchEvent(0, 1, 1, kBegan, entry[0], entry[1]);
            CHECK_EQUAL(entry[2], touches.GetSlot(0).m_Timestamp);
        }
    }

    TEST_FIXTURE(TouchFixture, GetTouchPastTheCount_LeavesTheOutputAlone)
    {
        Event(0, 1, 1, kBegan, 1);
        Touch touch = {};
        touch.fingerId = 77;
        CHECK(!touches.GetTouch(touches.GetTouchCount(), touch));
        CHECK(!touches.GetTouch(-1, touch));
        CHECK_EQUAL(77, touch.fingerId);
    }

    TEST_FIXTURE(TouchFixture, ThirtyThirdTouch_IsDropped_AndEmptySlotsAreEmpty)
    {
        const TouchPhaseEmulation::TouchImpl& empty = touches.GetSlot(5);
        CHECK_EQUAL(-1, empty.fingerId);
        CHECK_EQUAL(int(kCanceled), empty.phase);
        CHECK_EQUAL(0xFFFFFFFFu, empty.m_PointerId);
        CHECK_EQUAL(1.0f, empty.touchPressure);
        CHECK_EQUAL(1.0f, empty.maximumTouchPressure);
        CHECK_EQUAL(1u, touches.GetFrame());

        for (int pointer = 0; pointer < 33; ++pointer)
            Event(pointer, float(pointer * 40), 0, kBegan, 1000);
        CHECK_EQUAL(32, touches.GetTouchCount());
        CHECK_EQUAL(0xFFFFFFFFu, touches.GetFingerIdMask());
        CHECK(!touches.IsExistingTouch(32));
        // Events of pointers without a live touch are dropped too.
        Event(40, 0, 0, kMoved, 1001);
        CHECK(!touches.IsExistingTouch(40));
        touches.InitTouches();
        CHECK_EQUAL(0, touches.GetTouchCount());
        CHECK_EQUAL(0u, touches.GetFingerIdMask());
    }
}
