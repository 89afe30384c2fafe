#pragma once

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

// Lets the tolerant reader take a stored field of the class under its old
// name as the field's new name (a renamed field keeps its data). Classes
// register their renames when they are initialised, before anything is read.
void RegisterAllowNameConversion(const char* className, const char* oldName, const char* newName);
// Whether `oldName` stands for `newName` in records of `className`.
bool AllowNameConversion(const char* className, const char* oldName, const char* newName);
// Whether any rename was registered (lets the reader skip the second look).
bool HasAllowedNameConversions();
// Forgets one registered rename (for tests; the renames classes register at
// start-up stay).
void UnregisterAllowNameConversion(const char* className, const char* oldName, const char* newName);

// Converts one stored basic value whose stored type differs from the type
// the current class asks for (type names as type trees spell them); the
// bytes are exactly the stored value's, in file byte order. False when the
// pair has no converter. The layer that owns the converter table installs
// it at start-up; without one the reader converts numbers itself.
typedef bool SafeBinaryReadConverter(void* destination, const char* storedType, const char* currentType,
                                     const void* stored, size_t size, bool swapBytes);
void SetSafeBinaryReadConverter(SafeBinaryReadConverter* converter);
SafeBinaryReadConverter* GetSafeBinaryReadConverter();

// The tolerant reader: reads a stream as the stored type tree describes it
// and matches the fields the current Transfer asks for by name. A field the
// stored data lacks is left as it is; a stored number of another basic type
// is converted. Counts and lengths are checked against the bytes left; a
// broken stream reads nothing more (HasError()).
class SafeBinaryRead : public TransferBase
{
public:
    // Called instead of the record's Transfer when BeginTransfer offers it.
    typedef bool ConversionFunction(void* data, SafeBinaryRead& reader);

    SafeBinaryRead(const TypeTree& stored, const void* data, size_t size, bool swapBytes = false,
                   uint32_t flags = kNoTransferInstructionFlags)
        : TransferBase(flags), m_Tree(stored), m_Data(static_cast<const uint8_t*>(data)), m_Size(size),
          m_Swap(swapBytes)
    {
    }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    bool ConvertEndianess() const { return m_Swap; }
    static constexpr bool IsSafeBinaryRead() { return true; }

    // 0: the field is absent; > 0: read it directly; < 0: read it through
    // *converter. A present field must be closed with EndTransfer.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter)
    {
        if (converter != nullptr)
            *converter = nullptr;
        TypeTreeIterator node;
        size_t position;
        if (!Find(name, node, position))
        {
            m_DidRead = false;
            return 0;
        }
        m_Stack.push_back(Frame{node, position});
        return TypeIs(node, typeName) ? 1 : (converter != nullptr && *converter != nullptr ? -1 : 1);
    }
    void EndTransfer()
    {
        m_Stack.resize_uninitialized(m_Stack.size() - 1);
        m_DidRead = true;
    }
    // Versions are those the stored type tree recorded for the record being
    // read (1 when it recorded none).
    int GetStoredVersion() const { return (m_Stack.empty() ? m_Tree.Root() : m_Stack.back().node).GetNode().m_Version; }
    bool IsVersionSmallerOrEqual(int version) const { return GetStoredVersion() <= version; }
    bool IsOldVersion(int version) const { return GetStoredVersion() == version; }
    bool IsCurrentVersion() const { return GetStoredVersion() == m_Version; }

    // Whether the last field asked for was in the stored data.
    bool DidReadLastProperty() const { return m_DidRead; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t = kNoTransferFlags)
    {
        TypeTreeIterator node;
        size_t position;
        if (!Find(name, node, position))
        {
            m_DidRead = false;
            return;
        }
        ReadValue(node, position, data);
        m_DidRead = true;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* name = "Array", uint32_t flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    void Align() {}
    bool HasError() const { return m_Error; }
    // Logs the corruption once; nothing more is read.
    void MarkAsFailed(const char* what) { Fail(what); }

private:
    struct Frame
    {
        TypeTreeIterator node;
        size_t position;
    };

    static const char* TextOf(const char* text) { return text != nullptr ? text : ""; }
    static bool NameIs(const TypeTreeIterator& node, const char* name) { return strcmp(TextOf(node.Name()), name) == 0; }
    static bool TypeIs(const TypeTreeIterator& node, const char* type) { return strcmp(TextOf(node.Type()), type) == 0; }
    static TypeTreeIterator FindChild(const TypeTreeIterator& node, const char* name)
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            if (NameIs(child, name))
                return child;
        return TypeTreeIterator();
    }
    // The element node of an array node with its two children, or null.
    static TypeTreeIterator ArrayElement(const TypeTreeIterator& array)
    {
        const TypeTreeIterator size = array.Children();
        if (size.IsNull())
            return TypeTreeIterator();
        const TypeTreeIterator element = size.Next();
        return !element.IsNull() && element.Next().IsNull() ? element : TypeTreeIterator();
    }

