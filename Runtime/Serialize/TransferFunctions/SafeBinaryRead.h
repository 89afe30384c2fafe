#pragma once

#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTree.h"

namespace Kavex
{
class Type;
}
struct StreamingInfo;

template<class T>
struct IsPairType : std::false_type
{
};
template<class A, class B>
struct IsPairType<std::pair<A, B>> : std::true_type
{
};

// The type name under which the tolerant reader asks for a value: any
// container is a "vector" (and accepts any stored container type).
template<class T, class = void>
struct SafeReadTypeName
{
    static const char* Get() { return SerializeTypeName<T>::Get(); }
};
template<class T>
struct SafeReadTypeName<T, std::enable_if_t<IsSTLStyleArray<T>::value>>
{
    static const char* Get() { return "vector"; }
};
template<class A, class B>
struct SafeReadTypeName<std::pair<A, B>>
{
    static const char* Get() { return "pair"; }
};

// Reads an object's streamed data when it was written with another layout
// than the running code's: the stored type tree says where every stored
// field lies, and each field the code asks for is found by name among the
// stored fields of its level, in any order. A field the data lack keeps its
// value; a field stored under an old name is found through the allowed
// renames; a stored field of another type goes through the converter
// registered for the pair (none: the field keeps its value).
//
// Bounds: the reader reads only inside the range it was given. A read
// outside it logs one error and yields zero bytes. An element count or
// string length larger than the bytes left behind it, or a stored node
// whose byte size is negative without being variable (-1), marks the data
// corrupt: one error is logged, HasError() turns true and no further field
// is found, so every field read afterwards keeps its value.
//
// One thread uses a reader for its whole life.
class SafeBinaryRead : public TransferBase
{
public:
    typedef SafeBinaryReadConverterFunction ConversionFunction;

