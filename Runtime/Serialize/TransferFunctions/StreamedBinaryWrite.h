#pragma once

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Writes fields in order, without names: numbers as their bytes (swapped
// when kSwap), a string or an array as a 32-bit count followed by its
// elements, each followed by alignment to 4 bytes.
template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
public:
    explicit StreamedBinaryWrite(dynamic_array<uint8_t>& out, uint32_t flags = kNoTransferInstructionFlags)
        : TransferBase(flags), m_Out(out)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return true; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    template<class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (IsBasicTransferType<T>::value)
            WriteBasic(data);
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(data.c_str() != nullptr ? data.c_str() : "", kMemString);
            Transfer(text, name, metaFlags);
        }
        else if constexpr (std::is_same<T, core::string>::value)
        {
            const int32_t length = static_cast<int32_t>(data.length());
            WriteBasic(length);
            WriteBytes(data.c_str(), data.length());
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
        WriteBasic(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t = kNoTransferFlags)
    {
        int32_t count = static_cast<int32_t>(data.size());
        WriteBasic(count);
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
        while ((m_Out.size() & 3) != 0)
            m_Out.push_back(0);
    }

    void WriteBytes(const void* bytes, size_t size)
    {
        const size_t at = m_Out.size();
        m_Out.resize_uninitialized(at + size, kResizeDoubling);
        if (size != 0)
            memcpy(m_Out.data() + at, bytes, size);
    }

    dynamic_array<uint8_t>& GetOutput() { return m_Out; }

private:
    template<class T>
    void WriteBasic(const T& value)
    {
        T copy = value;
        if constexpr (kSwap && sizeof(T) > 1)
        {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(&copy);
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        }
        WriteBytes(&copy, sizeof(T));
    }

    dynamic_array<uint8_t>& m_Out;
};
