#include "Runtime/Input/TouchPhaseEmulation.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const float kTouchMultitapCentimetres = 0.4f;
const float kTouchCentimetresToInches = 0.393701f;
const float kTouchMoveThresholdPixels = 0.5f;
const float kTouchOriginEpsilon = 0.00001f;
const uint32_t kTouchNoPointer = 0xFFFFFFFFu;

float TouchSquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The lowest clear bit of the mask, or 32 when every bit is set.
int LowestFreeFingerId(uint32_t mask)
{
    return mask == 0xFFFFFFFFu ? 32 : __builtin_ctz(~mask);
}
} // namespace

bool TouchPhaseEmulation::TouchImpl::isMultitap(int64_t t, const Vector2f& p, float dpi) const
{
    // 0.4 cm at the screen's density; the radius follows the instance's dpi
    // (one value for a process with one screen).
    const float radius = dpi * kTouchMultitapCentimetres * kTouchCentimetresToInches;
    return t - m_Timestamp <= kMultitapWindowMicroseconds - 1 && TouchSquaredDistance(position, p) < radius * radius;
}

TouchPhaseEmulation::TouchPhaseEmulation(float screenDpi, bool multiTouchDisallowed)
    : TouchPhaseEmulation(screenDpi, multiTouchDisallowed, false)
{
}

TouchPhaseEmulation::TouchPhaseEmulation(float screenDpi, bool multiTouchDisallowed, bool touchPressureSupported)
    : m_Touches(nullptr), m_FingerIdMask(0), m_Frame(1), m_ScreenDpi(screenDpi),
      m_TouchPressureSupported(touchPressureSupported), m_StylusTouchSupported(false),
      m_MultiTouchEnabled(!multiTouchDisallowed), m_MultiTouchDisallowed(multiTouchDisallowed)
{
    m_Touches = static_cast<TouchImpl*>(KAVEX_MALLOC(kMemInput, sizeof(TouchImpl) * kMaxTouchCount));
    InitTouches();
}

TouchPhaseEmulation::~TouchPhaseEmulation()
{
    KAVEX_FREE(kMemInput, m_Touches);
}

void TouchPhaseEmulation::MakeEmpty(TouchImpl& touch)
{
    touch.fingerId = -1;
    touch.position = Vector2f(0, 0);
    touch.rawPosition = Vector2f(0, 0);
    touch.deltaPosition = Vector2f(0, 0);
    touch.deltaTime = 0;
    touch.tapCount = 0;
    touch.phase = kTouchCanceled;
    touch.touchType = 0;
    touch.touchPressure = 1.0f;
    touch.maximumTouchPressure = 1.0f;
    touch.altitudeAngle = 0;
    touch.azimuthAngle = 0;
    touch.radius = 0;
    touch.radiusVariance = 0;
    touch.m_Timestamp = 0;
    touch.m_PointerId = kTouchNoPointer;
    touch.m_UpdateFrame = 0;
    touch.m_BeganFrame = 0;
    touch.m_PendingPhase = 0;
}

void TouchPhaseEmulation::InitTouches()
{
    for (int i = 0; i < kMaxTouchCount; ++i)
        MakeEmpty(m_Touches[i]);
    m_FingerIdMask = 0;
    m_Frame = 1;
}

void TouchPhaseEmulation::ExpireOld(TouchImpl& touch)
{
    if (!touch.IsOccupied())
    {
        DebugStringToFile("Trying to expire empty touch slot!", 0, "Runtime/Input/TouchPhaseEmulation", 503,
                          kLogFlagError, 0);
        return;
    }
    m_FingerIdMask &= ~(1u << touch.fingerId);
    MakeEmpty(touch);
}

TouchPhaseEmulation::TouchImpl* TouchPhaseEmulation::AllocateNew()
{
    const int id = LowestFreeFingerId(m_FingerIdMask);
    if (id >= kMaxTouchCount)
        return nullptr;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchImpl& touch = m_Touches[i];
        if (touch.IsOccupied())
            continue;
        m_FingerIdMask |= 1u << id;
        touch.fingerId = id;
        touch.deltaPosition = Vector2f(0, 0);
        touch.deltaTime = 0;
        touch.m_PendingPhase = 0;
        return &touch;
    }
    // Every occupied slot holds one finger ID, so a free ID means a free slot.
    AssertMsg(false, "a free finger ID without a free touch slot");
    return nullptr;
}

