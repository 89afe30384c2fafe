#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class InputAxis;

// The input manager's lookup from an axis name to the axes that carry it,
// so that the name queries scripts make every frame cost one short hash and
// one probe instead of a scan of every axis with a byte comparison.
//
// Each distinct name gets a slot of an open-addressing table (at most half
// full) holding a copy of its bytes, its length and the range of its axes
// in m_AxisIndices (ascending, so the queries visit axes in m_Axes order).
// The hash reads the name a word at a time: its first eight bytes (fewer
// bytes are folded into one word) and its length. The table is rebuilt from
// the axes whenever they may have changed; it never points into them.
class InputAxisNameIndex
{
public:
    // One distinct name: its axes and their keys.
    struct Entry
    {
        uint64_t head;
        uint32_t length;
        uint32_t bytesOffset;
        // Its axes' positions: m_AxisIndices[first, first + count).
        uint32_t first;
        // 0 marks an empty slot of the table.
        uint32_t count;
        // The distinct key codes (1 to 569) of those axes, from keysFirst:
        // first the keys of the key-or-button axes (buttonKeyCount of them),
        // then the others' (allKeyCount in all).
        uint32_t keysFirst;
        uint32_t buttonKeyCount;
        uint32_t allKeyCount;
    };

    InputAxisNameIndex();

    void Build(const std::vector<InputAxis>& axes);

    // The entry of the name `name` exactly, or null when no axis has it.
    __attribute__((always_inline)) const Entry* Find(const char* name, size_t length) const
    {
        const uint64_t head = LoadHead(name, length);
        uint32_t slot = SlotOf(head, length);
        for (;;)
        {
            const Entry& candidate = m_Slots[slot];
            if (candidate.count == 0)
                return nullptr;
            if (candidate.head == head && candidate.length == length &&
                (length <= 8 || TailEquals(m_NameBytes.data() + candidate.bytesOffset, name, length)))
                return &candidate;
            slot = (slot + 1) & m_SlotMask;
        }
    }
    const uint32_t* AxesBegin(const Entry& entry) const { return m_AxisIndices.data() + entry.first; }
    const uint32_t* AxesEnd(const Entry& entry) const { return m_AxisIndices.data() + entry.first + entry.count; }
    const uint16_t* Keys(const Entry& entry) const { return m_Keys.data() + entry.keysFirst; }

private:
    static uint64_t Load64(const char* bytes)
    {
        uint64_t word;
        memcpy(&word, bytes, 8);
        return word;
    }
    static uint32_t Load32(const char* bytes)
    {
        uint32_t word;
        memcpy(&word, bytes, 4);
        return word;
    }
    // The first eight bytes, or for a shorter name a word that, together
    // with the length, tells all of its bytes apart.
    static uint64_t LoadHead(const char* bytes, size_t length)
    {
        if (length >= 8)
            return Load64(bytes);
        if (length >= 4)
            return Load32(bytes) | (uint64_t(Load32(bytes + length - 4)) << 32);
        if (length > 0)
            return uint64_t(uint8_t(bytes[0])) | (uint64_t(uint8_t(bytes[length / 2])) << 8) |
                   (uint64_t(uint8_t(bytes[length - 1])) << 16);
        return 0;
    }
    // Bytes 8 up of two names of one length above 8, eight at a time (the
    // last word overlaps the one before it).
    static bool TailEquals(const char* stored, const char* name, size_t length)
    {
        size_t offset = 8;
        for (; offset + 8 < length; offset += 8)
            if (Load64(stored + offset) != Load64(name + offset))
                return false;
        return Load64(stored + length - 8) == Load64(name + length - 8);
    }
    // Appends the keys of the group's key-or-button axes (or of its other
    // axes) that the group's keys from groupKeysFirst on do not hold yet.
    void AppendKeys(const std::vector<InputAxis>& axes, const dynamic_array<uint32_t>& group, bool buttonAxes,
                    size_t groupKeysFirst);
    uint32_t SlotOf(uint64_t head, size_t length) const
    {
        const uint64_t mixed = (head ^ (uint64_t(length) * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
        return static_cast<uint32_t>(mixed >> 40) & m_SlotMask;
    }

    dynamic_array<Entry> m_Slots;
    dynamic_array<uint32_t> m_AxisIndices;
    dynamic_array<char> m_NameBytes;
    dynamic_array<uint16_t> m_Keys;
    uint32_t m_SlotMask;
};