    bool Find(const char* name, TypeTreeIterator& node, size_t& position)
    {
        if (m_Stack.empty())
        {
            node = m_Tree.Root();
            position = 0;
            return !m_Error && NameIs(node, name);
        }
        const Frame& frame = m_Stack.back();
        size_t at = frame.position;
        for (TypeTreeIterator child = frame.node.Children(); !child.IsNull(); child = child.Next())
        {
            if (m_Error)
                return false;
            if (NameIs(child, name))
            {
                node = child;
                position = at;
                return true;
            }
            at = NodeEnd(child, at);
        }
        if (!HasAllowedNameConversions())
            return false;
        // A field the record has renamed is read from its old name.
        at = frame.position;
        for (TypeTreeIterator child = frame.node.Children(); !child.IsNull(); child = child.Next())
        {
            if (m_Error)
                return false;
            if (AllowNameConversion(TextOf(frame.node.Type()), TextOf(child.Name()), name))
            {
                node = child;
                position = at;
                return true;
            }
            at = NodeEnd(child, at);
        }
        return false;
    }

    bool ReadRaw(size_t position, void* out, size_t size)
    {
        if (m_Error || position > m_Size || size > m_Size - position)
        {
            Fail("read past the end of the stream");
            memset(out, 0, size);
            return false;
        }
        memcpy(out, m_Data + position, size);
        if (m_Swap && size > 1)
        {
            uint8_t* bytes = static_cast<uint8_t*>(out);
            for (size_t i = 0; i < size / 2; ++i)
                std::swap(bytes[i], bytes[size - 1 - i]);
        }
        return true;
    }

    // The element count at position, checked against the bytes after it.
    int32_t ReadCount(size_t position, size_t minimumElementSize)
    {
        int32_t count = 0;
        if (!ReadRaw(position, &count, sizeof(count)))
            return 0;
        const size_t left = m_Size - position - sizeof(count);
        if (count < 0 || (minimumElementSize != 0 && static_cast<size_t>(count) > left / minimumElementSize))
        {
            Fail("a count is larger than the bytes left in the stream");
            return 0;
        }
        return count;
    }

    static size_t Aligned(const TypeTreeIterator& node, size_t end)
    {
        return (node.GetNode().m_MetaFlag & kAlignBytesFlag) != 0 ? ((end + 3) & ~size_t(3)) : end;
    }

    static size_t MinimumSize(const TypeTreeIterator& element)
    {
        const int32_t byteSize = element.GetNode().m_ByteSize;
        return byteSize > 0 && element.Children().IsNull() ? static_cast<size_t>(byteSize) : 1;
    }

    // Where the node's data ends.
    size_t NodeEnd(const TypeTreeIterator& node, size_t position)
    {
        size_t end = position;
        const TypeTreeIterator element = node.GetNode().IsArray() ? ArrayElement(node) : TypeTreeIterator();
        if (!element.IsNull())
        {
            const TypeTreeNode& stored = element.GetNode();
            const int32_t count = ReadCount(position, MinimumSize(element));
            end = position + sizeof(int32_t);
            if (stored.m_ByteSize >= 0 && element.Children().IsNull() && (stored.m_MetaFlag & kAlignBytesFlag) == 0)
                end += static_cast<size_t>(count) * static_cast<size_t>(stored.m_ByteSize);
            else
                for (int32_t i = 0; i < count && !m_Error; ++i)
                    end = NodeEnd(element, end);
        }
        else if (node.Children().IsNull())
            end = position + static_cast<size_t>(node.GetNode().m_ByteSize > 0 ? node.GetNode().m_ByteSize : 0);
        else
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                end = NodeEnd(child, end);
        return Aligned(node, end);
    }

    // A stored value of another basic type through the installed converter;
    // false when there is none for the pair.
    bool ConvertStored(const TypeTreeIterator& node, size_t position, void* destination, const char* currentType)
    {
        SafeBinaryReadConverter* converter = GetSafeBinaryReadConverter();
        const int32_t byteSize = node.GetNode().m_ByteSize;
        if (converter == nullptr || m_Error || byteSize <= 0 || position > m_Size ||
            static_cast<size_t>(byteSize) > m_Size - position)
            return false;
        return converter(destination, TextOf(node.Type()), currentType, m_Data + position,
                         static_cast<size_t>(byteSize), m_Swap);
    }