int TouchPhaseEmulation::CompactFingerID(int id)
{
    const int lowest = LowestFreeFingerId(m_FingerIdMask);
    if (lowest >= id)
        return id;
    m_FingerIdMask |= 1u << lowest;
    m_FingerIdMask &= ~(1u << id);
    return lowest;
}

void TouchPhaseEmulation::FreeExpiredTouches(int64_t timestamp)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchImpl& touch = m_Touches[i];
        if (touch.IsOccupied() && touch.m_UpdateFrame < m_Frame &&
            timestamp - touch.m_Timestamp > kMultitapWindowMicroseconds && !touch.IsLive())
            ExpireOld(touch);
    }
}

void TouchPhaseEmulation::AddTouchEvent(int pointerId, float x, float y, TouchPhase phase, int64_t timestamp,
                                        TimeUnit unit)
{
    AssertMsg(unit > 0, "a time unit is a positive number of ticks per second");
    if (unit <= 0)
        return;
    if (pointerId > 0 && !m_MultiTouchEnabled)
        return;
    const int64_t microseconds = unit > 1000000 ? timestamp / (unit / 1000000) : timestamp * (1000000 / unit);
    DispatchTouchEvent(pointerId, Vector2f(x, y), phase, microseconds, m_Frame);
}

void TouchPhaseEmulation::DispatchTouchEvent(int pointerId, const Vector2f& position, TouchPhase phase,
                                             int64_t timestamp, uint32_t frame)
{
    FreeExpiredTouches(timestamp);
    int slots[kMaxTouchCount];
    const int count = FindByPointerId(slots, pointerId);

    if (phase == kTouchBegan)
    {
        TouchImpl* target = nullptr;
        int inheritedTapCount = 0;
        for (int i = 0; i < count; ++i)
        {
            TouchImpl& touch = m_Touches[slots[i]];
            if (touch.IsLive() && !touch.HasPendingEnd())
                continue;
            if (touch.m_UpdateFrame < m_Frame)
                target = &touch;
            if (touch.isMultitap(timestamp, position, m_ScreenDpi))
                inheritedTapCount = touch.tapCount;
        }
        if (target == nullptr)
            target = AllocateNew();
        if (target == nullptr)
            return;
        target->m_PointerId = static_cast<uint32_t>(pointerId);
        target->position = position;
        target->rawPosition = position;
        target->phase = kTouchBegan;
        target->m_BeganFrame = frame;
        target->m_UpdateFrame = frame;
        target->m_Timestamp = timestamp;
        target->touchPressure = 1.0f;
        target->maximumTouchPressure = 1.0f;
        target->altitudeAngle = target->azimuthAngle = target->radius = target->radiusVariance = 0;
        target->tapCount = inheritedTapCount + 1;
        target->fingerId = CompactFingerID(target->fingerId);
        return;
    }

    // At most one live touch per pointer: the last one takes the event.
    TouchImpl* target = nullptr;
    for (int i = 0; i < count; ++i)
    {
        TouchImpl& touch = m_Touches[slots[i]];
        if (!touch.IsLive() || touch.HasPendingEnd())
            continue;
        if (target != nullptr)
            ExpireOld(*target);
        target = &touch;
    }
    if (target == nullptr)
        return;

    if (phase == kTouchEnded || phase == kTouchCanceled)
    {
        // A touch that began this frame reads Began until the frame closes.
        if (target->m_BeganFrame == frame)
            target->m_PendingPhase = phase;
        else
            target->phase = phase;
        if (phase == kTouchCanceled)
            for (int i = 0; i < kMaxTouchCount; ++i)
            {
                TouchImpl& other = m_Touches[i];
                if (&other != target && other.IsOccupied() && other.IsLive() && !other.HasPendingEnd())
                    other.m_PendingPhase = kTouchCanceled;
            }
    }
    else if (phase == kTouchMoved && target->phase == kTouchStationary &&
             TouchSquaredDistance(target->position, position) >= kTouchMoveThresholdPixels * kTouchMoveThresholdPixels)
        target->phase = kTouchMoved;

    const Vector2f old = target->position;
    if (!(std::fabs(old.x) <= kTouchOriginEpsilon && std::fabs(old.y) <= kTouchOriginEpsilon))
    {
        target->deltaPosition.x += position.x - old.x;
        target->deltaPosition.y += position.y - old.y;
    }
    target->position = position;
    if (target->m_Timestamp != 0)
        target->deltaTime += static_cast<float>(static_cast<double>(timestamp - target->m_Timestamp) / 1000000.0);
    target->m_Timestamp = timestamp;
    target->m_UpdateFrame = frame;
}

