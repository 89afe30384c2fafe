#include "Runtime/Bootstrap/BootConfig.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Runtime/Utilities/Word.h"

namespace BootConfig
{
namespace
{
const char kKeyDelim[] = "=";
const char kValueDelim[] = "\n";

// Files below this size are read into a buffer on the stack.
const size_t kStackBufferSize = 2000;

bool IsBootConfigBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsBootConfigLineBreak(char c)
{
    return c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* TrimTrailingBlanks(const char* begin, const char* end)
{
    while (end > begin && IsBootConfigBlank(end[-1]))
        --end;
    return end;
}

size_t LengthOrZero(const char* text)
{
    return text != nullptr ? strlen(text) : 0;
}
} // namespace

// One allocation each: the fields, then the NUL-terminated text.
struct Data::KeyEntry
{
    ValueEntry* firstValue;
    // The last of the values, so that appending does not walk them; null
    // when there is none.
    ValueEntry* lastValue;
    size_t valueCount;
    size_t length;
    // KeyHash of the name, kept so that the index grows without hashing
    // again and probes compare names only where the hashes agree.
    size_t hash;

    char* Name() { return reinterpret_cast<char*>(this + 1); }
    const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
};

struct Data::ValueEntry
{
    ValueEntry* next;

    char* Text() { return reinterpret_cast<char*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

// A null entry marks an empty slot.
struct Data::Slot
{
    KeyEntry* entry;
    size_t hash;
};

namespace
{
const size_t kFirstKeyCapacity = 16;
const size_t kFirstSlotCount = 32;

// FNV-1a over the key's bytes with 'A'-'Z' folded, as the keys compare,
// then a final mix so that the low bits, which pick the slot, depend on
// every byte.
size_t KeyHash(const char* key, size_t keyLength)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < keyLength; ++i)
    {
        hash ^= static_cast<unsigned char>(ToLower(key[i]));
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
}

bool KeyEquals(const char* name, size_t nameLength, const char* key, size_t keyLength)
{
    return nameLength == keyLength && StrNICmp(name, key, keyLength) == 0;
}
} // namespace

Data::~Data()
{
    for (size_t i = 0; i < m_KeyCount; ++i)
    {
        FreeValues(m_Keys[i]);
        KAVEX_FREE(m_Label, m_Keys[i]);
    }
    if (m_Keys != nullptr)
        KAVEX_FREE(m_Label, m_Keys);
    if (m_Slots != nullptr)
        KAVEX_FREE(m_Label, m_Slots);
    m_Keys = nullptr;
    m_KeyCount = 0;
    m_KeyCapacity = 0;
    m_Slots = nullptr;
    m_SlotMask = 0;
}

Data::KeyEntry* Data::Find(const char* key, size_t keyLength) const
{
    if (m_Slots == nullptr)
        return nullptr;
    const size_t hash = KeyHash(key, keyLength);
    for (size_t at = hash & m_SlotMask;; at = (at + 1) & m_SlotMask)
    {
        const Slot& slot = m_Slots[at];
        if (slot.entry == nullptr)
            return nullptr;
        if (slot.hash == hash && KeyEquals(slot.entry->Name(), slot.entry->length, key, keyLength))
            return slot.entry;
    }
}

Data::KeyEntry* Data::FindOrCreate(const char* key, size_t keyLength)
{
    // A key is the text before its first NUL, which is all that its stored
    // name can show.
    if (const void* nul = memchr(key, '\0', keyLength))
        keyLength = static_cast<size_t>(static_cast<const char*>(nul) - key);

    // Grown before the probe, so the slot the probe ends on is the one to
    // fill.
    if (m_Slots == nullptr || (m_KeyCount + 1) * 4 > (m_SlotMask + 1) * 3)
        GrowSlots();
    const size_t hash = KeyHash(key, keyLength);
    size_t at = hash & m_SlotMask;
    for (; m_Slots[at].entry != nullptr; at = (at + 1) & m_SlotMask)
    {
        const Slot& slot = m_Slots[at];
        if (slot.hash == hash && KeyEquals(slot.entry->Name(), slot.entry->length, key, keyLength))
            return slot.entry;
    }

    if (m_KeyCount == m_KeyCapacity)
        GrowKeys();
    KeyEntry* entry = static_cast<KeyEntry*>(KAVEX_MALLOC_ALIGNED(m_Label, sizeof(KeyEntry) + keyLength + 1, 16));
    entry->firstValue = nullptr;
    entry->lastValue = nullptr;
    entry->valueCount = 0;
    entry->length = keyLength;
    entry->hash = hash;
    memcpy(entry->Name(), key, keyLength);
    entry->Name()[keyLength] = '\0';
    m_Keys[m_KeyCount++] = entry;
    m_Slots[at].entry = entry;
    m_Slots[at].hash = hash;
    return entry;
}

void Data::GrowKeys()
{
    const size_t capacity = m_KeyCapacity != 0 ? m_KeyCapacity * 2 : kFirstKeyCapacity;
    KeyEntry** keys = static_cast<KeyEntry**>(KAVEX_MALLOC(m_Label, capacity * sizeof(KeyEntry*)));
    if (m_KeyCount != 0)
        memcpy(keys, m_Keys, m_KeyCount * sizeof(KeyEntry*));
    if (m_Keys != nullptr)
        KAVEX_FREE(m_Label, m_Keys);
    m_Keys = keys;
    m_KeyCapacity = capacity;
}

void Data::GrowSlots()
{
    const size_t count = m_Slots != nullptr ? (m_SlotMask + 1) * 2 : kFirstSlotCount;
    Slot* slots = static_cast<Slot*>(KAVEX_MALLOC(m_Label, count * sizeof(Slot)));
    memset(slots, 0, count * sizeof(Slot));
    const size_t mask = count - 1;
    for (size_t i = 0; i < m_KeyCount; ++i)
    {
        KeyEntry* entry = m_Keys[i];
        size_t at = entry->hash & mask;
        while (slots[at].entry != nullptr)
            at = (at + 1) & mask;
        slots[at].entry = entry;
        slots[at].hash = entry->hash;
    }
    if (m_Slots != nullptr)
        KAVEX_FREE(m_Label, m_Slots);
    m_Slots = slots;
    m_SlotMask = mask;
}

Data::ValueEntry* Data::NewValue(const char* value, size_t valueLength)
{
    ValueEntry* entry =
        static_cast<ValueEntry*>(KAVEX_MALLOC_ALIGNED(m_Label, sizeof(ValueEntry) + valueLength + 1, 16));
    entry->next = nullptr;
    memcpy(entry->Text(), value, valueLength);
    entry->Text()[valueLength] = '\0';
    return entry;
}

void Data::FreeValues(KeyEntry* entry)
{
    ValueEntry* value = entry->firstValue;
    while (value != nullptr)
    {
        ValueEntry* next = value->next;
        KAVEX_FREE(m_Label, value);
        value = next;
    }
    entry->firstValue = nullptr;
    entry->lastValue = nullptr;
    entry->valueCount = 0;
}

void Data::Append(const char* key, const char* value)
{
    Append(key, LengthOrZero(key), value, LengthOrZero(value));
}

void Data::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreate(key, keyLength);
    if (value == nullptr)
        return;
    ValueEntry* added = NewValue(value, valueLength);
    if (entry->lastValue != nullptr)
        entry->lastValue->next = added;
    else
        entry->firstValue = added;
    entry->lastValue = added;
    ++entry->valueCount;
}

void Data::Set(const char* key, const char* value)
{
    Set(key, LengthOrZero(key), value, LengthOrZero(value));
}

void Data::Set(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreate(key, keyLength);
    FreeValues(entry);
    if (value != nullptr)
    {
        entry->firstValue = entry->lastValue = NewValue(value, valueLength);
        entry->valueCount = 1;
    }
}

bool Data::HasKey(const char* key) const
{
    return key != nullptr && Find(key, strlen(key)) != nullptr;
}

const char* Data::GetValue(const char* key, size_t index) const
{
    if (key == nullptr)
        return nullptr;
    const KeyEntry* entry = Find(key, strlen(key));
    if (entry == nullptr)
        return nullptr;
    for (const ValueEntry* value = entry->firstValue; value != nullptr; value = value->next)
    {
        if (index-- == 0)
            return value->Text();
    }
    return nullptr;
}

size_t Data::GetValues(const char* key, const char** output, size_t capacity) const
{
    if (key == nullptr)
        return 0;
    const KeyEntry* entry = Find(key, strlen(key));
    if (entry == nullptr)
        return 0;
    size_t stored = 0;
    for (const ValueEntry* value = entry->firstValue; value != nullptr && stored < capacity; value = value->next)
        output[stored++] = value->Text();
    return stored;
}

size_t Data::GetValueCount(const char* key) const
{
    if (key == nullptr)
        return 0;
    const KeyEntry* entry = Find(key, strlen(key));
    if (entry == nullptr)
        return 0;
    return entry->valueCount;
}

const char* Data::GetKey(size_t index) const
{
    return index < m_KeyCount ? m_Keys[index]->Name() : nullptr;
}

size_t Data::GetKeyCount() const
{
    return m_KeyCount;
}

void Data::Init(const char* const* arguments, size_t count)
{
    // The current key's text is the argument itself; Append and Set copy it
    // when they create the entry.
    const char* current = "";
    for (size_t i = 0; i < count; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
        {
            Append(current, nullptr);
        }
        else if (argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9'))
        {
            current = argument + 1;
            Set(current, nullptr);
        }
        else
        {
            Append(current, argument);
        }
    }
}

void Data::InitFromString(const char* text, const char* const* arguments, size_t count)
{
    const char* p = text;
    for (;;)
    {
        while (IsBootConfigBlank(*p) || IsBootConfigLineBreak(*p))
            ++p;
        if (*p == '\0')
            break;

        const char* keyBegin = p;
        while (*p != '\0' && *p != '=' && !IsBootConfigLineBreak(*p))
            ++p;
        const char* keyEnd = TrimTrailingBlanks(keyBegin, p);
        if (*p == '\0')
        {
            Append(keyBegin, static_cast<size_t>(keyEnd - keyBegin), nullptr, 0);
            break;
        }

        // The separator or line break that ended the key, then the blanks
        // before the value; a line break here ends an empty value.
        ++p;
        while (IsBootConfigBlank(*p))
            ++p;
        const char* valueBegin = p;
        while (*p != '\0' && !IsBootConfigLineBreak(*p))
            ++p;
        const char* valueEnd = TrimTrailingBlanks(valueBegin, p);
        Append(keyBegin, static_cast<size_t>(keyEnd - keyBegin), valueBegin,
               static_cast<size_t>(valueEnd - valueBegin));
        if (*p != '\0')
            ++p;
    }
    Init(arguments, count);
}

bool Data::InitFromFile(const char* path, const char* const* arguments, size_t count)
{
    // Only a regular file: a directory opens for reading but yields no
    // size, and a FIFO would block the start-up.
    std::error_code error;
    if (path == nullptr || !std::filesystem::is_regular_file(path, error))
        return false;

    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;

    long end = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        end = ftell(file);
    if (end < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return false;
    }
    const size_t size = static_cast<size_t>(end);

    char stackBuffer[kStackBufferSize];
    const bool onStack = size + 1 < kStackBufferSize;
    char* buffer = onStack ? stackBuffer : static_cast<char*>(KAVEX_MALLOC(kMemTempAlloc, size + 1));
    const size_t read = size != 0 ? fread(buffer, 1, size, file) : 0;
    const bool readFailed = ferror(file) != 0;
    fclose(file);
    // A file that shrank or failed under the read leaves bytes behind that
    // were never read; they must not become settings.
    if (read != size || readFailed)
    {
        if (!onStack)
            KAVEX_FREE(kMemTempAlloc, buffer);
        return false;
    }
    buffer[size] = '\0';

    InitFromString(buffer, arguments, count);
    if (!onStack)
        KAVEX_FREE(kMemTempAlloc, buffer);
    return true;
}

bool Data::SaveToFile(const char* path) const
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;

    bool written = true;
    auto put = [&](const char* text)
    {
        const size_t length = strlen(text);
        if (length != 0 && fwrite(text, 1, length, file) != length)
            written = false;
    };
    for (size_t k = 0; k < m_KeyCount; ++k)
    {
        const KeyEntry* key = m_Keys[k];
        if (key->firstValue == nullptr)
        {
            put(key->Name());
            put(kKeyDelim);
            put(kValueDelim);
            continue;
        }
        for (const ValueEntry* value = key->firstValue; value != nullptr; value = value->next)
        {
            put(key->Name());
            put(kKeyDelim);
            put(value->Text());
            put(kValueDelim);
        }
    }
    // Buffered bytes reach the disk only at the close, which is where a
    // full disk shows.
    const bool closed = fclose(file) == 0;
    return written && closed;
}

Data s_Data(kMemBootstrap);

void Init(const char* const* arguments, size_t count)
{
    s_Data.Init(arguments, count);
}

void InitFromString(const char* text, const char* const* arguments, size_t count)
{
    s_Data.InitFromString(text, arguments, count);
}

bool InitFromFile(const char* path, const char* const* arguments, size_t count)
{
    return s_Data.InitFromFile(path, arguments, count);
}

bool HasKey(const char* key)
{
    return s_Data.HasKey(key);
}

const char* GetValue(const char* key, size_t index)
{
    return s_Data.GetValue(key, index);
}
} // namespace BootConfig
