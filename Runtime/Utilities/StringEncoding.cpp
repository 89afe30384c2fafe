#include "Runtime/Utilities/StringEncoding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/NumberConversion.h"

namespace
{
// A byte buffer for the length of one call: on the stack up to 1999 bytes,
// else under the temporary label.
class TemporaryBytes
{
public:
    explicit TemporaryBytes(size_t size) : m_Data(m_Stack)
    {
        if (size > sizeof(m_Stack))
            m_Data = static_cast<unsigned char*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, size, 1));
    }
    ~TemporaryBytes()
    {
        if (m_Data != m_Stack)
            KAVEX_FREE(kMemTempAlloc, m_Data);
    }
    TemporaryBytes(const TemporaryBytes&) = delete;
    TemporaryBytes& operator=(const TemporaryBytes&) = delete;

    unsigned char* Get() { return m_Data; }

private:
    unsigned char m_Stack[1999];
    unsigned char* m_Data;
};

inline bool NeedsEscape(char c)
{
    return c == '\\' || c == '\n' || c == '\r';
}
} // namespace

void EncodeStringWithNewlines(core::string& text)
{
    if (strpbrk(text.c_str(), "\\\n\r") == nullptr)
        return;
    const char* data = text.c_str();
    const size_t length = text.size();
    core::string result;
    const size_t estimate = length + length / 16;
    if (estimate > 14)
        result.reserve(estimate);
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = data[i];
        if (!NeedsEscape(c))
            continue;
        result.append(data + runStart, i - runStart);
        result += '\\';
        result += c == '\\' ? '\\' : (c == '\n' ? 'n' : 'r');
        runStart = i + 1;
    }
    result.append(data + runStart, length - runStart);
    text.swap(result);
}

void DecodeStringWithNewlines(core::string& text)
{
    const char* data = text.c_str();
    const size_t length = text.size();
    if (memchr(data, '\\', length) == nullptr)
        return;
    core::string result;
    if (length >= 15)
        result.reserve(length);
    size_t position = 0;
    while (position < length)
    {
        const char* slash = static_cast<const char*>(memchr(data + position, '\\', length - position));
        if (slash == nullptr)
            break;
        const size_t at = static_cast<size_t>(slash - data);
        result.append(data + position, at - position);
        if (at + 1 == length)
        {
            // A trailing backslash survives.
            result += '\\';
            position = length;
            break;
        }
        const char next = data[at + 1];
        if (next == '\\' || next == 'n' || next == 'r')
        {
            result += next == '\\' ? '\\' : (next == 'n' ? '\n' : '\r');
            position = at + 2;
        }
        else
        {
            // Before a NUL the backslash is kept; before any other byte it
            // is dropped. Either way the byte is read as ordinary text.
            if (next == '\0')
                result += '\\';
            position = at + 1;
        }
    }
    result.append(data + position, length - position);
    if (result.size() != length)
        text.swap(result);
}

void XORCrypt(const void* key, size_t keyLength, const void* data, size_t dataLength, void* output)
{
    const unsigned char* k = static_cast<const unsigned char*>(key);
    const unsigned char* in = static_cast<const unsigned char*>(data);
    unsigned char* out = static_cast<unsigned char*>(output);
    for (size_t i = 0, keyIndex = 0; i < dataLength; ++i)
    {
        const unsigned keyByte = keyLength != 0 ? k[keyIndex] : 0u;
        out[i] = static_cast<unsigned char>(in[i] ^ ((keyByte + i) & 0xFF));
        if (++keyIndex == keyLength)
            keyIndex = 0;
    }
}

void XOREncryptToHexString(const core::string& key, const core::string& text, core::string& output)
{
    const size_t length = text.size();
    TemporaryBytes buffer(length);
    XORCrypt(key.c_str(), key.size(), text.c_str(), length, buffer.Get());
    output.resize(2 * length);
    if (length != 0)
        BytesToHexString(buffer.Get(), length, output.begin());
}

void XORDecryptFromHexString(const core::string& key, const core::string& hexText, core::string& output)
{
    const size_t length = hexText.size() / 2;
    TemporaryBytes buffer(length);
    HexStringToBytes(hexText.c_str(), length, buffer.Get());
    output.resize(length);
    if (length != 0)
        XORCrypt(key.c_str(), key.size(), buffer.Get(), length, output.begin());
}