void TouchPhaseEmulation::PreprocessTouches()
{
    DiscardRedundantTouches();
}

void TouchPhaseEmulation::PostprocessTouches()
{
    ++m_Frame;
    UpdateActiveTouches();
}

void TouchPhaseEmulation::UpdateActiveTouches()
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchImpl& touch = m_Touches[i];
        if (!touch.IsOccupied() || !touch.IsLive())
            continue;
        touch.deltaPosition = Vector2f(0, 0);
        touch.deltaTime = 0;
        touch.m_UpdateFrame = m_Frame;
        if (touch.HasPendingEnd())
        {
            touch.phase = touch.m_PendingPhase;
            touch.m_PendingPhase = 0;
        }
        else
            touch.phase = kTouchStationary;
    }
}

void TouchPhaseEmulation::DiscardRedundantTouches()
{
    for (int a = 0; a < kMaxTouchCount; ++a)
    {
        TouchImpl& first = m_Touches[a];
        if (!first.IsOccupied() || first.m_BeganFrame != m_Frame || first.m_UpdateFrame != m_Frame ||
            !first.HasPendingEnd() || !first.IsLive())
            continue;
        TouchImpl* later = nullptr;
        for (int b = 0; b < kMaxTouchCount && later == nullptr; ++b)
        {
            TouchImpl& other = m_Touches[b];
            if (b != a && other.IsOccupied() && other.m_BeganFrame == m_Frame && other.m_UpdateFrame == m_Frame &&
                other.m_PointerId == first.m_PointerId && other.tapCount > first.tapCount && other.IsLive() &&
                first.isMultitap(other.m_Timestamp, other.position, m_ScreenDpi))
                later = &other;
        }
        if (later != nullptr)
        {
            first.m_PendingPhase = 0;
            ExpireOld(first);
            later->fingerId = CompactFingerID(later->fingerId);
        }
        else
            first.fingerId = CompactFingerID(first.fingerId);
    }
}

int TouchPhaseEmulation::GetTouchCount() const
{
    int count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
        if (m_Touches[i].IsOccupied() && m_Touches[i].m_UpdateFrame == m_Frame)
            ++count;
    return count;
}

bool TouchPhaseEmulation::GetTouch(int index, Touch& touch) const
{
    int seen = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        const TouchImpl& slot = m_Touches[i];
        if (!slot.IsOccupied() || slot.m_UpdateFrame != m_Frame)
            continue;
        if (seen++ == index)
        {
            touch = slot;
            return true;
        }
    }
    return false;
}

int TouchPhaseEmulation::GetActiveTouchCount() const
{
    int count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
        if (m_Touches[i].IsOccupied() && m_Touches[i].IsLive())
            ++count;
    return count;
}

int TouchPhaseEmulation::CalculateTapCount(int64_t timestamp, const Vector2f& position) const
{
    int tapCount = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        const TouchImpl& touch = m_Touches[i];
        if (touch.IsOccupied() && touch.isMultitap(timestamp, position, m_ScreenDpi) && touch.tapCount > tapCount)
            tapCount = touch.tapCount;
    }
    return tapCount;
}

bool TouchPhaseEmulation::IsExistingTouch(int pointerId) const
{
    for (int i = 0; i < kMaxTouchCount; ++i)
        if (m_Touches[i].m_PointerId == static_cast<uint32_t>(pointerId))
            return true;
    return false;
}

int TouchPhaseEmulation::FindByPointerId(int (&slots)[kMaxTouchCount], int pointerId) const
{
    int count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
        if (m_Touches[i].m_PointerId == static_cast<uint32_t>(pointerId))
            slots[count++] = i;
    return count;
}