    SafeBinaryRead();
    // A reader over a whole buffer in memory (which outlives the reader):
    // Init with the tree's root and [0, size), over a memory source of the
    // reader's own. The flags may carry kTransferSwapEndian; swapBytes adds
    // it.
    SafeBinaryRead(const TypeTree& stored, const void* data, size_t size, bool swapBytes = false,
                   uint32_t flags = kTransferNone);
    ~SafeBinaryRead() = default;
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // Prepares a read of the object whose stored data lie at
    // [byteStart, byteStart + byteSize) of a source, described by `root`;
    // the caller then starts the returned cursor with
    // CachedReader::InitRead(source, byteStart, byteSize).
    CachedReader& Init(const TypeTreeIterator& root, int64_t byteStart, int64_t byteSize, uint32_t flags,
                       const MemLabelId& label = kMemSerialization);
    // A reader whose root is `outer`'s current field, over the rest of the
    // outer object's range; the outer reader is not changed. Flags, label
    // and own rename table are copied.
    void Init(SafeBinaryRead& outer);
    CachedReader& GetCachedReader() { return m_Cache; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool IsSafeBinaryRead() { return true; }
    bool ConvertEndianess() const { return (m_Flags & kTransferSwapEndian) != 0; }

    // Enters a field. 0: the data have no such field (nothing entered);
    // 1: found, read its parts by name; 2: found, fixed size without
    // padding, its bytes may be read at GetCurrentPosition(); -1: found with
    // another stored type, *converter (when given) is the registered
    // converter or null. Every non-zero result needs its EndTransfer.
    int BeginTransfer(const char* name, const char* typeName, SafeBinaryReadConverter* converter,
                      bool matchAnyType = false);
    void EndTransfer();
    // Enters an array field and reads its element count into size (which
    // keeps its value when the data hold no count). False: no such field.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    // Version queries of the current level: the version the code declares
    // against the one the stored node recorded.
    void SetVersion(int version);
    int GetVersion() const;
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    int GetStoredVersion() const;

    // Whether the last field begun was found (and ended).
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    // Renames of the current level's children are looked up under this type
    // name from now on (a script object's class name).
    void OverrideRootTypeName(const char* typeName);
    // A table consulted before the global renames; inherited by nested
    // readers. Not owned.
    void SetAllowNameConversions(const AllowNameConversions* table) { m_OwnRenames = table; }

    // Advances *position past the stored data of `node`.
    void Walk(const TypeTreeIterator& node, int64_t* position);

    // For converters: the current level's stored node and data position,
    // and its bytes read there (byte-swapped when the data are, size > 1).
    TypeTreeIterator GetCurrentStoredNode() const;
    int64_t GetCurrentPosition() const;
    bool ReadCurrentValue(void* out, size_t size);
    // Reads raw bytes at an absolute position of the source. False (zeros
    // stored) when they lie outside the object's range or the source fails.
    bool ReadBytesAt(int64_t position, void* out, size_t size);

    // The end of the object's range, for callers that compare sizes.
    int64_t GetBaseEnd() const { return m_BaseStart + m_BaseSize; }
    bool HasError() const { return m_Error; }
    // For records that check what they read: logs the corruption once and
    // stops the read.
    void MarkAsFailed(const char* what) { Fail(what); }

    // The converter registry (see TypeConverters.h).
    static void RegisterConverter(const char* storedType, const char* requestedType, SafeBinaryReadConverter converter);
    static void CleanupConverterTable();

    // --- Fields ---
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone);
    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* name, uint32_t metaFlags = kMetaNone);
    // A runtime type, stored as its 32-bit persistent type ID under "Type*".
    void Transfer(const Kavex::Type*& type, const char* name, uint32_t metaFlags = kMetaNone);

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kMetaNone);
    template<class Container>
    void TransferSTLStyleArray(Container& data, const char*, uint32_t metaFlags = kMetaNone)
    {
        TransferSTLStyleArray(data, metaFlags);
    }
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kMetaNone);

    // The byte count of a typeless block; the bytes follow at the reader's
    // position and are read with TransferTypelessData.
    void TransferTypeless(uint32_t* size, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessData(uint32_t size, void* data, int metaFlags = 0);
    // A reference to data in a side file: only its description ("offset",
    // "size", "path", each kept when absent) is read; no payload is loaded.
    void TransferResourceImage(ActiveResourceImage image, const char* name, StreamingInfo& info, void* data,
                               unsigned int byteSize, int instanceID, const Kavex::Type* type);

    template<class T>
    void TransferBasicData(T&)
    {
    }
    // Positions come from the stored tree: padding needs no step here.
    void Align() {}

private:
    struct StackedLevel
    {
        TypeTreeIterator node;
        const char* requestedType;
        int64_t position;
        int version;
        int64_t cachedChildPosition;
        TypeTreeIterator cachedChild;
    };
    struct ArrayCursor
    {
        int32_t elementIndex;
        int64_t cachedElementPosition;
        int32_t cachedElementIndex;
    };

    bool FindChild(const char* name, TypeTreeIterator& found, int64_t& position);
    bool CheckCount(int32_t count, int64_t position, const TypeTreeIterator& element);
    void Fail(const char* what);
    StackedLevel& CurrentLevel() { return m_Levels.back(); }

    template<class T>
    void ReadBasicValue(T& data);
    template<class T>
    void ReadValue(T& data, SafeBinaryReadConverter converter, int result);
    template<class Container>
    void ReadElements(Container& data, int32_t count);

    // The source of the in-memory form; declared before the cursor, which
    // unlocks its block in it when destroyed.
    MemoryCacheReader m_MemorySource;
    CachedReader m_Cache;
    int64_t m_BaseStart = 0;
    int64_t m_BaseSize = 0;
    TypeTreeIterator m_StoredRoot;
    MemLabelId m_Label = kMemSerialization;
    dynamic_array<StackedLevel> m_Levels{kMemTempAlloc};
    dynamic_array<ArrayCursor> m_Arrays{kMemTempAlloc};
    bool m_DidReadLastProperty = false;
    bool m_Error = false;
    // Where the last raw read ended (typeless data follow their count).
    int64_t m_ReadPosition = 0;
    const AllowNameConversions* m_OwnRenames = nullptr;
};

// --- Template members ---

template<class T>
void SafeBinaryRead::ReadBasicValue(T& data)
{
    if constexpr (std::is_same<T, bool>::value)
    {
        uint8_t byte = data ? 1 : 0;
        ReadCurrentValue(&byte, 1);
        data = byte != 0;
    }
    else
        ReadCurrentValue(&data, sizeof(T));
}

// Reads the value of the level just entered with `result`.
template<class T>
void SafeBinaryRead::ReadValue(T& data, SafeBinaryReadConverter converter, int result)
{
    if (result < 0)
    {
        if (converter != nullptr)
            converter(&data, *this);
        return;
    }
    if constexpr (IsBasicTransferType<T>::value)
        ReadBasicValue(data);
    else if constexpr (std::is_same<T, core::string>::value)
    {
        // A string is an array of chars; the chars are read at once.
        int32_t length = static_cast<int32_t>(data.length());
        if (!BeginArrayTransfer("Array", "Array", length))
            return;
        if (!m_Error && length >= 0)
        {
            const int64_t start = CurrentLevel().position + static_cast<int64_t>(sizeof(int32_t));
            data.resize(static_cast<size_t>(length));
            if (length > 0)
                ReadBytesAt(start, data.begin(), static_cast<size_t>(length));
        }
        EndArrayTransfer();
    }
    else if constexpr (std::is_same<T, ConstantString>::value)
    {
        core::string text(data.c_str() != nullptr ? data.c_str() : "", kMemString);
        ReadValue(text, converter, result);
        data.assign(text.c_str(), kMemString);
    }
    else if constexpr (IsSTLStyleArray<T>::value)
        TransferSTLStyleArray(data);
    else
        data.Transfer(*this);
}

