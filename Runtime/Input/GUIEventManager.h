#pragma once

#include <cstddef>
#include <deque>

#include "Runtime/Input/InputEvent.h"

// The first-in first-out queue of GUI input events: the platform layer
// queues translated window events, the immediate-mode GUI sends them to the
// GUI scripts once a frame and removes those they used, scripts pop the
// rest, and the end of the frame empties it. Events are kept by value (deep
// copies, command names included). One instance lives for the whole run.
// Main thread only; no lock.
class GUIEventManager
{
public:
    enum
    {
        // The GUI keeps per-display state for displays 0 to 7.
        kMaxDisplays = 8
    };

    // Drops events of type kIgnore and kDragExited (16); appends a copy of
    // any other (kUsed included) at the back.
    void QueueEvent(const InputEvent& event);
    // False, with `event` untouched, on an empty queue; otherwise assigns
    // the oldest event to `event` and removes it.
    bool PopEvent(InputEvent& event);
    size_t GetEventCount() const { return m_Events.size(); }
    // index must be below GetEventCount (asserted); 0 is the oldest.
    const InputEvent& GetEventAtIndex(size_t index) const;
    // Removes one event, keeping the order of the others; index must be
    // below GetEventCount (asserted).
    void RemoveEventAtIndex(size_t index);
    // The newest queued event of that display, or null.
    const InputEvent* GetLastEventForDisplay(int display) const;
    void ClearEvents() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// The single instance: created by the ordered runtime initialisation (label
// kMemInput, alignment 16, allocation root "GUIEventManager"), destroyed by
// the clean-up.
GUIEventManager& GetGUIEventManager();

// What the immediate-mode GUI gives the queue walk of SendQueuedGUIEvents:
// called with a copy of each event (mouse moves left out), which it marks
// kUsed when a GUI script consumed it.
typedef void (*GUIEventDispatchFunction)(InputEvent& event, void* userData);

// The GUI's per-display state that the walk updates.
struct GUIQueuedEventState
{
    // The newest queued event of each display, copied before the walk.
    InputEvent currentEvent[GUIEventManager::kMaxDisplays];
    bool hasCurrentEvent[GUIEventManager::kMaxDisplays] = {};
    // When the display last saw a mouse-down, mouse-up or key-down (the text
    // cursor's blink restarts then), in the caller's clock.
    double cursorBlinkTime[GUIEventManager::kMaxDisplays] = {};
};

// The walk of "PreUpdate.IMGUISendQueuedEvents": copies every display's
// newest event into `state`, then walks the queue by index (re-reading the
// count at every step, so events queued by a dispatch are walked too),
// skips mouse moves, stamps the cursor blink time `now` for mouse-down,
// mouse-up and key-down events, dispatches a copy of each other event and
// finally removes the events whose copy came back kUsed, highest index
// first.
void SendQueuedGUIEvents(GUIEventManager& queue, GUIQueuedEventState& state, double now,
                         GUIEventDispatchFunction dispatch, void* userData);
