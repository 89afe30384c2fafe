#pragma once

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Reads what StreamedBinaryWrite wrote (swapping numbers whole when kSwap).
// A read past the end, or a count or length larger than the bytes left,
// reads nothing more: the value keeps zero (an empty string or array), an
// error is logged once and HasError() turns true.
template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead(const void* data, size_t size, uint32_t flags = kNoTransferInstructionFlags)
        : TransferBase(flags), m_Data(static_cast<const uint8_t*>(data)), m_Size(size), m_Position(0)
    {
    }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    template<class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (IsBasicTransferType<T>::value)
            ReadBasic(data);
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(kMemString);
            Transfer(text, name, metaFlags);
            data.assign(text.c_str(), kMemString);
        }
        else if constexpr (std::is_same<T, core::string>::value)
        {
            int32_t length = 0;
            ReadBasic(length);
            if (!CheckCount(length, 1))
                length = 0;
            data.assign(reinterpret_cast<const char*>(m_Data + m_Position), static_cast<size_t>(length));
            m_Position += static_cast<size_t>(length);
            Align();
        }
        else if constexpr (IsSTLStyleArray<T>::value)
            TransferSTLStyleArray(data);
        else
            data.Transfer(*this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        ReadBasic(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        int32_t count = 0;
        ReadBasic(count);
        // Every element takes at least one byte (numbers their size), so a
        // count the rest of the stream cannot hold is refused before
        // anything is allocated.
        const size_t minimumSize = IsBasicTransferType<Element>::value ? sizeof(Element) : 1;
        if (!CheckCount(count, minimumSize))
            count = 0;
        ResizeTransferredContainer(data, static_cast<size_t>(count));
        for (auto& element : data)
            Transfer(element, "data");
        Align();
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* = nullptr, uint32_t = kNoTransferFlags)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }

    void Align()
    {
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        m_Position = aligned <= m_Size ? aligned : m_Size;
    }

    bool ReadBytes(void* out, size_t size)
    {
        if (size > m_Size - m_Position)
        {
            Fail("read past the end of the stream");
            memset(out, 0, size);
            m_Position = m_Size;
            return false;
        }
        memcpy(out, m_Data + m_Position, size);
        m_Position += size;
        return true;
    }

    size_t GetPosition() const { return m_Position; }
    size_t GetBytesLeft() const { return m_Size - m_Position; }
    bool HasError() const { return m_Error; }
    // For records that check what they read (a stored count against the
    // bytes left): logs the corruption once and stops the read.
    void MarkAsFailed(const char* what)
    {
        Fail(what);
        m_Position = m_Size;
    }

private:
    template<class T>
    void ReadBasic(T& value)
    {
        if (!ReadBytes(&value, sizeof(T)))
        {
            value = T();
            return;
        }
        if constexpr (kSwap && sizeof(T) > 1)
        {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        }
    }

    bool CheckCount(int32_t count, size_t minimumElementSize)
    {
        if (count < 0 || static_cast<size_t>(count) > GetBytesLeft() / minimumElementSize)
        {
            Fail("a count is larger than the bytes left in the stream");
            return false;
        }
        return true;
    }

    void Fail(const char* what)
    {
        if (!m_Error)
            ErrorString(core::string("Serialized data is corrupt: ") + what);
        m_Error = true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Error = false;
};