template<class T>
void SafeBinaryRead::Transfer(T& data, const char* name, uint32_t)
{
    if constexpr (std::is_enum<T>::value)
    {
        int32_t value = static_cast<int32_t>(data);
        Transfer(value, name);
        data = static_cast<T>(value);
    }
    else if constexpr (std::is_same<T, ConstantString>::value)
    {
        core::string text(data.c_str() != nullptr ? data.c_str() : "", kMemString);
        Transfer(text, name);
        data.assign(text.c_str(), kMemString);
    }
    else
    {
        // Containers take whatever container type the data stored.
        constexpr bool kMatchAnyType = IsSTLStyleArray<T>::value;
        SafeBinaryReadConverter converter = nullptr;
        const int result = BeginTransfer(name, SafeReadTypeName<T>::Get(), &converter, kMatchAnyType);
        if (result == 0)
            return;
        ReadValue(data, converter, result);
        EndTransfer();
    }
}

template<class A, class B>
void SafeBinaryRead::Transfer(std::pair<A, B>& data, const char* name, uint32_t)
{
    SafeBinaryReadConverter converter = nullptr;
    const int result = BeginTransfer(name, "pair", &converter, true);
    if (result == 0)
        return;
    Transfer(data.first, "first");
    Transfer(data.second, "second");
    EndTransfer();
}

template<class Container>
void SafeBinaryRead::ReadElements(Container& data, int32_t count)
{
    typedef typename Container::value_type Element;
    constexpr bool kMatchAnyType = IsSTLStyleArray<Element>::value || IsPairType<Element>::value;
    SafeBinaryReadConverter converter = nullptr;
    const int first = BeginTransfer("data", SafeReadTypeName<Element>::Get(), &converter, kMatchAnyType);
    m_Arrays.back().elementIndex = 0;
    if (first == 2)
    {
        // Fixed-size elements: one level, moved from element to element.
        StackedLevel& level = CurrentLevel();
        const int64_t start = level.position;
        const int64_t size = level.node.GetNode().m_ByteSize;
        const TypeTreeIterator firstChild = level.node.Children();
        int32_t index = 0;
        for (Element& element : data)
        {
            if (index >= count || m_Error)
                break;
            StackedLevel& current = CurrentLevel();
            current.position = start + static_cast<int64_t>(index) * size;
            current.cachedChildPosition = current.position;
            current.cachedChild = firstChild;
            ++m_Arrays.back().elementIndex;
            ++index;
            if constexpr (IsPairType<Element>::value)
            {
                Transfer(element.first, "first");
                Transfer(element.second, "second");
            }
            else
                ReadValue(element, nullptr, 2);
        }
        EndTransfer();
        return;
    }
    if (first != 0)
        EndTransfer();
    m_Arrays.back().elementIndex = 0;
    for (Element& element : data)
    {
        if (m_Error)
            break;
        converter = nullptr;
        const int result = BeginTransfer("data", SafeReadTypeName<Element>::Get(), &converter, kMatchAnyType);
        if (result == 0)
            continue;
        if constexpr (IsPairType<Element>::value)
        {
            Transfer(element.first, "first");
            Transfer(element.second, "second");
        }
        else
            ReadValue(element, converter, result);
        EndTransfer();
    }
}

template<class Container>
void SafeBinaryRead::TransferSTLStyleArray(Container& data, uint32_t)
{
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    if (m_Error || count < 0)
    {
        // A count that cannot be read or trusted leaves the container as
        // it was.
        EndArrayTransfer();
        return;
    }
    ResizeTransferredContainer(data, static_cast<size_t>(count));
    if (count > 0)
        ReadElements(data, count);
    EndArrayTransfer();
}

template<class Map>
void SafeBinaryRead::TransferSTLStyleMap(Map& data, uint32_t)
{
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    if (m_Error || count < 0)
    {
        EndArrayTransfer();
        return;
    }
    data.clear();
    for (int32_t i = 0; i < count && !m_Error; ++i)
    {
        std::pair<typename Map::key_type, typename Map::mapped_type> entry{};
        SafeBinaryReadConverter converter = nullptr;
        if (BeginTransfer("data", "pair", &converter, true) == 0)
            continue;
        Transfer(entry.first, "first");
        Transfer(entry.second, "second");
        EndTransfer();
        data.insert(std::move(entry));
    }
    EndArrayTransfer();
}