    // A stored basic number of any type, as T.
    template<class T>
    void ReadNumber(const TypeTreeIterator& iterator, size_t position, T& data)
    {
        const TypeTreeNode& node = iterator.GetNode();
        const core::string type(TextOf(iterator.Type()), kMemTempAlloc);
        if (node.m_ByteSize == static_cast<int32_t>(sizeof(T)) && type == SerializeTypeName<T>::Get())
        {
            ReadRaw(position, &data, sizeof(T));
            return;
        }
        if (ConvertStored(iterator, position, &data, SerializeTypeName<T>::Get()))
            return;
        union
        {
            uint8_t u8;
            int8_t s8;
            uint16_t u16;
            int16_t s16;
            uint32_t u32;
            int32_t s32;
            uint64_t u64;
            int64_t s64;
            float f;
            double d;
        } stored;
        stored.u64 = 0;
        if (node.m_ByteSize <= 0 || node.m_ByteSize > 8 || !ReadRaw(position, &stored, static_cast<size_t>(node.m_ByteSize)))
            return;
        if (type == "float")
            data = static_cast<T>(stored.f);
        else if (type == "double")
            data = static_cast<T>(stored.d);
        else if (type == "SInt8")
            data = static_cast<T>(stored.s8);
        else if (type == "SInt16")
            data = static_cast<T>(stored.s16);
        else if (type == "int" || type == "SInt32")
            data = static_cast<T>(stored.s32);
        else if (type == "SInt64")
            data = static_cast<T>(stored.s64);
        else if (node.m_ByteSize == 1)
            data = static_cast<T>(stored.u8);
        else if (node.m_ByteSize == 2)
            data = static_cast<T>(stored.u16);
        else if (node.m_ByteSize == 4)
            data = static_cast<T>(stored.u32);
        else
            data = static_cast<T>(stored.u64);
    }

    template<class T>
    void ReadValue(const TypeTreeIterator& node, size_t position, T& data)
    {
        if constexpr (IsBasicTransferType<T>::value)
        {
            if constexpr (std::is_enum<T>::value)
            {
                int32_t value = static_cast<int32_t>(data);
                ReadNumber(node, position, value);
                data = static_cast<T>(value);
            }
            else if constexpr (std::is_same<T, bool>::value)
            {
                // A converted bool is stored as 0 or 1 by its converter.
                if (!TypeIs(node, "bool") && ConvertStored(node, position, &data, "bool"))
                    return;
                uint8_t value = data ? 1 : 0;
                ReadNumber(node, position, value);
                data = value != 0;
            }
            else
                ReadNumber(node, position, data);
        }
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(data.c_str() != nullptr ? data.c_str() : "", kMemString);
            ReadValue(node, position, text);
            if (!m_Error)
                data.assign(text.c_str(), kMemString);
        }
        else if constexpr (std::is_same<T, core::string>::value)
        {
            const TypeTreeIterator array = node.GetNode().IsArray() ? node : FindChild(node, "Array");
            if (array.IsNull())
                return;
            const int32_t length = ReadCount(position, 1);
            if (m_Error)
                return;
            data.assign(reinterpret_cast<const char*>(m_Data + position + sizeof(int32_t)),
                        static_cast<size_t>(length));
        }
        else if constexpr (IsSTLStyleArray<T>::value)
        {
            const TypeTreeIterator array = node.GetNode().IsArray() ? node : FindChild(node, "Array");
            const TypeTreeIterator element = array.IsNull() ? array : ArrayElement(array);
            if (element.IsNull())
                return;
            const int32_t count = ReadCount(position, MinimumSize(element));
            ResizeTransferredContainer(data, static_cast<size_t>(count));
            size_t at = position + sizeof(int32_t);
            for (auto& value : data)
            {
                if (m_Error)
                    break;
                ReadValue(element, at, value);
                at = NodeEnd(element, at);
            }
        }
        else
        {
            m_Stack.push_back(Frame{node, position});
            data.Transfer(*this);
            m_Stack.resize_uninitialized(m_Stack.size() - 1);
        }
    }

    template<class A, class B>
    void ReadValue(const TypeTreeIterator& node, size_t position, std::pair<A, B>& data)
    {
        m_Stack.push_back(Frame{node, position});
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        m_Stack.resize_uninitialized(m_Stack.size() - 1);
    }

    void Fail(const char* what)
    {
        if (!m_Error)
            ErrorString(core::string("Serialized data is corrupt: ") + what);
        m_Error = true;
    }

    const TypeTree& m_Tree;
    const uint8_t* m_Data;
    size_t m_Size;
    bool m_Swap;
    bool m_Error = false;
    bool m_DidRead = false;
    dynamic_array<Frame> m_Stack{kMemSerialization};
};
