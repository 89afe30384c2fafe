#include "Runtime/Input/InputAxisNameIndex.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"

InputAxisNameIndex::InputAxisNameIndex()
    : m_Slots(kMemInput), m_AxisIndices(kMemInput), m_NameBytes(kMemInput), m_Keys(kMemInput), m_SlotMask(0)
{
    m_Slots.resize_initialized(1, Entry());
}

void InputAxisNameIndex::AppendKeys(const std::vector<InputAxis>& axes, const dynamic_array<uint32_t>& group,
                                    bool buttonAxes, size_t groupKeysFirst)
{
    for (uint32_t index : group)
    {
        const InputAxis& axis = axes[index];
        if ((axis.type == InputAxis::kKeyOrMouseButton) != buttonAxes)
            continue;
        const int32_t slots[] = {axis.positiveButton, axis.negativeButton, axis.altPositiveButton,
                                 axis.altNegativeButton};
        for (int32_t key : slots)
        {
            // Code 0 is "no key" in an axis slot.
            if (key <= 0 || key >= kKeyCodeCount)
                continue;
            bool seen = false;
            for (size_t i = groupKeysFirst; i < m_Keys.size() && !seen; ++i)
                seen = m_Keys[i] == key;
            if (!seen)
                m_Keys.push_back(static_cast<uint16_t>(key));
        }
    }
}

void InputAxisNameIndex::Build(const std::vector<InputAxis>& axes)
{
    // Distinct names in order of first appearance, each with its axes.
    struct Group
    {
        size_t firstAxis;
        dynamic_array<uint32_t> axes{kMemTempAlloc};
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const core::string& name = axes[i].m_Name;
        Group* group = nullptr;
        for (Group& existing : groups)
        {
            const core::string& other = axes[existing.firstAxis].m_Name;
            if (other.size() == name.size() && memcmp(other.c_str(), name.c_str(), name.size()) == 0)
            {
                group = &existing;
                break;
            }
        }
        if (group == nullptr)
        {
            groups.emplace_back();
            group = &groups.back();
            group->firstAxis = i;
        }
        group->axes.push_back(static_cast<uint32_t>(i));
    }

    uint32_t slotCount = 16;
    while (slotCount < 2 * groups.size())
        slotCount *= 2;
    m_SlotMask = slotCount - 1;
    m_Slots.resize_initialized(0, Entry());
    m_Slots.resize_initialized(slotCount, Entry());
    m_AxisIndices.resize_uninitialized(0);
    m_AxisIndices.reserve(axes.size());
    m_NameBytes.resize_uninitialized(0);
    m_Keys.resize_uninitialized(0);

    for (const Group& group : groups)
    {
        const core::string& name = axes[group.firstAxis].m_Name;
        Entry entry;
        entry.head = LoadHead(name.c_str(), name.size());
        entry.length = static_cast<uint32_t>(name.size());
        entry.bytesOffset = static_cast<uint32_t>(m_NameBytes.size());
        entry.first = static_cast<uint32_t>(m_AxisIndices.size());
        entry.count = static_cast<uint32_t>(group.axes.size());
        m_NameBytes.insert(m_NameBytes.end(), name.c_str(), name.c_str() + name.size());
        m_AxisIndices.insert(m_AxisIndices.end(), group.axes.begin(), group.axes.end());
        entry.keysFirst = static_cast<uint32_t>(m_Keys.size());
        AppendKeys(axes, group.axes, true, entry.keysFirst);
        entry.buttonKeyCount = static_cast<uint32_t>(m_Keys.size()) - entry.keysFirst;
        AppendKeys(axes, group.axes, false, entry.keysFirst);
        entry.allKeyCount = static_cast<uint32_t>(m_Keys.size()) - entry.keysFirst;
        uint32_t slot = SlotOf(entry.head, name.size());
        while (m_Slots[slot].count != 0)
            slot = (slot + 1) & m_SlotMask;
        m_Slots[slot] = entry;
    }
}
