#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
RuntimeStatic<GUIEventManager> gGUIEventManager(kMemInput, 16, "GUIEventManager");
} // namespace

GUIEventManager& GetGUIEventManager()
{
    return *gGUIEventManager;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kDragExited)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

const InputEvent& GUIEventManager::GetEventAtIndex(size_t index) const
{
    AssertMsg(index < m_Events.size(), "event index out of range");
    return m_Events[index];
}

void GUIEventManager::RemoveEventAtIndex(size_t index)
{
    AssertMsg(index < m_Events.size(), "event index out of range");
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

const InputEvent* GUIEventManager::GetLastEventForDisplay(int display) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == display)
            return &*it;
    return nullptr;
}

void SendQueuedGUIEvents(GUIEventManager& queue, GUIQueuedEventState& state, double now,
                         GUIEventDispatchFunction dispatch, void* userData)
{
    for (int display = 0; display < GUIEventManager::kMaxDisplays; ++display)
        if (const InputEvent* last = queue.GetLastEventForDisplay(display))
        {
            state.currentEvent[display] = *last;
            state.hasCurrentEvent[display] = true;
        }

    dynamic_array<size_t> used(kMemTempAlloc);
    for (size_t index = 0; index < queue.GetEventCount(); ++index)
    {
        InputEvent event = queue.GetEventAtIndex(index);
        if (event.type == InputEvent::kMouseMove)
            continue;
        if ((event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
             event.type == InputEvent::kKeyDown) &&
            event.displayIndex >= 0 && event.displayIndex < GUIEventManager::kMaxDisplays)
            state.cursorBlinkTime[event.displayIndex] = now;
        if (dispatch != nullptr)
            dispatch(event, userData);
        if (event.type == InputEvent::kUsed)
            used.push_back(index);
    }
    // Highest first, so the lower indices stay valid.
    for (size_t i = used.size(); i-- > 0;)
        queue.RemoveEventAtIndex(used[i]);
}
