#include "Runtime/Utilities/UTF16String.h"

#include <cstring>
#include <emmintrin.h>

#include "External/Unicode/UTF8.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/MonoFunctions.h"

namespace
{
UTF16* AllocateUnits(size_t count, const MemLabelId& label)
{
    return static_cast<UTF16*>(KAVEX_MALLOC_ALIGNED(label, count * sizeof(UTF16), 16));
}

// One unit of room per input byte always suffices: every well-formed UTF-8
// sequence gives exactly one unit.
void ConvertInto(const char* utf8, const MemLabelId& label, UTF16String& s)
{
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    UTF16* units = AllocateUnits(bytes, label);
    const unsigned char* source = reinterpret_cast<const unsigned char*>(utf8);
    unsigned short* target = units;
    const ConversionStatus status =
        ConvertUTF8toUTF16(&source, source + bytes, &target, units + bytes, kConversionLenient);
    s.text = units;
    s.owns = true;
    s.length = status == kConversionSourceMalformed ? 0 : static_cast<int32_t>(target - units);
}
} // namespace

UTF16String::UTF16String(ScriptingStringPtr string, const MemLabelId& memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    Borrow(string);
}

UTF16String::UTF16String(const char* utf8, const MemLabelId& memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    ConvertInto(utf8, label, *this);
}

UTF16String::UTF16String(const UTF16String& other, const MemLabelId& memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    CopyFrom(other);
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    if (owns && text != nullptr)
        KAVEX_FREE(label, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::Borrow(ScriptingStringPtr string)
{
    if (string == nullptr || MonoStringLength(string) <= 0)
        return;
    text = MonoStringChars(string);
    length = MonoStringLength(string);
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.length <= 0 || other.text == nullptr)
        return;
    UTF16* units = AllocateUnits(static_cast<size_t>(other.length), label);
    memcpy(units, other.text, static_cast<size_t>(other.length) * sizeof(UTF16));
    text = units;
    length = other.length;
    owns = true;
}

void UTF16String::CopyString(const UTF16String& other)
{
    // Copying onto itself would read the units just freed.
    if (&other == this)
        return;
    FreeOwned();
    CopyFrom(other);
}

void UTF16String::BorrowString(ScriptingStringPtr string)
{
    FreeOwned();
    Borrow(string);
}

void UTF16String::TakeOverPreAllocatedUTF16Bytes(UTF16* units, int32_t unitCount)
{
    if (units != text)
        FreeOwned();
    text = units;
    length = unitCount;
    owns = units != nullptr;
}

ScriptingStringPtr UTF16String::GetScriptingString() const
{
    if (length <= 0 || text == nullptr)
        return nullptr;
    // The managed string is made from a zero-terminated copy.
    const size_t count = static_cast<size_t>(length) + 1;
    UTF16 onStack[1000];
    UTF16* copy = count * sizeof(UTF16) < 2000 ? onStack : AllocateUnits(count, kMemTempAlloc);
    memcpy(copy, text, static_cast<size_t>(length) * sizeof(UTF16));
    copy[length] = 0;
    ScriptingStringPtr string = mono_string_from_utf16(copy);
    if (copy != onStack)
        KAVEX_FREE(kMemTempAlloc, copy);
    return string;
}

void UTF8ToUTF16String(const char* utf8, UTF16String& target)
{
    UTF16String converted(utf8, kMemUTF16String);
    target.TakeOverPreAllocatedUTF16Bytes(nullptr, 0);
    target.label = kMemUTF16String;
    target.TakeOverPreAllocatedUTF16Bytes(converted.text, converted.length);
    converted.text = nullptr;
    converted.owns = false;
}

extern "C" void* AllocateUTF16Memory(size_t byteCount, MemLabelId label)
{
    return KAVEX_MALLOC_ALIGNED(label, byteCount, 16);
}

extern "C" void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String& target, UTF16* units, int32_t unitCount)
{
    target.TakeOverPreAllocatedUTF16Bytes(units, unitCount);
}

bool IsUtf16InAsciiRange(const UTF16* units, int count)
{
    UTF16 any = 0;
    for (int i = 0; i < count; ++i)
        any |= units[i];
    return any < 0x80;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const UTF16* units, int count)
{
    // Eight units at a time while all of them are ASCII: script names are
    // converted on every property lookup, so the common case is one test
    // and one pack per eight units. A block holding a unit of 128 or more
    // is left to the loop below, which writes the units before that one.
    int i = 0;
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= count; i += 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, nonAscii), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(block, block));
    }
    for (; i < count; ++i)
    {
        if (units[i] >= 0x80)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

void fastUtf16ToAscii(char* destination, const UTF16* units, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<char>(units[i]);
}
