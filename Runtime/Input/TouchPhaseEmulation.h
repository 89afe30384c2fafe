#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"

// One touch as scripts see it: 17 32-bit words in this order.
struct Touch
{
    // 0 to 31, the lowest free number when the touch began; -1 marks an
    // empty slot.
    int32_t fingerId;
    Vector2f position;
    // Where the touch began.
    Vector2f rawPosition;
    // Movement accumulated in the current frame.
    Vector2f deltaPosition;
    // Seconds accumulated between this touch's events in the current frame.
    float deltaTime;
    // Taps of the current multitap sequence; 1 for a single tap.
    int32_t tapCount;
    int32_t phase;
    int32_t touchType;
    float touchPressure;
    float maximumTouchPressure;
    float altitudeAngle;
    float azimuthAngle;
    float radius;
    float radiusVariance;
};
static_assert(sizeof(Touch) == 17 * 4, "a touch is 17 words");

// Turns raw pointer events (pointer ID, position, phase, timestamp) into
// the per-frame touches scripts query: small finger IDs, phases that follow
// the frame rhythm (a touch that begins and ends within one frame still
// reads Began in it), per-frame movement and time, and tap counts for quick
// repeated taps at one spot.
//
// A frame: PreprocessTouches, then the frame's AddTouchEvent calls (stamped
// with the current frame), then the readers, then PostprocessTouches, which
// closes the frame. One thread at a time feeds and reads an instance; it
// takes no locks.
//
// Constants: 32 slots and finger IDs; an event less than 150 ms after a
// touch's last event (and within 0.4 cm at the screen's dpi) continues a
// multitap; an ended touch is freed by the first event more than 150 ms
// after its last one; a Stationary touch becomes Moved after 0.5 pixel.
class TouchPhaseEmulation
{
public:
    enum TouchPhase
    {
        kTouchBegan = 0,
        kTouchMoved = 1,
        kTouchStationary = 2,
        kTouchEnded = 3,
        kTouchCanceled = 4
    };
    // Ticks per second of an event timestamp (1000000 for microseconds);
    // must be positive.
    typedef int64_t TimeUnit;
    enum
    {
        kMaxTouchCount = 32,
        kMultitapWindowMicroseconds = 150000
    };

    // One slot: the script record and the bookkeeping of its touch.
    struct TouchImpl : Touch
    {
        // Time of the last event in microseconds; 0 = none yet.
        int64_t m_Timestamp;
        // The platform's pointer ID; 0xFFFFFFFF = none.
        uint32_t m_PointerId;
        // Frame of the last event, or of the last carry into a new frame.
        uint32_t m_UpdateFrame;
        uint32_t m_BeganFrame;
        // Ended or Canceled, applied when the frame closes; 0 = none.
        int32_t m_PendingPhase;

        bool IsOccupied() const { return fingerId != -1; }
        bool IsLive() const { return phase != kTouchEnded && phase != kTouchCanceled; }
        bool HasPendingEnd() const { return m_PendingPhase == kTouchEnded || m_PendingPhase == kTouchCanceled; }
        // Whether an event at time t (microseconds) and position p continues
        // this touch's multitap: at most 149999 us later (earlier counts)
        // and closer than the multitap radius of `dpi`.
        bool isMultitap(int64_t t, const Vector2f& p, float dpi) const;
    };

    TouchPhaseEmulation(float screenDpi, bool multiTouchDisallowed);
    TouchPhaseEmulation(float screenDpi, bool multiTouchDisallowed, bool touchPressureSupported);
    virtual ~TouchPhaseEmulation();
    TouchPhaseEmulation(const TouchPhaseEmulation&) = delete;
    TouchPhaseEmulation& operator=(const TouchPhaseEmulation&) = delete;

    // Empties every slot and starts again at frame 1.
    void InitTouches();
    // Start of a frame: drops quick taps that a later tap of the same
    // pointer already continued within the frame.
    void PreprocessTouches();
    // One raw event; a pointer above 0 is dropped while multi-touch is off.
    void AddTouchEvent(int pointerId, float x, float y, TouchPhase phase, int64_t timestamp, TimeUnit unit);
    // End of a frame: advances the frame and carries live touches into it.
    void PostprocessTouches();

    // Touches stamped with the current frame, and the index-th of them in
    // slot order (false, `touch` untouched, when there is none).
    int GetTouchCount() const;
    bool GetTouch(int index, Touch& touch) const;
    // Occupied slots whose touch is live, whatever their frame.
    int GetActiveTouchCount() const;

    bool IsTouchPressureSupported() const { return m_TouchPressureSupported; }
    bool IsStylusTouchSupported() const { return m_StylusTouchSupported; }
    bool IsMultiTouchEnabled() const { return !m_MultiTouchDisallowed && m_MultiTouchEnabled; }
    void SetMultiTouchEnabled(bool enabled)
    {
        if (!m_MultiTouchDisallowed)
            m_MultiTouchEnabled = enabled;
    }
    bool GetMousePresent() const { return true; }

    // The largest tap count among occupied slots of which the event is a
    // multitap; 0 when none.
    int CalculateTapCount(int64_t timestamp, const Vector2f& position) const;
    bool IsExistingTouch(int pointerId) const;
    // The slots carrying that pointer, in slot order; the count.
    int FindByPointerId(int (&slots)[kMaxTouchCount], int pointerId) const;

    const TouchImpl& GetSlot(int index) const { return m_Touches[index]; }
    uint32_t GetFingerIdMask() const { return m_FingerIdMask; }
    uint32_t GetFrame() const { return m_Frame; }

private:
    void DispatchTouchEvent(int pointerId, const Vector2f& position, TouchPhase phase, int64_t timestamp,
                            uint32_t frame);
    // Empties the occupied slots ended or canceled in an earlier frame
    // whose last event is more than 150 ms before `timestamp`.
    void FreeExpiredTouches(int64_t timestamp);
    // Empties one slot and frees its finger ID; an error for an empty slot.
    void ExpireOld(TouchImpl& touch);
    // The first empty slot with the lowest free finger ID, or null when all
    // 32 are in use.
    TouchImpl* AllocateNew();
    // The lowest free finger ID when it is below `id` (taking it and
    // freeing `id`); else `id`.
    int CompactFingerID(int id);
    void UpdateActiveTouches();
    void DiscardRedundantTouches();
    static void MakeEmpty(TouchImpl& touch);

    TouchImpl* m_Touches;
    uint32_t m_FingerIdMask;
    uint32_t m_Frame;
    float m_ScreenDpi;
    bool m_TouchPressureSupported;
    bool m_StylusTouchSupported;
    bool m_MultiTouchEnabled;
    bool m_MultiTouchDisallowed;
};
