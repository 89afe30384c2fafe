#pragma once

#include <cstring>
#include <optional>

#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

namespace Kavex
{
class Type;
}

// Writes the field values back to back through a cursor of its own (a copy
// of a CachedWriter's five fields), in the layout StreamedBinaryRead
// describes; with kSwap every value's bytes are reversed.
//
// The owner sets the run up: Init with the flags and target, then
// GetCachedWriter().InitWrite over the sink, and CompleteWriting at the end.
// Code that keeps the bytes in memory uses the (array, flags) form, whose
// CompleteWriting sizes the array to the bytes written (also done on
// destruction when the caller did not).
template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
public:
    StreamedBinaryWrite() : TransferBase(kTransferNone) {}
    explicit StreamedBinaryWrite(dynamic_array<uint8_t>& out, uint32_t flags = kTransferNone)
        : TransferBase(flags), m_MemorySink(std::in_place, out)
    {
        m_Cache.InitWrite(*m_MemorySink);
    }
    ~StreamedBinaryWrite()
    {
        if (m_MemorySink && !m_Completed)
            CompleteWriting();
    }
    StreamedBinaryWrite(const StreamedBinaryWrite&) = delete;
    StreamedBinaryWrite& operator=(const StreamedBinaryWrite&) = delete;

    void Init(TransferInstructionFlags flags, BuildTargetSelection target = BuildTargetSelection::NoTarget())
    {
        m_Flags = flags;
        m_Target = target;
        m_UserData = nullptr;
    }
    void Init(const CachedWriter& writer, TransferInstructionFlags flags, BuildTargetSelection target,
              const BuildUsageTag&, const GlobalBuildData&)
    {
        Init(flags, target);
        m_Cache.GetActiveWriter() = writer.GetActiveWriter();
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return true; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }
    size_t GetPosition() const { return m_Cache.GetPosition(); }
    // Unlocks the last block and tells the sink the size; the sink's answer.
    bool CompleteWriting()
    {
        m_Completed = true;
        return m_Cache.CompleteWriting();
    }

    template<class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = kMetaNone)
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
            WriteBasic(static_cast<int32_t>(data.length()));
            m_Cache.Write(data.c_str(), data.length());
            Align();
        }
        else if constexpr (IsSTLStyleArray<T>::value)
            TransferSTLStyleArray(data);
        else if constexpr (IsSTLStyleMap<T>::value)
            TransferSTLStyleMap(data);
        else
            data.Transfer(*this);
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* = nullptr, uint32_t = kMetaNone)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        WriteBasic(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t = kMetaNone)
    {
        typedef typename Container::value_type Element;
        WriteBasic(static_cast<int32_t>(data.size()));
        if constexpr (IsBasicTransferType<Element>::value && !std::is_same<Element, bool>::value && !kSwap)
        {
            if (!data.empty())
                m_Cache.Write(data.data(), data.size() * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
        Align();
    }

    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t = kMetaNone)
    {
        WriteBasic(static_cast<int32_t>(data.size()));
        for (auto& pair : data)
        {
            typename Map::key_type key = pair.first;
            Transfer(key, "first");
            Transfer(pair.second, "second");
        }
    }

    void Align() { m_Cache.Align4Write(); }

    void TransferTypeless(unsigned int* byteCount, const char* = nullptr, uint32_t = kMetaNone)
    {
        WriteBasic(static_cast<uint32_t>(*byteCount));
    }
    // The bytes, then alignment, in every case.
    void TransferTypelessData(unsigned int byteCount, void* data, int = 0)
    {
        if (byteCount != 0)
            m_Cache.Write(data, byteCount);
        Align();
    }

    void TransferResourceImage(ActiveResourceImage, const char*, StreamingInfo& info, void*, unsigned int, int,
                               const Kavex::Type*)
    {
        Transfer(info, "m_StreamData");
    }

private:
    template<class T>
    void WriteBasic(const T& value)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            const uint8_t byte = value ? 1 : 0;
            m_Cache.Write(byte);
        }
        else if constexpr (kSwap && sizeof(T) > 1)
        {
            T copy = value;
            uint8_t* bytes = reinterpret_cast<uint8_t*>(&copy);
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
            {
                const uint8_t keep = bytes[i];
                bytes[i] = bytes[sizeof(T) - 1 - i];
                bytes[sizeof(T) - 1 - i] = keep;
            }
            m_Cache.Write(copy);
        }
        else
            m_Cache.Write(value);
    }

    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
    // The memory sink of the (array, flags) form.
    std::optional<MemoryCacheWriter> m_MemorySink;
    bool m_Completed = false;
};
